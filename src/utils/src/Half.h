#pragma once

#include <cstdint>

// Storage type of one half-float component (IEEE 754 binary16 bits). A distinct type rather than a plain
// uint16_t so that per-pixel functions can tell half surfaces from 16-bit integer ones.
struct QVXHalf16
{
    std::uint16_t bits;
};

namespace Qvx {

// Rounding float to half: round to nearest, ties away from zero; magnitudes of 65520 and above become infinity,
// NaN becomes 0x7E00 (signs kept).
std::uint16_t floatToHalf(float value);

// Exact half to float: infinities, NaNs and subnormals are kept.
float halfToFloat(std::uint16_t half);

} // namespace Qvx
