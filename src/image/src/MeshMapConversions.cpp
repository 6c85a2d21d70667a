/*
 * Combines up to three normal maps into one, derives a normal map from heights, and lays images
 * with alpha over a solid colour. combineNormalMaps checks that the sizes agree, brings its inputs
 * to RGBA32F, puts flat normals in place of absent ones and chooses a Stack; combine then runs
 * that formula either four pixels at a time or one by one. heightToNormalMap writes signed
 * components, the form in which the combination reads its height input. The two loops therefore
 * have to stay in step whenever a formula changes.
 */
#include "image/src/MeshMapConversions.h"

#include "image/src/NormalPixel.h"
#include "image/src/NormalPixelKernels.h"
#include "image/src/PixelConversion.h"
#include "image/src/PixelOperations.h"
#include "log/src/LogManager.h"
#include "utils/src/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qvx {

using Image::Surface;
using Image::SurfaceDescriptor;

namespace {

const QString kChannel = QStringLiteral("Image");

// Rows 64-byte aligned.
std::int64_t alignedPitch(std::int32_t width, Image::PixelFormat format)
{
    // A negative width counts as zero. Example: 5 RGBA32F pixels take 80 bytes, which round up to
    // a pitch of 128.
    const std::int64_t bytes = static_cast<std::int64_t>(std::max(width, 0)) * Image::bytesPerPixel(format);
    return (bytes + 63) / 64 * 64;
}

Surface allocateAligned(SurfaceDescriptor descriptor)
{
    // Callers pass descriptors copied from other surfaces, whose pitch need not suit the new
    // format, so it is replaced.
    descriptor.pitch = alignedPitch(descriptor.width, descriptor.format);
    return Surface::allocate(descriptor, 64);
}

// The surface itself when it has the format already, else a converted copy.
Surface asFormat(const Surface& surface, Image::PixelFormat format)
{
    // The result may be the input's own pixels, so callers must only read it.
    if (surface.format() == format)
        return surface.view();
    SurfaceDescriptor descriptor = surface.descriptor();
    descriptor.format = format;
    Surface converted = allocateAligned(descriptor);
    Image::convertPixels(surface, converted);
    return converted;
}

// As asFormat when the surface holds pixels, else a new surface of the descriptor filled with one colour.
Surface asFormatOrFill(const Surface& surface, const SurfaceDescriptor& descriptor, float r, float g, float b, float a)
{
    if (surface.hasData())
        return asFormat(surface, descriptor.format);
    Surface filled = allocateAligned(descriptor);
    Image::fill(filled, r, g, b, a);
    return filled;
}

const float* pixelAt(const Surface& s, std::int32_t x, std::int32_t y)
{
    // The step of four floats per pixel holds for RGBA32F alone; convert a surface before passing
    // it here.
    return reinterpret_cast<const float*>(s.row(y)) + 4 * static_cast<std::int64_t>(x);
}

float* pixelAt(Surface& s, std::int32_t x, std::int32_t y)
{
    return reinterpret_cast<float*>(s.row(y)) + 4 * static_cast<std::int64_t>(x);
}

NormalPixel::Pixel readPixel(const float* p)
{
    return { p[0], p[1], p[2], p[3] };
}

// A raw normal's x, y, z.
NormalPixel::Normal readNormal(const float* p)
{
    // Components are taken as already signed, not stored as 0 to 1, and the pixel's alpha is
    // ignored.
    return { p[0], p[1], p[2], 0.0f };
}

void writePixel(float* d, const NormalPixel::Pixel& p)
{
    d[0] = p.r;
    d[1] = p.g;
    d[2] = p.b;
    d[3] = p.a;
}

// What a combination reads: the decoded sources per pixel, in the three shapes of the conversion.
enum class Stack
{
    HeightAndDetail, // kind 1: encode(blend(H, decode(D)))
    AllThree, // kind 26: encode(blend3(decode(B), H, decode(D)))
    BaseAndHeight, // no detail: encode(blend(decode(B), H))
};

void combinePlain(Stack stack, const Surface* base, const Surface& height, const Surface* detail, Surface& result,
    float baseSign, float outputSign)
{
    using namespace NormalPixel;
    // The result's size drives the loop, so the inputs must be at least as large. An input the
    // stack does not use may be null, because each case dereferences just the surfaces it names.
    // The sign applies to the base; detail is decoded with 1.
    for (std::int32_t y = 0; y < result.height(); ++y) {
        for (std::int32_t x = 0; x < result.width(); ++x) {
            const Normal h = readNormal(pixelAt(height, x, y));
            Normal n;
            switch (stack) {
            case Stack::HeightAndDetail:
                n = blend(h, decode(readPixel(pixelAt(*detail, x, y)), 1.0f));
                break;
            case Stack::AllThree:
                n = blend3(decode(readPixel(pixelAt(*base, x, y)), baseSign), h,
                    decode(readPixel(pixelAt(*detail, x, y)), 1.0f));
                break;
            case Stack::BaseAndHeight:
                n = blend(decode(readPixel(pixelAt(*base, x, y)), baseSign), h);
                break;
            }
            writePixel(pixelAt(result, x, y), encode(n, outputSign));
        }
    }
}

// Four pixels of every input.
__attribute__((target("sse4.1"), always_inline)) inline void combineGroup(
    Stack stack, const float* h, const float* b, const float* d, float* out, __m128 baseSigns, float outputSign)
{
    namespace k = NormalPixel::detail;
    const __m128 plus = _mm_set1_ps(1.0f);
    const k::Lanes raw = k::loadLanes(h);
    // Clears the fourth lane, as readNormal does, so the height map's alpha cannot enter the
    // blend.
    const k::Lanes heightNormal { raw.x, raw.y, raw.z, _mm_setzero_ps() };
    k::Lanes n;
    switch (stack) {
    case Stack::HeightAndDetail:
        n = k::blend(heightNormal, k::decode(k::loadLanes(d), plus));
        break;
    case Stack::AllThree:
        // The three-way blend is nested: base with height first, then that result with detail.
        n = k::blend(k::blend(k::decode(k::loadLanes(b), baseSigns), heightNormal), k::decode(k::loadLanes(d), plus));
        break;
    default:
        n = k::blend(k::decode(k::loadLanes(b), baseSigns), heightNormal);
        break;
    }
    k::storeLanes(out, k::encode(n, outputSign));
}

// Four pixels at a time; a short last group goes through a padded copy.
__attribute__((target("sse4.1"))) void combineSse41(Stack stack, const Surface* base, const Surface& height,
    const Surface* detail, Surface& result, float baseSign, float outputSign)
{
    const __m128 baseSigns = _mm_set1_ps(baseSign);
    const std::int32_t width = result.width();
    // Pixels that fill whole groups: a width of 10 gives 8 here and leaves 2 for the padded copy
    // below.
    const std::int32_t whole = width / 4 * 4;
    for (std::int32_t y = 0; y < result.height(); ++y) {
        const float* hRow = pixelAt(height, 0, y);
        // An unused input keeps a null row pointer, which the loop passes on without adding an
        // offset.
        const float* bRow = base ? pixelAt(*base, 0, y) : nullptr;
        const float* dRow = detail ? pixelAt(*detail, 0, y) : nullptr;
        float* out = pixelAt(result, 0, y);
        for (std::int32_t x = 0; x < whole; x += 4)
            combineGroup(stack, hRow + 4 * x, bRow ? bRow + 4 * x : nullptr, dRow ? dRow + 4 * x : nullptr, out + 4 * x,
                baseSigns, outputSign);
        if (whole == width)
            continue;
        // Padding pixels are transparent: they decode to the flat normal and are not written back.
        float h[16] = {}, b[16] = {}, d[16] = {}, o[16];
        const std::size_t bytes = sizeof(float) * 4 * static_cast<std::size_t>(width - whole);
        std::memcpy(h, hRow + 4 * whole, bytes);
        if (bRow)
            std::memcpy(b, bRow + 4 * whole, bytes);
        if (dRow)
            std::memcpy(d, dRow + 4 * whole, bytes);
        // An input the stack does not use is passed as zeros here, and combineGroup never loads
        // it.
        combineGroup(stack, h, b, d, o, baseSigns, outputSign);
        std::memcpy(out + 4 * whole, o, bytes);
    }
}

void combine(Stack stack, const Surface* base, const Surface& height, const Surface* detail, Surface& result,
    float baseSign, float outputSign)
{
    // Tested at run time, since combineSse41 is compiled for SSE4.1 and would fault on a processor
    // without it.
    if (Image::vectorFeatures() & CpuFeatureSse41)
        combineSse41(stack, base, height, detail, result, baseSign, outputSign);
    else
        combinePlain(stack, base, height, detail, result, baseSign, outputSign);
}

} // namespace

