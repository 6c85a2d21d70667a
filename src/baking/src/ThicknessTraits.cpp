/*
 * Casts secondary rays inward from a hit and adds the averaged openness to the texel's red, green
 * and blue sums.
 */
#include "baking/src/ThicknessTraits.h"

#include "baking/src/HitAttributes.h"
#include "baking/src/RaytraceContext.h"

namespace Qvx::Baking {

// A zero normal (missing normals are zero-filled) casts nothing and adds 1, as an open hit.
void ThicknessTraits::accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const
{
    const std::array<float, 3> n = interpolateAtHit<3>(context.normals, 3, context.indices, hit);
    const std::array<float, 3> axis = normalizedOrZero({ -n[0], -n[1], -n[2] });
    // Starts with every ray counted as open, then takes off what each near hit lacks: with 4 rays,
    // a maximum of 2 and one hit at 0.5, value falls to 3.25 and the contribution is 0.8125.
    float value = float(rayTable->count);
    if (!isZero(axis)) {
        const float inverse = inverseOccluderDistance(maxOccluderDistance);
        const float maxDistance = maxOccluderDistance;
        castSecondaryRays(*context.scene, *this, hit, axis, [&](const float*, float t) {
            if (maxDistance > t)
                value -= (maxDistance - t) * inverse;
        });
    }
    const float contribution = value / float(rayTable->count);
    texel[0] += contribution;
    texel[1] += contribution;
    texel[2] += contribution;
}

} // namespace Qvx::Baking
