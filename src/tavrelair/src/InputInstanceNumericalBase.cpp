/*
 * Detects changes by comparing bytes with the value last pushed, so asking clears nothing.
 */
#include "tavrelair/src/InputInstanceNumericalBase.h"

#include <cstring>

namespace TavrelAir {

bool InputInstanceNumericalBase::isModified(const void* previousRaw)
{
    // With no earlier value to compare, the input counts as changed.
    if (!previousRaw)
        return true;
    return std::memcmp(previousRaw, getRawData(), getRawSize()) != 0;
}

} // namespace TavrelAir
