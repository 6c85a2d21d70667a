/*
 * Turns pointer positions into a translation across the camera plane or into a uniform scale
 * factor. Both handles work in two steps: press stores a reference (a grabbed world point or a
 * viewport fraction), and drag measures the current pointer against it and applies the difference
 * to the transform from the press. Since nothing is added to an earlier drag's result, rounding
 * and snapping errors don't build up over a gesture.
 */
#include "gizmo/src/CentreHandles.h"

#include "gizmo/src/HandleFunctions.h"
#include "renderer/src/Camera.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/RayGeometry.h"
#include "renderer/src/World.h"
#include "renderer/src/WorldMatrix.h"

namespace Qvx {

namespace {

// The camera plane's hit through the start translation, with the camera's world matrix.
std::optional<Eigen::Vector3f> cameraPlaneHit(
    const QPoint& mouse, const ecs::EntityRef& camera, const Eigen::Vector3f& point, const Eigen::Matrix4f& cameraWorld)
{
    const Ray ray = ecs::cameraRay(mouse, camera);
    // Column 2 of the camera's world matrix is its z axis in world space; normalizing it removes
    // any scale in that matrix.
    const Eigen::Vector3f normal = cameraWorld.block<3, 1>(0, 2).normalized();
    const auto hit = intersectRayPlane(point, normal, ray.origin, ray.direction);
    if (!hit)
        return std::nullopt;
    return hit->second;
}

// The pointer's horizontal place as a fraction of the camera's viewport width; 0 without a camera
// component or with an empty viewport.
float viewportFraction(const QPoint& mouse, const ecs::EntityRef& camera)
{
    const ecs::Camera* component = camera.world ? camera.world->registry.try_get<ecs::Camera>(camera.entity) : nullptr;
    if (!component)
        return 0.f;
    const int minX = component->viewport.min().x();
    const int maxX = component->viewport.max().x();
    // An empty viewport would turn every factor into NaN.
    if (maxX <= minX)
        return 0.f;
    // Not clamped: a pointer left of the viewport gives a negative fraction and one beyond its
    // right edge more than 1, so a drag continues outside it.
    return float(mouse.x() - minX) / float(maxX - minX);
}

} // namespace

CameraTranslateHandle::CameraTranslateHandle(ecs::World& world, const GizmoMeshPair& centre)
    : MeshHandle3D(world, centre, Eigen::Matrix4f::Identity(), -1)
{
}

CameraTranslateHandle::~CameraTranslateHandle() = default;

HandleAction CameraTranslateHandle::action() const
{
    return Translate;
}

bool CameraTranslateHandle::press(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext&)
{
    grabPoint_ = cameraPlaneHit(mouse, camera, start.translation, ecs::worldMatrix(camera));
    return grabPoint_.has_value();
}

Transform3D CameraTranslateHandle::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    const Eigen::Matrix4f cameraWorld = ecs::worldMatrix(camera);
    const std::optional<Eigen::Vector3f> hit = cameraPlaneHit(mouse, camera, start.translation, cameraWorld);
    // Without a grabbed point, as before a press or after release, there is nothing to measure
    // from, so the object stays at its press transform.
    if (!hit || !grabPoint_)
        return start;
    const Eigen::Vector3f delta = *hit - *grabPoint_;
    const Eigen::Vector3f right = cameraWorld.block<3, 1>(0, 0).normalized();
    const Eigen::Vector3f up = cameraWorld.block<3, 1>(0, 1).normalized();
    Transform3D moved = start;
    // Each screen direction snaps on its own. With step 0.5, a movement of 0.8 right and 0.2 up
    // becomes 1.0 right and 0 up.
    moved.translation
        += snapToStep(delta.dot(right), context.step) * right + snapToStep(delta.dot(up), context.step) * up;
    return moved;
}

void CameraTranslateHandle::release(const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    grabPoint_.reset();
}

UniformScaleHandle::UniformScaleHandle(ecs::World& world, const GizmoMeshPair& centre)
    : MeshHandle3D(world, centre, Eigen::Matrix4f::Identity(), -1)
{
}

UniformScaleHandle::~UniformScaleHandle() = default;

HandleAction UniformScaleHandle::action() const
{
    return Scale;
}

bool UniformScaleHandle::press(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D&, const DragContext&)
{
    startFraction_ = viewportFraction(mouse, camera);
    return true;
}

Transform3D UniformScaleHandle::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext&)
{
    // The added 1 makes the factor 1 at the press position, so the object doesn't jump when
    // grabbed. Pressed at 0.5 and dragged to 0.7, it is 0.2 x 2.5 + 1 = 1.5.
    const float factor = (viewportFraction(mouse, camera) - startFraction_) * 2.5f + 1.f;
    if (factor == 0.f)
        return start;
    Transform3D scaled = start;
    scaled.scale *= factor;
    return scaled;
}

} // namespace Qvx
