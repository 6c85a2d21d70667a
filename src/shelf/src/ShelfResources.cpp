#include "shelf/src/ShelfResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initShelfResourcesOnce()
{
    Q_INIT_RESOURCE(shelf);
}

namespace Qvx {

void initShelfResources()
{
    static std::once_flag once;
    std::call_once(once, initShelfResourcesOnce);
}

} // namespace Qvx
