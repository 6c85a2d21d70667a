/*
 * Feeds queued slots to thread pool runs that all execute this one runnable. enqueue pushes a slot
 * and starts a run when the active count is below the limit; a run drains the queue through
 * process and then retires. activeRuns_ decides whether to start another run, while startedRuns_
 * tells the destructor when the last one has left.
 */
#include "svt/src/SVTCompressionJob.h"

#include "svt/src/SVTCompressedBlockPool.h"
#include "svt/src/SVTCompressionSlot.h"

#include <QThreadPool>
#include <algorithm>

namespace Qvx::SVT {

SVTCompressionJob::SVTCompressionJob(QThreadPool* threadPool)
    : threadPool_(threadPool ? threadPool : QThreadPool::globalInstance())
    , maxRuns_(maxRunsFor(threadPool_->maxThreadCount()))
    , queue_(1024)
{
    // The same object is started many times, so the thread pool must not delete it after a run.
    setAutoDelete(false);
}

SVTCompressionJob::~SVTCompressionJob()
{
    std::unique_lock<std::mutex> lock(runsMutex_);
    runsEnded_.wait(lock, [this] { return startedRuns_ == 0; });
}

uint32_t SVTCompressionJob::maxRunsFor(int maxThreadCount)
{
    // 16 threads give 8 runs; 3 threads would give 1, which is raised to 2.
    return uint32_t(std::max(2, maxThreadCount / 2));
}

void SVTCompressionJob::startRun()
{
    {
        std::lock_guard<std::mutex> lock(runsMutex_);
        // Counted before the start, so the destructor also waits for a run that is still queued in
        // the thread pool.
        ++startedRuns_;
    }
    threadPool_->start(this, 0);
}

void SVTCompressionJob::enqueue(SVTCompressionSlot* slot)
{
    queue_.push(slot);
    // Pairs with the fence of a retiring run: either it sees this slot, or this sees its run gone.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (activeRuns_.load() < maxRuns_) {
        activeRuns_.fetch_add(1);
        startRun();
    }
}

void SVTCompressionJob::run()
{
    SVTCompressionSlot* slot = nullptr;
    for (;;) {
        while (queue_.pop(slot))
            process(*slot);
        retiring();
        activeRuns_.fetch_sub(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // A producer may have seen every run busy just before this one retired: take its slot back as a run.
        if (!queue_.pop(slot))
            break;
        activeRuns_.fetch_add(1);
        process(*slot);
    }
    std::lock_guard<std::mutex> lock(runsMutex_);
    --startedRuns_;
    // Notified under the mutex, so the destructor cannot return while this run is still using the
    // condition variable.
    runsEnded_.notify_all();
}

void SVTCompressionJob::process(SVTCompressionSlot& slot)
{
    if (slot.cancelled.load(std::memory_order_acquire) == 0 && slot.source) {
        SVTCompressedBlock* block = slot.pool->acquire();
        const uint64_t size = slot.source->length;
        // A tile of 65536 bytes must fit in 32768, or its block goes back to the pool.
        if (block->compress(SVTCompressedBlock::kCodecLZ4, slot.source->data(), size, size / 2)) {
            slot.block = block;
        } else {
            slot.pool->release(block);
            slot.block = nullptr;
        }
    }
    // Must be the last access to the slot: once `done` is seen, its owner may destroy it. The
    // release order makes `block` visible to whoever reads `done`.
    slot.done.exchange(1, std::memory_order_acq_rel);
}

} // namespace Qvx::SVT
