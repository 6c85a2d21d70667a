#pragma once

// The renderer's view of a canvas's pixels: one tile over the whole canvas memory, reading and writing pixels
// as four floats. `IRayTile<Component, Channels>` stores them by the canvas's pixel type. A tile keeps its
// canvas alive. Pixels are read and written from the renderer's threads without a lock; the divisor is set
// by the program between renders.

#include "iray/src/Canvas.h"
#include "ptsdk/ICanvas.h"
#include "ptsdk/InterfaceImpl.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

namespace detail {

// Floats to stored components: clamped to [0, max] (NaN gives 0), then truncated. Without branches, since the
// renderer stores every pixel this way: maxss answers its second operand when the first is NaN.
inline float clampScaled(float v, float max)
{
#if defined(__SSE2__)
    const __m128 scaled = _mm_mul_ss(_mm_set_ss(v), _mm_set_ss(max));
    return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(scaled, _mm_setzero_ps()), _mm_set_ss(max)));
#else
    return std::min(std::max(0.0f, v * max), max);
#endif
}

inline std::uint8_t toUnorm8(float v)
{
    return std::uint8_t(std::int32_t(clampScaled(v, 255.0f)));
}

inline std::uint16_t toUnorm16(float v)
{
    return std::uint16_t(std::int32_t(clampScaled(v, 65535.0f)));
}

// In double, so 1.0 still reaches the largest value.
inline std::uint32_t toUnorm32(float v)
{
#if defined(__SSE2__)
    const __m128d scaled = _mm_mul_sd(_mm_set_sd(double(v)), _mm_set_sd(4294967296.0));
    const __m128d clamped = _mm_min_sd(_mm_max_sd(scaled, _mm_setzero_pd()), _mm_set_sd(4294967295.0));
    return std::uint32_t(_mm_cvttsd_si64(clamped));
#else
    return std::uint32_t(std::min(std::max(0.0, double(v) * 4294967296.0), 4294967295.0));
#endif
}

inline float fromStored(std::uint8_t c)
{
    return float(c) / 255.0f;
}

inline float fromStored(std::uint16_t c)
{
    return float(c) / 65535.0f;
}

inline float fromStored(std::uint32_t c)
{
    return float(c) * 2.3283064e-10f;
}

inline float fromStored(float c)
{
    return c;
}

inline void store(std::uint8_t& out, float v)
{
    out = toUnorm8(v);
}

inline void store(std::uint16_t& out, float v)
{
    out = toUnorm16(v);
}

inline void store(std::uint32_t& out, float v)
{
    out = toUnorm32(v);
}

inline void store(float& out, float v)
{
    out = v;
}

} // namespace detail

class IRayTileBase : public ptsdk::InterfaceImpl<ptsdk::ITile>
{
public:
    explicit IRayTileBase(const std::shared_ptr<Canvas>& canvas)
        : canvas_(canvas)
        , width_(std::uint32_t(canvas->width()))
        , height_(std::uint32_t(canvas->height()))
        , data_(canvas->data())
        , typeName_(canvas->pixelTypeName() != nullptr ? canvas->pixelTypeName() : "")
    {
    }

    // False, with nothing changed, for 0.
    bool setResolutionDivisor(std::uint32_t divisor)
    {
        if (divisor == 0)
            return false;
        divisor_ = divisor;
        return true;
    }
    std::uint32_t resolutionDivisor() const { return divisor_; }
    const std::shared_ptr<Canvas>& canvas() const { return canvas_; }

    const char* get_type() const override { return typeName_.c_str(); }
    ptsdk::Uint32 get_resolution_x() const override { return width_ / divisor_; }
    ptsdk::Uint32 get_resolution_y() const override { return height_ / divisor_; }
    void* get_data() override { return data_; }
    const void* get_data() const override { return data_; }

protected:
    // The first component of pixel (x, y); rows stay the full width whatever the divisor.
    std::size_t index(ptsdk::Uint32 x, ptsdk::Uint32 y, std::size_t channels) const
    {
        return (std::size_t(x) + std::size_t(y) * width_) * channels;
    }

    std::shared_ptr<Canvas> canvas_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint8_t* data_;
    std::uint32_t divisor_ = 1;
    std::string typeName_;
};

template <class Component, int Channels> class IRayTile final : public IRayTileBase
{
public:
    using IRayTileBase::IRayTileBase;

    void get_pixel(ptsdk::Uint32 x, ptsdk::Uint32 y, ptsdk::Float32* floats) const override
    {
        // Five 8-bit channels and two floats have no four-float reading: the array is left as it was.
        const Component* pixel = components() + index(x, y, Channels);
        if constexpr (Channels == 1) {
            const float c = detail::fromStored(pixel[0]);
            floats[0] = floats[1] = floats[2] = c;
            floats[3] = 1.0f;
        } else if constexpr (Channels == 3 || Channels == 4) {
            for (int i = 0; i < 3; ++i)
                floats[i] = detail::fromStored(pixel[i]);
            if constexpr (Channels == 4)
                floats[3] = detail::fromStored(pixel[3]);
            else
                floats[3] = 1.0f;
        } else {
            (void)pixel;
            (void)floats;
        }
    }

    void set_pixel(ptsdk::Uint32 x, ptsdk::Uint32 y, const ptsdk::Float32* floats) override
    {
        Component* pixel = components() + index(x, y, Channels);
        // The fifth 8-bit channel has no float of its own: it repeats the fourth, so no float past four is read.
        constexpr int fromFloats = Channels < 4 ? Channels : 4;
        // One component at a time: callers fill the four floats one by one, and a wider load would wait for
        // those stores instead of taking each from the store it follows.
        for (int i = 0; i < fromFloats; ++i)
            detail::store(pixel[i], floats[i]);
        if constexpr (Channels == 5)
            pixel[4] = pixel[3];
    }

private:
    Component* components() const { return reinterpret_cast<Component*>(data_); }
};

} // namespace IRay
} // namespace Qvx
