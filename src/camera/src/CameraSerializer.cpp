#include "camera/src/CameraSerializer.h"

#include "camera/src/CameraTransformationData.h"
#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"
#include "data/src/DynamicValueVisitor.h"
#include "data/src/TypeNameMatcher.h"

#include <cmath>
#include <utility>

namespace Qvx {

namespace {

constexpr uint32_t CameraVersion = 2;

void visitCameras(DynamicValue& root, DynamicValueVisitor::Action action)
{
    DynamicValueVisitor visitor;
    visitor.addRule(TypeNameMatcher("CameraTransformationData"), std::move(action));
    visitor.visit(root);
}

// A missing member reads as zero; a member of another kind is an error, not a zero.
template <typename T> T storedValue(const DynamicValue& camera, const char* member)
{
    const DynamicValue* value = camera.findMember(member);
    if (!value)
        return T();
    if (!value->holds<T>())
        throw DataException("DataPrimitive: type mismatch");
    return value->value<T>();
}

void removeIfPresent(DynamicValue& camera, const char* member)
{
    if (camera.hasMember(member))
        camera.removeMember(member);
}

} // namespace

CameraSerializer& CameraSerializer::instance()
{
    static CameraSerializer serializer;
    return serializer;
}

uint32_t CameraSerializer::version() const
{
    return CameraVersion;
}

void _CameraSerializer_0::update(DynamicValue& root, DataSerializerUserData*)
{
    visitCameras(root, [](DynamicValue& camera) {
        camera.member("features") = DynamicValue::fromUInt(0);
        camera.member("aspectRatio") = DynamicValue::fromFloat(0.f);
    });
}

void _CameraSerializer_1::update(DynamicValue& root, DataSerializerUserData*)
{
    visitCameras(root, [](DynamicValue& camera) {
        const float sensorWidth = storedValue<float>(camera, "sensorWidth");
        const uint32_t features = storedValue<uint32_t>(camera, "features");
        const float aspectRatio = storedValue<float>(camera, "aspectRatio");
        const float orthographicWidth = storedValue<float>(camera, "orthographicWidth");
        // A ratio or a width of zero would store NaN or infinity: the default film stands in for what is missing.
        float height = kDefaultFilmHeight;
        if ((features & kCameraHasFilmGate) && aspectRatio > 0.f && std::isfinite(aspectRatio))
            height = sensorWidth / aspectRatio;
        const float width = sensorWidth > 0.f ? sensorWidth : kDefaultFilmWidth;
        camera.member("filmSize") = DynamicValue::fromFloat2(sensorWidth, height);
        camera.member("orthographicHeight") = DynamicValue::fromFloat(height * orthographicWidth / width);
        removeIfPresent(camera, "sensorWidth");
        removeIfPresent(camera, "aspectRatio");
        removeIfPresent(camera, "orthographicWidth");
    });
}

// Here, beside the serializer, so that the linker keeps them whenever the serializer is used.
static const DataUpdaterRegistration<_CameraSerializer_0> cameraStep0(CameraSerializer::instance());
static const DataUpdaterRegistration<_CameraSerializer_1> cameraStep1(CameraSerializer::instance());

} // namespace Qvx
