/*
 * Holds an input's image and reports two kinds of change: another image being set, and the shared
 * image being marked modified.
 */
#include "tavrelair/src/InputInstanceImage.h"

#include "tavrelair/src/InputDescImage.h"

namespace TavrelAir {

InputInstanceImage::InputInstanceImage(const InputDescImage* description, OutputInvalidation* graphInstance)
    : InputInstanceBase(description, graphInstance)
{
}

void InputInstanceImage::reset()
{
    if (image)
        setImage(nullptr);
}

bool InputInstanceImage::isModified(const void*)
{
    const bool own = modified;
    modified = false;
    // The image's flag is cleared whatever the input's own says.
    const bool inImage = image && image->takeModified();
    return own || inImage;
}

void InputInstanceImage::setImage(InputImage::SPtr newImage)
{
    // Compares references, not pixels: new pixels in the same image show only through the image's
    // own flag.
    if (newImage == image)
        return;
    image = std::move(newImage);
    postModification();
    modified = true;
}

} // namespace TavrelAir
