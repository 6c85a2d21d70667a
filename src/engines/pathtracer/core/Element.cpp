/*
 * Builds the database's elements and the render contexts that scenes hand out. Element::create
 * picks a class by type name: scenes, images and textures carry fields of their own, while the
 * names in the table share ElementOf over some interface. Transactions edit copies, so clone has
 * to carry over what an element holds: copyAttributesTo duplicates the attribute values, and a
 * class with fields adds those itself. Elements name one another by string, and a transaction
 * resolves the name when it is needed. Values and canvases are handed out with an extra reference,
 * which the caller releases.
 */
#include "Element.h"

#include "ElementOf.h"
#include "ImageFile.h"
#include "ptsdk/ITransaction.h"
#include "ptsdk/InterfaceImpl.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace ptsdk::core {

namespace {

// A render context keeps its own option values; the renderer reads them when it renders.
class RenderContext final : public InterfaceImpl<IRender_context>
{
public:
    RenderContext()
    {
        const std::pair<const char*, const char*> options[] = { { "batch_update_interval", "Float32" },
            { "interactive_update_interval", "Float32" }, { "ui_responsiveness", "Float32" },
            { "min_samples_per_update", "Uint32" }, { "video_bitrate", "Uint32" }, { "video_framerate", "Uint32" },
            { "video_maxlag", "Uint32" }, { "scheduler_mode", "String" }, { "video_format", "String" },
            { "video_mode", "String" }, { "bridge_address", "String" }, { "bridge_security_token", "String" } };
        // Each option is created with its type before any default is set, because set_c_str below
        // works on the value already stored under the name. These types stay binding: set_option
        // compares against them.
        for (const auto& [name, type] : options)
            options_[name] = Handle<IData>(createValue(type));
        set_c_str("scheduler_mode", "batch");
        set_c_str("video_format", "h264");
        set_c_str("video_mode", "streaming");
    }

    const IData* get_option(const char* name) const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = name != nullptr ? options_.find(name) : options_.end();
        if (found == options_.end())
            return nullptr;
        // The caller's reference is taken while the lock is held; otherwise a set_option on
        // another thread could drop the last reference between the lookup and the return.
        found->second->retain();
        return found->second.get();
    }

    // Answers -1 for a null or unknown name and -2 for a null value or one of another type.
    // Setting "video_bitrate" to a Float32 gives -2, since that option was created as Uint32;
    // nothing is converted.
    Sint32 set_option(const char* name, const IData* value) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = name != nullptr ? options_.find(name) : options_.end();
        if (found == options_.end())
            return -1;
        if (value == nullptr || std::strcmp(value->get_type_name(), found->second->get_type_name()) != 0)
            return -2;
        // Puts a clone in place instead of writing into the stored value: whoever got the old
        // value from get_option keeps it unchanged, and later edits of the caller's value do not
        // reach the context.
        found->second = Handle<IData>(cloneValue(value));
        return 0;
    }

private:
    void set_c_str(const char* name, const char* text)
    {
        Handle<IString>(options_[name].get_interface<IString>())->set_c_str(text);
    }

    // The renderer reads options on its own threads while the program sets them.
    mutable std::mutex mutex_;
    // The set of names is fixed once the constructor is done, as lookups use find and so add no
    // entry for an unknown name.
    std::map<std::string, Handle<IData>> options_;
};

class Scene final : public ElementOf<IScene>
{
public:
    Scene()
        : ElementOf<IScene>("Scene")
    {
    }

    // A field added to this class must be copied here too, or it is lost when a transaction copies
    // the scene. The reference site and the unowned flag are not carried over; the copy starts
    // without them.
    Element* clone() const override
    {
        auto* copy = new Scene();
        copyAttributesTo(*copy);
        copy->rootGroup_ = rootGroup_;
        copy->options_ = options_;
        copy->camera_ = camera_;
        return copy;
    }

    void set_rootgroup(const char* name) override { rootGroup_ = name != nullptr ? name : ""; }
    const char* get_rootgroup() const override { return text(rootGroup_); }
    void set_options(const char* name) override { options_ = name != nullptr ? name : ""; }
    const char* get_options() const override { return text(options_); }
    void set_camera_instance(const char* name) override { camera_ = name != nullptr ? name : ""; }
    const char* get_camera_instance() const override { return text(camera_); }

