#pragma once

#include "baking/src/HitAttributes.h"
#include "baking/src/RaytraceContext.h"
#include "baking/src/TexelFinish.h"

namespace Qvx::Baking {

// World-space normal: the interpolated high-poly normal as it is; the strip normalises the texel's sum.
struct NormalTraits
{
    static constexpr TexelRule rule = TexelRule::Direction;
    static constexpr bool reducesMinMax = false;

    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
    {
        const std::array<float, 3> n = interpolateAtHit<3>(context.normals, 3, context.indices, hit);
        texel[0] += n[0];
        texel[1] += n[1];
        texel[2] += n[2];
    }
};

} // namespace Qvx::Baking
