/*
 * Converts surfaces between pixel formats by splitting each conversion into simple steps: a
 * red-blue swap for a blue-first source, a component type change, a channel count change and a
 * swap for a blue-first target. convertPixels picks the steps needed, runs them in that order
 * through temporaries and lets the last one write the destination. The component step works row by
 * row with error diffusion, a vector kernel or a scalar kernel. The one state shared between calls
 * is the atomic feature mask, which vectorFeatures combines with the processor's features.
 */
#include "image/src/PixelConversion.h"

#include "image/src/ComponentRules.h"
#include "image/src/ConversionKernels.h"
#include "utils/src/CpuFeatures.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace Qvx::Image {

namespace {

// All bits set lets every detected feature through until setVectorFeatureMask narrows it. Relaxed
// access is enough, as no other data is published through the mask.
std::atomic<std::uint32_t> g_featureMask { 0xFFFFFFFFu };

constexpr float kFloatMax = std::numeric_limits<float>::max();

bool validFormat(PixelFormat f)
{
    return f != UNKNOWN && f < PixelFormatCount;
}

PixelFormat partnerFormat(PixelFormat f)
{
    switch (f) {
    case RGB8:
        return BGR8;
    case BGR8:
        return RGB8;
    case RGBA8:
        return BGRA8;
    case BGRA8:
        return RGBA8;
    default:
        return UNKNOWN;
    }
}

// Tight rows whose direction follows `like`.
Surface allocateLike(const Surface& like, PixelFormat format)
{
    SurfaceDescriptor descriptor = like.descriptor();
    descriptor.format = format;
    descriptor.pitch = rowPitch(like.width(), format, like.pitch() > 0);
    return Surface::allocate(descriptor, 64);
}

// The descriptor of `like`, pitch included, with another format (the red-blue swap keeps the row layout).
Surface allocateSamePitch(const Surface& like, PixelFormat format)
{
    SurfaceDescriptor descriptor = like.descriptor();
    descriptor.format = format;
    return Surface::allocate(descriptor, 64);
}

bool vectorRowsAllowed(const Surface& in, const Surface& out, int inGroupBytes, int outGroupBytes)
{
    const auto aligned = [](const Surface& s, int groupBytes) {
        const std::int64_t p = std::abs(s.pitch());
        // A base address and a pitch that are both multiples of 16 keep every row aligned; with a
        // pitch of 24 the second row would start 8 bytes off. Rows shorter than one group are left
        // to the scalar kernel.
        return p % 16 == 0 && p >= groupBytes && (reinterpret_cast<std::uintptr_t>(s.data()) & 15) == 0;
    };
    return aligned(in, inGroupBytes) && aligned(out, outGroupBytes);
}

// --- dithering ---------------------------------------------------------------------------------------------

// Minimal-standard generator, restarted for every conversion call.
class MinStd
{
public:
    std::uint32_t next()
    {
        // The product needs 64 bits: the state can reach 2147483646, and times 48271 that
        // overflows 32. From the seed 1 the sequence starts 48271, 182605794; a seed of 0 would
        // stay 0.
        state_ = static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * 48271u) % 2147483647u);
        return state_;
    }

private:
    std::uint32_t state_ = 1;
};

// Clamp of the dithered working value: above the limit gives the limit, not above 0 (NaN too) gives 0.
float clampTo(float v, float limit)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v > limit ? limit : v;
}

// One dithered pair: the source read as a float in its own units, the quantiser and what an output stands for.
struct U16ToU8
{
    using S = std::uint16_t;
    using D = std::uint8_t;
    // Half of the 256 source units that one 8-bit step covers, so the noise moves a value by at
    // most half a step.
    static constexpr float amplitude = 128.0f;
    static constexpr bool noisy = true;
    static float value(S s) { return static_cast<float>(s); }
    static D plain(S s) { return Rules::u16ToU8(s); }
    // Shifting drops the low byte, while represent() multiplies by 257 so that 255 stands for the
    // full 65535: a working value of 1000 becomes 3, which stands for 771.
    static D quantize(float v) { return static_cast<D>(static_cast<int>(clampTo(v, 65535.0f)) >> 8); }
    static float represent(D o) { return static_cast<float>(o * 257); }
};

