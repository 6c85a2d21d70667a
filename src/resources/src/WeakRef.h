#pragma once

#include "resources/src/LockedRef.h"

#include <functional>
#include <utility>

namespace Qvx {

// A reference that survives its object: it keeps the control block alive, never the object. Its pointer is
// only used through `lock`. Copyable; any thread may copy, lock and drop it.
template <typename T> class WeakRef
{
public:
    WeakRef() = default;
    WeakRef(OwnerBlock* block, T* object)
        : block_(block)
        , object_(object)
    {
        if (block_)
            block_->addRef();
    }
    WeakRef(const WeakRef& other)
        : WeakRef(other.block_, other.object_)
    {
    }
    WeakRef(WeakRef&& other) noexcept
        : block_(std::exchange(other.block_, nullptr))
        , object_(std::exchange(other.object_, nullptr))
    {
    }
    // A reference to a derived class is also one to its base.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    WeakRef(const WeakRef<U>& other)
        : WeakRef(other.block(), other.rawPointer())
    {
    }
    WeakRef& operator=(const WeakRef& other)
    {
        WeakRef copy(other);
        swap(copy);
        return *this;
    }
    WeakRef& operator=(WeakRef&& other) noexcept
    {
        WeakRef taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~WeakRef() { reset(); }

    void reset()
    {
        object_ = nullptr;
        if (block_)
            std::exchange(block_, nullptr)->dropRef();
    }
    void swap(WeakRef& other) noexcept
    {
        std::swap(block_, other.block_);
        std::swap(object_, other.object_);
    }

    LockedRef<T> lock() const { return LockedRef<T>(block_, object_); }

    bool isNull() const { return !block_ || !object_; }
    // The owner has started releasing the object (or there is none): it can no longer be locked.
    bool isReleased() const { return !block_ || block_->isReleased(); }
    // The stored pointer, for comparison only: it may dangle once the owner is gone.
    T* rawPointer() const { return object_; }
    OwnerBlock* block() const { return block_; }
    bool sameBlock(const WeakRef& other) const { return block_ == other.block_; }

    friend bool operator==(const WeakRef& a, const WeakRef& b)
    {
        return a.block_ == b.block_ && a.object_ == b.object_;
    }
    friend bool operator!=(const WeakRef& a, const WeakRef& b) { return !(a == b); }

private:
    OwnerBlock* block_ = nullptr;
    T* object_ = nullptr;
};

} // namespace Qvx

template <typename T> struct std::hash<Qvx::WeakRef<T>>
{
    size_t operator()(const Qvx::WeakRef<T>& ref) const noexcept { return std::hash<const void*>()(ref.block()); }
};
