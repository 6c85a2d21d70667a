/*
 * Hands out staging memory for uploads and decides when ring bytes may be overwritten. For a ring
 * region the writer waits in mapForWrite until fences cover the bytes it will replace; after the
 * upload, unbind places the fence a later writer waits for. For a dedicated buffer the writer
 * parks its allocation and sleeps until serviceLocked, on the owner thread, has made and mapped
 * it. One mutex guards the state both threads share, and one condition variable serves both kinds
 * of wait.
 */
#include "svt/src/SVTUploadRing.h"

#include "oglutils/src/OglCapabilities.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Qvx::SVT {

SVTRingFencePool& SVTRingFencePool::instance()
{
    static SVTRingFencePool pool;
    return pool;
}

void SVTRingFencePool::lock()
{
    uint32_t failures = 0;
    uint32_t expected = 0;
    while (!flag_.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
        // A failed exchange stores the value it saw in expected; without the reset the next try
        // would compare against 1 and could succeed on a held lock.
        expected = 0;
        if (++failures % 64 == 0) {
            sleeps_.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

void SVTRingFencePool::unlock()
{
    flag_.store(0, std::memory_order_release);
}

SVTRingFence* SVTRingFencePool::take()
{
    lock();
    if (!free_) {
        try {
            blocks_.push_back(std::make_unique<SVTRingFence[]>(kBlockRecords));
        } catch (...) {
            // No guard object holds the lock, so a failed block allocation must unlock by hand
            // before the exception leaves.
            unlock();
            throw;
        }
        SVTRingFence* block = blocks_.back().get();
        for (std::size_t i = 0; i < kBlockRecords; ++i)
            block[i].next = i + 1 < kBlockRecords ? &block[i + 1] : nullptr;
        free_ = block;
    }
    SVTRingFence* fence = free_;
    free_ = fence->next;
    unlock();
    *fence = {};
    return fence;
}

void SVTRingFencePool::giveBack(SVTRingFence* fence)
{
    fence->prev = nullptr;
    lock();
    fence->next = free_;
    free_ = fence;
    unlock();
}

void SVTRingFencePool::giveBackChain(SVTRingFence* first)
{
    if (!first)
        return;
    SVTRingFence* last = first;
    while (last->next)
        last = last->next;
    lock();
    last->next = free_;
    free_ = first;
    unlock();
}

SVTRingFenceList::~SVTRingFenceList()
{
    for (SVTRingFence* f = oldest_; f; f = f->next)
        glDeleteSync(f->sync);
    SVTRingFencePool::instance().giveBackChain(oldest_);
}

void SVTRingFenceList::append(uint64_t position)
{
    SVTRingFence* fence = SVTRingFencePool::instance().take();
    fence->sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence->sync) {
        SVTRingFencePool::instance().giveBack(fence);
        return;
    }
    glFlush();
    fence->position = position;
    fence->prev = newest_;
    (newest_ ? newest_->next : oldest_) = fence;
    newest_ = fence;
    ++count_;
}

SVTRingFence* SVTRingFenceList::unlinkOldest()
{
    SVTRingFence* old = oldest_;
    oldest_ = old->next;
    if (oldest_)
        oldest_->prev = nullptr;
    else
        newest_ = nullptr;
    --count_;
    old->next = nullptr;
    return old;
}

// With fences at 100, 200 and 300, a position of 150 deletes the first and returns the one at 200,
// still linked.
SVTRingFence* SVTRingFenceList::dropBelow(uint64_t position)
{
    // Waiting for a later fence releases every earlier one.
    while (oldest_ && oldest_->position < position) {
        SVTRingFence* old = unlinkOldest();
        glDeleteSync(old->sync);
        SVTRingFencePool::instance().giveBack(old);
    }
    return oldest_;
}

SVTUploadRing::SVTUploadRing(uint32_t log2Size, std::function<void()> serviceRequest, bool allowPersistent)
    : log2Size_(log2Size)
    , fenceSpacing_(size() / 16)
    , serviceRequest_(std::move(serviceRequest))
{
    if (allowPersistent && OglUtils::glCapabilities().bufferStorage) {
        constexpr GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer_);
        glBufferStorage(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(size()), nullptr, flags);
        mapping_ = static_cast<uint8_t*>(glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, GLsizeiptr(size()), flags));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        if (mapping_) {
            heldBytes_ = size();
        } else {
            glDeleteBuffers(1, &buffer_);
            buffer_ = 0;
        }
    }
}

SVTUploadRing::~SVTUploadRing()
{
    if (buffer_ != 0)
        glDeleteBuffers(1, &buffer_);
    serviceRequest_ = nullptr;
}

uint64_t SVTUploadRing::heldBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return heldBytes_;
}

uint64_t SVTUploadRing::releasedPosition() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return releasedPosition_;
}

std::size_t SVTUploadRing::fenceCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fences_.count();
}

uint64_t SVTUploadRing::newestFencePosition() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fences_.newest() ? fences_.newest()->position : 0;
}

void SVTUploadRing::pushFence(uint64_t position, bool force)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pushFenceLocked(position, force);
}

