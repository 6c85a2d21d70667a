/*
 * Walks a tiled surface row by row and passes each tile to tileConsumed, where the consuming
 * reader resets its storage. Without a surface nothing is consumed.
 */
#include "paintengine/src/core/EngineSurfaceReader.h"

#include "paintengine/src/core/EngineTiledSurface.h"

namespace Qvx::PaintEngine {

void EngineSurfaceReaderBase::consumeTile(int32_t column, int32_t row)
{
    if (!surface)
        return;
    // The first two values are tile indices, not pixels; the last two are the grid's tile size.
    tileConsumed({ column, row, surface->grid().tileWidth, surface->grid().tileHeight });
}

void EngineSurfaceReaderBase::consumeAllTiles()
{
    if (!surface)
        return;
    consumeTiles(surface->grid().columns, surface->grid().rows);
}

void EngineSurfaceReaderBase::consumeTiles(int32_t columns, int32_t rows)
{
    if (!surface)
        return;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x)
            consumeTile(x, y);
}

EngineRect EngineSurfaceReaderBase::tileBounds(const EngineTileRect& tile) const
{
    return surface ? surface->tileBounds(tile) : EngineRect::empty();
}

void EngineSurfaceReaderConsume::tileConsumed(const EngineTileRect& tile)
{
    if (!surface || surface->tiles().empty())
        return;
    // Outside grid mode all tiles share the entry at 0, 0, so consuming any one tile resets it.
    if (surface->mode() == kTileGridMode)
        surface->tileAt(tile.x, tile.y).reset();
    else
        surface->tileAt(0, 0).reset();
}

} // namespace Qvx::PaintEngine
