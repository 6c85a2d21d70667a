/*
 * Casts secondary rays around the hit's interpolated normal and adds one averaged direction per
 * hit to the texel.
 */
#include "baking/src/BentNormalsTraits.h"

#include "baking/src/HitAttributes.h"
#include "baking/src/RaytraceContext.h"

namespace Qvx::Baking {

// A zero normal (missing normals are zero-filled) casts nothing and adds nothing.
void BentNormalsTraits::accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
{
    const std::array<float, 3> axis = normalizedOrZero(interpolateAtHit<3>(context.normals, 3, context.indices, hit));
    if (isZero(axis))
        return;
    float sum[3] = { 0.f, 0.f, 0.f };
    int open = 0;
    const float maxDistance = maxOccluderDistance;
    castSecondaryRays(*context.scene, *this, hit, axis, [&](const float* direction, float t) {
        // Only a distance exactly equal to the limit counts as open.
        if (t != maxDistance)
            return;
        for (int i = 0; i < 3; ++i)
            sum[i] += direction[i];
        ++open;
    });
    // Two open rays summing to (0, 1, 1) add (0, 0.5, 0.5); the mean is not renormalised here.
    for (int i = 0; i < 3; ++i)
        texel[i] += open > 0 ? sum[i] / float(open) : axis[std::size_t(i)];
}

} // namespace Qvx::Baking