void SVTUploadRing::pushFenceLocked(uint64_t position, bool force)
{
    if (position <= releasedPosition_)
        return;
    // In a ring of 1,024 bytes the spacing is 64: after a fence at 128, the next unforced one
    // needs a position of at least 192.
    if (force || !fences_.newest() || position >= fences_.newest()->position + fenceSpacing_)
        fences_.append(position);
    if (writerWaiting_) {
        writerWaiting_ = false;
        condition_.notify_one();
    }
}

// Waits for the first fence at or beyond target. Fences below it are discarded unwaited; if none
// is left, the writer sleeps until pushFenceLocked clears writerWaiting_. A wake-up from
// serviceLocked leaves the flag set, so the writer asks for service again and sleeps on.
void SVTUploadRing::waitReleased(std::unique_lock<std::mutex>& lock, uint64_t target)
{
    SVTRingFence* fence = nullptr;
    while (!fence) {
        while (!fences_.oldest()) {
            writerWaiting_ = true;
            while (writerWaiting_) {
                if (serviceRequest_)
                    serviceRequest_();
                condition_.wait(lock);
            }
        }
        fence = fences_.dropBelow(target);
    }
    releasedPosition_ = fence->position;
    fences_.unlinkOldest();
    const GLsync sync = fence->sync;
    SVTRingFencePool::instance().giveBack(fence);
    // The fence is off the list and its sync held locally, so the GPU wait can run unlocked while
    // the owner thread goes on fencing and servicing.
    lock.unlock();
    glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(sync);
    lock.lock();
}

void SVTUploadRing::service()
{
    std::lock_guard<std::mutex> lock(mutex_);
    serviceLocked();
}

void SVTUploadRing::serviceLocked()
{
    bool changed = false;
    for (Allocation* a : unmapList_) {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, a->dedicatedBuffer_);
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        a->dedicatedMapping_ = nullptr;
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        changed = true;
    }
    unmapList_.clear();
    Allocation* a = pendingDedicated_;
    // A request is granted if the last mapping was of the same batch, if it fits in one ring size
    // with what is held, or if no dedicated buffer is held. The last case lets oversized buffers
    // through: without a ring buffer, 4,096 bytes against a ring size of 1,024 pass once
    // heldBytes_ is 0. Otherwise it stays pending for a later call.
    if (a && (a->batchSerial_ == mappingSerial_ || heldBytes_ + a->size_ <= size() || heldBytes_ == ringBytes())) {
        if (a->dedicatedBuffer_ != 0)
            glDeleteBuffers(1, &a->dedicatedBuffer_);
        glGenBuffers(1, &a->dedicatedBuffer_);
        heldBytes_ += a->size_;
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, a->dedicatedBuffer_);
        if (OglUtils::glCapabilities().bufferStorage)
            glBufferStorage(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(a->size_), nullptr, GL_MAP_WRITE_BIT);
        else
            glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(a->size_), nullptr, GL_STREAM_DRAW);
        a->dedicatedMapping_ = static_cast<uint8_t*>(glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY));
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // Clearing the request ends the wait in mapForWrite, even after a failed map, so that
        // method can return null.
        pendingDedicated_ = nullptr;
        changed = true;
    }
    if (changed)
        condition_.notify_one();
}

SVTUploadRing::Allocation::Allocation(SVTUploadRing& ring, uint64_t start, uint64_t end, uint64_t size)
    : ring_(ring)
    , batchSerial_(ring.batchSerial_)
    , start_(start)
    , end_(end)
    , size_(size)
{
}

SVTUploadRing::Allocation::~Allocation()
{
    std::lock_guard<std::mutex> lock(ring_.mutex_);
    // An allocation dropped between its write and its upload leaves no pointer to itself behind.
    auto& list = ring_.unmapList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (ring_.pendingDedicated_ == this)
        ring_.pendingDedicated_ = nullptr;
    if (dedicatedBuffer_ != 0) {
        glDeleteBuffers(1, &dedicatedBuffer_);
        ring_.heldBytes_ -= std::min(ring_.heldBytes_, size_);
    }
}

uint8_t* SVTUploadRing::Allocation::mapForWrite(uint64_t byteCount)
{
    size_ = byteCount;
    state_ = BeingWritten;
    std::unique_lock<std::mutex> lock(ring_.mutex_);
    uint8_t* pointer = nullptr;
    if (isDedicated()) {
        ring_.pendingDedicated_ = this;
        while (ring_.pendingDedicated_ == this) {
            if (ring_.serviceRequest_)
                ring_.serviceRequest_();
            ring_.condition_.wait(lock);
        }
        pointer = dedicatedMapping_;
    } else {
        const uint64_t s = ring_.size();
        // A region replaces the bytes one ring size earlier, so end_ - s must be released, or the
        // whole previous lap if that ended sooner. With s = 1,024, a previous lap ending at 1,000
        // and a region from 1,124 to 2,040, end_ - s is 1,016, inside the skipped tail, so the
        // target becomes 1,000. On the first lap previousLapEnd_ is 0 and nothing waits.
        while (ring_.releasedPosition_ < previousLapEnd_ && end_ > ring_.releasedPosition_ + s)
            ring_.waitReleased(lock, std::min(previousLapEnd_, end_ - s));
        pointer = ring_.mapping_ + (start_ & (s - 1));
    }
    ring_.mappingSerial_ = batchSerial_;
    return pointer;
}

