/*
 * Copies an image input's description and makes its value holders, which point back to the
 * description and so must not outlive it.
 */
#include "tavrelair/src/InputDescImage.h"

#include "tavrelair/src/InputInstanceImage.h"

namespace TavrelAir {

InputDescBase* InputDescImage::clone() const
{
    return frameworkNew<InputDescImage>(*this);
}

InputInstanceBase* InputDescImage::instantiate(OutputInvalidation* graphInstance) const
{
    return frameworkNew<InputInstanceImage>(this, graphInstance);
}

} // namespace TavrelAir
