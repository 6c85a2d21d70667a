#include "resources/src/ResourcesModuleResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initResourcesModuleResourcesOnce()
{
    Q_INIT_RESOURCE(resources);
}

namespace Qvx {

void initResourcesModuleResources()
{
    static std::once_flag once;
    std::call_once(once, initResourcesModuleResourcesOnce);
}

} // namespace Qvx
