#pragma once

// What every strip of one tile shares: the tile's sample maps, the output map, the ray scene, the tile's
// layout, the ray distances and the high-poly tables. Read-only while the strips run; the shared pointers keep
// the surfaces alive as long as a copy of the strip exists.

#include "image/src/Surface.h"

#include <QSharedPointer>
#include <cstdint>

namespace Qvx::Baking {

class RayScene;

struct RaytraceContext
{
    // PF_RGBA32F per sample: the low-poly point (x, y, z) and its coverage (w, 0 outside the UV layout).
    QSharedPointer<Surfaces::Surface> positionMap;
    // PF_RGBA32F, the same size and pitch: the ray direction d stored as 0.5 d + 0.5.
    QSharedPointer<Surfaces::Surface> directionMap;
    // Four bytes per sample, read as one signed 32-bit low-poly mesh identifier; null without matching.
    QSharedPointer<Surfaces::Surface> meshIdMap;
    // PF_RGBA32F, the whole map; each tile writes its own rectangle.
    QSharedPointer<Surfaces::Surface> output;
    const RayScene* scene = nullptr;
    std::int32_t outputSize[2] = { 0, 0 };
    // Tile width in texels x subSampling.
    std::int32_t sampleWidth = 0;
    std::int32_t stripHeight = 16;
    // Sub-samples per texel edge: 1, 2, 4 or 8.
    std::int32_t subSampling = 1;
    // The ray starts this far in front of the low-poly point and a hit counts this far behind it, in units of d.
    float frontalDistance = 0.f;
    float rearDistance = 0.f;
    std::uint8_t ignoreBackface = 0;
    const std::uint32_t* indices = nullptr;
    const float* positions = nullptr;
    const float* normals = nullptr;
    const float* colors = nullptr;
};

} // namespace Qvx::Baking
