#pragma once

// The staging ring tile bytes travel through on their way to GL textures: one buffer of 2^k bytes, mapped
// persistently and coherently for its whole life, addressed by a byte position that only grows (position mod
// 2^k is the offset, position / 2^k the lap). The owner thread reserves regions in batches through a Cursor;
// the upload worker writes them (`mapForWrite`, `finishWrite`); the owner thread uploads from them
// (`bindAsSource`) or gives them up (`cancel`). GL fences placed behind the uploads, at most one per 1/16 of
// the ring unless a batch ends, tell the writer when a region of the previous lap may be overwritten. A region
// never wraps. Without buffer storage, or for a region larger than the ring, an allocation gets a dedicated
// buffer, which the owner thread makes and maps when the writer asks (`serviceRequest`, then `service`).
#include "oglutils/src/OglInclude.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Qvx::SVT {

struct SVTRingFence
{
    SVTRingFence* next = nullptr;
    SVTRingFence* prev = nullptr;
    GLsync sync = nullptr;
    uint64_t position = 0;
};

// Fence records for both rings of every pool, from blocks of 256 that live until exit. Its free list is
// guarded by a spin lock whose waiters sleep 50 ms after every 64 failed tries. Any thread.
class SVTRingFencePool
{
public:
    static SVTRingFencePool& instance();
    SVTRingFence* take();
    void giveBack(SVTRingFence* fence);
    // Gives back `first` and every record after it through `next`.
    void giveBackChain(SVTRingFence* first);
    // Times a thread went to sleep waiting for the lock (for tests).
    uint64_t sleeps() const { return sleeps_.load(std::memory_order_relaxed); }

    // Holds the pool's lock (tests use it to make others spin).
    void lock();
    void unlock();

private:
    SVTRingFencePool() = default;
    static constexpr std::size_t kBlockRecords = 256;
    std::atomic<uint32_t> flag_ { 0 };
    std::atomic<uint64_t> sleeps_ { 0 };
    SVTRingFence* free_ = nullptr;
    std::vector<std::unique_ptr<SVTRingFence[]>> blocks_;
};

// A ring's fences, oldest first; used under the ring's mutex.
class SVTRingFenceList
{
public:
    SVTRingFenceList() = default;
    // Deletes every sync object without waiting and gives the records back in one chain.
    ~SVTRingFenceList();
    SVTRingFenceList(const SVTRingFenceList&) = delete;
    SVTRingFenceList& operator=(const SVTRingFenceList&) = delete;

    // A fence behind the commands issued so far, flushed so that other contexts waiting on it progress.
    void append(uint64_t position);
    // The oldest record, unlinked; its sync object is the caller's.
    SVTRingFence* unlinkOldest();
    // Deletes (and gives back) the fences below `position`; returns the oldest left, or null.
    SVTRingFence* dropBelow(uint64_t position);
    SVTRingFence* oldest() const { return oldest_; }
    SVTRingFence* newest() const { return newest_; }
    std::size_t count() const { return count_; }

private:
    SVTRingFence* oldest_ = nullptr;
    SVTRingFence* newest_ = nullptr;
    std::size_t count_ = 0;
};

// The arithmetic both rings' cursors share: where a batch's next region goes.
struct SVTRingSpan
{
    enum Kind
    {
        Refused,
        Region,
        Dedicated,
    };
    struct Placement
    {
        Kind kind = Refused;
        uint64_t start = 0;
        uint64_t end = 0;
    };

    SVTRingSpan(uint64_t ringSize, uint64_t reserveEnd)
        : ringSize(ringSize)
        , start(reserveEnd)
        , position(reserveEnd)
    {
    }
    uint64_t available(uint64_t preferredChunk, bool persistent) const;
    // A region never wraps (one ending on the lap boundary stays), and a batch never passes one ring size or
    // overruns its own first region; past the ring, or without a ring buffer, a dedicated buffer.
    Placement place(uint64_t size, bool persistent, bool hasAllocation) const;
    // Takes a placement `place` granted.
    void take(const Placement& placement, uint64_t size);
    bool startsLap(const Placement& placement) const { return (placement.start & (ringSize - 1)) == 0; }

    uint64_t ringSize;
    uint64_t start;
    uint64_t position;
    uint64_t reserved = 0;
};

template <typename Ring> class SVTRingCursor;

class SVTUploadRing
{
public:
    class Allocation;
    // The reservations of one batch, on the owner thread. Destruction ends the batch.
    using Cursor = SVTRingCursor<SVTUploadRing>;

    // `serviceRequest` asks the owner thread to run `service` soon; it may be called with the ring's mutex held.
    // Without buffer storage (or `allowPersistent` false) there is no ring buffer and every allocation is
    // dedicated. Owner thread, with its GL context current.
    SVTUploadRing(uint32_t log2Size, std::function<void()> serviceRequest, bool allowPersistent = true);
    ~SVTUploadRing();
    SVTUploadRing(const SVTUploadRing&) = delete;
    SVTUploadRing& operator=(const SVTUploadRing&) = delete;

    // Owner thread: unmaps the dedicated buffers written so far and makes the one a writer waits for.
    void service();
    // Owner thread: a fence at `position` unless one lies less than 1/16 of the ring before it (`force` makes one
    // anyway); wakes a waiting writer.
    void pushFence(uint64_t position, bool force);

