// The serializer and its six upgrade steps. A stored record is a dictionary named after its class; translation
// refuses members a class no longer has, so a step removes what it moves away.

#include "posteffects/src/PostEffectsSerializer.h"

#include "data/src/DynamicValue.h"
#include "data/src/DynamicValueVisitor.h"
#include "data/src/TypeNameMatcher.h"

#include <utility>

namespace Qvx {

namespace {

constexpr uint32_t PostEffectsVersion = 6;

// Runs `action` on every dictionary whose class `matcher` accepts, anywhere in the tree.
void visitClasses(DynamicValue& root, TypeNameMatcher matcher, DynamicValueVisitor::Action action)
{
    DynamicValueVisitor visitor;
    visitor.addRule(std::move(matcher), std::move(action));
    visitor.visit(root);
}

DynamicValue record(const char* className)
{
    DynamicValue value;
    value.setTypeName(className);
    return value;
}

} // namespace

PostEffectsSerializer& PostEffectsSerializer::instance()
{
    static PostEffectsSerializer serializer;
    return serializer;
}

uint32_t PostEffectsSerializer::version() const
{
    return PostEffectsVersion;
}

// Effects stored before their switch existed were on.
void _PostEffectsSerializer_0::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClasses(root, TypeNameMatcher("Data[\\w]*Parameters"), [](DynamicValue& effect) {
        if (effect.typeName() != "DataPostEffectsParameters" && !effect.hasMember("enable"))
            effect.member("enable") = DynamicValue::fromBool(true);
    });
}

// Focus distance and aperture moved to the camera.
void _PostEffectsSerializer_1::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClasses(root, TypeNameMatcher("DataDOFParameters"), [](DynamicValue& dof) {
        if (dof.hasMember("focusDistance"))
            dof.removeMember("focusDistance");
        if (dof.hasMember("apertureDiameter"))
            dof.removeMember("apertureDiameter");
    });
}

// The global switch; off for older data.
void _PostEffectsSerializer_2::update(DynamicValue& root, DataSerializerUserData*)
{
    if (!root.hasMember("enable"))
        root.member("enable") = DynamicValue::fromBool(false);
}

void _PostEffectsSerializer_3::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClasses(root, TypeNameMatcher("DataPostEffectsParameters"), [](DynamicValue& parameters) {
        DynamicValue sss = record("DataSubsurfaceScatteringParameters");
        sss.member("nbSamples") = DynamicValue::fromInt(16);
        sss.member("type") = DynamicValue::fromEnum(0);
        sss.member("enable") = DynamicValue::fromBool(false);
        parameters.member("subsurfaceScatteringParameters") = std::move(sss);
    });
}

void _PostEffectsSerializer_4::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClasses(root, TypeNameMatcher("DataSubsurfaceScatteringParameters"), [](DynamicValue& sss) {
        if (sss.hasMember("type"))
            sss.removeMember("type");
    });
}

// Temporal antialiasing replaces the old antialiasing, from its defaults.
void _PostEffectsSerializer_5::update(DynamicValue& root, DataSerializerUserData*)
{
    visitClasses(root, TypeNameMatcher("DataPostEffectsParameters"), [](DynamicValue& parameters) {
        DynamicValue taa = record("DataTemporalAntialiasParameters");
        taa.member("nbFrames") = DynamicValue::fromInt(16);
        taa.member("enable") = DynamicValue::fromBool(false);
        parameters.member("temporalAntialiasParameters") = std::move(taa);
        if (parameters.hasMember("antialiasParameters"))
            parameters.removeMember("antialiasParameters");
    });
}

// Here, beside the serializer, so that the linker keeps them whenever the serializer is used.
#define QVX_REGISTER_POST_EFFECTS_STEP_(N)                                                                             \
    static const DataUpdaterRegistration<_PostEffectsSerializer_##N> postEffectsStep##N(                               \
        PostEffectsSerializer::instance());
QVX_POST_EFFECTS_STEPS_(QVX_REGISTER_POST_EFFECTS_STEP_)
#undef QVX_REGISTER_POST_EFFECTS_STEP_

} // namespace Qvx
