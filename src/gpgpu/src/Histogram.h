#pragma once

#include "image/src/Surface.h"
#include "oglutils/src/OglTexture.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace Qvx::GpGpu {

struct Context;

struct HistogramResult
{
    // Entry k: for components 0, 1 and 2, the texels whose value falls into bin k (uncounted components stay 0).
    std::vector<std::array<float, 3>> channelCounts;
    // Entry k: the texels whose mean of the colour components falls into bin k.
    std::vector<float> meanCounts;
    float minValue = 0.f;
    float maxValue = 0.f;
};

// Counts the texels of a texture into `bins` bins centred on lower + k (upper - lower) / (bins - 1): value v
// lands in bin floor((v - lower) (bins - 1) / (upper - lower) + 0.5), values outside 0..bins-1 are not
// counted, and neither are texels whose alpha (the last component of 2- and 4-component textures) is below
// 0.00001. Needs bins >= 2 and lower < upper; otherwise the result holds only zeros and no GL work is done.
void histogram(const Context& context, GLuint texture, const OglUtils::OglTextureDesc& desc, HistogramResult& result,
    size_t bins, std::pair<float, float> range);
// The same for a CPU surface, uploaded for the measurement.
void histogram(const Context& context, const Image::Surface& surface, HistogramResult& result, size_t bins,
    std::pair<float, float> range);

} // namespace Qvx::GpGpu
