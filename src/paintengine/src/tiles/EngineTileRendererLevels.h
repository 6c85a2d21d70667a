#pragma once

// Levels as a tile renderer of its own: every tile of the output is drawn whole from the same tile of the
// content and the mask. The conversions that read another layer's channel with levels queue it.
// Engine thread, engine context current.

#include "paintengine/src/core/EngineTileRendererBase.h"
#include "paintengine/src/tiles/EngineRendererLevels.h"

namespace Qvx::PaintEngine {

class EngineTileRendererLevels : public EngineTileRendererBase
{
public:
    EngineTileRendererLevels(EngineTiledSurface* output, EngineSurfaceReaderBase* source, EngineSurfaceReaderBase* mask,
        const EngineLevelsParams& levels, const LevelsAlpha& alpha);
    ~EngineTileRendererLevels() override;

    EngineTileGrid tileGrid() const override;
    void renderTile(EngineTilePosition tile) override;

    EngineRendererLevels state;
};

} // namespace Qvx::PaintEngine
