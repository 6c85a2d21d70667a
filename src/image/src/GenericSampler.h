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
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    static std::int64_t column(std::int32_t x, std::int32_t) { return x; }
    static std::int64_t storedRow(std::int32_t y, std::int32_t height) { return std::int64_t(height) - 1 - y; }
    // floor(t) without a library call: truncation, one lower for negative fractions.
    static std::int32_t texel(float t)
    {
        const auto truncated = static_cast<std::int32_t>(t);
        return truncated - (t < static_cast<float>(truncated) ? 1 : 0);
    }
};

// Row 0 is the first stored row (the top of the image as stored, Surface::row(0)), column 0 the first; any width
// and height. A position becomes trunc(t), one lower when t has its sign bit set (so -0.0 gives -1).
struct AnySizeTopLeft
{
    static std::int64_t column(std::int32_t x, std::int32_t) { return x; }
    static std::int64_t storedRow(std::int32_t y, std::int32_t) { return y; }
    static std::int32_t texel(float t)
    {
        const auto truncated = static_cast<std::int32_t>(t);
        return std::signbit(t) ? truncated - 1 : truncated;
    }
};

// Both axes repeat with the surface's period through the masks width - 1 and height - 1 (no division), and row
// 0 is the last stored row: column = x AND (width - 1), stored row = (NOT y) AND (height - 1). Meant for
// power-of-two sizes; other sizes still stay inside the image but skip columns or rows (width 6 reads columns
// 0, 1, 4 and 5 only). Positions become texels as AnySizeTopLeft makes them.
struct Log2RepeatBottomLeft
{
    static std::int64_t column(std::int32_t x, std::int32_t width) { return x & (width - 1); }
    static std::int64_t storedRow(std::int32_t y, std::int32_t height) { return ~y & (height - 1); }
    static std::int32_t texel(float t) { return AnySizeTopLeft::texel(t); }
};

// Hands the stored record on unchanged.
struct SamplerDecoderPassthru
{
    template <class Pixel> static const Pixel& decode(const Pixel& pixel) { return pixel; }
};

// The stored elements of a surface, addressed by Addressing: rows by the signed byte pitch in 64 bits.
template <class Addressing, class Stored> class StoredTexels
{
public:
    explicit StoredTexels(const Image::Surface& surface)
        : data_(surface.data())
        , width_(surface.width())
        , height_(surface.height())
        , pitch_(surface.pitch())
    {
    }

    Stored load(std::int32_t x, std::int32_t y) const
    {
        const std::uint8_t* at = data_ + Addressing::storedRow(y, height_) * pitch_
            + Addressing::column(x, width_) * std::int64_t(sizeof(Stored));
        // Copied out: a pitch need not keep 16-bit and float components aligned.
        Stored stored;
        std::memcpy(&stored, at, sizeof stored);
        return stored;
    }

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

private:
    const std::uint8_t* data_;
    std::int32_t width_;
    std::int32_t height_;
    std::int64_t pitch_; // bytes, signed
};

// Reads the texel a position falls in, with no filtering.
template <class Pixel, class Addressing, class Decoded, class Decoder>
class SurfaceSamplerNearest : public StoredTexels<Addressing, Pixel>
{
public:
    using AddressingPolicy = Addressing;

    explicit SurfaceSamplerNearest(const Image::Surface& surface)
        : StoredTexels<Addressing, Pixel>(surface)
    {
    }

    Decoded read(std::int32_t x, std::int32_t y) const { return Decoder::decode(this->load(x, y)); }
};

// One stored component as one float: 8-bit / 255, 16-bit / 65535, half floats widened exactly, floats as stored.
template <class Component> struct SamplerDecoderToFloat
{
    float decode(Component c) const
    {
        if constexpr (std::is_same_v<Component, std::uint8_t>)
            return static_cast<float>(c) / 255.f;
        else if constexpr (std::is_same_v<Component, std::uint16_t>)
            return static_cast<float>(c) / 65535.f;
        else if constexpr (std::is_same_v<Component, QVXHalf16>)
            return halfToFloat(c.bits);
        else
            return c;
    }
};

