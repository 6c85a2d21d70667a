#pragma once

#include "ptsdk/Types.h"

namespace ptsdk {

// The base of every interface of the path tracer. Objects are reference counted: a function that returns an
// interface pointer hands the caller one reference, which the caller gives back with `release` (a `Handle`
// does this). `get_interface` answers another interface of the same object by its id, with a new
// reference, or null when the object does not offer it.
//
// Every interface names its id (`IID`) and the interface it extends (`Base`), so that `InterfaceImpl` can
// answer for the whole chain.
class IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return { 0x7074736bu, 0x00000001u, 0x494e5446u, 0x00000000u }; }

    virtual Uint32 retain() const = 0;
    virtual Uint32 release() const = 0;
    virtual const IInterface* get_interface(const Uuid& interface_id) const = 0;
    virtual IInterface* get_interface(const Uuid& interface_id) = 0;
    virtual Uuid get_iid() const = 0;

    template <class T> T* get_interface() { return static_cast<T*>(get_interface(T::IID())); }

    template <class T> const T* get_interface() const { return static_cast<const T*>(get_interface(T::IID())); }

protected:
    // Objects end through `release`, never through delete on an interface pointer.
    virtual ~IInterface() = default;
};

// Ids of this library: "ptsk", a per-interface number, a family tag, 0.
constexpr Uuid makeIid(Uint32 number, Uint32 family)
{
    return { 0x7074736bu, number, family, 0u };
}

} // namespace ptsdk