    // The first failing check decides the status: -2 without a transaction or when it has no name
    // for this scene, -3 when the renderer is not available, -4 when the root group, options or
    // camera is unset or cannot be accessed. A scene with a group and a camera but no options thus
    // gives -4. The result is null unless the status is 0, and errors may be null.
    IRender_context* create_render_context(
        ITransaction* transaction, const char* renderer, Sint32* errors) const override
    {
        Sint32 status = 0;
        if (transaction == nullptr || transaction->name_of(this) == nullptr)
            status = -2;
        else if (!hasRenderer(transaction, renderer))
            status = -3;
        else if (!visible(transaction, rootGroup_) || !visible(transaction, options_) || !visible(transaction, camera_))
            status = -4;
        if (errors != nullptr)
            *errors = status;
        return status == 0 ? new RenderContext() : nullptr;
    }

private:
    static const char* text(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

    static bool hasRenderer(ITransaction* transaction, const char* renderer)
    {
        // A transaction that does not implement TransactionServices counts as having no renderer,
        // which the caller reports as -3.
        const auto* services = dynamic_cast<const TransactionServices*>(transaction);
        return renderer != nullptr && services != nullptr && services->hasRenderer(renderer);
    }

    static bool visible(ITransaction* transaction, const std::string& name)
    {
        // The temporary Handle takes over the reference that access returns and drops it after the
        // test.
        return !name.empty() && Handle<const IInterface>(transaction->access(name.c_str()));
    }

    std::string rootGroup_;
    std::string options_;
    std::string camera_;
};

class Image final : public ElementOf<IImage>
{
public:
    Image()
        : ElementOf<IImage>("Image")
    {
    }

    Element* clone() const override
    {
        auto* copy = new Image();
        copyAttributesTo(*copy);
        // The copy shares the canvas through the handle instead of duplicating pixels; replacing
        // the canvas of one image leaves the other's in place.
        copy->canvas_ = canvas_;
        copy->filename_ = filename_;
        copy->original_ = original_;
        return copy;
    }

    Sint32 reset_file(const char* filename) override
    {
        if (filename == nullptr || *filename == 0)
            return -1;
        Sint32 result = 0;
        // Loading comes before any field is changed, so after a failure the image still has its
        // former canvas and both names. The loader's own code is passed on, such as -2 for a path
        // that is not a regular file.
        Handle<Canvas> loaded(loadImageFile(filename, result));
        if (!loaded)
            return result;
        char resolved[PATH_MAX];
        // Keeps the absolute path with links resolved, or the name as given if realpath fails.
        filename_ = realpath(filename, resolved) != nullptr ? resolved : filename;
        original_ = filename;
        canvas_ = Handle<const ICanvas>(loaded.extract());
        return 0;
    }

    bool set_from_canvas(const ICanvas* canvas) override
    {
        if (canvas == nullptr)
            return false;
        // The Handle takes over one reference, so the image needs its own besides the caller's.
        // Both file names are then cleared, and their getters answer null for a canvas that did
        // not come from that file.
        canvas->retain();
        canvas_ = Handle<const ICanvas>(canvas);
        filename_.clear();
        original_.clear();
        return true;
    }

    const ICanvas* get_canvas() const override
    {
        if (canvas_)
            canvas_->retain();
        return canvas_.get();
    }

    const char* get_filename() const override { return filename_.empty() ? nullptr : filename_.c_str(); }
    const char* get_original_filename() const override { return original_.empty() ? nullptr : original_.c_str(); }

private:
    Handle<const ICanvas> canvas_;
    std::string filename_;
    std::string original_;
};

class Texture final : public ElementOf<ITexture>
{
public:
    Texture()
        : ElementOf<ITexture>("Texture")
    {
    }

    Element* clone() const override
    {
        auto* copy = new Texture();
        copyAttributesTo(*copy);
        copy->image_ = image_;
        copy->gamma_ = gamma_;
        return copy;
    }