struct HalfToU8
{
    using S = std::uint16_t;
    using D = std::uint8_t;
    static constexpr float amplitude = 1.0f / 512.0f;
    static constexpr bool noisy = true;
    static float value(S s) { return halfToFloat(s); }
    static D plain(S s) { return Rules::halfToU8(s); }
    // 65504 is the largest finite half, so the clamp keeps large or infinite working values from
    // turning into infinity.
    static D quantize(float v) { return Rules::halfToU8(floatToHalf(clampTo(v, 65504.0f))); }
    static float represent(D o) { return halfToFloat(Rules::truncatedHalf(static_cast<float>(o) * Rules::kInv255)); }
};

struct F32ToU8
{
    using S = float;
    using D = std::uint8_t;
    static constexpr float amplitude = 1.0f / 512.0f;
    static constexpr bool noisy = true;
    static float value(S s) { return s; }
    static D plain(S s) { return Rules::f32ToU8(s); }
    static D quantize(float v)
    {
        // The limit at 1 saturates bright values and the added 0.5 rounds to nearest: 0.5 gives
        // 128 and 3.0 gives 255. Without the limit the cast to int could overflow.
        return static_cast<D>(static_cast<int>(std::fmin(clampTo(v, kFloatMax), 1.0f) * 255.0f + 0.5f));
    }
    static float represent(D o) { return static_cast<float>(o) / 255.0f; }
};

struct F32ToU16
{
    using S = float;
    using D = std::uint16_t;
    static constexpr float amplitude = 1.0f / 131072.0f;
    static constexpr bool noisy = true;
    static float value(S s) { return s; }
    static D plain(S s) { return Rules::f32ToU16(s); }
    static D quantize(float v)
    {
        return static_cast<D>(static_cast<int>(std::fmin(clampTo(v, kFloatMax), 1.0f) * 65535.0f + 0.5f));
    }
    static float represent(D o) { return static_cast<float>(o) / 65535.0f; }
};

// Works in 16-bit units throughout: represent() turns the half back into that scale, so that
// carried errors can be added to later sources.
struct U16ToHalf
{
    using S = std::uint16_t;
    using D = std::uint16_t;
    static constexpr float amplitude = 8.0f;
    static constexpr bool noisy = true;
    static float value(S s) { return static_cast<float>(s); }
    static D plain(S s) { return Rules::u16ToHalf(s); }
    static D quantize(float v) { return Rules::u16ToHalf(static_cast<std::uint16_t>(clampTo(v, 65535.0f))); }
    static float represent(D o) { return static_cast<float>(Rules::halfToU16(o)); }
};

struct F32ToHalf
{
    using S = float;
    using D = std::uint16_t;
    static constexpr float amplitude = 0.0f;
    // No random numbers are drawn for this pair; only the diffused rounding error shapes the
    // output.
    static constexpr bool noisy = false;
    static float value(S s) { return s; }
    static D plain(S s) { return floatToHalf(s); }
    static D quantize(float v) { return floatToHalf(clampTo(v, kFloatMax)); }
    static float represent(D o) { return halfToFloat(o); }
};

