/*
 * Picks, from a surface's pixel format, the sampler class that reads it, and hands it out behind
 * the common interface. The bilinear path decodes stored pixels to float, blends them and then
 * converts the blend to a colour; the nearest path fetches one stored pixel undecoded and leaves
 * the rest to its converter. The format is tested once, at creation, so a new format needs an
 * entry here and not in the sampling code.
 */
#include "baking/src/BakingSamplers.h"

#include "image/src/GenericSampler.h"

#include <utility>

namespace Qvx::Surfaces {
namespace {

// A grey value as an opaque grey colour.
struct FloatBilinearSamplingConverter
{
    static Color4f convert(float v) { return { v, v, v, 1.f }; }
};

// Four floats in memory order as red, green, blue, alpha; blue-first formats are swapped after the blend.
template <std::uint32_t Format> struct M128BilinearSamplingConverter
{
    static Color4f convert(const Color4f& c)
    {
        if constexpr (Format == Image::BGRA8)
            return { c.b, c.g, c.r, c.a };
        else
            return c;
    }
};

// The pixel type is passed through as stored because nothing is blended, so no float form is
// needed before the converter.
template <std::uint32_t Format>
using NearestMember = GenericSampler<Format,
    SurfaceSamplerNearest<SamplerPixel<Format>, Log2RepeatBottomLeft, SamplerPixel<Format>, SamplerDecoderPassthru>,
    NearestSamplingConverter<Format>>;

// Blends a single float per texel and widens it to a colour only afterwards, which spares three
// redundant channels.
template <std::uint32_t Format, class Component>
using GreyBilinearMember = GenericSampler<Format,
    SurfaceSamplerBilinear<float, Log2RepeatBottomLeft, Component, SamplerDecoderToFloat<Component>>,
    FloatBilinearSamplingConverter>;

// Stored must be as wide as one whole pixel: 32 bits for four 8-bit channels, 64 bits for four
// 16-bit ones.
template <std::uint32_t Format, class Stored>
using ColorBilinearMember = GenericSampler<Format,
    SurfaceSamplerBilinear<Color4f, Log2RepeatBottomLeft, Stored, SamplerDecoderToVector4f<Stored>>,
    M128BilinearSamplingConverter<Format>>;

template <class Member> std::shared_ptr<IGenericSampler> make(const Image::Surface& surface)
{
    return std::make_shared<Member>(surface);
}

template <std::uint32_t... Formats>
std::shared_ptr<IGenericSampler> nearestOf(
    const Image::Surface& surface, std::integer_sequence<std::uint32_t, Formats...>)
{
    // The fold tests each listed format in turn; at most one matches, and with no match the
    // pointer stays null.
    std::shared_ptr<IGenericSampler> sampler;
    ((surface.format() == Formats ? (void)(sampler = make<NearestMember<Formats>>(surface)) : (void)0), ...);
    return sampler;
}

} // namespace
} // namespace Qvx::Surfaces

namespace Qvx::Baking {

using namespace Qvx::Surfaces;

std::shared_ptr<IGenericSampler> createBilinearSampler(const Surface& surface)
{
    switch (surface.format()) {
    case Image::LUM8:
        return make<GreyBilinearMember<Image::LUM8, std::uint8_t>>(surface);
    case Image::LUM16:
        return make<GreyBilinearMember<Image::LUM16, std::uint16_t>>(surface);
    case Image::LUM16F:
        return make<GreyBilinearMember<Image::LUM16F, QVXHalf16>>(surface);
    case Image::LUM32F:
        return make<GreyBilinearMember<Image::LUM32F, float>>(surface);
    case Image::RGBA8:
        return make<ColorBilinearMember<Image::RGBA8, std::uint32_t>>(surface);
    case Image::BGRA8:
        return make<ColorBilinearMember<Image::BGRA8, std::uint32_t>>(surface);
    case Image::RGBA16:
        return make<ColorBilinearMember<Image::RGBA16, std::uint64_t>>(surface);
    case Image::RGBA32F:
        return make<ColorBilinearMember<Image::RGBA32F, std::array<float, 4>>>(surface);
    default:
        return {};
    }
}

std::shared_ptr<IGenericSampler> createNearestSampler(const Surface& surface)
{
    // A format missing from this list gets a null sampler, so extend it when formats are added.
    return nearestOf(surface,
        std::integer_sequence<std::uint32_t, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18> {});
}

std::uint32_t nearestPowerOfTwo(std::uint32_t value)
{
    // The count of leading zeros is undefined for 0, so this case has to leave first.
    if (value == 0)
        return 0;
    // For 12, highest is 8 and bit 4 is set, giving 8 + 2 * 4 = 16; for 11 that bit is clear and 8
    // stays. For 1 the half is 0, so the result is 1.
    std::uint32_t highest = 1u << (31 - __builtin_clz(value));
    // The bit below the highest set decides: set means value >= 1.5 x highest.
    return highest + 2 * ((highest / 2) & value);
}

} // namespace Qvx::Baking
