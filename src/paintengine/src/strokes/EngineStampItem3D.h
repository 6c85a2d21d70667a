#pragma once

#include <cstdint>

namespace Qvx::PaintEngine {

// One stamp placed on the mesh. `origin`: bits 0-23 the stroke's index in its action, bits 24-31 the symmetry
// copy (0 = the stroke itself). `transform` is column-major and maps object space into stamp space, whose unit
// square in x and y is the brush footprint and whose z runs along the stamp's normal.
struct EngineStampItem3D
{
    uint32_t seed;
    float time;
    uint32_t origin;
    float flow;
    float transform[16];
};

static_assert(sizeof(EngineStampItem3D) == 80, "mesh stamps are 80 bytes");

} // namespace Qvx::PaintEngine
