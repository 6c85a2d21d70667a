#pragma once

// Packs the first component of up to four one-component surfaces into one four-component surface (alpha 1
// without a fourth source), optionally flipped vertically: the procedural filter assembles colour results
// from single-component graph outputs with it. Engine thread only.

#include "paintengine/src/core/EngineTileRendererBase.h"

#include <array>

namespace Qvx::OglUtils {
class OglProgram;
}

namespace Qvx::PaintEngine {

class EngineSurfaceReaderBase;
class EngineTiledSurface;

class EngineTileMerger : public EngineTileRendererBase
{
public:
    // Source 3 may read nothing.
    EngineTileMerger(EngineTiledSurface* output, EngineSurfaceReaderBase* source0, EngineSurfaceReaderBase* source1,
        EngineSurfaceReaderBase* source2, EngineSurfaceReaderBase* source3, bool flip);

    EngineTileGrid tileGrid() const override;
    void renderTile(EngineTilePosition tile) override;

    EngineTiledSurface* output;
    std::array<EngineSurfaceReaderBase*, 4> sources;
    OglUtils::OglProgram* program = nullptr;
};

} // namespace Qvx::PaintEngine
