#include "k7paint/src/K7PaintResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initK7PaintResourcesOnce()
{
    Q_INIT_RESOURCE(k7paint);
}

namespace Qvx {

void initK7PaintResources()
{
    static std::once_flag once;
    std::call_once(once, initK7PaintResourcesOnce);
}

} // namespace Qvx
