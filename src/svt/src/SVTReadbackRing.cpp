/*
 * Carries GPU readbacks to the CPU through a persistently mapped ring buffer, or through a buffer
 * of its own for a dedicated allocation. The issuer calls bindAsTarget, records its readback at
 * the returned offset and calls unbind, which may place a fence. The reader then calls mapForRead,
 * which waits for the GPU, and unmapAndRelease, which frees the space and wakes a waiting issuer.
 * Ring positions keep growing and are masked to a buffer offset, so the size must be a power of
 * two. The mutex guards the fences, the positions, the byte count and the delete list.
 */
#include "svt/src/SVTReadbackRing.h"

#include "oglutils/src/OglCapabilities.h"

#include <algorithm>

namespace Qvx::SVT {

SVTReadbackRing::SVTReadbackRing(uint32_t log2Size, bool allowPersistent)
    : log2Size_(log2Size)
    , fenceSpacing_(size() / 16)
{
    if (allowPersistent && OglUtils::glCapabilities().bufferStorage) {
        constexpr GLbitfield flags = GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer_);
        glBufferStorage(GL_PIXEL_PACK_BUFFER, GLsizeiptr(size()), nullptr, flags);
        mapping_ = static_cast<const uint8_t*>(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(size()), flags));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        // When mapping fails the buffer is dropped again, so no ring bytes are counted as held.
        if (mapping_) {
            heldBytes_ = size();
        } else {
            glDeleteBuffers(1, &buffer_);
            buffer_ = 0;
        }
    }
}

SVTReadbackRing::~SVTReadbackRing()
{
    if (buffer_ != 0)
        glDeleteBuffers(1, &buffer_);
}

uint64_t SVTReadbackRing::heldBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return heldBytes_;
}

uint64_t SVTReadbackRing::consumedPosition() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return consumedPosition_;
}

std::size_t SVTReadbackRing::fenceCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fences_.count();
}

void SVTReadbackRing::service()
{
    std::lock_guard<std::mutex> lock(mutex_);
    deleteStepLocked();
}

void SVTReadbackRing::deleteStepLocked()
{
    // The caller holds the mutex and has a GL context current. Clearing the name tells the
    // allocation's destructor that its buffer is gone.
    for (Allocation* a : deleteList_) {
        glDeleteBuffers(1, &a->dedicatedBuffer_);
        a->dedicatedBuffer_ = 0;
        heldBytes_ -= std::min(heldBytes_, a->size_);
    }
    deleteList_.clear();
}

void SVTReadbackRing::pushFence(uint64_t position, bool force)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t last = fences_.newest() ? fences_.newest()->position : releasedPosition_;
    // A position already covered gets no fence, even when forced. With a spacing of 1024 and the
    // last fence at 4096, position 5000 is skipped and 5120 gets one.
    if (position <= last || (!force && position < last + fenceSpacing_))
        return;
    fences_.append(position);
}

void SVTReadbackRing::waitWritten(uint64_t position)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (releasedPosition_ >= position)
        return;
    // Every batch ends with a fence at or after its last region, so one is there.
    SVTRingFence* fence = fences_.dropBelow(position);
    if (!fence)
        return;
    // Regions up to the fence's position now return early: after waiting on a fence at 5120, one
    // ending at 5100 needs no wait. The position moves before the wait itself, so this relies on a
    // single reading thread.
    releasedPosition_ = fence->position;
    fences_.unlinkOldest();
    // The sync is copied out before the fence goes back for reuse, and the lock is dropped so that
    // the issuer can go on during the wait.
    const GLsync sync = fence->sync;
    SVTRingFencePool::instance().giveBack(fence);
    lock.unlock();
    glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(sync);
}

