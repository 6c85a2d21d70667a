/*
 * Keeps one options element's settings in the database and mirrors none of them here, so a getter
 * asks the element again on each call. The scalar options are get/set pairs generated by one macro
 * and passed on to the element proxy, which the constructor must create before it writes the
 * defaults. Section planes take another path: an array of structures under one attribute, which
 * sectionPlanes() reads in a read transaction and setSectionPlanes() replaces as a whole in a
 * single change transaction, aborted if a plane cannot be written.
 */
#include "iray/src/SceneOptions.h"

#include "iray/src/SceneElement.h"
#include "ptsdk/Values.h"

#include <cstring>

namespace Qvx {
namespace IRay {

namespace {

// These strings are the keys under which the values are stored, so changing one makes its getter
// and setter address a different attribute.
constexpr const char* minSamples = "progressive_rendering_min_samples";
constexpr const char* maxSamples = "progressive_rendering_max_samples";
constexpr const char* maxTime = "progressive_rendering_max_time";
constexpr const char* qualityEnabled = "progressive_rendering_quality_enabled";
constexpr const char* quality = "progressive_rendering_quality";
constexpr const char* convergedPixelRatio = "progressive_rendering_converged_pixel_ratio";
constexpr const char* causticSampler = "iray_caustic_sampler";
constexpr const char* fireflyFilter = "iray_firefly_filter";
constexpr const char* metersPerSceneUnit = "mdl_meters_per_scene_unit";
constexpr const char* postDenoiserAvailable = "post_denoiser_available";
constexpr const char* postDenoiserEnabled = "post_denoiser_enabled";
constexpr const char* postDenoiserStartIteration = "post_denoiser_start_iteration";
constexpr const char* sectionPlanesAttribute = "section_planes";

// Reads into a temporary first and copies on success, so a missing member or a failed conversion
// leaves `out` as it was. sectionPlanes() relies on this: it ignores the result, and the vector
// then stays at SectionPlane's default of 0, 0, 0.
bool readVector(const ptsdk::IStructure* plane, const char* member, float (&out)[3])
{
    ptsdk::Handle<const ptsdk::IData> value(plane->access_value(member));
    ptsdk::Float32_vector<3> read {};
    if (!value || ptsdk::get_value(value.get(), read) != 0)
        return false;
    std::copy(read.v, read.v + 3, out);
    return true;
}

// A missing member leaves `out` alone, so the caller sets the default beforehand; for a section
// plane that is false.
void readFlag(const ptsdk::IStructure* plane, const char* member, bool& out)
{
    ptsdk::Handle<const ptsdk::IData> value(plane->access_value(member));
    if (value)
        ptsdk::get_value(value.get(), out);
}

// The array must be taken by reference to keep this overload the exact match for origin and
// normal. Without it the calls would still compile: the array would decay to a pointer, convert to
// bool and pick the overload below with the value true.
bool writeMember(ptsdk::IStructure* plane, const char* member, const float (&vector)[3])
{
    ptsdk::Handle<ptsdk::IData> value(plane->edit_value(member));
    return value && writeVectorValue(value.get(), vector[0], vector[1], vector[2]);
}

bool writeMember(ptsdk::IStructure* plane, const char* member, bool flag)
{
    ptsdk::Handle<ptsdk::IData> value(plane->edit_value(member));
    return value && ptsdk::set_value(value.get(), flag) == 0;
}

} // namespace

struct SceneOptions::Impl_
{
    std::unique_ptr<SceneElementProxy<ptsdk::IOptions>> element;
    std::shared_ptr<MetadataDict> metadata;
    // Not owned, and null for a context of another kind.
    IRayContext* context;
};

SceneOptions::SceneOptions(Context* context, const std::string& name)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = toIRayContext(context);
    impl_->element = std::make_unique<SceneElementProxy<ptsdk::IOptions>>(context, name);
    impl_->metadata = std::make_shared<MetadataDict>();
    // These calls go through impl_->element, so they must follow its creation, and they replace
    // whatever values the attributes held. Their results are not looked at: one failed write does
    // not stop the next.
    setMinSamples(1);
    setMaxSamples(500);
    setMaxTime(60);
    setQualityEnabled(true);
    setQuality(0.98f);
    setConvergedPixelRatio(0.95f);
    setCausticSampler(false);
    setFireflyFilter(true);
    setMetersPerSceneUnit(1.0f);
    setPostDenoiserAvailable(false);
    setPostDenoiserEnabled(false);
    setPostDenoiserStartIteration(0);
}

SceneOptions::~SceneOptions()
{
    // Drops this object's reference before the element goes; a caller who copied the shared
    // pointer from metadata() keeps the dictionary alive.
    impl_->metadata.reset();
    impl_->element.reset();
}

const std::string& SceneOptions::name() const
{
    return impl_->element->name();
}

const std::shared_ptr<MetadataDict>& SceneOptions::metadata() const
{
    return impl_->metadata;
}

// TYPE must agree with the declaration in the header. For example, the first use below, with int
// and minSamples, yields getMinSamples(int&) and setMinSamples(int), both working on
// "progressive_rendering_min_samples".
#define LIMNEX_OPTION(GET, SET, TYPE, ATTRIBUTE)                                                                       \
    bool SceneOptions::GET(TYPE& value) const                                                                          \
    {                                                                                                                  \
        return impl_->element->getAttribute(ATTRIBUTE, value);                                                         \
    }                                                                                                                  \
    bool SceneOptions::SET(TYPE value)                                                                                 \
    {                                                                                                                  \
        return impl_->element->setAttribute(ATTRIBUTE, value);                                                         \
    }
LIMNEX_OPTION(getMinSamples, setMinSamples, int, minSamples)
LIMNEX_OPTION(getMaxSamples, setMaxSamples, int, maxSamples)
LIMNEX_OPTION(getMaxTime, setMaxTime, int, maxTime)
LIMNEX_OPTION(getQualityEnabled, setQualityEnabled, bool, qualityEnabled)
LIMNEX_OPTION(getQuality, setQuality, float, quality)
LIMNEX_OPTION(getConvergedPixelRatio, setConvergedPixelRatio, float, convergedPixelRatio)
LIMNEX_OPTION(getCausticSampler, setCausticSampler, bool, causticSampler)
LIMNEX_OPTION(getFireflyFilter, setFireflyFilter, bool, fireflyFilter)
LIMNEX_OPTION(getMetersPerSceneUnit, setMetersPerSceneUnit, float, metersPerSceneUnit)
LIMNEX_OPTION(getPostDenoiserAvailable, setPostDenoiserAvailable, bool, postDenoiserAvailable)
LIMNEX_OPTION(getPostDenoiserEnabled, setPostDenoiserEnabled, bool, postDenoiserEnabled)
LIMNEX_OPTION(getPostDenoiserStartIteration, setPostDenoiserStartIteration, int, postDenoiserStartIteration)
#undef LIMNEX_OPTION

std::vector<SceneOptions::SectionPlane> SceneOptions::sectionPlanes() const
{
    std::vector<SectionPlane> planes;
    // Declared ahead of the handles and so destroyed after them: they are released before the
    // transaction ends. An unreadable element and an absent attribute both give an empty list,
    // which the caller cannot tell apart.
    TransactionGuard guard = TransactionGuard::read(impl_->context);
    const ptsdk::Handle<const ptsdk::IOptions> element = impl_->element->element().access(guard.transaction());
    if (!element)
        return planes;
    ptsdk::Handle<const ptsdk::IDynamic_array> array(
        ptsdk::interface_cast<const ptsdk::IDynamic_array>(element->access_attribute(sectionPlanesAttribute)));
    if (!array)
        return planes;
    for (ptsdk::Size i = 0; i < array->get_length(); ++i) {
        ptsdk::Handle<const ptsdk::IStructure> plane(
            ptsdk::interface_cast<const ptsdk::IStructure>(array->access_element(i)));
        // The null test must come before strcmp, which needs a valid string. Skipped entries shift
        // the positions: of three entries with a foreign second one, the third is returned at
        // index 1. Writing that result back with setSectionPlanes() drops the foreign entry, as
        // the array is cleared there.
        if (!plane || plane->get_structure_type_name() == nullptr
            || std::strcmp(plane->get_structure_type_name(), "Section_plane") != 0)
            continue;
        SectionPlane read;
        readVector(plane.get(), "origin", read.origin);
        readVector(plane.get(), "normal", read.normal);
        readFlag(plane.get(), "clip_light", read.clipLight);
        readFlag(plane.get(), "disabled", read.disabled);
        planes.push_back(read);
    }
    return planes;
}

bool SceneOptions::setSectionPlanes(const std::vector<SectionPlane>& planes)
{
    TransactionGuard guard = TransactionGuard::change(impl_->context);
    const ptsdk::Handle<ptsdk::IOptions> element = impl_->element->element().edit(guard.transaction());
    if (!element)
        return false;
    if (planes.empty())
        return removeAttribute(element.get(), sectionPlanesAttribute);
    // An array already stored is edited in place, otherwise a new one is made.
    ptsdk::Handle<ptsdk::IDynamic_array> array(ptsdk::interface_cast<ptsdk::IDynamic_array>(
        editOrCreateAttribute(element.get(), sectionPlanesAttribute, "Section_plane[]").extract()));
    // Nothing half-written reaches the database when the list cannot be written whole.
    if (!array) {
        guard.abort = true;
        return false;
    }
    // Without this the new planes would be added behind the stored ones: with three stored and one
    // given, the result would be four instead of one.
    array->clear();
    for (const SectionPlane& plane : planes) {
        ptsdk::Handle<ptsdk::IStructure> value(
            ptsdk::interface_cast<ptsdk::IStructure>(guard->create("Section_plane")));
        if (!value || !writeMember(value.get(), "origin", plane.origin)
            || !writeMember(value.get(), "normal", plane.normal)
            || !writeMember(value.get(), "clip_light", plane.clipLight)
            || !writeMember(value.get(), "disabled", plane.disabled) || array->push_back(value.get()) != 0) {
            // By now the array has been cleared and perhaps partly refilled. If the second of
            // three planes fails, the abort discards both the clearing and the first plane, and
            // the previous list stays in force.
            guard.abort = true;
            return false;
        }
    }
    return true;
}

} // namespace IRay
} // namespace Qvx
