#pragma once

// One strip of a tile: a few sample rows whose texels it bakes and writes straight into the output map. A
// strip casts one ray per covered sub-sample, lets the trait add each hit into the texel (the texel itself is
// the accumulator) and finishes the texel by the trait's rule. Strips of a tile run concurrently: each writes
// only its own texel rows and reads everything else. Nothing is allocated per sample.
//
// A trait provides `rule` (TexelRule), `reducesMinMax` (whether the strip returns the smallest and largest red
// value it wrote) and `accumulateHit(context, ray, texel)`.

#include "baking/src/BakeRay.h"
#include "baking/src/MinMaxPair.h"
#include "baking/src/RayScene.h"
#include "baking/src/RaytraceContext.h"
#include "baking/src/TexelFinish.h"

#include <cstring>
#include <type_traits>

namespace Qvx::Baking {

template <class Traits> struct RaytraceStrip
{
    using result_type = std::conditional_t<Traits::reducesMinMax, MinMaxPair, void>;

    RaytraceContext context;
    // Byte offset in the output's pixels of the tile's first texel.
    std::int64_t tileOffset = 0;
    Traits traits;

    // Bakes the strip whose first sample row is `firstRow`.
    result_type operator()(std::int32_t firstRow) const
    {
        MinMaxPair range;
        const std::int32_t s = context.subSampling;
        const std::int32_t texelsPerRow = context.sampleWidth / s;
        const std::int32_t rowsPerStrip = context.stripHeight / s;
        const Surfaces::Surface& output = *context.output;
        const Surfaces::Surface& positions = *context.positionMap;
        const Surfaces::Surface& directions = *context.directionMap;
        const Surfaces::Surface* meshIds = context.meshIdMap.data();
        const float rayLength = context.frontalDistance + context.rearDistance;
        BakeRay ray;
        ray.ignoreBackface = context.ignoreBackface;
        ray.hasMeshId = meshIds ? 1 : 0;
        for (std::int32_t r = 0; r < rowsPerStrip; ++r) {
            auto* texels = reinterpret_cast<float*>(
                output.data() + tileOffset + std::int64_t(firstRow / s + r) * output.pitch());
            std::memset(texels, 0, std::size_t(texelsPerRow) * 16);
            for (std::int32_t x = 0; x < texelsPerRow; ++x) {
                float* texel = texels + 4 * x;
                int hits = 0;
                for (std::int32_t k = 0; k < s; ++k) {
                    const std::int64_t sampleRow = firstRow + r * s + k;
                    for (std::int32_t l = 0; l < s; ++l) {
                        const std::int64_t column = std::int64_t(x) * s + l;
                        const std::int64_t at = sampleRow * positions.pitch() + column * 16;
                        const auto* p = reinterpret_cast<const float*>(positions.data() + at);
                        // Outside the low-poly layout (0 of either sign): no ray.
                        if (p[3] == 0.f)
                            continue;
                        const auto* stored = reinterpret_cast<const float*>(directions.data() + at);
                        const float d[3]
                            = { (stored[0] - 0.5f) * 2.f, (stored[1] - 0.5f) * 2.f, (stored[2] - 0.5f) * 2.f };
                        const float origin[3] = { p[0] + d[0] * context.frontalDistance,
                            p[1] + d[1] * context.frontalDistance, p[2] + d[2] * context.frontalDistance };
                        const float back[3] = { -d[0], -d[1], -d[2] };
                        ray.reset(origin, back, 0.f, rayLength);
                        if (meshIds)
                            std::memcpy(&ray.meshId, meshIds->data() + sampleRow * meshIds->pitch() + column * 4, 4);
                        context.scene->intersect(ray);
                        if (rayLength > ray.tfar()) {
                            ++hits;
                            traits.accumulateHit(context, ray, texel);
                        }
                    }
                }
                if constexpr (Traits::rule == TexelRule::Average)
                    finishTexel(hits, s * s, texel);
                else if constexpr (Traits::rule == TexelRule::Direction)
                    finishDirectionTexel(hits, texel);
                else
                    finishCoverageTexel(hits, s * s, texel);
                if constexpr (Traits::reducesMinMax) {
                    if (range.min > texel[0])
                        range.min = texel[0];
                    if (texel[0] > range.max)
                        range.max = texel[0];
                }
            }
        }
        if constexpr (Traits::reducesMinMax)
            return range;
        else
            (void)range;
    }
};

} // namespace Qvx::Baking
