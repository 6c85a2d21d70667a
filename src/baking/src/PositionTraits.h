#pragma once

#include "baking/src/HitAttributes.h"
#include "baking/src/RaytraceContext.h"
#include "baking/src/TexelFinish.h"

#include <cstdint>

namespace Qvx::Baking {

// Position: the hit's position, moved by `offset` and scaled per axis; one axis in all three channels when
// `axis` is 0, 1 or 2 (-1 keeps the three).
struct PositionTraits
{
    static constexpr TexelRule rule = TexelRule::Average;
    static constexpr bool reducesMinMax = false;

    std::int32_t axis = -1;
    float offset[3] = { 0.f, 0.f, 0.f };
    float scale[3] = { 1.f, 1.f, 1.f };
    // Four floats per high-poly vertex.
    const float* positions = nullptr;

    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
    {
        const std::array<float, 3> p = interpolateAtHit<3>(positions, 4, context.indices, hit);
        float q[3];
        for (int i = 0; i < 3; ++i)
            q[i] = (p[std::size_t(i)] - offset[i]) * scale[i];
        for (int i = 0; i < 3; ++i)
            texel[i] += axis >= 0 ? q[axis] : q[i];
    }
};

} // namespace Qvx::Baking
