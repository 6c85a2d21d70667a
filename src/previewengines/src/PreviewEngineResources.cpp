#include "previewengines/src/PreviewEngineResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initPreviewEnginesQrc()
{
    Q_INIT_RESOURCE(previewengines);
}

namespace Qvx {

void initPreviewEngineResources()
{
    static std::once_flag once;
    std::call_once(once, [] { initPreviewEnginesQrc(); });
}

} // namespace Qvx
