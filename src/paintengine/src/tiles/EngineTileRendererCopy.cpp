/*
 * Adapts the block copier to the tile queue: the grid chosen at construction says which tiles are
 * queued, and renderTile turns each position into a rectangle for copyTile.
 */
#include "paintengine/src/tiles/EngineTileRendererCopy.h"

#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTiledSurface.h"

namespace Qvx::PaintEngine {

// The target must not be null, as its render context and possibly its grid are read here; the
// source reader may be null.
EngineTileRendererCopy::EngineTileRendererCopy(
    EngineTiledSurface* target, EngineSurfaceReaderBase* sourceReader, bool useTargetGrid)
    : EngineTileCopier(target, sourceReader, target->renderContext().programs())
    , grid_(useTargetGrid || !sourceReader || !sourceReader->surface ? target->grid() : sourceReader->surface->grid())
{
}

void EngineTileRendererCopy::renderTile(EngineTilePosition tile)
{
    copyTile(EngineTileRect { tile.column, tile.row, grid_.tileWidth, grid_.tileHeight });
}

uint32_t EngineTileRendererCopy::queueFlags() const
{
    return output && output->mode() != kTileGridMode ? 2u : 0u;
}

} // namespace Qvx::PaintEngine
