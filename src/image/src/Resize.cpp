/*
 * Resizes surfaces by one of three routes. Bilinear reductions by an exact power of two, the same
 * on both axes, go through boxReduce, which halves the image repeatedly with boxLevel and its
 * scalar, SSE2 or F16C row functions. Other sizes go through FreeImage in rescale, and formats
 * FreeImage cannot take are first converted to a wider one and converted back afterwards. The SSE2
 * rows depend on aligned storage, which vectorBoxAllowed checks for each level.
 */
#include "image/src/ComponentRules.h"
#include "image/src/PixelConversion.h"
#include "image/src/Surface.h"
#include "utils/src/CpuFeatures.h"

#include <FreeImage.h>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Guards the SSE2 and F16C code; on other processors the scalar row functions do all the work.
#define LIMNEX_IMAGE_X86 1
#endif

namespace Qvx::Image {

namespace {

struct FreeImageFormat
{
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    int bitsPerPixel = 0;
};

// Type and depth of the FreeImage bitmap that can hold a format's rows unchanged. Red-first and
// blue-first formats share an entry because rescaling treats each channel alike, whatever its
// order. Half floats and two-channel formats yield FIT_UNKNOWN, which makes rescale return false.
FreeImageFormat freeImageFormat(PixelFormat format)
{
    switch (format) {
    case LUM8:
        return { FIT_BITMAP, 8 };
    case RGB8:
    case BGR8:
        return { FIT_BITMAP, 24 };
    case RGBA8:
    case BGRA8:
        return { FIT_BITMAP, 32 };
    case LUM16:
        return { FIT_UINT16, 16 };
    case RGB16:
        return { FIT_RGB16, 48 };
    case RGBA16:
        return { FIT_RGBA16, 64 };
    case LUM32F:
        return { FIT_FLOAT, 32 };
    case RGB32F:
        return { FIT_RGBF, 96 };
    case RGBA32F:
        return { FIT_RGBAF, 128 };
    default:
        return {};
    }
}

// Position of the highest set bit: 1000 gives 9, 1 gives 0, and 0 gives -1.
int floorLog2(std::uint32_t v)
{
    int r = -1;
    while (v) {
        v >>= 1;
        ++r;
    }
    return r;
}

// A destination that already holds storage is written in place, so it must be able to take the result.
bool fits(const Surface& destination, std::int32_t w, std::int32_t h, PixelFormat format)
{
    return destination.isEmpty()
        || (destination.width() == w && destination.height() == h && destination.format() == format);
}

// --- box reduction ------------------------------------------------------------------------------------------

template <class T>
void boxRowInteger(const T* top, const T* bottom, T* out, std::int32_t outWidth, int channels, std::int32_t from)
{
    for (std::int32_t x = from; x < outWidth; ++x) {
        for (int c = 0; c < channels; ++c) {
            const std::size_t l = static_cast<std::size_t>(2 * x) * channels + c;
            const std::size_t r = l + channels;
            out[static_cast<std::size_t>(x) * channels + c]
                = static_cast<T>((unsigned(top[l]) + top[r] + bottom[l] + bottom[r] + 1u) >> 2);
        }
    }
}

void boxRowFloat(const float* top, const float* bottom, float* out, std::int32_t outWidth, int channels)
{
    for (std::int32_t x = 0; x < outWidth; ++x) {
        for (int c = 0; c < channels; ++c) {
            const std::size_t l = static_cast<std::size_t>(2 * x) * channels + c;
            const std::size_t r = l + channels;
            // Float addition depends on its order, so this sequence matches boxRowHalf; half-float
            // images then get the same sums with or without F16C.
            out[static_cast<std::size_t>(x) * channels + c] = (top[r] + top[l] + bottom[l] + bottom[r]) * 0.25f;
        }
    }
}

void boxRowHalf(
    const std::uint16_t* top, const std::uint16_t* bottom, std::uint16_t* out, std::int32_t outWidth, int channels)
{
    for (std::int32_t x = 0; x < outWidth; ++x) {
        for (int c = 0; c < channels; ++c) {
            const std::size_t l = static_cast<std::size_t>(2 * x) * channels + c;
            const std::size_t r = l + channels;
            const float sum
                = halfToFloat(top[r]) + halfToFloat(top[l]) + halfToFloat(bottom[l]) + halfToFloat(bottom[r]);
            out[static_cast<std::size_t>(x) * channels + c] = floatToHalf(sum * 0.25f);
        }
    }
}

#ifdef LIMNEX_IMAGE_X86

// 8-bit rows, 16 output bytes per step; returns the number of output pixels done.
std::int32_t boxRow8Sse2(
    const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out, std::int32_t outWidth, int channels)
{
    // One step reads 32 bytes from each row and writes 16. That holds for one channel (16 pixels a
    // step) and four channels (4 pixels a step); three-channel pixels would straddle the
    // registers.
    const std::int32_t perStep = 16 / channels;
    const std::int32_t steps = outWidth / perStep;
    const __m128i zero = _mm_setzero_si128();
    const __m128i one16 = _mm_set1_epi16(1);
    const __m128i one32 = _mm_set1_epi32(1);
    for (std::int32_t i = 0; i < steps; ++i) {
        __m128i packed[2];
        for (int half = 0; half < 2; ++half) {
            const std::size_t offset = static_cast<std::size_t>(i) * 32 + half * 16;
            const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(top + offset));
            const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(bottom + offset));
            // Widening to 16 bits before adding leaves room: two bytes sum to at most 510, and all
            // four to 1020.
            const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
            const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
            if (channels == 1) {
                // Adjacent lanes are horizontal neighbours: pairwise sums in 32 bits.
                const __m128i a = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(lo, one16), one32), 2);
                // The multiply-add with ones sums neighbouring 16-bit lanes into 32-bit ones,
                // which are the complete 2 x 2 sums.
                const __m128i c = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(hi, one16), one32), 2);
                packed[half] = _mm_packs_epi32(a, c);
            } else {
                // Four lanes per pixel: pixel 2k with pixel 2k + 1.
                const __m128i even = _mm_unpacklo_epi64(lo, hi);
                // lo holds pixels 0 and 1, hi holds 2 and 3. After the two unpacks, even is pixels
                // 0 and 2 and odd is 1 and 3, so one addition pairs 0 with 1 and 2 with 3.
                const __m128i odd = _mm_unpackhi_epi64(lo, hi);
                packed[half] = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(even, odd), one16), 2);
            }
        }
        _mm_store_si128(
            reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(i) * 16), _mm_packus_epi16(packed[0], packed[1]));
    }
    // The rest is for the scalar loop: a row of 10 RGBA8 pixels takes 2 steps of 4, returns 8, and
    // leaves pixels 8 and 9.
    return steps * perStep;
}

