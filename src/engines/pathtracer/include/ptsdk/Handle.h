#pragma once

#include "ptsdk/IInterface.h"

#include <utility>

namespace ptsdk {

// Holds one reference to an interface. Made from a bare pointer it takes over that pointer's reference;
// copying retains; assigning a bare pointer takes over its reference and releases the old interface;
// assigning another handle retains the new interface first, then releases the old one (so assigning a handle
// to itself is safe); destruction releases. An empty handle stands for "no interface".
template <class T> class Handle
{
public:
    Handle() = default;
    explicit Handle(T* pointer)
        : pointer_(pointer)
    {
    }
    Handle(const Handle& other)
        : pointer_(other.pointer_)
    {
        if (pointer_ != nullptr)
            pointer_->retain();
    }
    Handle(Handle&& other) noexcept
        : pointer_(std::exchange(other.pointer_, nullptr))
    {
    }
    ~Handle() { reset(); }

    Handle& operator=(const Handle& other)
    {
        if (other.pointer_ != nullptr)
            other.pointer_->retain();
        T* old = std::exchange(pointer_, other.pointer_);
        if (old != nullptr)
            old->release();
        return *this;
    }
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(pointer_, std::exchange(other.pointer_, nullptr));
            if (old != nullptr)
                old->release();
        }
        return *this;
    }
    Handle& operator=(T* pointer)
    {
        T* old = std::exchange(pointer_, pointer);
        if (old != nullptr)
            old->release();
        return *this;
    }

    void reset() { *this = static_cast<T*>(nullptr); }

    // Gives up the reference without releasing it.
    T* extract() { return std::exchange(pointer_, nullptr); }

    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    T& operator*() const { return *pointer_; }
    bool is_valid_interface() const { return pointer_ != nullptr; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // Another interface of the same object, empty when it is not offered.
    template <class U> Handle<U> get_interface() const
    {
        if (pointer_ == nullptr)
            return Handle<U>();
        return Handle<U>(const_cast<U*>(static_cast<const U*>(pointer_->get_interface(U::IID()))));
    }

private:
    T* pointer_ = nullptr;
};

// The handle of another interface of `base`'s object, taking over `base`'s reference: `base` is released
// whatever the answer.
template <class T, class B> Handle<T> interface_cast(B* base)
{
    if (base == nullptr)
        return Handle<T>();
    Handle<T> result(const_cast<T*>(static_cast<const T*>(base->get_interface(T::IID()))));
    base->release();
    return result;
}

} // namespace ptsdk
