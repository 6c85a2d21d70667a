/*
 * Mirrors a camera's tone mapping attributes in plain fields and uses them to decide whether a
 * write is needed. Most setters go through Impl_::set, which compares, writes and then updates the
 * field; setToneMapper() does the same steps by hand because its field holds a number while the
 * attribute holds a name. Construction fills the fields without touching the camera, so reset() is
 * the call that brings the two into line.
 */
#include "iray/src/ToneMapperController.h"

#include "iray/src/AttributeWrite.h"
#include "ptsdk/IElements.h"

namespace Qvx {
namespace IRay {

namespace {

// Kinds without a name give an empty string, which is written as the attribute's value; the
// attribute is not removed.
const char* toneMapperName(int kind)
{
    switch (kind) {
    case 1:
        return "mia_exposure_photographic";
    case 2:
        return "tm_custom_tonemapper";
    default:
        return "";
    }
}

// Has to stand before Impl_::set: a template finds operators of this namespace only if they are
// declared ahead of it, and the later lookup by argument type searches ptsdk instead. Alpha counts
// too, so a white point differing in alpha alone is written.
bool operator==(const ptsdk::Color& a, const ptsdk::Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

struct ToneMapperController::Impl_
{
    // Not owned; it must stay valid for as long as values are written.
    Context* context;
    std::string cameraName;
    int toneMapper;
    bool internalToneMapper;
    float cm2Factor;
    ptsdk::Color whitepoint;
    float filmIso;
    float cameraShutter;
    float fNumber;
    float vignetting;
    float crushBlacks;
    float burnHighlights;
    bool burnHighlightsPerComponent;
    float saturation;
    float gamma;

    // Touches the fields alone. Whoever calls it decides whether the camera follows: reset()
    // writes the values, the constructor does not.
    void setDefaults()
    {
        toneMapper = 0;
        internalToneMapper = true;
        cm2Factor = 1.0f;
        whitepoint = { 1.04287f, 0.983863f, 1.03358f, 1.0f };
        filmIso = 100.0f;
        cameraShutter = 0.125f;
        fNumber = 8.0f;
        vignetting = 0.0f;
        crushBlacks = 0.2f;
        burnHighlights = 0.25f;
        burnHighlightsPerComponent = true;
        saturation = 1.0f;
        gamma = 1.0f;
    }

    // The camera is given by name on each write, so no handle to it is held between calls. The
    // type name must suit V: "Float32" for float, "Boolean" for bool, "Color" for ptsdk::Color,
    // "String" for text.
    template <class V> bool write(const char* attribute, const char* typeName, const V& value)
    {
        return detail::writeElementAttribute<ptsdk::ICamera>(context, cameraName, attribute, typeName, value);
    }

    // Floats compare with ==: a NaN never equals, so it is always written.
    template <class F, class V> bool set(F& field, const V& value, const char* attribute, const char* typeName)
    {
        if (field == value)
            return true;
        // The field is updated after the write has succeeded, so a failed value still counts as
        // different and the same call can be repeated.
        if (!write(attribute, typeName, value))
            return false;
        field = value;
        return true;
    }
};

ToneMapperController::ToneMapperController(Context* context, const std::string& cameraName)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
    impl_->cameraName = cameraName;
    // From here on, setting a default value returns true without a write: setGamma(1.0f) on a new
    // controller leaves the camera's "mip_gamma" as it is until reset() is called.
    impl_->setDefaults();
}

ToneMapperController::~ToneMapperController() = default;

void ToneMapperController::reset()
{
    Impl_& d = *impl_;
    // The fields come first because the writes below take their values from them. They bypass
    // set(), which would find each value equal to its field and skip it.
    d.setDefaults();
    d.write("tm_tonemapper", "String", toneMapperName(d.toneMapper));
    d.write("iray_internal_tonemapper", "Boolean", d.internalToneMapper);
    d.write("mip_cm2_factor", "Float32", d.cm2Factor);
    d.write("mip_whitepoint", "Color", d.whitepoint);
    d.write("mip_film_iso", "Float32", d.filmIso);
    d.write("mip_camera_shutter", "Float32", d.cameraShutter);
    d.write("mip_f_number", "Float32", d.fNumber);
    d.write("mip_vignetting", "Float32", d.vignetting);
    d.write("mip_crush_blacks", "Float32", d.crushBlacks);
    d.write("mip_burn_highlights", "Float32", d.burnHighlights);
    d.write("mip_burn_highlights_per_component", "Boolean", d.burnHighlightsPerComponent);
    d.write("mip_saturation", "Float32", d.saturation);
    d.write("mip_gamma", "Float32", d.gamma);
}

bool ToneMapperController::setToneMapper(int kind)
{
    // Compares kinds, not names: going from 0 to 3 writes the empty name again and stores 3.
    if (impl_->toneMapper == kind)
        return true;
    if (!impl_->write("tm_tonemapper", "String", toneMapperName(kind)))
        return false;
    impl_->toneMapper = kind;
    return true;
}

bool ToneMapperController::setInternalToneMapper(bool value)
{
    return impl_->set(impl_->internalToneMapper, value, "iray_internal_tonemapper", "Boolean");
}

bool ToneMapperController::setCm2Factor(float value)
{
    return impl_->set(impl_->cm2Factor, value, "mip_cm2_factor", "Float32");
}

bool ToneMapperController::setWhitepoint(float red, float green, float blue, float alpha)
{
    return impl_->set(impl_->whitepoint, ptsdk::Color { red, green, blue, alpha }, "mip_whitepoint", "Color");
}

bool ToneMapperController::setFilmIso(float value)
{
    return impl_->set(impl_->filmIso, value, "mip_film_iso", "Float32");
}

bool ToneMapperController::setCameraShutter(float value)
{
    return impl_->set(impl_->cameraShutter, value, "mip_camera_shutter", "Float32");
}

bool ToneMapperController::setFNumber(float value)
{
    return impl_->set(impl_->fNumber, value, "mip_f_number", "Float32");
}

bool ToneMapperController::setVignetting(float value)
{
    return impl_->set(impl_->vignetting, value, "mip_vignetting", "Float32");
}

bool ToneMapperController::setCrushBlacks(float value)
{
    return impl_->set(impl_->crushBlacks, value, "mip_crush_blacks", "Float32");
}

bool ToneMapperController::setBurnHighlights(float value)
{
    return impl_->set(impl_->burnHighlights, value, "mip_burn_highlights", "Float32");
}

bool ToneMapperController::setBurnHighlightsPerComponent(bool value)
{
    return impl_->set(impl_->burnHighlightsPerComponent, value, "mip_burn_highlights_per_component", "Boolean");
}

bool ToneMapperController::setSaturation(float value)
{
    return impl_->set(impl_->saturation, value, "mip_saturation", "Float32");
}

bool ToneMapperController::setGamma(float value)
{
    return impl_->set(impl_->gamma, value, "mip_gamma", "Float32");
}

} // namespace IRay
} // namespace Qvx
