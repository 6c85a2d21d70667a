#include "previewengines/src/SamplerResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initSamplerQrc()
{
    Q_INIT_RESOURCE(sampler);
}

namespace Qvx {

void initSamplerResources()
{
    static std::once_flag once;
    std::call_once(once, [] { initSamplerQrc(); });
}

} // namespace Qvx
