/*
 * Streams CPU bytes into one GL buffer used as a ring. A write first makes room by retiring old
 * positions, waiting on a fence if it must, then copies one or two pieces and extends the
 * in-flight span. Callers append through the binder, issue their draws and only then place a
 * fence, since a fence covers just the commands issued before it. Live data starts at ring offset
 * tail_, which holds stream position retired_.
 */
#include "oglutils/src/OglStreamBuffer.h"

#include "log/src/Logger.h"
#include "oglutils/src/OglCapabilities.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Qvx::OglUtils {

namespace {

constexpr GLbitfield kPersistentFlags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
// Unsynchronised mapping means the driver does not wait for the GPU, so the fences in makeRoom are
// the only protection; invalidation drops the old bytes, so a producer must fill its whole piece.
constexpr GLbitfield kPieceFlags = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
constexpr GLenum kNoTarget = GLenum(-1);

} // namespace

OglStreamFence::OglStreamFence(uint64_t p)
    : sync(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0))
    , position(p)
{
}

OglStreamFence::OglStreamFence(OglStreamFence&& other) noexcept
    : sync(std::exchange(other.sync, nullptr))
    , position(other.position)
{
}

OglStreamFence& OglStreamFence::operator=(OglStreamFence&& other) noexcept
{
    // Without this test a self-assignment would delete the sync it is meant to keep.
    if (this != &other) {
        reset();
        sync = std::exchange(other.sync, nullptr);
        position = other.position;
    }
    return *this;
}

OglStreamFence::~OglStreamFence()
{
    reset();
}

void OglStreamFence::wait() const
{
    // The flush bit gets the fence itself submitted; an unflushed fence might never signal and
    // this unlimited wait would not end.
    if (sync)
        glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, ~GLuint64(0));
}

void OglStreamFence::reset()
{
    if (sync)
        glDeleteSync(sync);
    sync = nullptr;
}

