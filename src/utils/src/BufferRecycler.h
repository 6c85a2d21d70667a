#pragma once

#include "utils/src/AlignedBuffer.h"

#include <cstddef>
#include <deque>
#include <mutex>

namespace Qvx {

// Freed buffers kept for a later buffer of exactly the same size (alignment 64), so that a large copy writes
// into memory that is already faulted in instead of fresh pages the kernel must zero. Holds at most
// capacity() bytes: when a buffer passes it, the oldest held ones are freed first; a buffer larger than the
// capacity is freed at once, and so is one smaller than `minimumBytes` (the allocator reuses small blocks
// itself, and many of them would only lengthen the search). Any thread; buffers are freed outside the lock.
class BufferRecycler
{
public:
    explicit BufferRecycler(std::size_t capacityBytes, std::size_t minimumBytes = 0);
    BufferRecycler(const BufferRecycler&) = delete;
    BufferRecycler& operator=(const BufferRecycler&) = delete;

    // The most recently given buffer of exactly `bytes`, contents unspecified; empty when none is held.
    AlignedBuffer take(std::size_t bytes);
    // Keeps the buffer's storage (the buffer is empty afterwards). Empty buffers are ignored.
    void give(AlignedBuffer&& buffer);
    // Shrinking frees the oldest buffers beyond the new capacity; 0 keeps nothing.
    void setCapacity(std::size_t bytes);
    void clear();

    std::size_t capacity() const;
    std::size_t heldBytes() const;
    std::size_t heldCount() const;

private:
    // Moves the oldest buffers beyond the capacity into `freed`. Lock held.
    void trim(std::deque<AlignedBuffer>& freed);

    mutable std::mutex mutex_;
    std::deque<AlignedBuffer> held_; // oldest first
    std::size_t heldBytes_ = 0;
    std::size_t capacity_;
    const std::size_t minimumBytes_;
};

} // namespace Qvx
