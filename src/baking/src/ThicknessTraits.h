#pragma once

#include "baking/src/SecondaryRays.h"
#include "baking/src/TexelFinish.h"

namespace Qvx::Baking {

struct RaytraceContext;

// Thickness: the mean over secondary rays cast into the mesh (around the reversed normal) of 1 for a ray that
// meets nothing and t / maxOccluderDistance for one that meets a surface at t; 1 is thicker than the maximum.
struct ThicknessTraits : SecondaryRayFields
{
    static constexpr TexelRule rule = TexelRule::Average;
    static constexpr bool reducesMinMax = true;

    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const;
};

} // namespace Qvx::Baking
