#include "k7script/src/ScriptResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initScriptResourcesOnce()
{
    Q_INIT_RESOURCE(k7script);
}

namespace Qvx {

void initScriptResources()
{
    static std::once_flag once;
    std::call_once(once, initScriptResourcesOnce);
}

} // namespace Qvx
