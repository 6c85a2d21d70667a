#pragma once

#include "ptsdk/IInterface.h"

namespace ptsdk {

// The version of the plug-in contract below; a library built against another one is refused.
constexpr Uint32 PLUGIN_SYSTEM_VERSION = 1;

// One plug-in of a plug-in library. The library exports a single C function named by PLUGIN_ENTRY_NAME,
// of the type Plugin_factory: asked for plug-in 0, 1, … it answers each plug-in with one reference, then null.
class IPlugin : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x20, 0x504c4700u); }

    // What the plug-in adds ("renderer", …) and its name within that kind ("iray", …).
    virtual const char* get_type() const = 0;
    virtual const char* get_name() const = 0;
    virtual Uint32 get_plugin_system_version() const = 0;
};

using Plugin_factory = IPlugin* (*)(Uint32 index);

constexpr const char* PLUGIN_ENTRY_NAME = "ptsdk_plugin_factory";

// The plug-in kind of renderers.
constexpr const char* PLUGIN_TYPE_RENDERER = "renderer";

} // namespace ptsdk
