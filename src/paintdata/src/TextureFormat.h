#pragma once

// Properties of a channel's texture format (`format` of a channel, a DataChannelFormat value). The values
// arrive from stored data and scripts, so every function accepts any 32-bit value.

#include <cstdint>

namespace Qvx {
namespace PaintData {

// Bits per component: 8 for sRGB8, L8 and RGB8, 16 for L16, RGB16, L16F and RGB16F, 32 for L32F and RGB32F,
// 0 for any other value.
std::uint32_t textureFormatBitDepth(std::int32_t format);

// True for the RGB formats. The formats alternate with RGB on the even values, so the lowest bit alone
// decides, also outside the known range.
bool isColorTextureFormat(std::int32_t format);

// True for L16F, RGB16F, L32F and RGB32F; false for every other value, negative ones included.
bool isFloatTextureFormat(std::int32_t format);

// The format's name ("sRGB8", "L16F"); an empty text for a value outside the enumeration.
const char* textureFormatName(std::int32_t format);

} // namespace PaintData
} // namespace Qvx
