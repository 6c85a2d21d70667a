#pragma once

// Reading single pixels of a CPU surface as four floats, whatever its pixel format. The format is resolved
// once, when the sampler is made (one class per format, see GenericSampler.h); each read is one virtual call.
//
// A sampler never changes after it is made: several threads may read through one at once, as long as nobody
// writes or reallocates the surface's pixels meanwhile. It neither owns nor copies the pixels, so the surface
// must outlive it. Reads check no bounds: positions outside the image are the caller's fault.

#include <cstdint>

namespace Qvx::Surfaces {

// A decoded pixel: red, green, blue, alpha. Sixteen bytes, so it travels in two registers.
struct alignas(16) Color4f
{
    float r = 0.f;
    float g = 0.f;
    float b = 0.f;
    float a = 0.f;

    friend bool operator==(const Color4f& x, const Color4f& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend bool operator!=(const Color4f& x, const Color4f& y) { return !(x == y); }
};

class IGenericSampler
{
public:
    IGenericSampler() = default;
    IGenericSampler(const IGenericSampler&) = delete;
    IGenericSampler& operator=(const IGenericSampler&) = delete;
    virtual ~IGenericSampler() = default;

    // The pixel of a column and a row, the row counted as the sampler's addressing says.
    virtual Color4f fetch(std::int32_t x, std::int32_t y) const = 0;
    // The pixel under a normalised position: column floor(u * width), row floor(v * height), addressed as
    // fetch does. Texel i covers [i / size, (i + 1) / size).
    virtual Color4f sample(float u, float v) const = 0;

    // The name the paint viewer's picking uses for fetch.
    Color4f sampleTexel(std::int32_t x, std::int32_t y) const { return fetch(x, y); }
};

} // namespace Qvx::Surfaces
