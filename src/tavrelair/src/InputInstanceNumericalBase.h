#pragma once

#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/InputInstanceBase.h"

#include <cstddef>

namespace TavrelAir {

class InputInstanceNumericalBase : public InputInstanceBase
{
public:
    using InputInstanceBase::InputInstanceBase;

    // True when the first `getRawSize()` bytes at `previousRaw` differ from the value's bytes.
    bool isModified(const void* previousRaw) override;
    // Components separated by "," without blanks; floats with 6 significant digits.
    virtual string getValueAsString() const = 0;
    // Accepts text that begins with a number (vectors: that holds all components' pieces); flags the altered
    // outputs only when the value changes. Refused text changes nothing.
    virtual bool setValueAsString(const string& text) = 0;
    virtual const void* getRawData() const = 0;
    virtual std::size_t getRawSize() const = 0;

    bool differsFromBytes(const void* raw) { return isModified(raw); }
    string valueToText() const { return getValueAsString(); }
    bool parseValue(const string& text) { return setValueAsString(text); }
    const void* valueBytes() const { return getRawData(); }
    std::size_t valueByteSize() const { return getRawSize(); }
};

} // namespace TavrelAir