// RGBA16 rows: one output pixel (8 bytes) per two input pixels; 2 output pixels per step.
std::int32_t boxRow16Sse2(
    const std::uint16_t* top, const std::uint16_t* bottom, std::uint16_t* out, std::int32_t outWidth)
{
    const std::int32_t steps = outWidth / 2;
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi32(1);
    const __m128i bias32 = _mm_set1_epi32(0x8000);
    const __m128i bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
    for (std::int32_t i = 0; i < steps; ++i) {
        __m128i sums[2];
        for (int k = 0; k < 2; ++k) {
            // Offsets count 16-bit values, not bytes: one load is two RGBA16 pixels, and a step
            // covers four pixels of each input row.
            const std::size_t offset = static_cast<std::size_t>(i) * 16 + k * 8;
            const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(top + offset));
            const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(bottom + offset));
            // The low half of each register is the left pixel and the high half the right one, so
            // adding both halves of both rows gives one output pixel's four sums, in 32 bits.
            const __m128i s = _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(t, zero), _mm_unpackhi_epi16(t, zero)),
                _mm_add_epi32(_mm_unpacklo_epi16(b, zero), _mm_unpackhi_epi16(b, zero)));
            // Biased into the signed range so that the saturating signed pack keeps all 16 bits.
            sums[k] = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(s, one), 2), bias32);
        }
        // Flipping the top bit undoes the bias. A mean of 65535 was packed as 32767 and becomes
        // 0xFFFF again; 0 was packed as -32768 and becomes 0.
        _mm_store_si128(reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(i) * 8),
            _mm_xor_si128(_mm_packs_epi32(sums[0], sums[1]), bias16));
    }
    return steps * 2;
}

