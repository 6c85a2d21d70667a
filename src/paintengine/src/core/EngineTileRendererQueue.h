#pragma once

// The tile renderers of one frame. Renderers are batched while they share a tile grid; a batch is rendered tile
// by tile, every renderer of the batch in queue order for tile (0, 0), then for the next tile row by row, so
// that a chain of renderers consumes each tile while it is still hot. A renderer whose flags ask for it, a
// renderer with another grid, or a sixth renderer where some flag is set renders the batch queued before it.
// The queue allocates nothing. Engine thread only; renderers must not queue further renderers from renderTile.

#include "paintengine/src/core/EngineTileRendererBase.h"

#include <boost/intrusive/list.hpp>
#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

class EngineTileRendererQueue
{
public:
    explicit EngineTileRendererQueue(const char* context = "");
    EngineTileRendererQueue(const EngineTileRendererQueue&) = delete;
    EngineTileRendererQueue& operator=(const EngineTileRendererQueue&) = delete;
    // Clears without rendering.
    ~EngineTileRendererQueue();

    // Queues a renderer the caller keeps owning; after the queue is cleared its state is Done.
    void addShared(EngineTileRendererBase& renderer);
    // Queues a renderer the queue deletes once it is cleared.
    void addOwned(std::unique_ptr<EngineTileRendererBase> renderer);
    // Renders every tile of the last queued renderer's grid on every queued renderer, then clears.
    void flush();
    // Unqueues everything without rendering: owned renderers are deleted, the others become Done.
    void clear();

    const char* context() const { return context_; }
    uint64_t count() const { return count_; }
    uint32_t flags() const { return flags_; }
    bool isEmpty() const { return queued_.empty(); }

private:
    void add(EngineTileRendererBase& renderer);

    using List = boost::intrusive::list<EngineTileRendererBase, boost::intrusive::constant_time_size<false>>;
    const char* context_;
    uint64_t count_ = 0;
    List queued_;
    uint32_t flags_ = 0;
};

} // namespace Qvx::PaintEngine
