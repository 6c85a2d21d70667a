#include "shaders/src/ShaderResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initShaderResourcesOnce()
{
    Q_INIT_RESOURCE(shaders);
}

namespace Qvx {

void initShaderResources()
{
    static std::once_flag once;
    std::call_once(once, initShaderResourcesOnce);
}

} // namespace Qvx
