/*
 * Answers questions about a pixel format from two parallel tables, one of channel counts and one
 * of component types; the sizes and the colour, grey and alpha tests derive from them. Both tables
 * are indexed by the enum's numeric value, so a format that is added or moved must change the
 * enum, both tables and the range test in isFloatingPoint together.
 */
#include "image/src/PixelFormat.h"

namespace Qvx::Image {

namespace {

// One entry past the last format answers 0 channels and no component type.
constexpr int kChannels[PixelFormatCount + 1] = { 0, 1, 2, 3, 3, 4, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 0 };
constexpr PixelFormat kComponent[PixelFormatCount + 1] = { UNKNOWN, LUM8, LUM8, LUM8, LUM8, LUM8, LUM8, LUM16, LUM16,
    LUM16, LUM16, LUM16F, LUM16F, LUM16F, LUM16F, LUM32F, LUM32F, LUM32F, LUM32F, UNKNOWN };

// Values past the last format all land on the extra entry: 25 becomes 19, which answers 0 channels
// and UNKNOWN, so no lookup leaves the tables.
std::uint32_t index(PixelFormat format)
{
    return format <= PixelFormatCount ? format : PixelFormatCount;
}

} // namespace

int channelCount(PixelFormat format)
{
    return kChannels[index(format)];
}

PixelFormat componentType(PixelFormat format)
{
    return kComponent[index(format)];
}

int bytesPerChannel(PixelFormat format)
{
    switch (componentType(format)) {
    case LUM8:
        return 1;
    case LUM16:
    case LUM16F:
        return 2;
    case LUM32F:
        return 4;
    default:
        return 0;
    }
}

int channelBitDepth(PixelFormat format)
{
    return bytesPerChannel(format) * 8;
}

int bytesPerPixel(PixelFormat format)
{
    return channelCount(format) * bytesPerChannel(format);
}

bool hasAlpha(PixelFormat format)
{
    const int c = channelCount(format);
    return c == 2 || c == 4;
}

bool isBgr(PixelFormat format)
{
    return format == BGR8 || format == BGRA8;
}

bool isColor(PixelFormat format)
{
    return channelCount(format) > 2;
}

// UNKNOWN and out-of-range values have 0 channels and therefore count as grey.
bool isGrey(PixelFormat format)
{
    return channelCount(format) < 3;
}

bool isFloatingPoint(PixelFormat format)
{
    return format > RGBA16 && format <= RGBA32F;
}

PixelFormat pixelFormatFor(PixelFormat type, int channels)
{
    // Keeps channels - 1 inside the four-entry tables below.
    if (channels < 1 || channels > 4)
        return UNKNOWN;
    static constexpr PixelFormat k8[] = { LUM8, LUMA8, RGB8, RGBA8 };
    static constexpr PixelFormat k16[] = { LUM16, LUMA16, RGB16, RGBA16 };
    static constexpr PixelFormat k16f[] = { LUM16F, LUMA16F, RGB16F, RGBA16F };
    static constexpr PixelFormat k32f[] = { LUM32F, LUMA32F, RGB32F, RGBA32F };
    switch (type) {
    case LUM8:
        return k8[channels - 1];
    case LUM16:
        return k16[channels - 1];
    case LUM16F:
        return k16f[channels - 1];
    case LUM32F:
        return k32f[channels - 1];
    default:
        return UNKNOWN;
    }
}

// The product is formed in 64 bits: an RGBA32F row of 200,000,000 pixels takes 3,200,000,000
// bytes, more than a signed 32-bit value holds.
std::int64_t rowPitch(std::int32_t width, PixelFormat format, bool positive)
{
    const std::int64_t pitch = static_cast<std::int64_t>(bytesPerPixel(format)) * width;
    return positive ? pitch : -pitch;
}

} // namespace Qvx::Image
