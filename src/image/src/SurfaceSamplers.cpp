/*
 * Turns a surface's runtime pixel format into a sampler class specialised for that format at
 * compile time. Both public functions go through createFrom, which looks up a factory in a table
 * indexed by format, and they differ only in the sampler template they pass.
 */
#include "image/src/SurfaceSamplers.h"

#include "image/src/GenericSampler.h"

#include <utility>

namespace Qvx::Surfaces {

namespace {

using Factory = std::unique_ptr<IGenericSampler> (*)(const Image::Surface&);

// Gives each specialisation the same function signature, so that pointers to them fit in one
// table.
template <template <std::uint32_t> class Sampler, std::uint32_t Format>
std::unique_ptr<IGenericSampler> make(const Image::Surface& surface)
{
    return std::make_unique<Sampler<Format>>(surface);
}

// The factories of one set, indexed by pixel format; index 0 has none.
template <template <std::uint32_t> class Sampler, std::uint32_t... Formats>
constexpr std::array<Factory, Image::PixelFormatCount> factories(std::integer_sequence<std::uint32_t, Formats...>)
{
    // The sequence starts at 0, so adding 1 puts the factory for format 1 at index 1.
    return { nullptr, &make<Sampler, Formats + 1>... };
}

template <template <std::uint32_t> class Sampler>
std::unique_ptr<IGenericSampler> createFrom(const Image::Surface& surface)
{
    static constexpr std::array<Factory, Image::PixelFormatCount> table
        = factories<Sampler>(std::make_integer_sequence<std::uint32_t, Image::PixelFormatCount - 1>());
    const std::uint32_t format = surface.format();
    // The range test must come before the table lookup, which is unchecked.
    if (format >= table.size() || !table[format] || !surface.hasData())
        return nullptr;
    return table[format](surface);
}

} // namespace

std::unique_ptr<IGenericSampler> createSampler(const Image::Surface& surface)
{
    return createFrom<BottomLeftNearestSampler>(surface);
}

std::unique_ptr<IGenericSampler> createNearestSampler(const Image::Surface& surface)
{
    return createFrom<TopLeftNearestSampler>(surface);
}

} // namespace Qvx::Surfaces
