#pragma once

#include <cstdint>

namespace TavrelAir {

// What an input instance needs of its graph instance: after a value change, the outputs the input alters
// are flagged dirty so that the next render recomputes them. Graph instances implement it.
class OutputInvalidation
{
public:
    virtual ~OutputInvalidation() = default;
    // Flags the output with this uid dirty; an unknown uid is ignored.
    virtual void flagOutputDirty(std::uint32_t outputUid) = 0;
};

} // namespace TavrelAir
