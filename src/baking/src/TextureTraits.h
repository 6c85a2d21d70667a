#pragma once

#include "baking/src/HitAttributes.h"
#include "baking/src/RaytraceContext.h"
#include "baking/src/TexelFinish.h"
#include "image/src/IGenericSampler.h"

#include <memory>

namespace Qvx::Baking {

// Texture transfer: the high-poly texture's red, green and blue at the hit's UV (its alpha dropped).
struct TextureTraits
{
    static constexpr TexelRule rule = TexelRule::Average;
    static constexpr bool reducesMinMax = false;

    // Two floats per high-poly vertex.
    const float* uvs = nullptr;
    std::shared_ptr<Surfaces::IGenericSampler> sampler;

    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
    {
        const std::array<float, 2> uv = interpolateAtHit<2>(uvs, 2, context.indices, hit);
        const Surfaces::Color4f c = sampler->sample(uv[0], uv[1]);
        texel[0] += c.r;
        texel[1] += c.g;
        texel[2] += c.b;
    }
};

} // namespace Qvx::Baking