// Error diffusion over rows top to bottom, pixels left to right, channels in storage order.
template <class Pair> void ditherRows(const Surface& in, Surface& out, DitherChannels dither)
{
    using S = typename Pair::S;
    using D = typename Pair::D;
    const int channels = channelCount(in.format());
    const std::int32_t width = in.width();
    // Two spare pixels on either side take the error spread two columns left or right, so the
    // edges need no tests. What lands there is never read and is lost.
    const std::size_t rowLength = static_cast<std::size_t>(width + 4) * channels;
    std::vector<float> rows[3]
        = { std::vector<float>(rowLength), std::vector<float>(rowLength), std::vector<float>(rowLength) };
    float* current = rows[0].data();
    float* next = rows[1].data();
    float* after = rows[2].data();
    MinStd random;
    bool dithered[4];
    for (int c = 0; c < 4; ++c)
        dithered[c] = c < channels && dither.contains(c);

    for (std::int32_t y = 0; y < in.height(); ++y) {
        const S* s = reinterpret_cast<const S*>(in.row(y));
        D* d = reinterpret_cast<D*>(out.row(y));
        for (std::int32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const std::size_t i = static_cast<std::size_t>(x) * channels + c;
                // Channels left out draw no random number and spread no error, so the choice of
                // channels also changes the noise the others get.
                if (!dithered[c]) {
                    d[i] = Pair::plain(s[i]);
                    continue;
                }
                float noise = 0.0f;
                if (Pair::noisy) {
                    // Maps the generator to at most 1, which keeps the noise within plus or minus
                    // the amplitude: for U16ToU8 a u of 0.75 adds 0.25 * 2 * 128 = 64.
                    const float u = static_cast<float>(random.next()) / 2147483648.0f;
                    noise = (u - 0.5f) * 2.0f * Pair::amplitude;
                }
                const std::size_t e = static_cast<std::size_t>(x + 2) * channels + c;
                const float source = Pair::value(s[i]);
                const D o = Pair::quantize(source + noise + current[e]);
                d[i] = o;
                // Noise and carried error steer the quantiser only; the error to spread compares
                // the bare source with the output. A U16ToU8 source of 1000 stored as 3 leaves
                // 1000 - 771 = 229, of which 5/32, about 35.8, goes to the right-hand neighbour.
                float error = source - Pair::represent(o);
                // An infinite or NaN source has no meaningful error; spreading it would wipe out its neighbours.
                if (!std::isfinite(error))
                    error = 0.0f;
                // Moving by whole pixels stays within the same channel. The ten weights add up to
                // 32/32, so the error is handed on in full over this row and the two below.
                const auto at = [channels, e](float* r, int dx) { return r + e + dx * channels; };
                *at(current, 1) += error * (5.0f / 32.0f);
                *at(current, 2) += error * (3.0f / 32.0f);
                *at(next, -2) += error * (2.0f / 32.0f);
                *at(next, -1) += error * (4.0f / 32.0f);
                *at(next, 0) += error * (5.0f / 32.0f);
                *at(next, 1) += error * (4.0f / 32.0f);
                *at(next, 2) += error * (2.0f / 32.0f);
                *at(after, -1) += error * (2.0f / 32.0f);
                *at(after, 0) += error * (3.0f / 32.0f);
                *at(after, 1) += error * (2.0f / 32.0f);
            }
        }
        // Rotates the three rows: the errors gathered for the next row become current, and the
        // spent buffer is cleared to serve as the farthest row. Without the clearing, old errors
        // would return when that buffer becomes current again.
        float* old = current;
        current = next;
        next = after;
        after = old;
        std::fill(after, after + rowLength, 0.0f);
    }
}

// Covers the pairs that have a quantiser above; for others, such as LUM8 to LUM16, it returns
// false with nothing written and componentStep goes on with its kernels.
bool ditherStep(const Surface& in, Surface& out, DitherChannels dither)
{
    const PixelFormat from = componentType(in.format());
    const PixelFormat to = componentType(out.format());
    if (from == LUM16 && to == LUM8)
        ditherRows<U16ToU8>(in, out, dither);
    else if (from == LUM16F && to == LUM8)
        ditherRows<HalfToU8>(in, out, dither);
    else if (from == LUM32F && to == LUM8)
        ditherRows<F32ToU8>(in, out, dither);
    else if (from == LUM32F && to == LUM16)
        ditherRows<F32ToU16>(in, out, dither);
    else if (from == LUM16 && to == LUM16F)
        ditherRows<U16ToHalf>(in, out, dither);
    else if (from == LUM32F && to == LUM16F)
        ditherRows<F32ToHalf>(in, out, dither);
    else
        return false;
    return true;
}

// --- steps -------------------------------------------------------------------------------------------------

