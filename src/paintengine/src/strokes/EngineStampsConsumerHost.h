#pragma once

// What a stamp consumer needs of the tile renderer that drives it (the stamps node's renderer): its tile grid,
// the GL render context, its draw target opened through a write cursor over the marked blocks or the whole
// target, the sparse-page commit of a grown region, the 3-D bounds report, and the stamp drawing objects.
//
// Engine thread only, with the engine's context current.

#include "paintengine/src/core/EngineTileArithmetic.h"

#include <array>
#include <boost/optional.hpp>

namespace Qvx::PaintEngine {

class EngineRenderContext;
class EngineStampDrawing;
class EngineTileWriteCursor;

class EngineStampsConsumerHost
{
public:
    // openTarget options.
    enum TargetOption : int
    {
        WholeTarget = 1,
        DrawGrownArea = 2,
    };

    virtual ~EngineStampsConsumerHost() = default;

    // Columns, rows, tile width and tile height of the output grid.
    virtual EngineTileGrid stampsTileGrid() const = 0;
    // The GL toolbox: program cache, shared framebuffer, stream buffer.
    virtual EngineRenderContext* glRenderContext() const = 0;
    // (Re)builds the write cursor in `slot` over the draw target (the marked blocks, or the whole target with
    // WholeTarget) and opens its storage. True when the target held no storage before.
    virtual bool openTarget(boost::optional<EngineTileWriteCursor>& slot, int options) = 0;
    // Every surface of the draw target covers its whole tile.
    virtual bool targetFullyAllocated() const = 0;
    // Extends a sparse draw target to the blocks marked since it was opened.
    virtual void commitTouchedPages() = 0;
    // The mesh-space box of what was drawn (minimum x, y, z, maximum x, y, z).
    virtual void setDirtyBounds3D(const std::array<float, 6>& box) = 0;
    // The frame reports no 3-D dirty box any more (a stamp covered the whole output).
    virtual void dropFrameDirtyBounds3D() = 0;
    virtual EngineStampDrawing& stampDrawing() = 0;
};

} // namespace Qvx::PaintEngine
