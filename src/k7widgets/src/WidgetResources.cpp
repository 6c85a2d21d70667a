#include "k7widgets/src/WidgetResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initWidgetResourcesOnce()
{
    Q_INIT_RESOURCE(k7widgets);
}

namespace Qvx {

void initWidgetResources()
{
    static std::once_flag once;
    std::call_once(once, initWidgetResourcesOnce);
}

} // namespace Qvx
