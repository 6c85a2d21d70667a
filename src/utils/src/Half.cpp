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

} // namespace Qvx
