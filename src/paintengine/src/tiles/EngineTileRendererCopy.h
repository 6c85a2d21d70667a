#pragma once

// Copies a tiled image into another tile by tile through the block copy pass. Queued as shared by the caller,
// which keeps it on its stack and flushes the queue before reading the target. Engine thread only.

#include "paintengine/src/core/EngineTileRendererBase.h"
#include "paintengine/src/tiles/EngineTileCopier.h"

namespace Qvx::PaintEngine {

class EngineTileRendererCopy : public EngineTileRendererBase, public EngineTileCopier
{
public:
    // The grid is the target's when `useTargetGrid`, otherwise the source reader's surface's (one tile of the
    // target's size without a source surface).
    EngineTileRendererCopy(EngineTiledSurface* target, EngineSurfaceReaderBase* sourceReader, bool useTargetGrid);

    EngineTileGrid tileGrid() const override { return grid_; }
    void renderTile(EngineTilePosition tile) override;
    // A target that is not a tile grid asks the queue to limit its batch.
    uint32_t queueFlags() const override;

private:
    EngineTileGrid grid_;
};

} // namespace Qvx::PaintEngine
