#pragma once

#include "tavrelair/src/FrameworkString.h"

#include <cstdint>

namespace TavrelAir {

class InputInstanceBase;

// What an input instance needs of its graph instance: after a value change, the outputs the input alters
// are flagged dirty so that the next render recomputes them; visibility conditions name other inputs of the
// graph by identifier. Graph instances implement it.
class OutputInvalidation
{
public:
    virtual ~OutputInvalidation() = default;
    // Flags the output with this uid dirty; an unknown uid is ignored.
    virtual void flagOutputDirty(std::uint32_t outputUid) = 0;
    // The first input with exactly this identifier, or null.
    virtual InputInstanceBase* inputByIdentifier(const string&) const { return nullptr; }
};

} // namespace TavrelAir
