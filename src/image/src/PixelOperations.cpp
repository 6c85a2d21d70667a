/*
 * Fills surfaces with a colour, copies out single channels, applies or removes the sRGB curve and
 * multiplies colour by alpha. linearToSrgb and srgbToLinear both go through transfer, which
 * prepares the destination and checks both sides, and then transferPixels, which runs the curve
 * with a loop chosen by component type. Those loops and the ones in premultiplyAlpha index both
 * sides with the source's channel layout, so a destination that already has storage is written in
 * the source's format.
 */
#include "image/src/PixelOperations.h"

#include "image/src/ComponentRules.h"

#include <array>
#include <cmath>
#include <cstring>

namespace Qvx::Image {

namespace {

using Rules::clamp01;

// Evaluates the curve once for each byte value and rounds to the nearest byte. With srgbEncode,
// entry 1 goes in as 0.0039 and comes out as about 0.0498; times 255 plus 0.5 is 13.2, stored as
// 13.
std::array<std::uint8_t, 256> makeTable(float (*f)(float))
{
    std::array<std::uint8_t, 256> table {};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)]
            = static_cast<std::uint8_t>(static_cast<int>(255.0f * f(static_cast<float>(i) / 255.0f) + 0.5f));
    return table;
}

// Built on first use and kept for the life of the program; C++ runs the initialiser of a
// function-local static once even when several threads arrive together.
const std::array<std::uint8_t, 256>& encodeTable()
{
    static const std::array<std::uint8_t, 256> table = makeTable(srgbEncode);
    return table;
}

const std::array<std::uint8_t, 256>& decodeTable()
{
    static const std::array<std::uint8_t, 256> table = makeTable(srgbDecode);
    return table;
}

// 0 below 0, the maximum above 1, else rounded.
template <class T> T quantizeClamped(float x, float max)
{
    // The range tests come before the cast because converting a float that does not fit the
    // integer type is undefined. With a maximum of 255, an input of 0.5 gives 127.5 + 0.5 and is
    // stored as 128.
    if (x < 0.0f)
        return 0;
    if (x > 1.0f)
        return static_cast<T>(max);
    return static_cast<T>(static_cast<int>(x * max + 0.5f));
}

// The curve applies to straight colour, so for formats with alpha each colour value is divided by
// alpha, sent through the curve and multiplied by alpha again. Alpha itself is linear coverage and
// is copied unchanged.
void transferPixels(const Surface& source, Surface& destination, float (*f)(float), bool encode)
{
    const PixelFormat format = source.format();
    const int channels = channelCount(format);
    const bool alpha = hasAlpha(format);
    // Two channels are luminance and alpha, so one of them is colour; three and four channels both
    // have three colours.
    const int colours = channels == 2 ? 1 : (channels >= 3 ? 3 : channels);
    const int alphaIndex = channels - 1;
    switch (componentType(format)) {
    case LUM8:
        // Without alpha the result depends on a single byte, so a table lookup replaces the curve.
        // With alpha it depends on the alpha value as well, and the curve has to be evaluated per
        // pixel.
        if (!alpha) {
            const auto& table = encode ? encodeTable() : decodeTable();
            source.forEachPixelAs<std::uint8_t>(destination, [&](const std::uint8_t* s, std::uint8_t* d) {
                for (int c = 0; c < colours; ++c)
                    d[c] = table[s[c]];
            });
        } else {
            source.forEachPixelAs<std::uint8_t>(destination, [&](const std::uint8_t* s, std::uint8_t* d) {
                const std::uint8_t A = s[alphaIndex];
                const float a = static_cast<float>(A) / 255.0f;
                for (int c = 0; c < colours; ++c) {
                    // Fully transparent premultiplied pixels carry no colour, and 1 / a below
                    // would divide by zero.
                    if (A == 0) {
                        d[c] = 0;
                        continue;
                    }
                    // For a linear 64 with alpha 128, the straight value is 0.5, which encodes to
                    // about 0.735; times 0.502 that is 0.369, stored as 94.
                    const float x = f((static_cast<float>(s[c]) / 255.0f) * (1.0f / a)) * a;
                    d[c] = quantizeClamped<std::uint8_t>(x, 255.0f);
                }
                d[alphaIndex] = A;
            });
        }
        break;
    case LUM16:
        source.forEachPixelAs<std::uint16_t>(destination, [&](const std::uint16_t* s, std::uint16_t* d) {
            // A format without alpha counts as 65535 here, so the zero test in the loop cannot
            // fire for it.
            const std::uint16_t A = alpha ? s[alphaIndex] : 65535;
            const float a = static_cast<float>(A) / 65535.0f;
            for (int c = 0; c < colours; ++c) {
                if (A == 0) {
                    d[c] = 0;
                    continue;
                }
                const float v = static_cast<float>(s[c]) / 65535.0f;
                const float x = alpha ? f(v * (1.0f / a)) * a : f(v);
                d[c] = quantizeClamped<std::uint16_t>(x, 65535.0f);
            }
            if (alpha)
                d[alphaIndex] = A;
        });
        break;
    case LUM16F:
        source.forEachPixelAs<QVXHalf16>(destination, [&](const QVXHalf16* s, QVXHalf16* d) {
            const float a = alpha ? halfToFloat(s[alphaIndex].bits) : 1.0f;
            for (int c = 0; c < colours; ++c) {
                if (a == 0.0f) {
                    d[c].bits = 0;
                    continue;
                }
                const float v = halfToFloat(s[c].bits);
                // Half and float results are not clamped to [0, 1] as the integer ones are, so
                // values above 1 keep their brightness through the curve.
                d[c].bits = floatToHalf(alpha ? f((1.0f / a) * v) * a : f(v));
            }
            if (alpha)
                d[alphaIndex] = s[alphaIndex];
        });
        break;
    case LUM32F:
        source.forEachPixelAs<float>(destination, [&](const float* s, float* d) {
            const float a = alpha ? s[alphaIndex] : 1.0f;
            for (int c = 0; c < colours; ++c) {
                if (a == 0.0f) {
                    d[c] = 0.0f;
                    continue;
                }
                d[c] = alpha ? f((1.0f / a) * s[c]) * a : f(s[c]);
            }
            if (alpha)
                d[alphaIndex] = a;
        });
        break;
    default:
        break;
    }
}

