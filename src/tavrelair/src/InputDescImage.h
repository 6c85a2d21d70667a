/*
 * Describes an input that takes an image; it has no raw default, so getRawDefault keeps answering
 * null.
 */
#pragma once

#include "tavrelair/src/InputDescBase.h"

namespace TavrelAir {

class InputDescImage : public InputDescBase
{
public:
    bool isImage() const override { return true; }
    InputDescBase* clone() const override;
    InputInstanceBase* instantiate(OutputInvalidation* graphInstance) const override;

    bool isColor = true;
    bool isFloat = false;
};

} // namespace TavrelAir
