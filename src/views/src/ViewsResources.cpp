#include "views/src/ViewsResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initViewsResourcesOnce()
{
    Q_INIT_RESOURCE(views);
}

namespace Qvx {

void initViewsResources()
{
    static std::once_flag once;
    std::call_once(once, initViewsResourcesOnce);
}

} // namespace Qvx
