#pragma once

// The sampler family: one class template, GenericSampler, instantiated per pixel format with a sampling policy
// (how a texel is found and read) and a converter (how the stored components become the four floats). The
// sampling policy is itself made of the stored pixel record, an addressing policy (where row 0 lies and how a
// normalised position becomes a texel) and a decoder. Factories that pick the instance of a surface's format
// are in SurfaceSamplers.h.
//
// Rows are addressed by the surface's signed byte pitch in 64-bit arithmetic, so padded rows (an RGB8 row
// of width 5 in 16 bytes) and bottom-up surfaces (negative pitch) read right.

#include "image/src/IGenericSampler.h"
#include "image/src/PixelFormat.h"
#include "image/src/Surface.h"
#include "utils/src/Half.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Qvx::Surfaces {

// What a format stores: the component type, the components per pixel and whether the colour is blue first.
template <std::uint32_t Format> struct SamplerFormat
{
    static_assert(Format >= Image::LUM8 && Format <= Image::RGBA32F, "no sampler for this pixel format");
    using Component = std::conditional_t<(Format <= Image::BGRA8), std::uint8_t,
        std::conditional_t<(Format <= Image::RGBA16), std::uint16_t,
            std::conditional_t<(Format <= Image::RGBA16F), QVXHalf16, float>>>;
    static constexpr int channels = Format <= Image::BGRA8 ? (Format <= Image::LUMA8 ? int(Format)
                                            : Format <= Image::BGR8                  ? 3
                                                                                     : 4)
                                                           : int((Format - Image::LUM16) % 4 + 1);
    static constexpr bool blueFirst = Format == Image::BGR8 || Format == Image::BGRA8;
    // The stored pixel record.
    using Pixel = std::array<Component, channels>;
};

template <std::uint32_t Format> using SamplerPixel = typename SamplerFormat<Format>::Pixel;

// Row 0 is the last stored row (the bottom of the image as stored), column 0 the first; any width and height.
struct AnySizeBottomLeft
{
    static std::int64_t storedRow(std::int32_t y, std::int32_t height) { return std::int64_t(height) - 1 - y; }
    // floor(t) without a library call: truncation, one lower for negative fractions.
    static std::int32_t texel(float t)
    {
        const auto truncated = static_cast<std::int32_t>(t);
        return truncated - (t < static_cast<float>(truncated) ? 1 : 0);
    }
};

// Hands the stored record on unchanged.
struct SamplerDecoderPassthru
{
    template <class Pixel> static const Pixel& decode(const Pixel& pixel) { return pixel; }
};

// Reads the texel a position falls in, with no filtering.
template <class Pixel, class Addressing, class Decoded, class Decoder> class SurfaceSamplerNearest
{
public:
    using AddressingPolicy = Addressing;

    explicit SurfaceSamplerNearest(const Image::Surface& surface)
        : data_(surface.data())
        , width_(surface.width())
        , height_(surface.height())
        , pitch_(surface.pitch())
    {
    }

    Decoded read(std::int32_t x, std::int32_t y) const
    {
        const std::uint8_t* at
            = data_ + Addressing::storedRow(y, height_) * pitch_ + std::int64_t(x) * std::int64_t(sizeof(Pixel));
        // Copied out: a pitch need not keep 16-bit and float components aligned.
        Pixel pixel;
        std::memcpy(&pixel, at, sizeof pixel);
        return Decoder::decode(pixel);
    }

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

private:
    const std::uint8_t* data_;
    std::int32_t width_;
    std::int32_t height_;
    std::int64_t pitch_; // bytes, signed
};

// The stored components as the four floats: 8-bit / 255, 16-bit / 65535, half floats widened exactly, floats as
// stored; one component is grey, two grey and alpha, three an opaque colour, four a colour and alpha.
template <std::uint32_t Format> struct NearestSamplingConverter
{
    using Traits = SamplerFormat<Format>;

    static float component(std::uint8_t v) { return static_cast<float>(v) / 255.f; }
    static float component(std::uint16_t v) { return static_cast<float>(v) / 65535.f; }
    static float component(QVXHalf16 v) { return halfToFloat(v.bits); }
    static float component(float v) { return v; }

    static Color4f convert(const typename Traits::Pixel& p)
    {
        constexpr int n = Traits::channels;
        if constexpr (n == 1) {
            const float grey = component(p[0]);
            return { grey, grey, grey, 1.f };
        } else if constexpr (n == 2) {
            const float grey = component(p[0]);
            return { grey, grey, grey, component(p[1]) };
        } else {
            constexpr int red = Traits::blueFirst ? 2 : 0;
            constexpr int blue = 2 - red;
            float alpha = 1.f;
            if constexpr (n == 4)
                alpha = component(p[3]);
            return { component(p[red]), component(p[1]), component(p[blue]), alpha };
        }
    }
};

// One member of the family: the format's record read by the sampling policy, turned into four floats by the
// converter. Over-aligned to 16 bytes for the size vector; plain `new` honours that.
template <std::uint32_t Format, class Sampling, class Converter> class GenericSampler final : public IGenericSampler
{
public:
    explicit GenericSampler(const Image::Surface& surface)
        : sampling_(surface)
        , size_ { static_cast<float>(surface.width()), static_cast<float>(surface.height()), 0.f, 0.f }
    {
    }

    Color4f fetch(std::int32_t x, std::int32_t y) const override { return Converter::convert(sampling_.read(x, y)); }

    Color4f sample(float u, float v) const override
    {
        using Addressing = typename Sampling::AddressingPolicy;
        return fetch(Addressing::texel(u * size_.r), Addressing::texel(v * size_.g));
    }

    // (width, height, 0, 0).
    const Color4f& size() const { return size_; }

private:
    Sampling sampling_;
    Color4f size_;
};

// The paint viewer's set: nearest texel, origin at the bottom-left, components passed through.
template <std::uint32_t Format>
using BottomLeftNearestSampler = GenericSampler<Format,
    SurfaceSamplerNearest<SamplerPixel<Format>, AnySizeBottomLeft, SamplerPixel<Format>, SamplerDecoderPassthru>,
    NearestSamplingConverter<Format>>;

} // namespace Qvx::Surfaces
