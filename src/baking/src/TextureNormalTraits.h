#pragma once

#include "baking/src/TexelFinish.h"
#include "image/src/IGenericSampler.h"

#include <cstdint>
#include <memory>

namespace Qvx::Baking {

struct BakeRay;
struct RaytraceContext;

// A high-poly tangent-space normal map carried into world space: the map's sample at the hit's UV decoded,
// turned by the high-poly tangent frame at the hit and encoded again as 0.5 r + 0.5 (not renormalised).
struct TextureNormalTraits
{
    static constexpr TexelRule rule = TexelRule::Average;
    static constexpr bool reducesMinMax = false;

    // Two floats per high-poly vertex.
    const float* uvs = nullptr;
    std::shared_ptr<Surfaces::IGenericSampler> sampler;
    // Four floats per high-poly vertex each.
    const float* tangents = nullptr;
    const float* bitangents = nullptr;
    // The map is "DirectX" (green down).
    std::uint8_t invertGreen = 0;
    // The project derives the binormal per fragment (normal x tangent) instead of reading it.
    std::uint8_t tangentSpacePerFragment = 0;

    void accumulateHit(const RaytraceContext& context, const BakeRay& hit, float* texel) const;
};

} // namespace Qvx::Baking
