#pragma once

#include "ptsdk/IPlugin.h"

namespace ptsdk {

// The plug-in component: loads plug-in libraries, before the library is started only.
class IPlugin_configuration : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x21, 0x504c4700u); }

    // 0 when the library was loaded and its plug-ins registered; -1 when it cannot be loaded, has no plug-in
    // entry, offers no plug-in of this plug-in system, or the library has already been started. Each refusal
    // is also logged with its reason.
    virtual Sint32 load_plugin_library(const char* path) = 0;
    // Loads every file of the directory ending in ".so"; 0 when each of them loaded, -1 otherwise.
    virtual Sint32 load_plugins_from_directory(const char* path) = 0;

    // The registered plug-ins, in registration order.
    virtual Size get_plugin_length() const = 0;
    // The plug-in at `index` with a new reference, or null beyond the end.
    virtual IPlugin* get_plugin(Size index) const = 0;
};

} // namespace ptsdk
