#pragma once

#include "resources/src/Ownable.h"

#include <cassert>
#include <functional>
#include <type_traits>
#include <utility>

namespace Qvx {

class AbstractResource;
// The release step of every resource owner: unregisters the sub-resources, then the resource, and deletes it.
void releaseResource(AbstractResource* resource);
// What taking a resource into ownership does once its self reference is installed: copies its "originUrl"
// property into its meta data and registers it, then its sub-resources (which receive self references on
// the same block when they have none: the parent's owner guards them).
void adoptResource(AbstractResource* resource);

// The one owner of an object. Releasing it (reset, destruction, move assignment over it) forbids new locks,
// waits until every lock taken before has gone, and only then runs the release function. Move-only; one
// thread uses a given owner at a time. A thread must not release an owner while it holds a lock on the
// same object: debug builds assert on it.
template <typename T> class Owner
{
public:
    Owner() = default;
    // Takes `object` and will release it with `release(object)`. A class that derives from Ownable (and names
    // it as `OwnableType`) receives its self reference on the new block. Nothing is registered anywhere: resources
    // go through ownResource, which also registers them.
    template <typename Release> Owner(T* object, Release release)
    {
        if (!object)
            return;
        object_ = object;
        block_ = new OwnerBlock();
        release_ = [release = std::move(release), object]() { release(object); };
        if constexpr (!std::is_void_v<typename OwnableOf<T>::type>)
            installSelf();
    }
    // Takes a resource: it is released with releaseResource and registered (with its sub-resources) now.
    // A step that throws releases it again before the exception leaves.
    explicit Owner(T* resource)
        : Owner(resource, [](T* owned) { releaseResource(owned); })
    {
        if (!object_)
            return;
        try {
            adoptResource(object_);
        } catch (...) {
            reset();
            throw;
        }
    }
    Owner(Owner&& other) noexcept
        : object_(std::exchange(other.object_, nullptr))
        , block_(std::exchange(other.block_, nullptr))
        , release_(std::exchange(other.release_, {}))
    {
    }
    // An owner of a derived class moves into an owner of its base.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    Owner(Owner<U>&& other) noexcept
    {
        auto parts = other.takeParts();
        object_ = parts.object;
        block_ = parts.block;
        release_ = std::move(parts.release);
    }
    Owner& operator=(Owner&& other) noexcept
    {
        Owner taken(std::move(other));
        swap(taken);
        return *this; // `taken` releases what this owner held
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    ~Owner() { reset(); }

    void swap(Owner& other) noexcept
    {
        std::swap(object_, other.object_);
        std::swap(block_, other.block_);
        std::swap(release_, other.release_);
    }

    void reset()
    {
        if (!block_)
            return;
#ifndef NDEBUG
        assert(!detail::threadHoldsLock(block_) && "an owner released by a thread that holds it locked");
#endif
        block_->releaseAndWait();
        assert(release_);
        release_();
        std::exchange(block_, nullptr)->dropRef();
        object_ = nullptr;
        release_ = {};
    }

    // The name task holders use for reset.
    void cancel()
    {
        reset();
    }

    T* get() const
    {
        return object_;
    }
    T* operator->() const
    {
        return object_;
    }
    explicit operator bool() const
    {
        return object_ != nullptr;
    }
    bool isEmpty() const
    {
        return block_ == nullptr;
    }

    LockedRef<T> lock() const
    {
        return LockedRef<T>(block_, object_);
    }
    WeakRef<T> weakRef() const
    {
        return WeakRef<T>(block_, object_);
    }

    struct Parts
    {
        T* object;
        OwnerBlock* block;
        std::function<void()> release;
    };
    // Leaves this owner empty without releasing anything; for conversions between owner types.
    Parts takeParts()
    {
        return { std::exchange(object_, nullptr), std::exchange(block_, nullptr), std::exchange(release_, {}) };
    }

private:
    // The Ownable base that T derives from, if any.
    template <typename U, typename = void> struct OwnableOf
    {
        using type = void;
    };
    template <typename U> struct OwnableOf<U, std::void_t<typename U::OwnableType>>
    {
        using type = typename U::OwnableType;
    };

    void installSelf()
    {
        using Base = typename OwnableOf<T>::type;
        static_cast<Ownable<Base>*>(object_)->installSelfReference(WeakRef<Base>(block_, object_));
    }

    T* object_ = nullptr;
    OwnerBlock* block_ = nullptr;
    std::function<void()> release_;
};

} // namespace Qvx
