/*
 * Collects renderers into a batch with one tile grid and runs the batch tile by tile. Both add
 * methods set the ownership state and pass through add, which may flush the earlier batch first;
 * flush ends in clear, where that state decides between deletion and Done.
 */
#include "paintengine/src/core/EngineTileRendererQueue.h"

namespace Qvx::PaintEngine {

EngineTileRendererQueue::EngineTileRendererQueue(const char* context)
    : context_(context)
{
}

EngineTileRendererQueue::~EngineTileRendererQueue()
{
    clear();
}

void EngineTileRendererQueue::addShared(EngineTileRendererBase& renderer)
{
    if (renderer.isQueued()) {
        return; // linking it twice would corrupt the list
    }
    renderer.queueState_ = EngineTileRendererBase::QueuedShared;
    add(renderer);
}

void EngineTileRendererQueue::addOwned(std::unique_ptr<EngineTileRendererBase> renderer)
{
    if (!renderer) {
        return;
    }
    EngineTileRendererBase* r = renderer.release();
    // Already queued as shared: the queue takes it over where it stands.
    const bool queued = r->isQueued();
    r->queueState_ = EngineTileRendererBase::QueuedOwned;
    if (!queued) {
        add(*r);
    }
}

void EngineTileRendererQueue::add(EngineTileRendererBase& renderer)
{
    const uint32_t f = renderer.queueFlags();
    // Comparing with the last renderer is enough, since each one before it passed the same test.
    // The flush runs before the push, so the new renderer starts the next batch.
    if (!queued_.empty()
        && ((f & EngineTileRendererBase::FlushBefore) != 0 || !(renderer.tileGrid() == queued_.back().tileGrid())
            || ((f | flags_) != 0 && count_ > 4))) {
        flush();
    }
    queued_.push_back(renderer);
    ++count_;
    flags_ |= f;
}

void EngineTileRendererQueue::flush()
{
    if (queued_.empty()) {
        return;
    }
    // add keeps the batch on one grid, so the last renderer's grid serves for all.
    const EngineTileGrid grid = queued_.back().tileGrid();
    for (int32_t row = 0; row < grid.rows; ++row) {
        for (int32_t column = 0; column < grid.columns; ++column) {
            for (EngineTileRendererBase& r : queued_) {
                r.renderTile({ column, row });
            }
        }
    }
    clear();
}

void EngineTileRendererQueue::clear()
{
    while (!queued_.empty()) {
        EngineTileRendererBase& r = queued_.front();
        // Unlinked before the delete, so the list holds no link to a destroyed renderer.
        queued_.pop_front();
        if (r.queueState_ == EngineTileRendererBase::QueuedOwned) {
            delete &r;
        } else {
            r.queueState_ = EngineTileRendererBase::Done;
        }
    }
    count_ = 0;
    flags_ = 0;
}

} // namespace Qvx::PaintEngine