    Sint32 set_image(const char* name) override
    {
        if (name == nullptr || *name == 0)
            return -2;
        // The name is checked against the site's privacy level while a transaction edits this
        // texture. With no site or no checker it is stored unchecked. A rejected name leaves the
        // former image set.
        const std::shared_ptr<ReferenceSite>& site = referenceSite();
        if (site && site->checker != nullptr && site->checker->checkReference(name, site->privacy) != 0)
            return -2;
        image_ = name;
        return 0;
    }

    const char* get_image() const override { return image_.empty() ? nullptr : image_.c_str(); }
    void set_gamma(Float32 gamma) override { gamma_ = gamma; }
    Float32 get_gamma() const override { return gamma_; }

private:
    std::string image_;
    Float32 gamma_ = 0.0f;
};

// Gives every interface a creator of the same signature, so that the table can hold plain function
// pointers. The type name is passed along because one interface can serve several names, as
// IElement does for "Module" and "Function_call".
template <class I> Element* make(const char* type_name)
{
    return new ElementOf<I>(type_name);
}

struct Kind
{
    const char* name;
    Element* (*make)(const char*);
};

// "Scene_element" is missing on purpose: such elements are made from MDL definitions.
const Kind kinds[] = { { "Options", make<IOptions> }, { "Light", make<ILight> },
    { "Triangle_mesh", make<ITriangle_mesh> }, { "Camera", make<ICamera> }, { "Instance", make<IInstance> },
    { "Group", make<IGroup> }, { "Lightprofile", make<ILightprofile> }, { "Bsdf_measurement", make<IBsdf_measurement> },
    { "Material_instance", make<IElement> }, { "Function_call", make<IElement> }, { "Module", make<IElement> } };

} // namespace

Element* Element::create(const char* type_name)
{
    if (type_name == nullptr)
        return nullptr;
    // These three are tested by hand since they need their own classes. Names match exactly, case
    // included: "scene" finds nothing and gives null.
    if (std::strcmp(type_name, "Scene") == 0)
        return new Scene();
    if (std::strcmp(type_name, "Image") == 0)
        return new Image();
    if (std::strcmp(type_name, "Texture") == 0)
        return new Texture();
    for (const Kind& kind : kinds)
        if (std::strcmp(kind.name, type_name) == 0)
            return kind.make(type_name);
    return nullptr;
}

bool Element::refersTo(const std::string& name) const
{
    for (const auto& attribute : attributes_)
        if (referencesName(attribute.second.get(), name))
            return true;
    return false;
}

void Element::copyAttributesTo(Element& copy) const
{
    for (const auto& [name, value] : attributes_)
        copy.attributes_[name] = cloneValue(value.get());
}

// Gives null for an empty name, for a name already taken, whose value stays as it was, and for a
// type that createValue does not make.
IData* Element::createAttribute(const char* name, const char* type_name)
{
    if (name == nullptr || *name == 0 || attributes_.count(name) != 0)
        return nullptr;
    IData* value = createValue(type_name, site_);
    if (value == nullptr)
        return nullptr;
    attributes_[name] = value;
    // The map has taken over the reference from createValue; this second one belongs to the
    // caller, who may hold the value even after destroyAttribute.
    value->retain();
    return value;
}

bool Element::destroyAttribute(const char* name)
{
    return name != nullptr && attributes_.erase(name) == 1;
}

// Serves both reading and editing, so the value returned is the stored one and changes to it show
// up in the element.
IData* Element::attribute(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = attributes_.find(name);
    if (found == attributes_.end())
        return nullptr;
    // References of an element being edited are checked where it is edited. Stored elements have no site and
    // are never touched here: other threads may be reading them.
    if (site_)
        attachReferences(found->second.get(), site_);
    found->second->retain();
    return found->second.get();
}

Element* asElement(const IInterface* object)
{
    // Casts across from the interface to the Element base of the same object, giving null for null
    // or for an object that is no Element. No reference is added.
    return const_cast<Element*>(dynamic_cast<const Element*>(object));
}

} // namespace ptsdk::core
