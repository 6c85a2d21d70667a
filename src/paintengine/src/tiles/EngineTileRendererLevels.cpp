/*
 * Lets the levels renderer be driven by a tile queue. All state lives in the wrapped object, and
 * each call passes it one output tile with a rectangle that covers that tile.
 */
#include "paintengine/src/tiles/EngineTileRendererLevels.h"

#include "paintengine/src/core/EngineTiledSurface.h"

namespace Qvx::PaintEngine {

EngineTileRendererLevels::EngineTileRendererLevels(EngineTiledSurface* output, EngineSurfaceReaderBase* source,
    EngineSurfaceReaderBase* mask, const EngineLevelsParams& levels, const LevelsAlpha& alpha)
    : state(output, source, mask, levels, alpha)
{
}

EngineTileRendererLevels::~EngineTileRendererLevels() = default;

EngineTileGrid EngineTileRendererLevels::tileGrid() const
{
    return state.output->grid();
}

void EngineTileRendererLevels::renderTile(EngineTilePosition tile)
{
    const EngineTileGrid& g = state.output->grid();
    state.render({ state.output, state.output->tileRect(tile.column, tile.row),
        EngineRect::make(0, 0, g.tileWidth, g.tileHeight), 0 });
}

} // namespace Qvx::PaintEngine