// With detail present, kind selects the formula: 1 leaves the base out, 26 uses all three, and
// other values give a result filled with zeros. Without detail, kind is not consulted: height is
// blended onto the base, and a base on its own is just converted to RGBA32F. Inputs of unequal
// size are logged and yield an empty surface.
Surface combineNormalMaps(
    const Surface& base, const Surface& heightNormal, const Surface& detail, int kind, bool flipBase, bool flipOutput)
{
    // Reading the same row and column of every input needs one size among those holding pixels.
    QSize size;
    for (const Surface* input : { &base, &heightNormal, &detail }) {
        if (!input->hasData())
            continue;
        // A default QSize is invalid, so the first input with pixels sets the size and later ones
        // are compared with it.
        if (size.isValid() && input->size() != size) {
            logWarning(kChannel,
                QStringLiteral("Normal maps of different sizes cannot be combined: %1x%2 and %3x%4")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(input->width())
                    .arg(input->height()));
            return Surface();
        }
        size = input->size();
    }

    SurfaceDescriptor descriptor = base.descriptor();
    descriptor.format = Image::RGBA32F;
    // Inputs with pixels agree in size by now, and empty ones count as 0, so the maximum is the
    // shared size.
    descriptor.width = std::max({ base.hasData() ? base.width() : 0, heightNormal.hasData() ? heightNormal.width() : 0,
        detail.hasData() ? detail.width() : 0 });
    descriptor.height = std::max({ base.hasData() ? base.height() : 0,
        heightNormal.hasData() ? heightNormal.height() : 0, detail.hasData() ? detail.height() : 0 });
    Surface result = allocateAligned(descriptor);
    if (!result.hasData())
        return result;
    const float baseSign = NormalPixel::greenSign(flipBase);
    const float outputSign = NormalPixel::greenSign(flipOutput);

    if (detail.hasData()) {
        const Surface d = asFormat(detail, Image::RGBA32F);
        // A missing height map becomes the raw normal (0, 0, 1), which points straight out of the
        // surface.
        const Surface h = asFormatOrFill(heightNormal, d.descriptor(), 0.0f, 0.0f, 1.0f, 1.0f);
        if (kind == 1) {
            combine(Stack::HeightAndDetail, nullptr, h, &d, result, baseSign, outputSign);
        } else if (kind == 26) {
            // The same flat normal, but in stored form because the base gets decoded: under the
            // usual 2c - 1 mapping, 0.5, 0.5, 1 stands for 0, 0, 1.
            const Surface b = asFormatOrFill(base, d.descriptor(), 0.5f, 0.5f, 1.0f, 1.0f);
            combine(Stack::AllThree, &b, h, &d, result, baseSign, outputSign);
        } else {
            Image::fill(result, 0.0f, 0.0f, 0.0f, 0.0f);
        }
    } else if (heightNormal.hasData()) {
        const Surface h = asFormat(heightNormal, Image::RGBA32F);
        const Surface b = asFormatOrFill(base, h.descriptor(), 0.5f, 0.5f, 1.0f, 1.0f);
        combine(Stack::BaseAndHeight, &b, h, nullptr, result, baseSign, outputSign);
    } else {
        Image::convertPixels(base, result);
    }
    return result;
}

