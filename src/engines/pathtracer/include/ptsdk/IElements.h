#pragma once

#include "ptsdk/ICanvas.h"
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

// Pixels from a file the library loads or from a canvas the program shares (read in place, never copied).
class IImage : public IElement
{
public:
    using Base = IElement;
    static constexpr Uuid IID() { return makeIid(0x43, 0x454c4d00u); }

    // 0 success; -1 a null or empty name; -2 no such file; -3 a file that cannot be read as an image. The
    // image is unchanged on failure.
    virtual Sint32 reset_file(const char* filename) = 0;
    // Keeps a reference to the canvas; false for null.
    virtual bool set_from_canvas(const ICanvas* canvas) = 0;
    // The canvas the pixels are read from, with a new reference; null before any.
    virtual const ICanvas* get_canvas() const = 0;
    // The file name as resolved (absolute) and as it was given; null without a file.
    virtual const char* get_filename() const = 0;
    virtual const char* get_original_filename() const = 0;
};

// An image with the gamma the renderer decodes it with (0: the image's own).
class ITexture : public IElement
{
public:
    using Base = IElement;
    static constexpr Uuid IID() { return makeIid(0x44, 0x454c4d00u); }

    // 0 success; -2 when no element of that name is visible to the transaction that edits the texture.
    virtual Sint32 set_image(const char* name) = 0;
    // Null without an image.
    virtual const char* get_image() const = 0;
    virtual void set_gamma(Float32 gamma) = 0;
    virtual Float32 get_gamma() const = 0;
};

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