bool transfer(const Surface& source, Surface& destination, float (*f)(float), bool encode)
{
    // The new colour space is recorded only in a destination allocated here; one that already has
    // storage keeps its own descriptor.
    if (destination.isEmpty()) {
        SurfaceDescriptor descriptor = source.descriptor();
        descriptor.colorSpace = encode ? Srgb : Linear;
        destination = Surface::allocate(descriptor, 64);
    }
    const PixelFormat format = source.format();
    if (format == UNKNOWN || format >= PixelFormatCount || !source.hasData() || !destination.hasData())
        return false;
    transferPixels(source, destination, f, encode);
    return true;
}

} // namespace

float srgbEncode(float x)
{
    // Near zero the curve is a straight line. Negative input takes this branch too, so powf never
    // receives a negative base.
    if (x <= 0.0031308f)
        return x * 12.92f;
    return 1.055f * powf(x, 0.41666666f) - 0.055f;
}

float srgbDecode(float x)
{
    // The threshold is the encoded image of the one in srgbEncode: 0.0031308 x 12.92 is about
    // 0.04045, so the two functions switch branches at the same point.
    if (x <= 0.04045f)
        return x / 12.92f;
    return powf((x + 0.055f) / 1.055f, 2.4f);
}

void fill(Surface& surface, float red, float green, float blue, float alpha)
{
    const PixelFormat format = surface.format();
    if (format == UNKNOWN || format >= PixelFormatCount || !surface.hasData() || surface.width() <= 0
        || surface.height() <= 0)
        return;
    const float colour[4] = { red, green, blue, alpha };
    const int channels = channelCount(format);
    // The pixel is encoded once, in the first pixel of row 0, and everything else is copied from
    // there.
    std::uint8_t* first = surface.row(0);
    for (int c = 0; c < channels; ++c) {
        switch (componentType(format)) {
        case LUM8:
            first[c] = static_cast<std::uint8_t>(static_cast<int>(clamp01(colour[c]) * 255.0f + 0.5f));
            break;
        case LUM16: {
            const auto v = static_cast<std::uint16_t>(static_cast<int>(clamp01(colour[c]) * 65535.0f + 0.5f));
            // The component is copied bytewise, which needs no alignment of the row pointer.
            std::memcpy(first + 2 * c, &v, 2);
            break;
        }
        case LUM16F: {
            const std::uint16_t v = floatToHalf(colour[c]);
            std::memcpy(first + 2 * c, &v, 2);
            break;
        }
        case LUM32F:
            std::memcpy(first + 4 * c, &colour[c], 4);
            break;
        default:
            break;
        }
    }
    // The loop above stored red first. A byte swap is enough, since both blue-first formats are
    // 8-bit.
    if (isBgr(format))
        std::swap(first[0], first[2]);
    const int pixelBytes = bytesPerPixel(format);
    for (std::int32_t x = 1; x < surface.width(); ++x)
        std::memcpy(first + static_cast<std::size_t>(x) * pixelBytes, first, static_cast<std::size_t>(pixelBytes));
    // Row 0 must be complete before this point, as it is the template for all rows below it.
    const auto rowBytes = static_cast<std::size_t>(surface.rowSize());
    for (std::int32_t y = 1; y < surface.height(); ++y)
        std::memcpy(surface.row(y), first, rowBytes);
}