// Slopes come from a 3 by 3 Sobel filter that wraps at the edges, so a tiling height map gives a
// tiling normal map. The output is signed, not packed into 0 to 1, with alpha 1. A strength of 0
// gives flat normals.
Surface heightToNormalMap(const Surface& height, float strength)
{
    if (!height.hasData())
        return Surface();
    const Surface l = asFormat(height, Image::LUM32F);
    const std::int32_t w = l.width();
    const std::int32_t hgt = l.height();
    Surface result = allocateAligned(SurfaceDescriptor(w, hgt, Image::RGBA32F));
    if (!result.hasData())
        return result;
    const auto at
        = [&l](std::int32_t row, std::int32_t column) { return reinterpret_cast<const float*>(l.row(row))[column]; };
    // A true modulo wraps sizes that are not powers of two too; for powers of two it is the mask.
    const float scaleX = static_cast<float>(w) * strength / 2.0f;
    // Scaling by the size makes slopes relative to the whole image: at twice the resolution
    // neighbouring heights differ by half as much, and the doubled factor makes up for it.
    const float scaleY = static_cast<float>(hgt) * strength / 2.0f;
    for (std::int32_t n = 0; n < hgt; ++n) {
        // Adding the height first keeps the operand from going negative, where % would give a
        // negative row: with 4 rows, row 0 gets (0 + 4 - 1) % 4 = 3.
        const std::int32_t p = (n + hgt - 1) % hgt;
        const std::int32_t q = (n + 1) % hgt;
        float* out = reinterpret_cast<float*>(result.row(n));
        for (std::int32_t i = 0; i < w; ++i) {
            const std::int32_t left = (i + w - 1) % w;
            const std::int32_t right = (i + 1) % w;
            // Left minus right, so heights rising to the right tilt x negative. Example: width
            // 100, strength 1 and a rise of 0.01 per column give gx = -0.08, x = -0.08 * 50 = -4
            // and a stored x of about -0.01.
            const float gx
                = 2.0f * (at(n, left) - at(n, right)) + (at(p, left) - at(p, right)) + (at(q, left) - at(q, right));
            const float gy = 2.0f * (at(p, i) - at(q, i)) + (at(p, right) - at(q, right)) + (at(p, left) - at(q, left));
            const float x = gx * scaleX;
            const float y = gy * scaleY;
            // 160000 is 400 squared, the fixed z before normalising. The length is thus at least
            // 400 and the divisions below cannot meet zero.
            const float length = std::sqrt(x * x + y * y + 160000.0f);
            out[4 * i + 0] = x / length;
            out[4 * i + 1] = y / length;
            out[4 * i + 2] = 400.0f / length;
            out[4 * i + 3] = 1.0f;
        }
    }
    return result;
}

