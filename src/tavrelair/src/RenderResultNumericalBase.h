#pragma once

#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/RenderResultBase.h"

#include <cstddef>

namespace TavrelAir {

class RenderResultNumericalBase : public RenderResultBase
{
public:
    using RenderResultBase::RenderResultBase;

    // Components joined by "," without blanks; floats with 6 significant digits.
    virtual string getValueAsString() const = 0;
    virtual const void* getRawData() const = 0;
    virtual std::size_t getRawSize() const = 0;

    // The numerical result of an output type made from the engine's 16-byte value buffer; null for a type
    // without a numerical result.
    static RenderResultNumericalBase* create(std::int32_t typeCode, const void* engineValue);
};

} // namespace TavrelAir
