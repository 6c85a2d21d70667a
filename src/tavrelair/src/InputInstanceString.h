#pragma once

#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/InputInstanceBase.h"

namespace TavrelAir {

class InputDescString;

class InputInstanceString : public InputInstanceBase
{
public:
    InputInstanceString(const InputDescString* description, OutputInvalidation* graphInstance);

    void reset() override;
    bool isNonDefault() const override;
    // Answers whether the text changed since the last question; the first question always says yes.
    bool isModified(const void* previousRaw) override;

    // Nothing happens for the current text.
    void setString(const string& text);

    string value;
    bool modified = true;
};

} // namespace TavrelAir
