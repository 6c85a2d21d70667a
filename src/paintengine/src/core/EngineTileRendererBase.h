#pragma once

// The interface of every tile renderer: an object that covers a tile grid and renders one tile of it when
// asked. Renderers are queued on the frame's EngineTileRendererQueue, which renders a whole batch tile by tile.
// Derived classes override tileGrid, renderTile and queueFlags; tileLayout, renderFlags and needsFlushBefore are
// other names for the same answers and are not overridden. Engine thread only.

#include "paintengine/src/core/EngineTileArithmetic.h"

#include <boost/intrusive/list_hook.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

// One tile of a renderer's grid.
struct EngineTilePosition
{
    int32_t column = 0;
    int32_t row = 0;

    bool operator==(const EngineTilePosition& o) const { return column == o.column && row == o.row; }
};

// auto_unlink: a caller-owned renderer destroyed while it is still queued leaves the queue instead of leaving a
// dangling link in it.
using EngineTileRendererHook
    = boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

class EngineTileRendererBase : public EngineTileRendererHook
{
public:
    // Asks the queue to render everything queued before this renderer is added.
    static constexpr uint32_t FlushBefore = 1;

    enum QueueState : int32_t
    {
        NotQueued = 0,
        QueuedShared = 1, // the caller keeps ownership
        QueuedOwned = 2, // the queue deletes the renderer when it is cleared
        Done = 3, // the queue was cleared while the caller owned the renderer
    };

    EngineTileRendererBase() = default;
    EngineTileRendererBase(const EngineTileRendererBase&) = delete;
    EngineTileRendererBase& operator=(const EngineTileRendererBase&) = delete;
    virtual ~EngineTileRendererBase() = default;

    // Columns, rows, tile width and tile height of the grid the renderer covers.
    virtual EngineTileGrid tileGrid() const = 0;
    virtual void renderTile(EngineTilePosition tile) = 0;
    virtual uint32_t queueFlags() const { return 0; }

    EngineTileGrid tileLayout() const { return tileGrid(); }
    uint32_t renderFlags() const { return queueFlags(); }
    uint32_t needsFlushBefore() const { return queueFlags(); }

    int32_t queueState() const { return queueState_; }
    bool isQueued() const { return is_linked(); }

private:
    friend class EngineTileRendererQueue;
    int32_t queueState_ = NotQueued;
};

} // namespace Qvx::PaintEngine
