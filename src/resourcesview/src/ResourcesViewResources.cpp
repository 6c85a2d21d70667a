#include "resourcesview/src/ResourcesViewResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initResourcesViewResourcesOnce()
{
    Q_INIT_RESOURCE(resourcesview);
}

namespace Qvx {

void initResourcesViewResources()
{
    static std::once_flag once;
    std::call_once(once, initResourcesViewResourcesOnce);
}

} // namespace Qvx
