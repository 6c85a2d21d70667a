/*
 * Takes its tile grid from the node's dirty-tile layout and, for a rendered tile, only has the job
 * pass its pending rectangles; the job is held by pointer and must outlive it.
 */
#include "paintengine/src/BackEndModifiedRoiPassthru.h"

#include "paintengine/src/EngineDagNodeBase.h"
#include "paintengine/src/EngineDagNodeContext.h"

namespace Qvx::PaintEngine {

BackEndModifiedRoiPassthru::BackEndModifiedRoiPassthru(EngineDagNodeContext& job)
    : job_(&job)
{
    const EngineDirtyTileLayout layout = job.node().dirtyTiles().gridOf();
    grid_ = { layout.columns, layout.rows, layout.tileWidth, layout.tileHeight };
}

void BackEndModifiedRoiPassthru::renderTile(EngineTilePosition tile)
{
    job_->passPendingRects(tile.column, tile.row);
}

} // namespace Qvx::PaintEngine
