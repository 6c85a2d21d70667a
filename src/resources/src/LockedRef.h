#pragma once

#include "resources/src/OwnerBlock.h"

#include <utility>

namespace Qvx {

namespace detail {
// Debug builds remember, per thread, how many locks it holds on each block, so that an owner released on
// a thread that still holds a lock on it is caught instead of spinning for ever.
void noteLockTaken(const OwnerBlock* block);
void noteLockDropped(const OwnerBlock* block);
bool threadHoldsLock(const OwnerBlock* block);
} // namespace detail

// A short use of an owned object: while `get` is not null the object is alive and its owner waits before
// releasing it. Take it, test it, use the object, let it go; never hold one across the release of the same
// owner on the same thread. Move-only.
//
// A held lock counts in `users` only, not in `refs`: the owner keeps its own block reference until its
// release has waited for `users` to reach zero, so the block outlives every held lock anyway. That saves two
// contended atomic operations per lock. A failed lock keeps nothing.
template <typename T> class LockedRef
{
public:
    LockedRef() = default;
    LockedRef(OwnerBlock* block, T* object)
        : block_(block)
        , object_(object)
    {
        relock();
    }
    LockedRef(LockedRef&& other) noexcept
        : block_(std::exchange(other.block_, nullptr))
        , object_(std::exchange(other.object_, nullptr))
    {
    }
    LockedRef& operator=(LockedRef&& other) noexcept
    {
        if (this != &other) {
            unlock();
            block_ = std::exchange(other.block_, nullptr);
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    LockedRef(const LockedRef&) = delete;
    LockedRef& operator=(const LockedRef&) = delete;
    ~LockedRef() { unlock(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    OwnerBlock* block() const { return block_; }

    // Gives the use back and drops the block.
    void unlock()
    {
        if (block_ && object_) {
            block_->endUse();
#ifndef NDEBUG
            detail::noteLockDropped(block_);
#endif
        }
        object_ = nullptr;
        block_ = nullptr;
    }

private:
    void relock()
    {
        if (!block_ || !object_)
            return;
        if (!block_->tryUse()) {
            object_ = nullptr;
            block_ = nullptr;
            return;
        }
#ifndef NDEBUG
        detail::noteLockTaken(block_);
#endif
    }

    OwnerBlock* block_ = nullptr;
    T* object_ = nullptr;
};

} // namespace Qvx