OglStreamBuffer::OglStreamBuffer(GLenum target, uint64_t capacity, bool allowPersistent)
    : target_(target)
    , capacity_(capacity)
    , fenceSpacing_(capacity >> 4)
{
    glGenBuffers(1, &buffer_);
    glBindBuffer(target_, buffer_);
    if (allowPersistent && glCapabilities().bufferStorage) {
        glBufferStorage(target_, GLsizeiptr(capacity_), nullptr, kPersistentFlags);
        mapped_ = static_cast<uint8_t*>(glMapBufferRange(target_, 0, GLsizeiptr(capacity_), kPersistentFlags));
    } else {
        glBufferData(target_, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    }
    if (target_ != kNoTarget)
        glBindBuffer(target_, 0);
}

OglStreamBuffer::~OglStreamBuffer()
{
    releaseMappedBuffer();
}

// Leaves every handle and count at zero, so the destructor can run after an explicit call without
// deleting anything twice.
void OglStreamBuffer::releaseMappedBuffer()
{
    if (mapped_) {
        glBindBuffer(target_, buffer_);
        glUnmapBuffer(target_);
        glBindBuffer(target_, 0);
        mapped_ = nullptr;
    }
    while (fenceCount_ > 0)
        dropOldest();
    if (buffer_ != 0)
        glDeleteBuffers(1, &buffer_);
    buffer_ = 0;
}

void OglStreamBuffer::dropOldest()
{
    oldest().reset();
    fenceFirst_ = (fenceFirst_ + 1) % kMaxFences;
    --fenceCount_;
}

void OglStreamBuffer::dropNewest()
{
    newest().reset();
    --fenceCount_;
}

// With capacity 1024, a = 900 and b = 200 give 76, and b = 124 gives exactly 0.
uint64_t OglStreamBuffer::offsetOf(uint64_t a, uint64_t b) const
{
    return b >= capacity_ - a ? (a + b) - capacity_ : a + b;
}

bool OglStreamBuffer::isLive(const OglStreamRange& range) const
{
    return range.begin >= retired_ && range.end <= end();
}

template <typename Fill>
void OglStreamBuffer::fillPiece(uint64_t offset, uint64_t done, uint64_t count, const Fill& fill)
{
    if (mapped_) {
        fill(mapped_ + offset, done, count);
        return;
    }
    void* destination = glMapBufferRange(target_, GLintptr(offset), GLsizeiptr(count), kPieceFlags);
    if (destination)
        fill(static_cast<uint8_t*>(destination), done, count);
    glUnmapBuffer(target_);
}

// Refuses a write the ring cannot hold, and otherwise retires what the GPU is done with until it fits.
bool OglStreamBuffer::makeRoom(uint64_t size)
{
    if (size > capacity_) {
        // Would run past the end of the mapping and over data the GPU has not read yet.
        glLogger().error() << "Stream write of " << size << " bytes exceeds the ring capacity of " << capacity_
                           << " bytes; nothing written";
        return false;
    }
    if (size <= capacity_ - inFlight_)
        return true;
    // The lowest position that must be retired for the write to fit. With capacity 1024, retired_
    // 0, 900 bytes in flight and a write of 300, need is 176: a fence at 100 is dropped unwaited,
    // one at 400 is waited for, and 524 bytes are then free.
    const uint64_t need = retired_ + inFlight_ + size - capacity_;
    while (fenceCount_ > 0 && oldest().position < need)
        dropOldest();
    // No pending fence reaches far enough, so a new one is made here; it follows all commands
    // issued so far and therefore covers the old draws too.
    if (fenceCount_ == 0) {
        fences_[fenceFirst_] = OglStreamFence(need);
        fenceCount_ = 1;
    }
    oldest().wait();
    const uint64_t reached = oldest().position;
    dropOldest();
    // tail_ and retired_ advance by the same amount as inFlight_ shrinks, so end() is unchanged by
    // making room.
    const uint64_t d = reached - retired_;
    tail_ += d;
    if (tail_ >= capacity_)
        tail_ -= capacity_;
    inFlight_ -= d;
    retired_ = reached;
    return true;
}

// One piece up to the ring's end and, when the write runs past it, a second one at offset 0.
template <typename Fill> bool OglStreamBuffer::writePieces(uint64_t size, const Fill& fill)
{
    if (!makeRoom(size))
        return false;
    // GL rejects mapping a zero-length range, so an empty write stops before fillPiece.
    if (size == 0)
        return true;
    const uint64_t offset = offsetOf(tail_, inFlight_);
    const uint64_t first = std::min(capacity_ - offset, size);
    fillPiece(offset, 0, first, fill);
    if (first < size)
        fillPiece(0, first, size - first, fill);
    inFlight_ += size;
    return true;
}

bool OglStreamBuffer::write(uint64_t size, const Producer& produce)
{
    return writePieces(size, produce);
}

bool OglStreamBuffer::write(uint64_t size, const void* source)
{
    const auto* bytes = static_cast<const uint8_t*>(source);
    return writePieces(size, [bytes](uint8_t* destination, uint64_t done, uint64_t count) {
        std::memcpy(destination, bytes + done, count);
    });
}

void OglStreamBuffer::fence(uint64_t position)
{
    // Keeps the pending fences sorted by position, which makeRoom relies on, and keeps the
    // subtraction below from wrapping.
    while (fenceCount_ > 0 && newest().position > position)
        dropNewest();
    // Closely spaced fences are skipped: with capacity 1024 the spacing is 64, so after one at 400
    // a request for 450 does nothing and 464 places one.
    if (fenceCount_ > 0 && position - newest().position < fenceSpacing_)
        return;
    // The bytes the dropped fence guarded are still covered by the next one, at the price of a
    // possibly longer wait.
    if (fenceCount_ == kMaxFences)
        dropOldest();
    fences_[(fenceFirst_ + fenceCount_) % kMaxFences] = OglStreamFence(position);
    ++fenceCount_;
}

OglDeferredBufferBinder::OglDeferredBufferBinder(OglStreamBuffer& stream)
    : stream_(&stream)
    , start_(stream.end())
{
}

void OglDeferredBufferBinder::bindBuffer(GLuint name)
{
    if (name == boundBuffer_)
        return;
    boundBuffer_ = name;
    if (name == 0) {
        if (bound_ && boundTarget_ != kNoTarget)
            glBindBuffer(boundTarget_, 0);
        bound_ = false;
        return;
    }
    if (!bound_) {
        boundTarget_ = stream_->target();
        bound_ = true;
    }
    glBindBuffer(boundTarget_, name);
}

OglStreamRange OglDeferredBufferBinder::append(const void* source, uint64_t size)
{
    // Taken before the write, because a successful write moves the end past the new data.
    const uint64_t end = stream_->end();
    if (!stream_->isPersistent())
        bindBuffer(stream_->buffer());
    if (!stream_->write(size, source))
        return { end, end };
    return { end, end + size };
}

uint64_t OglDeferredBufferBinder::remaining() const
{
    const uint64_t capacity = stream_->capacity();
    const uint64_t end = stream_->end();
    // restart() or a write moves these two apart or together; with capacity 1024, start 100 and
    // end 400, 724 bytes remain.
    const uint64_t used = end > start_ ? end - start_ : 0;
    return capacity - std::min(capacity, used);
}

OglStreamBuffer& OglDeferredBufferBinder::restart()
{
    start_ = stream_->end();
    return *stream_;
}

void OglDeferredBufferBinder::release()
{
    if (bound_ && boundTarget_ != kNoTarget)
        glBindBuffer(boundTarget_, 0);
    bound_ = false;
    // Forgotten with the binding, so that binding the same buffer again makes the call.
    boundBuffer_ = 0;
}

} // namespace Qvx::OglUtils