    uint64_t size() const { return uint64_t(1) << log2Size_; }
    bool isPersistent() const { return mapping_ != nullptr; }
    GLuint buffer() const { return buffer_; }
    uint64_t heldBytes() const;
    uint64_t reserveEnd() const { return reserveEnd_; }
    uint64_t releasedPosition() const;
    uint64_t lastCommittedEnd() const { return lastCommittedEnd_; }
    std::size_t fenceCount() const;
    // Position of the newest fence; 0 without fences.
    uint64_t newestFencePosition() const;

private:
    friend class Allocation;
    friend class SVTRingCursor<SVTUploadRing>;
    // A cursor's batch ends: its last allocation forces a fence.
    void endBatch(Allocation& last);
    void serviceLocked();
    void pushFenceLocked(uint64_t position, bool force);
    void waitReleased(std::unique_lock<std::mutex>& lock, uint64_t target);
    uint64_t ringBytes() const { return mapping_ ? size() : 0; }

    uint32_t log2Size_;
    uint64_t fenceSpacing_;
    std::function<void()> serviceRequest_;
    uint64_t heldBytes_ = 0;
    uint64_t batchSerial_ = 0;
    uint64_t reserveEnd_ = 0;
    uint64_t previousLapEnd_ = 0;
    uint64_t lastCommittedEnd_ = 0;
    GLuint buffer_ = 0;
    uint8_t* mapping_ = nullptr;
    Allocation* pendingDedicated_ = nullptr;
    uint64_t mappingSerial_ = 0;
    std::vector<Allocation*> unmapList_;
    bool writerWaiting_ = false;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    SVTRingFenceList fences_;
    uint64_t releasedPosition_ = 0;
};

class SVTUploadRing::Allocation
{
public:
    enum State : uint32_t
    {
        Reserved = 0,
        BeingWritten = 1,
        Cancelled = 2,
        Committed = 3,
    };

    ~Allocation();
    Allocation(const Allocation&) = delete;
    Allocation& operator=(const Allocation&) = delete;

    // Upload worker: where to write `byteCount` bytes; waits until the GPU no longer reads that region (or, for
    // a dedicated buffer, until the owner thread has made and mapped it).
    uint8_t* mapForWrite(uint64_t byteCount);
    // Upload worker: the bytes are in place.
    void finishWrite();
    // Owner thread: binds GL_PIXEL_UNPACK_BUFFER and returns the offset for pixel calls; `unbind` when done.
    uint64_t bindAsSource();
    // Owner thread: fences the region behind the uploads just issued (or deletes the dedicated buffer).
    void unbind();
    // Owner thread: nothing is uploaded; the region is released as if it had been.
    void cancel();

    bool isDedicated() const { return start_ == end_; }
    uint64_t start() const { return start_; }
    uint64_t end() const { return end_; }
    uint32_t state() const { return state_; }
    GLuint dedicatedBuffer() const { return dedicatedBuffer_; }

private:
    friend class SVTUploadRing;
    friend class SVTRingCursor<SVTUploadRing>;
    Allocation(SVTUploadRing& ring, uint64_t start, uint64_t end, uint64_t size);

    SVTUploadRing& ring_;
    uint32_t state_ = Reserved;
    uint64_t batchSerial_ = 0;
    GLuint dedicatedBuffer_ = 0;
    uint8_t* dedicatedMapping_ = nullptr;
    uint64_t start_ = 0;
    uint64_t end_ = 0;
    uint64_t previousLapEnd_ = 0;
    uint64_t size_ = 0;
    bool forceFence_ = false;
};

// The reservations of one batch of either ring, on the owner thread. Destruction ends the batch.
template <typename Ring> class SVTRingCursor
{
public:
    using Allocation = typename Ring::Allocation;

    explicit SVTRingCursor(Ring& ring)
        : ring_(ring)
        , span_(ring.size(), ring.reserveEnd_)
    {
        ring_.service();
    }
    ~SVTRingCursor() { endBatch(); }
    SVTRingCursor(const SVTRingCursor&) = delete;
    SVTRingCursor& operator=(const SVTRingCursor&) = delete;

    // Bytes the next reservation can have without starting a lap early or overrunning the batch.
    uint64_t available(uint64_t preferredChunk) const { return span_.available(preferredChunk, ring_.isPersistent()); }
    // Null when the batch would pass one ring size or overrun its own first region. The first reservation of
    // a batch is always granted (a region larger than the ring is a dedicated buffer).
    std::unique_ptr<Allocation> reserve(uint64_t size)
    {
        const SVTRingSpan::Placement placement = span_.place(size, ring_.isPersistent(), last_ != nullptr);
        if (placement.kind == SVTRingSpan::Refused)
            return nullptr;
        std::unique_ptr<Allocation> a(new Allocation(ring_, placement.start, placement.end, size));
        if (placement.kind == SVTRingSpan::Region) {
            if (span_.startsLap(placement))
                ring_.previousLapEnd_ = ring_.reserveEnd_;
            a->previousLapEnd_ = ring_.previousLapEnd_;
            ring_.reserveEnd_ = placement.end;
        }
        span_.take(placement, size);
        last_ = a.get();
        return a;
    }
    // Forces a fence behind the batch's last allocation, which must still exist.
    void endBatch()
    {
        if (!last_)
            return;
        ring_.endBatch(*last_);
        last_ = nullptr;
    }

private:
    Ring& ring_;
    SVTRingSpan span_;
    Allocation* last_ = nullptr;
};

} // namespace Qvx::SVT
