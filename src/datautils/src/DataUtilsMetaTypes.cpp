#include "datautils/src/DataUtilsMetaTypes.h"

#include "data/src/DataValueMetaTypes.h"
#include "data/src/Object.h"
#include "datautils/src/TweakDesc.h"

#include <string>

namespace Qvx {

void registerDataUtilsMetaTypes()
{
    static const bool registered = [] {
        registerDataValueMetaTypes();
        qRegisterMetaType<Qvx::Object>();
        qRegisterMetaType<Qvx::Object>("Object");
        qRegisterMetaType<std::string>("std::string");
        qRegisterMetaType<Qvx::TweakDescPtr>();
        qRegisterMetaType<Qvx::TweakDescPtr>("TweakDescPtr");
        return true;
    }();
    (void)registered;
}

} // namespace Qvx