// The target attribute enables F16C for this function alone, so it may be called only after the
// processor feature has been tested, as boxLevel does. Loads and stores are unaligned, and the
// last n % 8 values are converted singly.
__attribute__((target("f16c"))) void halvesToFloats(const std::uint16_t* in, float* out, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_ps(out + i, _mm_cvtph_ps(v));
        _mm_storeu_ps(out + i + 4, _mm_cvtph_ps(_mm_srli_si128(v, 8)));
    }
    for (; i < n; ++i)
        out[i] = _cvtsh_ss(in[i]);
}

__attribute__((target("f16c"))) void floatsToHalves(const float* in, std::uint16_t* out, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i h = _mm_cvtps_ph(_mm_loadu_ps(in + i), _MM_FROUND_TO_NEAREST_INT);
        // Only the low 8 bytes hold results, four halves, so only those are stored and nothing
        // past the group is overwritten.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), h);
    }
    for (; i < n; ++i)
        out[i] = _cvtss_sh(in[i], _MM_FROUND_TO_NEAREST_INT);
}

#endif

// The SSE2 rows use aligned loads and stores, which fault on other addresses. A 16-byte aligned
// start and a pitch that is a multiple of 16 put every row on such a boundary; the pitch is taken
// without its sign so that its direction does not matter.
bool vectorBoxAllowed(const Surface& in, const Surface& out)
{
    const auto ok = [](const Surface& s) {
        const std::int64_t p = std::abs(s.pitch());
        return p % 16 == 0 && p >= 32 && (reinterpret_cast<std::uintptr_t>(s.data()) & 15) == 0;
    };
    return ok(in) && ok(out);
}

// Writes one halved level. Output row y is made from input rows 2y and 2y + 1, so the input must
// be at least twice as wide and twice as high as the output; an odd last row or column is not
// read.
void boxLevel(const Surface& in, Surface& out)
{
    const int channels = channelCount(in.format());
    const std::int32_t w = out.width();
    const std::uint32_t features = vectorFeatures();
    const PixelFormat format = in.format();
#ifdef LIMNEX_IMAGE_X86
    const bool simd = (features & CpuFeatureSse2) && vectorBoxAllowed(in, out);
    const bool f16c = features & CpuFeatureF16c;
    std::vector<float> floats;
    // One buffer for three rows: two expanded input rows, then the averaged row, which needs only
    // half of its share. It is sized once, outside the row loop, to avoid an allocation per row.
    if (componentType(format) == LUM16F && f16c)
        floats.resize(static_cast<std::size_t>(in.width()) * channels * 3);
#else
    (void)features;
#endif
    for (std::int32_t y = 0; y < out.height(); ++y) {
        const std::uint8_t* top = in.row(2 * y);
        const std::uint8_t* bottom = in.row(2 * y + 1);
        std::uint8_t* o = out.row(y);
        switch (componentType(format)) {
        case LUM8: {
            std::int32_t done = 0;
#ifdef LIMNEX_IMAGE_X86
            // Only one- and four-channel pixels suit the vector function; RGB8 and BGR8 leave
            // `done` at 0 and are averaged wholly by the scalar call.
            if (simd && (format == LUM8 || format == RGBA8 || format == BGRA8))
                done = boxRow8Sse2(top, bottom, o, w, channels);
#endif
            boxRowInteger(top, bottom, o, w, channels, done);
            break;
        }
        case LUM16: {
            const auto* t = reinterpret_cast<const std::uint16_t*>(top);
            const auto* b = reinterpret_cast<const std::uint16_t*>(bottom);
            auto* d = reinterpret_cast<std::uint16_t*>(o);
            std::int32_t done = 0;
#ifdef LIMNEX_IMAGE_X86
            if (simd && format == RGBA16)
                done = boxRow16Sse2(t, b, d, w);
#endif
            boxRowInteger(t, b, d, w, channels, done);
            break;
        }
        case LUM16F: {
            const auto* t = reinterpret_cast<const std::uint16_t*>(top);
            const auto* b = reinterpret_cast<const std::uint16_t*>(bottom);
            auto* d = reinterpret_cast<std::uint16_t*>(o);
#ifdef LIMNEX_IMAGE_X86
            // Does not depend on `simd`, because the F16C helpers accept unaligned rows.
            if (f16c) {
                const std::size_t n = static_cast<std::size_t>(in.width()) * channels;
                float* ft = floats.data();
                float* fb = ft + n;
                float* fo = fb + n;
                halvesToFloats(t, ft, n);
                halvesToFloats(b, fb, n);
                boxRowFloat(ft, fb, fo, w, channels);
                floatsToHalves(fo, d, static_cast<std::size_t>(w) * channels);
                break;
            }
#endif
            boxRowHalf(t, b, d, w, channels);
            break;
        }
        case LUM32F:
            boxRowFloat(reinterpret_cast<const float*>(top), reinterpret_cast<const float*>(bottom),
                reinterpret_cast<float*>(o), w, channels);
            break;
        default:
            break;
        }
    }
}

