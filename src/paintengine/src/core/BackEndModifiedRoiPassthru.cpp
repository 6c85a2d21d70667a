/*
 * Takes its tile grid from the node's own dirty tiles, so that the column and row given to
 * renderTile address the same cells in the job's pending rectangles.
 */
#include "paintengine/src/core/BackEndModifiedRoiPassthru.h"

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"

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