namespace {
// Adds the colour in proportion to the missing alpha. The pixel's own colour is not multiplied by
// its alpha, so it counts as premultiplied.
template <class T> void flattenInteger(Surface& image, const float (&color)[3], float maximum)
{
    for (std::int32_t y = 0; y < image.height(); ++y) {
        T* p = reinterpret_cast<T*>(image.row(y));
        for (std::int32_t x = 0; x < image.width(); ++x, p += 4) {
            const float uncovered = maximum - static_cast<float>(p[3]);
            for (int c = 0; c < 3; ++c) {
                // Adding 0.5 before truncating rounds to nearest: alpha 128 and colour 0.5 give
                // 0.5 * 127 + 0.5 = 64, so a stored 100 becomes 164. The minimum below keeps the
                // sum within the integer type's range.
                const float added = std::trunc(color[c] * uncovered + 0.5f);
                p[c] = static_cast<T>(std::min(maximum, static_cast<float>(p[c]) + added));
            }
            p[3] = static_cast<T>(maximum);
        }
    }
}
} // namespace

Surface flattenOverColor(const Surface& image, const float (&color)[3])
{
    if (!image.hasData())
        return Surface();
    const int channels = Image::channelCount(image.format());
    // Flattening needs an alpha channel, which formats of one or three channels lack; they yield
    // an empty surface.
    if (channels != 2 && channels != 4)
        return Surface();
    // Float is the fallback for the remaining formats with alpha, BGRA8 included; the 8-bit and
    // 16-bit formats named below keep their depth.
    Image::PixelFormat target = Image::RGBA32F;
    if (image.format() == Image::RGBA8 || image.format() == Image::LUMA8)
        target = Image::RGBA8;
    else if (image.format() == Image::RGBA16 || image.format() == Image::LUMA16)
        target = Image::RGBA16;
    Surface converted;
    image.convert(converted, target);
    if (!converted.hasData())
        return converted;
    if (target == Image::RGBA8) {
        flattenInteger<std::uint8_t>(converted, color, 255.0f);
    } else if (target == Image::RGBA16) {
        flattenInteger<std::uint16_t>(converted, color, 65535.0f);
    } else {
        for (std::int32_t y = 0; y < converted.height(); ++y) {
            float* p = reinterpret_cast<float*>(converted.row(y));
            for (std::int32_t x = 0; x < converted.width(); ++x, p += 4) {
                // Neither rounded nor clamped, so values above 1 survive. Alpha must be
                // overwritten after this loop, because each channel still reads it: 0.2 with alpha
                // 0.25 over 0.4 gives 0.2 + 0.4 * 0.75 = 0.5.
                for (int c = 0; c < 3; ++c)
                    p[c] = p[c] + color[c] * (1.0f - p[3]);
                p[3] = 1.0f;
            }
        }
    }
    return converted;
}

} // namespace Qvx
