/*
 * Turns tile buffers into slots, queues them on a shared job and waits for their `done` flags, so
 * that no run can touch the slots or the block pool after they are destroyed.
 */
#include "svt/src/SVTCompressionContext.h"

#include "svt/src/SVTCompressionJob.h"
#include "svt/src/SVTSharedState.h"

#include <thread>

namespace Qvx::SVT {

SVTCompressionContext::SVTCompressionContext(SVTSharedState& shared)
    : job_(*shared.compressionJob)
{
}

SVTCompressionContext::SVTCompressionContext(SVTCompressionJob& job)
    : job_(job)
{
}

SVTCompressionContext::~SVTCompressionContext()
{
    // Cancelling every slot before waiting lets runs skip the tiles they have not yet picked up.
    for (const auto& chunk : slots_) {
        for (std::size_t i = 0; i < chunk->used; ++i)
            chunk->entries[i].cancelled.exchange(1);
    }
    waitUntilDone();
}

SVTCompressionSlot* SVTCompressionContext::addSlot(SVTTileBuffer* buffer)
{
    if (slots_.empty() || slots_.back()->used == kChunkSize)
        slots_.push_back(std::make_unique<Chunk>());
    SVTCompressionSlot* slot = &slots_.back()->entries[slots_.back()->used++];
    slot->pool = &blocks_;
    slot->source = buffer;
    slot->block = nullptr;
    slot->cancelled.store(0);
    slot->done.store(0);
    // Queued last, since a run may pick the slot up at once and must find every field set.
    job_.enqueue(slot);
    return slot;
}

void SVTCompressionContext::waitUntilDone() const
{
    for (const auto& chunk : slots_) {
        for (std::size_t i = 0; i < chunk->used; ++i) {
            while (!chunk->entries[i].isDone())
                std::this_thread::yield();
        }
    }
}

} // namespace Qvx::SVT