bool extractChannel(const Surface& source, Surface& destination, int channel)
{
    const PixelFormat format = source.format();
    const int channels = channelCount(format);
    // channelCount answers 0 for UNKNOWN and for out-of-range values, so this one test covers
    // both.
    if (channels == 0 || !source.hasData())
        return false;
    int p = channel < 0 ? 0 : (channel > channels - 1 ? channels - 1 : channel);
    // Channels count in red-green-blue-alpha order whatever the storage order; the index is clamped first, so
    // "beyond the last channel" means blue for BGR8 as it does for RGB8.
    if (isBgr(format) && (p == 0 || p == 2))
        p = 2 - p;
    if (destination.isEmpty()) {
        SurfaceDescriptor descriptor(source.width(), source.height(), componentType(format));
        descriptor.alphaFormat = None;
        descriptor.colorSpace = source.colorSpace();
        destination = Surface::allocate(descriptor, 64);
        if (destination.isEmpty())
            return false;
    }
    const PixelFormat target = destination.format();
    // Components are copied bit for bit with no conversion, so the destination has to use the same
    // component type.
    if (target != componentType(format))
        return false;
    const int componentBytes = bytesPerChannel(format);
    const int pixelBytes = bytesPerPixel(format);
    // The loop runs over the source's size, so a destination passed in with storage must be at
    // least that large.
    for (std::int32_t y = 0; y < source.height(); ++y) {
        const std::uint8_t* s = source.row(y) + p * componentBytes;
        std::uint8_t* d = destination.row(y);
        for (std::int32_t x = 0; x < source.width(); ++x, s += pixelBytes, d += componentBytes)
            std::memcpy(d, s, static_cast<std::size_t>(componentBytes));
    }
    return true;
}

bool linearToSrgb(const Surface& source, Surface& destination)
{
    return transfer(source, destination, srgbEncode, true);
}

bool srgbToLinear(const Surface& source, Surface& destination)
{
    return transfer(source, destination, srgbDecode, false);
}

bool premultiplyAlpha(const Surface& source, Surface& destination)
{
    // The allocation precedes the alpha test, so a false return can still leave a newly allocated
    // destination behind.
    if (destination.isEmpty())
        destination = Surface::allocate(source.descriptor(), 64);
    const PixelFormat format = source.format();
    if (!hasAlpha(format) || format >= PixelFormatCount || !source.hasData() || !destination.hasData())
        return false;
    const int channels = channelCount(format);
    const int colours = channels == 2 ? 1 : 3;
    const int a = channels - 1;
    switch (componentType(format)) {
    case LUM8:
        source.forEachPixelAs<std::uint8_t>(destination, [&](const std::uint8_t* s, std::uint8_t* d) {
            const unsigned A = s[a];
            // Integer form of dividing by 255 with rounding: 257 / 65536 is nearly 1 / 255, and
            // 32896 is 128 x 257, the rounding half. For 200 with alpha 128, 25600 x 257 + 32896
            // is 6612096, and the shift gives 100.
            for (int c = 0; c < colours; ++c)
                d[c] = static_cast<std::uint8_t>((s[c] * A * 257u + 32896u) >> 16);
            d[a] = s[a];
        });
        break;
    case LUM16:
        source.forEachPixelAs<std::uint16_t>(destination, [&](const std::uint16_t* s, std::uint16_t* d) {
            for (int c = 0; c < colours; ++c) {
                const std::uint32_t p = std::uint32_t(s[c]) * s[a];
                // Adding p >> 16 turns the division by 65536 into nearly one by 65535, so full
                // colour with full alpha stays 65535. Even for that largest product the sum
                // remains below 2^32.
                d[c] = static_cast<std::uint16_t>((p + (p >> 16) + 0x8000u) >> 16);
            }
            d[a] = s[a];
        });
        break;
    case LUM16F:
        source.forEachPixelAs<QVXHalf16>(destination, [&](const QVXHalf16* s, QVXHalf16* d) {
            const float A = halfToFloat(s[a].bits);
            for (int c = 0; c < colours; ++c)
                d[c].bits = floatToHalf(halfToFloat(s[c].bits) * A);
            d[a] = s[a];
        });
        break;
    case LUM32F:
        source.forEachPixelAs<float>(destination, [&](const float* s, float* d) {
            for (int c = 0; c < colours; ++c)
                d[c] = s[a] * s[c];
            d[a] = s[a];
        });
        break;
    default:
        return false;
    }
    return true;
}

} // namespace Qvx::Image
