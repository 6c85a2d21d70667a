#pragma once

#include "baking/src/BakeRay.h"
#include "baking/src/RaytraceContext.h"
#include "baking/src/TexelFinish.h"

#include <cmath>

namespace Qvx::Baking {

// Height: the signed distance of the high-poly surface along the low-poly normal, positive in front of the
// low-poly point, in scene units times the length of the (unnormalised) ray direction.
struct HeightTraits
{
    static constexpr TexelRule rule = TexelRule::Average;
    static constexpr bool reducesMinMax = true;

    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
    {
        const RTCRay& r = hit.rayHit.ray;
        const float length = std::sqrt(r.dir_x * r.dir_x + r.dir_y * r.dir_y + r.dir_z * r.dir_z);
        const float h = length * (context.frontalDistance - r.tfar);
        texel[0] += h;
        texel[1] += h;
        texel[2] += h;
    }
};

} // namespace Qvx::Baking
