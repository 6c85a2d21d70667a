/*
 * Keeps given buffers in a deque for reuse by exact size, with one mutex guarding the deque, its
 * byte total and the capacity. Buffers join at the back and take searches from there, while trim
 * drops them from the front. The byte total must match the sizes held, since trim relies on it
 * alone to know when to stop.
 */
#include "utils/src/BufferRecycler.h"

#include <utility>

namespace Qvx {

BufferRecycler::BufferRecycler(std::size_t capacityBytes, std::size_t minimumBytes)
    : capacity_(capacityBytes)
    , minimumBytes_(minimumBytes)
{
}

AlignedBuffer BufferRecycler::take(std::size_t bytes)
{
    AlignedBuffer found;
    if (bytes == 0 || bytes < minimumBytes_)
        return found;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        if (it->size() == bytes) {
            found = std::move(*it);
            // A reverse iterator's base lies one element past it, so the next one's base is the
            // forward iterator to this element.
            held_.erase(std::next(it).base());
            heldBytes_ -= bytes;
            break;
        }
    }
    return found;
}

void BufferRecycler::give(AlignedBuffer&& buffer)
{
    if (buffer.empty() || buffer.size() < minimumBytes_)
        return;
    // Declared before the lock, so destroyed after it is released.
    std::deque<AlignedBuffer> freed;
    AlignedBuffer incoming = std::move(buffer);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (incoming.size() > capacity_)
        return; // freed with `incoming`, after the lock
    heldBytes_ += incoming.size();
    held_.push_back(std::move(incoming));
    trim(freed);
}

void BufferRecycler::setCapacity(std::size_t bytes)
{
    std::deque<AlignedBuffer> freed;
    const std::lock_guard<std::mutex> lock(mutex_);
    capacity_ = bytes;
    trim(freed);
}

void BufferRecycler::clear()
{
    std::deque<AlignedBuffer> freed;
    const std::lock_guard<std::mutex> lock(mutex_);
    freed.swap(held_);
    heldBytes_ = 0;
}

void BufferRecycler::trim(std::deque<AlignedBuffer>& freed)
{
    // With capacity 100 and sizes 40, 40 and 30 held, the total of 110 drops the first 40 and
    // stops at 70.
    while (heldBytes_ > capacity_) {
        // The size is read before the move, which resets it to 0.
        heldBytes_ -= held_.front().size();
        freed.push_back(std::move(held_.front()));
        held_.pop_front();
    }
}

std::size_t BufferRecycler::capacity() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return capacity_;
}

std::size_t BufferRecycler::heldBytes() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return heldBytes_;
}

std::size_t BufferRecycler::heldCount() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return held_.size();
}

} // namespace Qvx