// Halves the source `levels` times. Intermediate results alternate between two temporaries, so a
// level never overwrites its own input: with four levels the order is first, second, first,
// destination. `input` is a view into the previous target, so that temporary has to stay alive
// until the next level has been read.
bool boxReduce(const Surface& source, Surface& destination, int levels)
{
    Surface temporaries[2];
    Surface input = source.view();
    for (int level = 0; level < levels; ++level) {
        const bool last = level == levels - 1;
        Surface& target = last ? destination : temporaries[level % 2];
        // The temporary may still hold a level from two rounds earlier, which is larger than this
        // one; clearing it forces an allocation at the new size.
        if (!last)
            target.reset();
        if (target.isEmpty()) {
            SurfaceDescriptor descriptor = source.descriptor();
            descriptor.width = input.width() / 2;
            descriptor.height = input.height() / 2;
            // Rounds the pitch up to a multiple of 16 so the result can qualify for the aligned
            // row functions: 5 RGBA8 pixels are 20 bytes and get a pitch of 32.
            descriptor.pitch = (static_cast<std::int64_t>(bytesPerPixel(source.format())) * descriptor.width + 15)
                & ~std::int64_t(15);
            target = Surface::allocate(descriptor, 64);
            if (target.isEmpty())
                return false;
        }
        Surface output = target.view();
        boxLevel(input, output);
        input = target.view();
    }
    return true;
}

// --- rescale through FreeImage --------------------------------------------------------------------------------

bool rescale(const Surface& source, Surface& destination, std::int32_t w, std::int32_t h, ResizeFilter filter)
{
    const FreeImageFormat fi = freeImageFormat(source.format());
    if (fi.type == FIT_UNKNOWN)
        return false;
    FIBITMAP* bitmap = FreeImage_AllocateT(fi.type, source.width(), source.height(), fi.bitsPerPixel, 0, 0, 0);
    if (!bitmap)
        return false;
    const auto rowBytes = static_cast<std::size_t>(source.rowSize());
    const std::size_t bitmapPitch = FreeImage_GetPitch(bitmap);
    BYTE* bits = FreeImage_GetBits(bitmap);
    // FreeImage counts scanlines from the bottom, but the result is read back in the same order as
    // it is written here, so the image does not end up flipped. Rows are copied singly because the
    // two pitches can differ.
    for (std::int32_t y = 0; y < source.height(); ++y)
        std::memcpy(bits + y * bitmapPitch, source.row(y), rowBytes);
    FIBITMAP* scaled = FreeImage_Rescale(bitmap, w, h, filter == Bilinear ? FILTER_BILINEAR : FILTER_BOX);
    // Released before the result is tested, so the input bitmap is freed on failure as well.
    FreeImage_Unload(bitmap);
    if (!scaled)
        return false;

    SurfaceDescriptor descriptor = source.descriptor();
    descriptor.width = static_cast<std::int32_t>(FreeImage_GetWidth(scaled));
    descriptor.height = static_cast<std::int32_t>(FreeImage_GetHeight(scaled));
    // The scaled bitmap has its own line padding, so the descriptor takes the pitch from FreeImage
    // and not from the source.
    descriptor.pitch = FreeImage_GetPitch(scaled);
    Surface result = Surface::wrap(FreeImage_GetBits(scaled), descriptor);
    if (destination.hasData()) {
        result.copyTo(destination);
        FreeImage_Unload(scaled);
    } else {
        // The bitmap's rows become the destination's; no copy.
        destination = Surface::adopt(result.data(), descriptor, [scaled] { FreeImage_Unload(scaled); });
    }
    return true;
}

} // namespace

