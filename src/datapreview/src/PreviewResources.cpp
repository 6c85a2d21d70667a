#include "datapreview/src/PreviewResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initDatapreviewResources()
{
    Q_INIT_RESOURCE(datapreview);
}

namespace Qvx {

void initPreviewResources()
{
    static std::once_flag once;
    std::call_once(once, [] { initDatapreviewResources(); });
}

} // namespace Qvx
