#pragma once

// The renderer the frame queues (queue-owned) for a job that is skipped because it only passes its input on:
// it renders nothing, but moves what was pending on the job's node in each tile on to the job's modified
// region and its listeners, so that the nodes below still learn what changed above. Engine thread only.

#include "paintengine/src/core/EngineTileRendererBase.h"

namespace Qvx::PaintEngine {

class EngineDagNodeContext;

class BackEndModifiedRoiPassthru : public EngineTileRendererBase
{
public:
    // The grid is the job's node's pending-rectangle grid at construction.
    explicit BackEndModifiedRoiPassthru(EngineDagNodeContext& job);

    EngineTileGrid tileGrid() const override { return grid_; }
    void renderTile(EngineTilePosition tile) override;

    EngineDagNodeContext& job() const { return *job_; }

private:
    EngineDagNodeContext* job_;
    EngineTileGrid grid_;
};

} // namespace Qvx::PaintEngine