bool Surface::resize(Surface& destination, std::int32_t w, std::int32_t h, ResizeFilter filter) const
{
    if (!data_ || w < 1 || h < 1 || width() < 1 || height() < 1 || !fits(destination, w, h, format()))
        return false;
    if (filter == Bilinear && w <= width() && h <= height()) {
        // The difference of the logarithms is only a candidate. For 1000 x 500 to 250 x 125 it is
        // 9 - 7 = 2, and 250 << 2 and 125 << 2 match both sides, so two halvings do it. For a
        // width of 300 it is 1, but 600 is not 1000, and FreeImage takes over. The shifts are done
        // in 64 bits so that a large size cannot overflow.
        const int k = floorLog2(static_cast<std::uint32_t>(width())) - floorLog2(static_cast<std::uint32_t>(w));
        if (k >= 1 && k < 31 && std::int64_t(w) << k == width() && std::int64_t(h) << k == height())
            return boxReduce(*this, destination, k);
    }
    if (componentType(format()) == LUM16F || channelCount(format()) == 2) {
        // FreeImage rescales neither half floats nor two channels: detour through float or four channels.
        const PixelFormat type = componentType(format()) == LUM16F ? LUM32F : componentType(format());
        // LUMA8 travels as RGBA8, LUMA16F as RGBA32F and RGB16F as RGB32F; each of these has an
        // entry in freeImageFormat.
        const int channels = channelCount(format()) == 2 ? 4 : channelCount(format());
        Surface wide;
        convert(wide, pixelFormatFor(type, channels));
        Surface scaled;
        if (!wide.hasData() || !rescale(wide, scaled, w, h, filter))
            return false;
        Surface result;
        if (destination.isEmpty()) {
            // Keep what the source says about its alpha, colour space and flags: a linear image stays linear.
            SurfaceDescriptor descriptor(scaled.width(), scaled.height(), format());
            descriptor.alphaFormat = alphaFormat();
            descriptor.colorSpace = colorSpace();
            descriptor.flags = flags();
            result = allocate(descriptor, 64);
            if (result.isEmpty())
                return false;
        }
        // A destination with storage has already passed `fits`, so it has the right size and
        // format and can be written directly.
        Surface& target = destination.isEmpty() ? result : destination;
        convertPixels(scaled, target);
        if (&target == &result)
            destination = std::move(result);
        return true;
    }
    return rescale(*this, destination, w, h, filter);
}

bool Surface::resizeToFit(
    Surface& destination, std::uint32_t maxWidth, std::uint32_t maxHeight, ResizeFilter filter) const
{
    // Negative sizes become 0 before the cast, which would otherwise turn them into huge unsigned
    // values.
    const auto sw = static_cast<std::uint32_t>(std::max(width(), 0));
    const auto sh = static_cast<std::uint32_t>(std::max(height(), 0));
    if (!data_ || sw == 0 || sh == 0)
        return false;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    // Compares maxWidth / sw with maxHeight / sh by cross-multiplying, and lets the tighter side
    // set the scale. For 4000 x 3000 into 800 x 800, 2,400,000 is less than 3,200,000, so the
    // width becomes 800 and the height 800 x 3000 / 4000 = 600. The division truncates, which
    // keeps the result inside the box; a source smaller than the box is enlarged.
    if (maxWidth * sh < maxHeight * sw) {
        w = maxWidth;
        h = maxWidth * sh / sw;
    } else {
        w = maxHeight * sw / sh;
        h = maxHeight;
    }
    // A very thin source can truncate to a side of 0, which resize answers with false: 1000 x 1
    // into 100 x 100 gives a height of 100 / 1000 = 0.
    return resize(destination, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), filter);
}

} // namespace Qvx::Image
