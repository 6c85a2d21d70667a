#pragma once

#include "tavrelair/src/InputImage.h"
#include "tavrelair/src/InputInstanceBase.h"

namespace TavrelAir {

class InputDescImage;

class InputInstanceImage : public InputInstanceBase
{
public:
    InputInstanceImage(const InputDescImage* description, OutputInvalidation* graphInstance);

    // Drops the image when one is set.
    void reset() override;
    bool isNonDefault() const override { return image != nullptr; }
    // A change of the input, or inside the shared image, since the last question; both flags are cleared.
    bool isModified(const void* previousRaw) override;

    // Nothing happens for the image already set; an empty reference clears the input.
    void setImage(InputImage::SPtr newImage);

    InputImage::SPtr image;
    bool modified = false;
};

} // namespace TavrelAir
