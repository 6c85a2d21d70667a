#pragma once

#include <cstdint>

namespace Qvx::PaintEngine {

// One stamp placed in texture space: centre in UV units (1 = one UV tile), width and height, rotation in
// radians. `seed`, `time`, `origin` and `flow` as in EngineStampItem3D.
struct EngineStampItemUV
{
    uint32_t seed;
    float time;
    uint32_t origin;
    float flow;
    float position[2];
    float size;
    float angle;
};

static_assert(sizeof(EngineStampItemUV) == 32, "UV stamps are 32 bytes");

} // namespace Qvx::PaintEngine
