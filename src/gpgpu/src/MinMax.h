#pragma once

#include "image/src/Surface.h"
#include "oglutils/src/OglTexture.h"

#include <array>
#include <cstddef>

namespace Qvx::GpGpu {

struct Context;

// Per component r, g, b, a; components the source lacks are 0 in both.
struct MinMax
{
    std::array<float, 4> max { { 0.f, 0.f, 0.f, 0.f } };
    std::array<float, 4> min { { 0.f, 0.f, 0.f, 0.f } };
};

// Extremes of every texel of level 0. Textures whose larger side is below 64 are read back and measured on
// the CPU; larger ones are halved on the GPU (rounding up, so odd sizes lose no texel) until the larger
// side is below 64. Values are as a float sampler reads them: integer formats normalised to 0..1.
MinMax minMax(const Context& context, const OglUtils::OglTexture& texture);
// The same for a surface; one whose width or height is 32 or less is measured on the CPU directly.
MinMax minMax(const Context& context, const Image::Surface& surface);

// Extremes of `count` contiguous pixels of a GL internal format: GL_RED, GL_R8, GL_RG8, GL_RGBA8, GL_R16,
// GL_RG16, GL_RGBA16 (stored values, 0..255 or 0..65535), GL_R16F, GL_RG16F, GL_RGBA16F, GL_R32F, GL_RG32F,
// GL_RGBA32F. Any other format, or no pixel, gives zeros.
MinMax minMaxOfPixels(const void* pixels, GLenum internalFormat, size_t count);

} // namespace Qvx::GpGpu
