#pragma once

// Scalar rules for one component between the four component types. Every conversion path, vectorised or not,
// is held to these.

#include "utils/src/Half.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Qvx::Image::Rules {

constexpr float kInv255 = 0.003921569f; // binary32 nearest 1/255
constexpr float kInv65535 = 1.5259022e-5f; // binary32 nearest 1/65535
constexpr float kThird = 0.33333334f;

inline std::uint32_t floatBits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float bitsFloat(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Drops the low 13 mantissa bits without rounding; exact only for non-negative values in the half's normal
// range, so it is used for values in [0, 1] only.
inline std::uint16_t truncatedHalf(float value)
{
    const std::uint32_t f = floatBits(value);
    return static_cast<std::uint16_t>(((f >> 16) & 0xC000u) | ((f >> 13) & 0x3FFFu));
}

inline float clamp01(float v)
{
    // Written so that NaN ends at 0.
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

inline std::uint16_t u8ToU16(std::uint8_t s)
{
    return static_cast<std::uint16_t>(s * 257);
}
inline std::uint16_t u8ToHalf(std::uint8_t s)
{
    return truncatedHalf(static_cast<float>(s) * kInv255);
}
inline float u8ToFloat(std::uint8_t s)
{
    return static_cast<float>(s) / 255.0f;
}
inline std::uint8_t u16ToU8(std::uint16_t s)
{
    return static_cast<std::uint8_t>(s >> 8);
}
inline std::uint16_t u16ToHalf(std::uint16_t s)
{
    // 1/65535 lies below the half's normal range, where the truncation would give about 1.0.
    const std::uint16_t t = s == 1 ? 0 : s;
    return truncatedHalf(static_cast<float>(t) * kInv65535);
}
inline float u16ToFloat(std::uint16_t s)
{
    return static_cast<float>(s) / 65535.0f;
}
inline std::uint8_t halfToU8(std::uint16_t h)
{
    if ((h & 0x7FFFu) == 0 || (h & 0x8000u))
        return 0;
    if (h >= 0x3C00u)
        return 255;
    const unsigned exponent = (h >> 10) & 0x1Fu;
    return static_cast<std::uint8_t>(((h & 0x3FFu) + 0x400u) >> (17 - exponent));
}
inline std::uint16_t halfToU16(std::uint16_t h)
{
    if ((h & 0x7FFFu) == 0 || (h & 0x8000u))
        return 0;
    if (h >= 0x3C00u)
        return 65535;
    // floor(value x 65536). Subnormals have no implicit bit and share the exponent of the smallest normals.
    const unsigned field = (h >> 10) & 0x1Fu;
    const unsigned exponent = field ? field : 1u;
    const unsigned m = (h & 0x3FFu) + (field ? 0x400u : 0u);
    return static_cast<std::uint16_t>(h < 0x2400u ? m >> (9 - exponent) : m << (exponent - 9));
}
inline float halfToF32(std::uint16_t h)
{
    return halfToFloat(h);
}
inline std::uint8_t f32ToU8(float s)
{
    return static_cast<std::uint8_t>(static_cast<int>(clamp01(s) * 255.0f + 0.5f));
}
inline std::uint16_t f32ToU16(float s)
{
    return static_cast<std::uint16_t>(static_cast<int>(clamp01(s) * 65535.0f + 0.5f));
}
inline std::uint16_t f32ToHalf(float s)
{
    return floatToHalf(s);
}

// Means of the first three channels.
inline std::uint8_t mean(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    return static_cast<std::uint8_t>(((unsigned(a) + b + c) * 21845u + 32000u) >> 16);
}
inline std::uint16_t mean(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    return static_cast<std::uint16_t>((unsigned(a) + b + c + 1u) / 3u);
}
inline float mean(float a, float b, float c)
{
    return (a + b + c) * kThird;
}
inline QVXHalf16 mean(QVXHalf16 a, QVXHalf16 b, QVXHalf16 c)
{
    return QVXHalf16 { floatToHalf((halfToFloat(b.bits) + halfToFloat(a.bits) + halfToFloat(c.bits)) * kThird) };
}

// The opaque alpha of each component type.
template <class T> constexpr T opaque();
template <> constexpr std::uint8_t opaque<std::uint8_t>()
{
    return 255;
}
template <> constexpr std::uint16_t opaque<std::uint16_t>()
{
    return 65535;
}
template <> constexpr QVXHalf16 opaque<QVXHalf16>()
{
    return QVXHalf16 { 0x3C00 };
}
template <> constexpr float opaque<float>()
{
    return 1.0f;
}

} // namespace Qvx::Image::Rules
