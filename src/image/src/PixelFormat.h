#pragma once

#include <cstdint>

namespace Qvx::Image {

// Channels are interleaved in the order of the name; a two-channel format holds luminance then alpha.
enum PixelFormat : std::uint32_t
{
    UNKNOWN = 0,
    LUM8 = 1,
    LUMA8 = 2,
    RGB8 = 3,
    BGR8 = 4,
    RGBA8 = 5,
    BGRA8 = 6,
    LUM16 = 7,
    LUMA16 = 8,
    RGB16 = 9,
    RGBA16 = 10,
    LUM16F = 11,
    LUMA16F = 12,
    RGB16F = 13,
    RGBA16F = 14,
    LUM32F = 15,
    LUMA32F = 16,
    RGB32F = 17,
    RGBA32F = 18,
};

// Number of real formats, UNKNOWN included.
constexpr std::uint32_t PixelFormatCount = 19;

int channelCount(PixelFormat format);
// The single-channel format of the component type: LUM8, LUM16, LUM16F, LUM32F or UNKNOWN.
PixelFormat componentType(PixelFormat format);
int bytesPerChannel(PixelFormat format);
int channelBitDepth(PixelFormat format);
int bytesPerPixel(PixelFormat format);
bool hasAlpha(PixelFormat format);
bool isBgr(PixelFormat format);
bool isColor(PixelFormat format);
bool isGrey(PixelFormat format);
bool isFloatingPoint(PixelFormat format);
// Never yields a blue-first format; UNKNOWN for an unknown component type or a channel count outside 1..4.
PixelFormat pixelFormatFor(PixelFormat componentType, int channels);
// bytesPerPixel x width, negated when `positive` is false.
std::int64_t rowPitch(std::int32_t width, PixelFormat format, bool positive = true);

// Name used by the layered-file writer and the bakers.
inline PixelFormat componentFormat(PixelFormat format)
{
    return componentType(format);
}

} // namespace Qvx::Image
