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

inline bool isColorFormat(PixelFormat format)
{
    return isColor(format);
}
inline bool isLuminanceFormat(PixelFormat format)
{
    return isGrey(format);
}

// Names used by the layered-file writer and the bakers.
constexpr PixelFormat PF_UNKNOWN = UNKNOWN;
constexpr PixelFormat PF_LUM8 = LUM8;
constexpr PixelFormat PF_LUMALPHA8 = LUMA8;
constexpr PixelFormat PF_RGB8 = RGB8;
constexpr PixelFormat PF_BGR8 = BGR8;
constexpr PixelFormat PF_RGBA8 = RGBA8;
constexpr PixelFormat PF_BGRA8 = BGRA8;
constexpr PixelFormat PF_LUM16 = LUM16;
constexpr PixelFormat PF_LUMALPHA16 = LUMA16;
constexpr PixelFormat PF_RGB16 = RGB16;
constexpr PixelFormat PF_RGBA16 = RGBA16;
constexpr PixelFormat PF_LUM16F = LUM16F;
constexpr PixelFormat PF_LUMALPHA16F = LUMA16F;
constexpr PixelFormat PF_RGB16F = RGB16F;
constexpr PixelFormat PF_RGBA16F = RGBA16F;
constexpr PixelFormat PF_LUM32F = LUM32F;
constexpr PixelFormat PF_LUMALPHA32F = LUMA32F;
constexpr PixelFormat PF_RGB32F = RGB32F;
constexpr PixelFormat PF_RGBA32F = RGBA32F;

} // namespace Qvx::Image