// One stored four-channel pixel as four floats in memory order: a 32-bit word as four 8-bit values and a
// 64-bit word as four 16-bit values, each times the scale (the float nearest 1/255 or 1/65535: a product, where
// the other decoders divide, so the two can differ in the last bit); four floats as stored.
template <class Stored> struct SamplerDecoderToVector4f
{
    static constexpr float defaultScale()
    {
        if constexpr (std::is_same_v<Stored, std::uint32_t>)
            return 1.f / 255.f;
        else if constexpr (std::is_same_v<Stored, std::uint64_t>)
            return 1.f / 65535.f;
        else
            return 1.f;
    }

    Color4f decode(const Stored& stored) const
    {
        if constexpr (std::is_same_v<Stored, std::uint32_t> || std::is_same_v<Stored, std::uint64_t>) {
            using Part = std::conditional_t<std::is_same_v<Stored, std::uint32_t>, std::uint8_t, std::uint16_t>;
            Part parts[4];
            std::memcpy(parts, &stored, sizeof parts);
            return { float(parts[0]) * scale.r, float(parts[1]) * scale.g, float(parts[2]) * scale.b,
                float(parts[3]) * scale.a };
        } else {
            return { stored[0], stored[1], stored[2], stored[3] };
        }
    }

    Color4f scale { defaultScale(), defaultScale(), defaultScale(), defaultScale() };
};

// Bilinear filtering of one stored element per texel (a grey component, or a whole four-channel pixel) with
// Addressing wrapping each corner on its own, so a footprint across an edge takes the opposite edge's texels.
// The four corners are decoded before they are weighted; Result is float (grey) or Color4f. Texel (i, j) has its
// centre at ((i + 0.5) / width, (j + 0.5) / height), where its weight is 1.
template <class Result, class Addressing, class Stored, class Decoder>
class SurfaceSamplerBilinear : public StoredTexels<Addressing, Stored>
{
public:
    using AddressingPolicy = Addressing;
    static constexpr bool filters = true;

    explicit SurfaceSamplerBilinear(const Image::Surface& surface)
        : StoredTexels<Addressing, Stored>(surface)
        , size_ { float(surface.width()), float(surface.height()), float(surface.width()), float(surface.height()) }
    {
    }

    Result read(std::int32_t x, std::int32_t y) const { return decoder_.decode(this->load(x, y)); }

    Result sample(float u, float v) const
    {
        // (u, v, u, v) scaled, less half a texel; integer parts plus the corner offsets (0, 0, 1, 1).
        const float px = u * size_.r - 0.5f;
        const float py = v * size_.g - 0.5f;
        const std::int32_t x0 = Addressing::texel(px);
        const std::int32_t y0 = Addressing::texel(py);
        const float fx = px - float(x0);
        const float fy = py - float(y0);
        const float gx = px - float(x0 + 1); // fx - 1
        const float gy = py - float(y0 + 1); // fy - 1
        const Result t00 = read(x0, y0);
        const Result t10 = read(x0 + 1, y0);
        const Result t01 = read(x0, y0 + 1);
        const Result t11 = read(x0 + 1, y0 + 1);
        if constexpr (std::is_same_v<Result, float>) {
            const float r0 = fx * t10 - gx * t00;
            const float r1 = fx * t11 - gx * t01;
            return fy * r1 - gy * r0;
        } else {
            const float w00 = gx * gy;
            const float w10 = fx * gy;
            const float w01 = gx * fy;
            const float w11 = fx * fy;
            auto lane
                = [&](float Color4f::*c) { return w00 * (t00.*c) - w10 * (t10.*c) - w01 * (t01.*c) + w11 * (t11.*c); };
            return { lane(&Color4f::r), lane(&Color4f::g), lane(&Color4f::b), lane(&Color4f::a) };
        }
    }

private:
    Decoder decoder_;
    Color4f size_;
};

