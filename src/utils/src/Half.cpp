#include "utils/src/Half.h"

#include <cstring>

namespace Qvx {

namespace {

std::uint32_t bitsOf(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float floatOf(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

} // namespace

std::uint16_t floatToHalf(float value)
{
    const std::uint32_t bits = bitsOf(value);
    const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude > 0x7F800000u)
        return sign | 0x7E00u;
    if (magnitude == 0x7F800000u)
        return sign | 0x7C00u;
    // Multiplying by 2^-112 re-biases the exponent from 127 to 15 and turns values below the half range into
    // float denormals, so one add on the bit pattern rounds normals and subnormals alike.
    const float rebased = floatOf(magnitude & 0xFFFFF000u) * floatOf(0x07800000u);
    std::uint32_t rounded = bitsOf(rebased) + 0x1000u;
    if (rounded > 0x0F800000u)
        rounded = 0x0F800000u;
    return sign | static_cast<std::uint16_t>(rounded >> 13);
}

float halfToFloat(std::uint16_t half)
{
    const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1Fu;
    const std::uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0x1Fu)
        return floatOf(sign | 0x7F800000u | (mantissa << 13));
    if (exponent == 0) {
        // Zero or subnormal: mantissa x 2^-24 is exact in binary32.
        const float value = static_cast<float>(mantissa) * floatOf(0x33800000u);
        return floatOf(sign | bitsOf(value));
    }
    return floatOf(sign | ((exponent + 112u) << 23) | (mantissa << 13));
}

} // namespace Qvx
