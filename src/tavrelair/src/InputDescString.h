/*
 * Describes a text input; the default is read from defaultValue, because getRawDefault stays null
 * for text.
 */
#pragma once

#include "tavrelair/src/InputDescBase.h"

namespace TavrelAir {

class InputDescString : public InputDescBase
{
public:
    bool isString() const override { return true; }
    InputDescBase* clone() const override;
    InputInstanceBase* instantiate(OutputInvalidation* graphInstance) const override;

    string defaultValue;
};

} // namespace TavrelAir
