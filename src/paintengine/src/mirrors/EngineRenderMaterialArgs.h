#pragma once

// Other names for the per-frame context of one texture set and the mesh-cache budget steps around it.

#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"

#include <cstdint>

namespace Qvx::PaintEngine {

using EngineRenderMaterialArgs = EngineTextureSetContext;

// Drops mesh caches of texture sets not rendered in the frame until `bytes` more fit the mesh budget.
inline void makeRoomForMeshCache(EngineFrameContext& frame, uint64_t bytes)
{
    frame.fitMeshBudget(bytes);
}
// The scene's mesh changed: every texture set drops its mesh cache and the mesh generation moves on.
inline void updateScene(EngineDocument& document)
{
    document.releaseMeshCaches();
}

} // namespace Qvx::PaintEngine