// The stored components as the four floats: 8-bit / 255, 16-bit / 65535, half floats widened exactly, floats as
// stored; one component is grey, two grey and alpha, three an opaque colour, four a colour and alpha. The
// components are first put in their places (a missing alpha as the type's 1), then widened together with
// 4-float vector operations, lane by lane the same arithmetic as the scalar forms.
template <std::uint32_t Format> struct NearestSamplingConverter
{
    using Traits = SamplerFormat<Format>;
    using Component = typename Traits::Component;
    using Lanes = std::array<Component, 4>;

    static Color4f convert(const typename Traits::Pixel& p)
    {
        constexpr int n = Traits::channels;
        if constexpr (n == 1) {
            return widen(Lanes { p[0], p[0], p[0], one() });
        } else if constexpr (n == 2) {
            return widen(Lanes { p[0], p[0], p[0], p[1] });
        } else {
            constexpr int red = Traits::blueFirst ? 2 : 0;
            constexpr int blue = 2 - red;
            if constexpr (n == 3)
                return widen(Lanes { p[red], p[1], p[blue], one() });
            else
                return widen(Lanes { p[red], p[1], p[blue], p[3] });
        }
    }

private:
    // The stored form of 1.
    static constexpr Component one()
    {
        if constexpr (std::is_same_v<Component, std::uint8_t>)
            return 255;
        else if constexpr (std::is_same_v<Component, std::uint16_t>)
            return 65535;
        else if constexpr (std::is_same_v<Component, QVXHalf16>)
            return QVXHalf16 { 0x3C00 };
        else
            return 1.f;
    }

    static float scalar(std::uint8_t v) { return static_cast<float>(v) / 255.f; }
    static float scalar(std::uint16_t v) { return static_cast<float>(v) / 65535.f; }
    static float scalar(QVXHalf16 v) { return halfToFloat(v.bits); }
    static float scalar(float v) { return v; }

    static Color4f widen(const Lanes& c)
    {
#if defined(__SSE2__)
        Color4f out;
        if constexpr (std::is_same_v<Component, float>) {
            return { c[0], c[1], c[2], c[3] };
        } else if constexpr (std::is_same_v<Component, std::uint8_t>) {
            std::int32_t word;
            std::memcpy(&word, c.data(), 4);
            const __m128i zero = _mm_setzero_si128();
            const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
            _mm_store_ps(&out.r, _mm_div_ps(_mm_cvtepi32_ps(wide), _mm_set1_ps(255.f)));
        } else {
            static_assert(sizeof(Lanes) == 8);
            const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c.data()));
            const __m128i wide = _mm_unpacklo_epi16(words, _mm_setzero_si128());
            if constexpr (std::is_same_v<Component, std::uint16_t>) {
                _mm_store_ps(&out.r, _mm_div_ps(_mm_cvtepi32_ps(wide), _mm_set1_ps(65535.f)));
            } else {
                // halfToFloat on four lanes.
                const __m128i magnitude = _mm_slli_epi32(_mm_and_si128(wide, _mm_set1_epi32(0x7FFF)), 13);
                __m128 value = _mm_mul_ps(_mm_castsi128_ps(magnitude), _mm_set1_ps(0x1p112f));
                const __m128 special = _mm_cmpge_ps(value, _mm_set1_ps(65536.0f));
                value = _mm_or_ps(value, _mm_and_ps(special, _mm_castsi128_ps(_mm_set1_epi32(0x7F800000))));
                const __m128i sign = _mm_slli_epi32(_mm_and_si128(wide, _mm_set1_epi32(0x8000)), 16);
                _mm_store_ps(&out.r, _mm_or_ps(value, _mm_castsi128_ps(sign)));
            }
        }
        return out;
#else
        return { scalar(c[0]), scalar(c[1]), scalar(c[2]), scalar(c[3]) };
#endif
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
        if constexpr (filtersItself<Sampling>(0)) {
            return Converter::convert(sampling_.sample(u, v));
        } else {
            using Addressing = typename Sampling::AddressingPolicy;
            return fetch(Addressing::texel(u * size_.r), Addressing::texel(v * size_.g));
        }
    }

    // (width, height, 0, 0).
    const Color4f& size() const { return size_; }

private:
    template <class S> static constexpr bool filtersItself(decltype(S::filters)) { return S::filters; }
    template <class S> static constexpr bool filtersItself(...) { return false; }

    Sampling sampling_;
    Color4f size_;
};

// The paint viewer's set: nearest texel, origin at the bottom-left, components passed through.
template <std::uint32_t Format>
using BottomLeftNearestSampler = GenericSampler<Format,
    SurfaceSamplerNearest<SamplerPixel<Format>, AnySizeBottomLeft, SamplerPixel<Format>, SamplerDecoderPassthru>,
    NearestSamplingConverter<Format>>;

// The environment's set: nearest texel, origin at the top-left (the surface's own row numbering).
template <std::uint32_t Format>
using TopLeftNearestSampler = GenericSampler<Format,
    SurfaceSamplerNearest<SamplerPixel<Format>, AnySizeTopLeft, SamplerPixel<Format>, SamplerDecoderPassthru>,
    NearestSamplingConverter<Format>>;

} // namespace Qvx::Surfaces