void SVTReadbackRing::issueFence(Allocation& a)
{
    if (a.isDedicated()) {
        if (a.dedicatedFence_)
            glDeleteSync(a.dedicatedFence_);
        a.dedicatedFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // Without a flush, a wait from another context might never see the fence signalled.
        glFlush();
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t last = fences_.newest() ? fences_.newest()->position : releasedPosition_;
    if (last < a.end_ && (a.forceFence_ || a.end_ >= last + fenceSpacing_))
        fences_.append(a.end_);
}

SVTReadbackRing::Allocation::Allocation(SVTReadbackRing& ring, uint64_t start, uint64_t end, uint64_t size)
    : ring_(ring)
    , start_(start)
    , end_(end)
    , size_(size)
{
}

SVTReadbackRing::Allocation::~Allocation()
{
    if (ring_.lastIssued_ == this)
        ring_.lastIssued_ = nullptr;
    if (dedicatedBuffer_ != 0) {
        std::lock_guard<std::mutex> lock(ring_.mutex_);
        // This allocation may itself be on the delete list, in which case the step deletes its
        // buffer and clears the name; hence the second test.
        ring_.deleteStepLocked();
        if (dedicatedBuffer_ != 0) {
            glDeleteBuffers(1, &dedicatedBuffer_);
            ring_.heldBytes_ -= std::min(ring_.heldBytes_, size_);
        }
    }
    if (dedicatedFence_)
        glDeleteSync(dedicatedFence_);
}

uint64_t SVTReadbackRing::Allocation::bindAsTarget()
{
    state_ = BoundForReadback;
    uint64_t offset = 0;
    {
        std::unique_lock<std::mutex> lock(ring_.mutex_);
        if (isDedicated()) {
            ring_.deleteStepLocked();
            // The second condition lets a buffer larger than the ring through once no more than
            // ringBytes() is held. The reader merely queues its buffers, so the count drops when
            // the delete step runs after each wake-up.
            while (!(ring_.heldBytes_ + size_ <= ring_.size() || ring_.heldBytes_ <= ring_.ringBytes())) {
                ring_.issuerWaiting_ = true;
                ring_.condition_.wait(lock);
                ring_.issuerWaiting_ = false;
                ring_.deleteStepLocked();
            }
            ring_.heldBytes_ += size_;
        } else {
            // Waits until the reader has left the bytes about to be overwritten. With a ring of
            // 1024 and end_ 1500, the reader must reach 476, or previousLapEnd_ if that is lower;
            // a start_ of 1200 gives offset 176.
            while (ring_.consumedPosition_ < previousLapEnd_ && ring_.consumedPosition_ + ring_.size() < end_) {
                ring_.issuerWaiting_ = true;
                ring_.condition_.wait(lock);
                ring_.issuerWaiting_ = false;
            }
            offset = start_ & (ring_.size() - 1);
        }
    }
    if (isDedicated()) {
        if (dedicatedBuffer_ != 0)
            glDeleteBuffers(1, &dedicatedBuffer_);
        glGenBuffers(1, &dedicatedBuffer_);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, dedicatedBuffer_);
        if (OglUtils::glCapabilities().bufferStorage)
            glBufferStorage(GL_PIXEL_PACK_BUFFER, GLsizeiptr(size_), nullptr, GL_MAP_READ_BIT);
        else
            glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(size_), nullptr, GL_STREAM_READ);
    } else {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, ring_.buffer_);
    }
    return offset;
}

void SVTReadbackRing::Allocation::unbind()
{
    ring_.issueFence(*this);
    ring_.lastIssued_ = this;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

const uint8_t* SVTReadbackRing::Allocation::mapForRead()
{
    state_ = MappedForRead;
    if (isDedicated()) {
        glFlush();
        glWaitSync(dedicatedFence_, 0, GL_TIMEOUT_IGNORED);
        // The buffer stays bound until unmapAndRelease, because glUnmapBuffer works on the current
        // binding.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, dedicatedBuffer_);
        dedicatedMapping_ = static_cast<const uint8_t*>(glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
        return dedicatedMapping_;
    }
    ring_.waitWritten(end_);
    return ring_.mapping_ + (start_ & (ring_.size() - 1));
}

void SVTReadbackRing::Allocation::unmapAndRelease()
{
    if (dedicatedMapping_) {
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        dedicatedMapping_ = nullptr;
    }
    std::lock_guard<std::mutex> lock(ring_.mutex_);
    if (isDedicated())
        ring_.deleteList_.push_back(this);
    else
        ring_.consumedPosition_ = end_;
    if (ring_.issuerWaiting_)
        ring_.condition_.notify_one();
}

void SVTReadbackRing::endBatch(Allocation& last)
{
    // If the region is not unbound yet, the flag makes unbind place the fence whatever the
    // spacing; if it was the last one issued, the fence is placed now. Without it, waitWritten
    // could find no fence for the batch's tail and return without waiting.
    last.forceFence_ = true;
    if (lastIssued_ == &last)
        issueFence(last);
}

} // namespace Qvx::SVT
