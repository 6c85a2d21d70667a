/*
 * Creates a light profile reference from a newly made type without modifiers.
 */
#include "iray/src/MDLReference.h"

#include "iray/src/MDLTypeReference.h"

namespace Qvx {
namespace IRay {

std::shared_ptr<MDLLightProfileReference> MDLLightProfileReference::create()
{
    return create(MDLTypeLightProfileReference::create(0));
}

} // namespace IRay
} // namespace Qvx
