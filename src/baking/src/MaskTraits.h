#pragma once

#include "baking/src/TexelFinish.h"

namespace Qvx::Baking {

struct BakeRay;
struct RaytraceContext;

// The opacity mask: a texel is the share of its sub-samples whose ray hit the high-poly mesh.
struct MaskTraits
{
    static constexpr TexelRule rule = TexelRule::Coverage;
    static constexpr bool reducesMinMax = false;

    // Only the hit counts.
    void accumulateHit(const RaytraceContext&, const BakeRay&, float*) const { }
};

} // namespace Qvx::Baking
