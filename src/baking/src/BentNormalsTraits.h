#pragma once

#include "baking/src/SecondaryRays.h"
#include "baking/src/TexelFinish.h"

namespace Qvx::Baking {

struct RaytraceContext;

// Bent normals: the mean direction of the secondary rays from the hit that meet nothing (world space), or the
// hit's normal when every ray is blocked. The strip averages and encodes the texel's directions.
struct BentNormalsTraits : SecondaryRayFields
{
    static constexpr TexelRule rule = TexelRule::Direction;
    static constexpr bool reducesMinMax = false;

    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const;
};

} // namespace Qvx::Baking
