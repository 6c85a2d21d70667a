#pragma once

#include "oglutils/src/OglInclude.h"

#include <array>
#include <cstdint>
#include <functional>

namespace Qvx::OglUtils {

// A range of stream positions [begin, end). Positions count bytes since the stream was made and never wrap.
struct OglStreamRange
{
    uint64_t begin = 0;
    uint64_t end = 0;

    uint64_t size() const { return end - begin; }
    bool isEmpty() const { return end == begin; }
    bool operator==(const OglStreamRange& o) const { return begin == o.begin && end == o.end; }
};

// A sync object placed after the draws that read the stream before `position`. Move-only.
class OglStreamFence
{
public:
    OglStreamFence() = default;
    explicit OglStreamFence(uint64_t position);
    OglStreamFence(OglStreamFence&& other) noexcept;
    OglStreamFence& operator=(OglStreamFence&& other) noexcept;
    OglStreamFence(const OglStreamFence&) = delete;
    OglStreamFence& operator=(const OglStreamFence&) = delete;
    ~OglStreamFence();

    // Blocks until the GPU passed the fence; the result is not examined.
    void wait() const;
    void reset();

    GLsync sync = nullptr;
    uint64_t position = 0;
};

// A GL buffer used as a ring through which the CPU streams vertex, index or point data to the GPU. Bytes are
// appended at the end of an endless stream; fences placed after the draws that read them tell the writer
// when their region may be overwritten, and the writer waits only when the ring is full. With buffer storage
// the buffer is mapped once, persistently and coherently; otherwise every write maps its range
// unsynchronised (and the buffer must then be bound to the target, which the deferred binder does).
// Used on the thread of the context that owns the buffer; destroy it with that context current.
class OglStreamBuffer
{
public:
    static constexpr uint32_t kMaxFences = 16;

    // A persistent mapping is used when glBufferStorage exists and `allowPersistent` is true.
    OglStreamBuffer(GLenum target, uint64_t capacity, bool allowPersistent = true);
    ~OglStreamBuffer();
    OglStreamBuffer(const OglStreamBuffer&) = delete;
    OglStreamBuffer& operator=(const OglStreamBuffer&) = delete;

    void releaseMappedBuffer();

    // Appends size bytes at the stream end. A write larger than the capacity would overrun the ring: it is
    // refused (false, nothing written, an error line on the GL library's logger).
    bool write(uint64_t size, const void* source);
    // The same for a writer that fills the ring itself: `produce(destination, done, count)` writes the count
    // bytes that follow the first `done` bytes of this write; it is called once, or twice across the ring's end.
    using Producer = std::function<void(uint8_t* destination, uint64_t done, uint64_t count)>;
    bool write(uint64_t size, const Producer& produce);
    // Marks a stream position after the draws that read the data before it.
    void fence(uint64_t position);

    // (a + b) modulo the capacity, for a < capacity and b <= capacity.
    uint64_t offsetOf(uint64_t a, uint64_t b) const;
    // Where stream position p lies in the ring; p must be live.
    uint64_t ringOffset(uint64_t position) const { return offsetOf(tail_, position - retired_); }
    bool isLive(const OglStreamRange& range) const;

    GLenum target() const { return target_; }
    uint64_t capacity() const { return capacity_; }
    GLuint buffer() const { return buffer_; }
    bool isPersistent() const { return mapped_ != nullptr; }
    uint64_t tail() const { return tail_; }
    uint64_t inFlight() const { return inFlight_; }
    uint64_t retired() const { return retired_; }
    uint64_t end() const { return retired_ + inFlight_; }
    uint64_t fenceSpacing() const { return fenceSpacing_; }
    uint32_t fenceCount() const { return fenceCount_; }
    // Pending fence i, oldest first.
    const OglStreamFence& pendingFence(uint32_t i) const { return fences_[(fenceFirst_ + i) % kMaxFences]; }

private:
    OglStreamFence& oldest() { return fences_[fenceFirst_]; }
    OglStreamFence& newest() { return fences_[(fenceFirst_ + fenceCount_ - 1) % kMaxFences]; }
    void dropOldest();
    void dropNewest();
    bool makeRoom(uint64_t size);
    template <typename Fill> bool writePieces(uint64_t size, const Fill& fill);
    template <typename Fill> void fillPiece(uint64_t offset, uint64_t done, uint64_t count, const Fill& fill);

    GLenum target_;
    uint64_t capacity_;
    GLuint buffer_ = 0;
    uint8_t* mapped_ = nullptr;
    uint64_t tail_ = 0;
    uint64_t inFlight_ = 0;
    uint64_t retired_ = 0;
    std::array<OglStreamFence, kMaxFences> fences_;
    uint32_t fenceFirst_ = 0;
    uint32_t fenceCount_ = 0;
    uint64_t fenceSpacing_;
};

// The short-lived writer a draw pass opens on a stream: it remembers where its own data starts, binds the
// stream's buffer only when a write needs it and reports the stream range of every write.
class OglDeferredBufferBinder
{
public:
    explicit OglDeferredBufferBinder(OglStreamBuffer& stream);
    ~OglDeferredBufferBinder() { release(); }
    OglDeferredBufferBinder(const OglDeferredBufferBinder&) = delete;
    OglDeferredBufferBinder& operator=(const OglDeferredBufferBinder&) = delete;

    // No GL call when the name is the one bound last; 0 unbinds.
    void bindBuffer(GLuint name);
    // The range written; an empty range at the stream end when the write was refused.
    OglStreamRange append(const void* source, uint64_t size);
    // Bytes that can still be appended before this binder's own data would be overwritten.
    uint64_t remaining() const;
    OglStreamRange range() const { return { start_, stream_->end() }; }
    OglStreamBuffer& restart();
    bool startsBeyondEnd() const { return start_ > stream_->end(); }
    void release();

    OglStreamBuffer& stream() const { return *stream_; }
    bool isBound() const { return bound_; }
    GLuint boundBuffer() const { return boundBuffer_; }

private:
    OglStreamBuffer* stream_;
    uint64_t start_;
    bool bound_ = false;
    GLenum boundTarget_ = 0;
    GLuint boundBuffer_ = 0;
};

} // namespace Qvx::OglUtils