bool componentStep(const Surface& in, Surface& out, DitherChannels dither)
{
    if (!dither.empty() && ditherStep(in, out, dither))
        return true;
    const PixelFormat from = componentType(in.format());
    const PixelFormat to = componentType(out.format());
    // The scalar kernel decides whether a pair is supported at all, since it must stand in for
    // surfaces that vectorRowsAllowed rejects.
    const Detail::RowKernel scalar = Detail::scalarKernel(from, to);
    if (!scalar)
        return false;
    const std::size_t components = static_cast<std::size_t>(in.width()) * channelCount(in.format());
    const int fromBytes = bytesPerChannel(from);
    const int toBytes = bytesPerChannel(to);
    const Detail::VectorKernel vector = Detail::vectorKernel(from, to, vectorFeatures());
    const bool useVector = vector.run
        && vectorRowsAllowed(in, out, vector.groupComponents * fromBytes, vector.groupComponents * toBytes);
    for (std::int32_t y = 0; y < in.height(); ++y) {
        if (useVector)
            Detail::runVectorRow(vector, fromBytes, toBytes, in.row(y), out.row(y), components);
        else
            scalar(in.row(y), out.row(y), components);
    }
    return true;
}

// Needs differing channel counts: with four on both sides, case 4 would overwrite the alpha with
// the opaque value. convertPixels asks for this step only when the counts differ.
template <class T> void mapChannels(const Surface& in, Surface& out, int from, int to)
{
    using Rules::mean;
    const T max = Rules::opaque<T>();
    in.forEachPixelAs<T>(out, [from, to, max](const T* s, T* d) {
        switch (to) {
        case 1:
            d[0] = from == 2 ? s[0] : mean(s[0], s[1], s[2]);
            break;
        case 2:
            d[0] = from == 1 ? s[0] : mean(s[0], s[1], s[2]);
            d[1] = from == 4 ? s[3] : max;
            break;
        case 3:
            if (from < 3) {
                d[0] = d[1] = d[2] = s[0];
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
            break;
        case 4:
            if (from < 3) {
                d[0] = d[1] = d[2] = s[0];
                d[3] = from == 2 ? s[1] : max;
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = max;
            }
            break;
        default:
            break;
        }
    });
}

bool channelStep(const Surface& in, Surface& out)
{
    const int from = channelCount(in.format());
    const int to = channelCount(out.format());
    if (from == 0 || to == 0 || componentType(in.format()) != componentType(out.format()))
        return false;
    switch (componentType(in.format())) {
    case LUM8:
        mapChannels<std::uint8_t>(in, out, from, to);
        break;
    case LUM16:
        mapChannels<std::uint16_t>(in, out, from, to);
        break;
    case LUM16F:
        mapChannels<QVXHalf16>(in, out, from, to);
        break;
    case LUM32F:
        mapChannels<float>(in, out, from, to);
        break;
    default:
        return false;
    }
    return true;
}

bool swapStep(const Surface& in, Surface& out)
{
    const int channels = channelCount(in.format());
    if (componentType(in.format()) != LUM8 || channels < 3 || channelCount(out.format()) != channels)
        return false;
    in.forEachPixelAs<std::uint8_t>(out, [channels](const std::uint8_t* s, std::uint8_t* d) {
        // Held back before d[0] is written, so the swap also works when source and destination are
        // the same pixels.
        const std::uint8_t first = s[0];
        d[0] = s[2];
        d[1] = s[1];
        d[2] = first;
        if (channels == 4)
            d[3] = s[3];
    });
    return true;
}

// The values rise in the order the steps run. convertPixels takes the highest set bit as the last
// step, so a new step must keep that order.
enum Step
{
    SwapFirst = 1,
    ComponentType = 2,
    ChannelCount = 4,
    SwapLast = 8,
};

// The format a step produces from `in` on the way to `target`.
PixelFormat stepOutputFormat(Step step, PixelFormat in, PixelFormat target)
{
    switch (step) {
    case SwapFirst:
    case SwapLast:
        return partnerFormat(in);
    case ComponentType:
        return pixelFormatFor(componentType(target), channelCount(in));
    case ChannelCount: {
        const PixelFormat f = pixelFormatFor(componentType(in), channelCount(target));
        // Blue-first inputs keep their storage order.
        return isBgr(in) && (f == RGB8 || f == RGBA8) ? partnerFormat(f) : f;
    }
    }
    return UNKNOWN;
}

bool runStep(Step step, const Surface& in, Surface& out, DitherChannels dither)
{
    switch (step) {
    case SwapFirst:
    case SwapLast:
        return swapStep(in, out);
    case ComponentType:
        return componentStep(in, out, dither);
    case ChannelCount:
        return channelStep(in, out);
    }
    return false;
}

} // namespace

