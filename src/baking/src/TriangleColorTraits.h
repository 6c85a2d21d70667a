#pragma once

#include "baking/src/BakeRay.h"
#include "baking/src/RaytraceContext.h"
#include "baking/src/TexelFinish.h"

#include <cstddef>

namespace Qvx::Baking {

// Material, file or mesh colour: the hit triangle's own colour (three floats per triangle in the context).
struct TriangleColorTraits
{
    static constexpr TexelRule rule = TexelRule::Average;
    static constexpr bool reducesMinMax = false;

    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
    {
        const float* c = context.colors + 3 * std::size_t(hit.rayHit.hit.primID);
        texel[0] += c[0];
        texel[1] += c[1];
        texel[2] += c[2];
    }
};

} // namespace Qvx::Baking
