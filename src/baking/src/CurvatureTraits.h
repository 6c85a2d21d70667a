#pragma once

#include "baking/src/HitAttributes.h"
#include "baking/src/RaytraceContext.h"
#include "baking/src/TexelFinish.h"

#include <cmath>
#include <cstdint>

namespace Qvx::Baking {

// Curvature: the high-poly vertex curvature at the hit, either soft-saturated to (-1, 1) by tanh (no offset,
// `intensity` unused) or scaled by `intensity` around 0.5.
struct CurvatureTraits
{
    static constexpr TexelRule rule = TexelRule::Average;
    static constexpr bool reducesMinMax = true;

    // One float per high-poly vertex.
    const float* curvatures = nullptr;
    std::uint8_t softSaturate = 0;
    float intensity = 1.f;

    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
    {
        const float c = interpolateAtHit<1>(curvatures, 1, context.indices, hit)[0];
        const float value = softSaturate ? std::tanh(c) : c * intensity + 0.5f;
        texel[0] += value;
        texel[1] += value;
        texel[2] += value;
    }
};

} // namespace Qvx::Baking
