#include "tavrelair/src/InputDescImage.h"

namespace TavrelAir {

InputDescBase* InputDescImage::clone() const
{
    return frameworkNew<InputDescImage>(*this);
}

InputInstanceBase* InputDescImage::instantiate(OutputInvalidation*) const
{
    // Image values are held by image input instances, which do not exist yet.
    return nullptr;
}

} // namespace TavrelAir
