/*
 * Converts float RGBA pixels into the byte layouts that the format numbers select. `layoutOf` is
 * the single table of known formats, and both `bytesPerPixel` and `encodePixels` go through it, so
 * the size a caller computes and the bytes written agree. An unknown format yields size 0 and
 * writes nothing.
 */
#include "engines/materialengine/src/PixelFormats.h"

#include "utils/src/Half.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TavrelEngine {
namespace {

struct Layout
{
    int channels; // 4 RGBA, 3 RGB, 1 luminance (channel 0)
    bool swapRedBlue; // BGRA
    int bytesPerChannel;
    bool isFloat;
};

// In each group of four the numbers step by 4 through RGBA, BGRA, RGB and luminance; the groups
// start at 0, 16, 64 and 80. On false `layout` is left unset and must not be read.
bool layoutOf(std::int32_t format, Layout& layout)
{
    switch (format) {
    case 0:
        layout = { 4, false, 1, false };
        return true;
    case 4:
        layout = { 4, true, 1, false };
        return true;
    case 8:
        layout = { 3, false, 1, false };
        return true;
    case 12:
        layout = { 1, false, 1, false };
        return true;
    case 16:
        layout = { 4, false, 2, false };
        return true;
    case 20:
        layout = { 4, true, 2, false };
        return true;
    case 24:
        layout = { 3, false, 2, false };
        return true;
    case 28:
        layout = { 1, false, 2, false };
        return true;
    case 64:
        layout = { 4, false, 4, true };
        return true;
    case 68:
        layout = { 4, true, 4, true };
        return true;
    case 72:
        layout = { 3, false, 4, true };
        return true;
    case 76:
        layout = { 1, false, 4, true };
        return true;
    case 80:
        layout = { 4, false, 2, true };
        return true;
    case 84:
        layout = { 4, true, 2, true };
        return true;
    case 88:
        layout = { 3, false, 2, true };
        return true;
    case 92:
        layout = { 1, false, 2, true };
        return true;
    default:
        return false;
    }
}

} // namespace

std::size_t bytesPerPixel(std::int32_t format)
{
    Layout layout;
    // Format 88, for example, has 3 channels of 2 bytes and gives 6.
    return layoutOf(format, layout) ? std::size_t(layout.channels * layout.bytesPerChannel) : 0;
}

// `out` needs room for `count` times `bytesPerPixel(format)` bytes. Pixels are packed without
// padding, so any row alignment is up to the caller.
void encodePixels(const Rgba* pixels, std::size_t count, std::int32_t format, std::uint8_t* out)
{
    Layout layout;
    if (!layoutOf(format, layout))
        return;
    for (const Rgba* end = pixels + count; pixels != end; ++pixels) {
        const Rgba& pixel = *pixels;
        for (int c = 0; c < layout.channels; ++c) {
            int source = c;
            // 2 - c exchanges channels 0 and 2; green and alpha keep their places.
            if (layout.swapRedBlue && c != 1 && c != 3)
                source = 2 - c;
            const float value = pixel[std::size_t(source)];
            if (layout.isFloat && layout.bytesPerChannel == 4) {
                // Copied as bytes because `out` need not be aligned for a float. Float formats are
                // not clamped, so values below 0 or above 1 survive, unlike in the integer
                // formats.
                std::memcpy(out, &value, 4);
            } else if (layout.isFloat) {
                const std::uint16_t half = Qvx::floatToHalf(value);
                std::memcpy(out, &half, 2);
            } else if (layout.bytesPerChannel == 2) {
                // Rounds half up, as lround does for values that are not negative.
                const auto v = std::uint16_t(std::clamp(value, 0.f, 1.f) * 65535.f + 0.5f);
                std::memcpy(out, &v, 2);
            } else {
                *out = std::uint8_t(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f);
            }
            // Advances by channel, so after the inner loop `out` already stands at the next pixel.
            out += layout.bytesPerChannel;
        }
    }
}

} // namespace TavrelEngine