void setVectorFeatureMask(std::uint32_t mask)
{
    g_featureMask.store(mask, std::memory_order_relaxed);
}

std::uint32_t vectorFeatures()
{
    // The mask can only take features away, never add ones the processor lacks.
    return cpuFeatures() & g_featureMask.load(std::memory_order_relaxed);
}

// A false result means the destination's pixels are untouched: earlier steps write temporaries
// only, and a step that cannot run gives up before its first write.
bool convertPixels(const Surface& source, Surface& destination, DitherChannels dither)
{
    if (!source.hasData() || !destination.hasData())
        return false;
    const PixelFormat target = destination.format();
    if (target == source.format()) {
        source.copyTo(destination);
        return true;
    }
    if (!validFormat(source.format()) || !validFormat(target))
        return false;

    // The two swaps exclude each other, so at most three steps are set and two temporaries
    // suffice. RGBA16 to BGR8 sets ComponentType, ChannelCount and SwapLast.
    unsigned steps = 0;
    if (isBgr(source.format()) && !isBgr(target))
        steps |= SwapFirst;
    if (componentType(source.format()) != componentType(target))
        steps |= ComponentType;
    if (channelCount(source.format()) != channelCount(target))
        steps |= ChannelCount;
    if (!isBgr(source.format()) && isBgr(target))
        steps |= SwapLast;

    Surface temporaries[2];
    const Surface* input = &source;
    int lastStep = 0;
    for (unsigned s = SwapLast; s; s >>= 1) {
        if (steps & s) {
            lastStep = static_cast<int>(s);
            break;
        }
    }
    for (const Step step : { SwapFirst, ComponentType, ChannelCount, SwapLast }) {
        if (!(steps & step))
            continue;
        Surface* output = &destination;
        if (step != lastStep) {
            // A step must not write over its own input, so the temporaries alternate; the first
            // step reads the source and takes temporaries[0].
            output = input == &temporaries[0] ? &temporaries[1] : &temporaries[0];
            output->reset();
            const PixelFormat f = stepOutputFormat(step, input->format(), target);
            *output = step == SwapFirst ? allocateSamePitch(*input, f) : allocateLike(*input, f);
            if (!output->hasData())
                return false;
        }
        if (!runStep(step, *input, *output, dither))
            return false;
        input = output;
    }
    return true;
}

bool swapRedBlue(const Surface& source, Surface& destination)
{
    if (!source.hasData())
        return false;
    const PixelFormat partner = partnerFormat(source.format());
    if (partner == UNKNOWN)
        return false;
    // A destination that is not empty is written in place and must have the source's channel
    // count, or swapStep refuses it.
    if (destination.isEmpty())
        destination = allocateSamePitch(source, partner);
    return destination.hasData() && swapStep(source, destination);
}

Surface toRgbOrder(const Surface& source)
{
    if (!isBgr(source.format()))
        return source.view();
    Surface result = allocateLike(source, partnerFormat(source.format()));
    swapStep(source, result);
    return result;
}

bool Surface::convert(Surface& destination, PixelFormat format, DitherChannels dither) const
{
    SurfaceDescriptor descriptor = descriptor_;
    descriptor.format = format;
    // The pitch depends on the bytes per pixel, so the old one cannot be kept; only its sign, the
    // row direction, carries over.
    descriptor.pitch = rowPitch(descriptor_.width, format, descriptor_.pitch > 0);
    // Converted before the move, so that converting a surface into itself reads intact pixels.
    Surface converted = allocate(descriptor, 64);
    const bool written = convertPixels(*this, converted, dither);
    // Replaces the destination even when the conversion failed, so callers must go by the returned
    // flag.
    destination = std::move(converted);
    return written;
}

} // namespace Qvx::Image
