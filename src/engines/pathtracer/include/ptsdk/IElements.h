#pragma once

#include "ptsdk/IElement.h"

namespace ptsdk {

class ITransaction;

// The element types of the database, one interface each. An element answers only its own type's interface
// (and IElement); apart from "Scene" they add nothing to the attributes every element carries.
template <Uint32 Number> class IElement_kind : public IElement
{
public:
    using Base = IElement;
    static constexpr Uuid IID() { return makeIid(Number, 0x454c4d00u); }
};

using IOptions = IElement_kind<0x42>;
using IImage = IElement_kind<0x43>;
using ITexture = IElement_kind<0x44>;
using ILight = IElement_kind<0x45>;
// Made from an MDL definition, never by name.
using IScene_element = IElement_kind<0x46>;
using ITriangle_mesh = IElement_kind<0x47>;
using ICamera = IElement_kind<0x48>;
using IInstance = IElement_kind<0x49>;
using IGroup = IElement_kind<0x4a>;
using ILightprofile = IElement_kind<0x4c>;
using IBsdf_measurement = IElement_kind<0x4d>;

// Tuned through named options; its option store holds "batch_update_interval", "interactive_update_interval",
// "ui_responsiveness" ("Float32"), "min_samples_per_update", "video_bitrate", "video_framerate",
// "video_maxlag" ("Uint32"), "scheduler_mode", "video_format", "video_mode", "bridge_address" and
// "bridge_security_token" ("String").
class IRender_context : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x70, 0x52454e00u); }

    // The option's value with a new reference, or null for an unknown name.
    virtual const IData* get_option(const char* name) const = 0;
    // 0 on success; -1 for an unknown name; -2 for a value of another type than the option's.
    virtual Sint32 set_option(const char* name, const IData* value) = 0;
};

// The scene: the names of its root group, its options and its camera instance.
class IScene : public IElement
{
public:
    using Base = IElement;
    static constexpr Uuid IID() { return makeIid(0x4b, 0x454c4d00u); }

    virtual void set_rootgroup(const char* name) = 0;
    virtual const char* get_rootgroup() const = 0;
    virtual void set_options(const char* name) = 0;
    virtual const char* get_options() const = 0;
    virtual void set_camera_instance(const char* name) = 0;
    virtual const char* get_camera_instance() const = 0;

    // A render context of that renderer for the stored scene, or null with `*errors` (when given): -2 the
    // scene is not stored; -3 no renderer of that name is loaded; -4 the root group, options or camera instance
    // is not set or names no visible element. 0 on success.
    virtual IRender_context* create_render_context(
        ITransaction* transaction, const char* renderer, Sint32* errors = nullptr) const = 0;
};

} // namespace ptsdk
