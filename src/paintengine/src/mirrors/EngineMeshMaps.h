#pragma once

#include "paintengine/src/core/EngineSurfaceRef.h"

namespace Qvx::PaintEngine {

// The two mesh-map surfaces a texture set's mesh cache keeps for one resolution.
struct EngineMeshMaps
{
    EngineSurfaceRef first;
    EngineSurfaceRef second;
};

} // namespace Qvx::PaintEngine
