#pragma once

#include <cstdint>
#include <cstring>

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

// Exact half to float for the half in the low 16 bits (the others are ignored): infinities, NaNs (with their
// mantissa bits) and subnormals are kept. Inline because pixel samplers call it per component. The product
// by 2^112 rebiases the exponent and makes half subnormals normal floats: it relies on float denormals not
// being flushed to zero, which nothing in the program turns on.
inline float halfToFloat(std::uint32_t half)
{
    const std::uint32_t magnitudeBits = (half & 0x7FFFu) << 13;
    float magnitude;
    std::memcpy(&magnitude, &magnitudeBits, sizeof magnitude);
    const float scaled = magnitude * 0x1p112f;
    std::uint32_t bits;
    std::memcpy(&bits, &scaled, sizeof bits);
    // The all-ones half exponent lands at 2^16 and above: infinity or NaN, mantissa kept.
    if (scaled >= 65536.0f)
        bits |= 0x7F800000u;
    bits |= (half & 0x8000u) << 16;
    float result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

} // namespace Qvx