// Ring memory is mapped coherently and needs nothing more; a dedicated buffer is queued because
// its unmap is a GL call for the owner thread.
void SVTUploadRing::Allocation::finishWrite()
{
    if (isDedicated()) {
        std::lock_guard<std::mutex> lock(ring_.mutex_);
        ring_.unmapList_.push_back(this);
    }
}

uint64_t SVTUploadRing::Allocation::bindAsSource()
{
    state_ = Committed;
    // GL rejects pixel transfers from a buffer that is mapped without the persistent flag, so the
    // unmap has to come first.
    if (dedicatedMapping_)
        ring_.service();
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, isDedicated() ? dedicatedBuffer_ : ring_.buffer_);
    return isDedicated() ? 0 : start_ & (ring_.size() - 1);
}

void SVTUploadRing::Allocation::unbind()
{
    if (isDedicated()) {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        if (dedicatedBuffer_ != 0)
            glDeleteBuffers(1, &dedicatedBuffer_);
        dedicatedBuffer_ = 0;
        std::lock_guard<std::mutex> lock(ring_.mutex_);
        ring_.heldBytes_ -= std::min(ring_.heldBytes_, size_);
        ring_.serviceLocked();
    } else {
        ring_.lastCommittedEnd_ = end_;
        std::lock_guard<std::mutex> lock(ring_.mutex_);
        ring_.pushFenceLocked(end_, forceFence_);
        ring_.serviceLocked();
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

void SVTUploadRing::Allocation::cancel()
{
    state_ = Cancelled;
    std::lock_guard<std::mutex> lock(ring_.mutex_);
    if (isDedicated()) {
        // This unmaps the buffer if finishWrite queued it; otherwise the mapping is still there
        // and is undone below.
        if (dedicatedMapping_)
            ring_.serviceLocked();
        if (dedicatedMapping_) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, dedicatedBuffer_);
            glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
            dedicatedMapping_ = nullptr;
        }
        if (dedicatedBuffer_ != 0) {
            glDeleteBuffers(1, &dedicatedBuffer_);
            dedicatedBuffer_ = 0;
            ring_.heldBytes_ -= std::min(ring_.heldBytes_, size_);
        }
    } else {
        ring_.lastCommittedEnd_ = end_;
        // Nothing was written here: the fence that releases the region before releases this one too.
        if (ring_.fences_.newest() && ring_.fences_.newest()->position == start_)
            ring_.fences_.newest()->position = end_;
        // After the move above this adds a fence only when forced: a fence at 300 and a cancelled
        // region from 300 to 400 leave one fence at 400.
        ring_.pushFenceLocked(end_, forceFence_);
    }
    ring_.serviceLocked();
}

uint64_t SVTRingSpan::available(uint64_t preferredChunk, bool persistent) const
{
    const uint64_t remaining = ringSize - std::min(reserved, ringSize);
    if (remaining == 0 || !persistent)
        return remaining;
    const uint64_t lap = (position + ringSize) & ~(ringSize - 1);
    const uint64_t e = start + ringSize;
    if (e < lap)
        return std::min(e - position, remaining);
    const uint64_t tail = lap - position;
    // A tail shorter than the preferred chunk is given up if the next lap offers more. With a ring
    // of 1,024, start and position at 1,000 and a chunk of 256, the tail is 24 and the next lap
    // offers 2,024 - 1,024 = 1,000, so 1,000 is returned.
    return std::min(tail < preferredChunk && tail < e - lap ? e - lap : tail, remaining);
}

SVTRingSpan::Placement SVTRingSpan::place(uint64_t size, bool persistent, bool hasAllocation) const
{
    if (reserved > ringSize)
        return {};
    if (persistent && size <= ringSize) {
        const uint64_t lap = (position + ringSize) & ~(ringSize - 1);
        const uint64_t regionStart = position + size > lap ? lap : position;
        const uint64_t regionEnd = regionStart + size;
        // The first region is exempt, as skipping a tail can push it past start + ringSize: from
        // 1,000, a region of 1,024 bytes runs from 1,024 to 2,048. The take method then moves
        // start to 1,024, and later regions are measured from there.
        if (position != start && regionEnd > start + ringSize)
            return {};
        return { Region, regionStart, regionEnd };
    }
    if (hasAllocation && reserved + size > ringSize)
        return {};
    return { Dedicated, 0, 0 };
}

void SVTRingSpan::take(const Placement& placement, uint64_t size)
{
    if (placement.kind == Region) {
        if (position == start)
            start = placement.start;
        position = placement.end;
    }
    reserved += size;
}

// The flag is read in unbind and cancel, so it takes effect only if the batch ends before its last
// allocation reaches either. The new serial keeps the next batch's dedicated buffers from passing
// serviceLocked as part of this one.
void SVTUploadRing::endBatch(Allocation& last)
{
    last.forceFence_ = true;
    ++batchSerial_;
}

} // namespace Qvx::SVT
