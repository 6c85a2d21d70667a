/*
 * Registers the value types that signals carry with Qt's meta-type system, on top of those that
 * registerDataValueMetaTypes adds.
 */
#include "datautils/src/DataUtilsMetaTypes.h"

#include "data/src/DataValueMetaTypes.h"
#include "data/src/Object.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/src/TweakDesc.h"

#include <string>

namespace Qvx {

void registerDataUtilsMetaTypes()
{
    // The initializer of a function-local static runs once, even under concurrent first calls, so
    // later calls cost only a check.
    static const bool registered = [] {
        registerDataValueMetaTypes();
        qRegisterMetaType<Qvx::Object>();
        // The short name serves signatures written without the namespace.
        qRegisterMetaType<Qvx::Object>("Object");
        qRegisterMetaType<std::string>("std::string");
        qRegisterMetaType<Qvx::TweakDescPtr>();
        qRegisterMetaType<Qvx::TweakDescPtr>("TweakDescPtr");
        qRegisterMetaType<Qvx::ToolPresenter>();
        qRegisterMetaType<Qvx::ToolPresenter>("ToolPresenter");
        qRegisterMetaType<Qvx::ToolPresenter::ToolType>();
        qRegisterMetaType<Qvx::ToolPresenter::ToolType>("ToolPresenter::ToolType");
        return true;
    }();
    (void)registered;
}

} // namespace Qvx
