/*
 * Fills Qt's meta-type tables from a single function, starting with the registrations of the
 * utility layer.
 */
#include "dataviews/src/DataViewsMetaTypes.h"

#include "data/src/DataValueMetaTypes.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "data/src/Struct.h"
#include "datautils/src/DataUtilsMetaTypes.h"
#include "dataviews/src/GenericAction.h"
#include "dataviews/src/MemberClass.h"

#include <QString>
#include <string>

namespace Qvx {

void registerDataViewsMetaTypes()
{
    // The initialiser of a function static runs once, at the first call, and later calls skip it;
    // registering the string converter a second time would make Qt print a warning.
    static const bool registered = [] {
        registerDataUtilsMetaTypes();
        qRegisterMetaType<Object>("Qvx__Object");
        qRegisterMetaType<Struct>("Struct");
        qRegisterMetaType<Primitive>("Primitive");
        qRegisterMetaType<GenericAction>("GenericAction");
        qRegisterMetaType<MemberClass>("Qvx::MemberClass");
        QMetaType::registerConverter<std::string, QString>(
            [](const std::string& text) { return QString::fromStdString(text); });
        return true;
    }();
    (void)registered;
}

} // namespace Qvx
