#pragma once

#include "ptsdk/IInterface.h"

namespace ptsdk {

// The version of these interfaces; the factory answers only callers built against it.
constexpr Uint32 NEURAY_API_VERSION = 28;

// The library's main object, made by the exported C function "mi_neuray_factory" (type Neuray_factory).
class INeuray : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x01, 0x4e455500u); }

    enum Status : Uint32
    {
        PRE_STARTING = 0,
        STARTING = 1,
        STARTED = 2,
        SHUTTINGDOWN = 3,
        SHUTDOWN = 4,
        FAILURE = 5,
    };

    virtual Uint32 get_interface_version() const = 0;
    // "<version>, build <number>, <date>, <platform>".
    virtual const char* get_version() const = 0;

    // Start and shut down. With `blocking` true the call returns when the library runs (has stopped);
    // otherwise at once, and `get_status` tells when it is done. 0 on success; -1 when the library is not in
    // the state the call needs (start: not yet started; shutdown: started).
    virtual Sint32 start(bool blocking = true) = 0;
    virtual Sint32 shutdown(bool blocking = true) = 0;
    virtual Uint32 get_status() const = 0;

    // A component of the library by interface id, with a new reference; null when it is not offered (the
    // database only while started).
    virtual IInterface* get_api_component(const Uuid& interface_id) const = 0;

    template <class T> T* get_api_component() const { return static_cast<T*>(get_api_component(T::IID())); }
};

class IAllocator;

// `allocator` must be null (the library allocates with its own); the answer is null unless `version` is
// NEURAY_API_VERSION.
using Neuray_factory = INeuray* (*)(IAllocator* allocator, Uint32 version);

} // namespace ptsdk
