#pragma once

#include "baking/src/HitAttributes.h"
#include "baking/src/RaytraceContext.h"
#include "baking/src/TexelFinish.h"

namespace Qvx::Baking {

// Vertex colour: the high-poly colours (three floats per vertex in the context) interpolated at the hit.
struct VertexColorTraits
{
    static constexpr TexelRule rule = TexelRule::Average;
    static constexpr bool reducesMinMax = false;

    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
    {
        const std::array<float, 3> c = interpolateAtHit<3>(context.colors, 3, context.indices, hit);
        texel[0] += c[0];
        texel[1] += c[1];
        texel[2] += c[2];
    }
};

} // namespace Qvx::Baking
