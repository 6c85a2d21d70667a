#pragma once

#include "baking/src/SecondaryRays.h"
#include "baking/src/TexelFinish.h"
#include "image/src/IGenericSampler.h"

#include <cstdint>
#include <memory>

namespace Qvx::Baking {

struct RaytraceContext;

// Ambient occlusion: 1 where no secondary ray from the hit meets the high-poly mesh, lowered per occluded ray
// by the attenuation, and darkened where a normal map's relief faces away (when the bake has one).
struct AOTraits : SecondaryRayFields
{
    static constexpr TexelRule rule = TexelRule::Average;
    static constexpr bool reducesMinMax = false;

    // 0 "None", 1 "Smooth", any other value "Linear".
    std::int32_t attenuation = 0;
    // Two floats per high-poly vertex.
    const float* uvs = nullptr;
    // Both set, or the normal map null: the world-space normal map and the position map (coverage in alpha)
    // rendered at its size in the same UV layout.
    std::shared_ptr<Surfaces::IGenericSampler> normalMapSampler;
    std::shared_ptr<Surfaces::IGenericSampler> positionMapSampler;
    std::int32_t normalMapWidth = 0;
    std::int32_t normalMapHeight = 0;

    // A zero axis normal (missing normals are zero-filled) casts nothing and adds the unoccluded value.
    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const;
};

} // namespace Qvx::Baking
