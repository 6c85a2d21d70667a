#pragma once

#include "ptsdk/IInterface.h"

#include <atomic>
#include <type_traits>

namespace ptsdk {

namespace detail {

template <class I> constexpr bool implements(const Uuid& id)
{
    if (id == I::IID())
        return true;
    if constexpr (std::is_same_v<I, IInterface>)
        return false;
    else
        return implements<typename I::Base>(id);
}

} // namespace detail

// Implements the reference counting and the interface lookup of an object offering the interfaces I...
// (and every interface they extend). The count starts at 1: the creator holds the first reference. The
// object deletes itself when the last reference is released; counting is atomic, so references may be taken
// and given back on any thread.
template <class... I> class InterfaceImpl : public I...
{
public:
    InterfaceImpl() = default;
    InterfaceImpl(const InterfaceImpl&) = delete;
    InterfaceImpl& operator=(const InterfaceImpl&) = delete;

    Uint32 retain() const override { return ++count_; }

    Uint32 release() const override
    {
        const Uint32 left = --count_;
        if (left == 0)
            delete this;
        return left;
    }

    const IInterface* get_interface(const Uuid& interface_id) const override
    {
        return const_cast<InterfaceImpl*>(this)->get_interface(interface_id);
    }

    IInterface* get_interface(const Uuid& interface_id) override
    {
        IInterface* found = nullptr;
        // The first interface of the list that extends the asked one answers.
        const auto consider = [&](IInterface* candidate, bool matches) {
            if (found == nullptr && matches)
                found = candidate;
        };
        (consider(static_cast<I*>(this), detail::implements<I>(interface_id)), ...);
        if (found != nullptr)
            retain();
        return found;
    }

    Uuid get_iid() const override { return first_t<I...>::IID(); }

    using IInterface::get_interface;

protected:
    virtual ~InterfaceImpl() = default;

private:
    template <class F, class...> struct first
    {
        using type = F;
    };
    template <class... T> using first_t = typename first<T...>::type;

    mutable std::atomic<Uint32> count_ { 1 };
};

} // namespace ptsdk
