#pragma once

// The staging ring texels read back from GL textures pass through: one buffer of 2^k bytes mapped persistently
// and coherently for reading, positions that only grow, regions that never wrap. The owner thread reserves
// regions in batches through a Cursor and reads textures into them (`bindAsTarget`, then `unbind`, which fences
// them); the readback worker waits for the GPU (`mapForRead`), copies the bytes out and gives the region back
// (`unmapAndRelease`), after which the next lap may reuse it. Without buffer storage, or for a region larger
// than the ring, an allocation has a dedicated buffer with its own fence.
#include "oglutils/src/OglInclude.h"
#include "svt/src/SVTUploadRing.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Qvx::SVT {

class SVTReadbackRing
{
public:
    class Allocation;
    // The same rules as the upload ring's cursor; its batch end fences at once when its last commands were
    // issued last.
    using Cursor = SVTRingCursor<SVTReadbackRing>;

    // Owner thread, with its GL context current.
    explicit SVTReadbackRing(uint32_t log2Size, bool allowPersistent = true);
    ~SVTReadbackRing();
    SVTReadbackRing(const SVTReadbackRing&) = delete;
    SVTReadbackRing& operator=(const SVTReadbackRing&) = delete;

    // Owner thread: deletes the dedicated buffers their readers are done with.
    void service();
    // Owner thread: a fence at `position` when it lies beyond the newest one by 1/16 of the ring (or `force`).
    void pushFence(uint64_t position, bool force);
    // Reader thread: returns once the GPU has written everything before `position`.
    void waitWritten(uint64_t position);

    uint64_t size() const { return uint64_t(1) << log2Size_; }
    bool isPersistent() const { return mapping_ != nullptr; }
    uint64_t heldBytes() const;
    uint64_t consumedPosition() const;
    std::size_t fenceCount() const;

private:
    friend class Allocation;
    friend class SVTRingCursor<SVTReadbackRing>;
    void endBatch(Allocation& last);
    void deleteStepLocked();
    void issueFence(Allocation& a);
    uint64_t ringBytes() const { return mapping_ ? size() : 0; }

    uint32_t log2Size_;
    uint64_t fenceSpacing_;
    uint64_t heldBytes_ = 0;
    uint64_t reserveEnd_ = 0;
    uint64_t previousLapEnd_ = 0;
    Allocation* lastIssued_ = nullptr;
    GLuint buffer_ = 0;
    const uint8_t* mapping_ = nullptr;
    std::vector<Allocation*> deleteList_;
    bool issuerWaiting_ = false;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    SVTRingFenceList fences_;
    uint64_t releasedPosition_ = 0;
    uint64_t consumedPosition_ = 0;
};

class SVTReadbackRing::Allocation
{
public:
    enum State : uint32_t
    {
        Reserved = 0,
        BoundForReadback = 1,
        MappedForRead = 3,
    };

    ~Allocation();
    Allocation(const Allocation&) = delete;
    Allocation& operator=(const Allocation&) = delete;

    // Owner thread: binds GL_PIXEL_PACK_BUFFER and returns the offset for read-back calls, waiting while the
    // reader has not consumed the previous lap's bytes there; `unbind` after the read-back commands.
    uint64_t bindAsTarget();
    void unbind();
    // Reader thread: the bytes, once the GPU has written them.
    const uint8_t* mapForRead();
    void unmapAndRelease();

    bool isDedicated() const { return start_ == end_; }
    uint64_t start() const { return start_; }
    uint64_t end() const { return end_; }
    uint32_t state() const { return state_; }

private:
    friend class SVTReadbackRing;
    friend class SVTRingCursor<SVTReadbackRing>;
    Allocation(SVTReadbackRing& ring, uint64_t start, uint64_t end, uint64_t size);

    SVTReadbackRing& ring_;
    uint32_t state_ = Reserved;
    GLuint dedicatedBuffer_ = 0;
    GLsync dedicatedFence_ = nullptr;
    const uint8_t* dedicatedMapping_ = nullptr;
    uint64_t start_ = 0;
    uint64_t end_ = 0;
    uint64_t previousLapEnd_ = 0;
    uint64_t size_ = 0;
    bool forceFence_ = false;
};

} // namespace Qvx::SVT
