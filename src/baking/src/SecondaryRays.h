#pragma once

// Casting the secondary-ray table from a hit (ambient occlusion, bent normals, thickness): every direction
// turned into the frame (tangent, bitangent, axis), from the hit's ray point, between the occluder distances,
// through the same scene and filter as the primary rays. With a per-triangle mesh table only the hit
// triangle's own mesh occludes. Nothing is allocated: one ray record is reused.

#include "baking/src/BakeRay.h"
#include "baking/src/HitAttributes.h"
#include "baking/src/RayScene.h"
#include "baking/src/SecondaryRayTable.h"
#include "baking/src/TangentFrame.h"

#include <array>
#include <cstdint>

namespace Qvx::Baking {

// The fields every occlusion trait carries, as the driver fills them.
struct SecondaryRayFields
{
    const SecondaryRayTable* rayTable = nullptr;
    // One identifier per high-poly triangle when only the hit's own mesh occludes, else null.
    const std::int32_t* meshIds = nullptr;
    float minOccluderDistance = 0.f;
    float maxOccluderDistance = 0.f;
    std::uint8_t ignoreBackface = 0;
};

// The factor of the attenuations: 1 / maximum distance, or 1 for a maximum distance near 0.
inline float inverseOccluderDistance(float maxDistance)
{
    return maxDistance > 1e-7f ? 1.f / maxDistance : 1.f;
}

// perRay(direction, t) for every table direction in order, the table turned about the unit `axis` by a random
// frame (one value of the thread's generator); t is the ray's far distance after the intersection
// (maxOccluderDistance when nothing was met).
template <class PerRay>
void castSecondaryRays(const RayScene& scene, const SecondaryRayFields& fields, const BakeRay& hit,
    const std::array<float, 3>& axis, PerRay&& perRay)
{
    float tangent[3];
    float bitangent[3];
    randomTangentFrame(axis.data(), tangent, bitangent);
    const SecondaryRayTable& table = *fields.rayTable;
    const std::array<float, 3> origin = rayPoint(hit);
    BakeRay ray;
    ray.ignoreBackface = fields.ignoreBackface;
    ray.hasMeshId = fields.meshIds ? 1 : 0;
    ray.meshId = fields.meshIds ? fields.meshIds[hit.rayHit.hit.primID] : 0;
    for (std::uint32_t i = 0; i < table.count; ++i) {
        const float* d = table.direction(i);
        const float direction[3] = { d[0] * tangent[0] + d[1] * bitangent[0] + d[2] * axis[0],
            d[0] * tangent[1] + d[1] * bitangent[1] + d[2] * axis[1],
            d[0] * tangent[2] + d[1] * bitangent[2] + d[2] * axis[2] };
        ray.reset(origin.data(), direction, fields.minOccluderDistance, fields.maxOccluderDistance);
        scene.intersect(ray);
        perRay(direction, ray.tfar());
    }
}

} // namespace Qvx::Baking
