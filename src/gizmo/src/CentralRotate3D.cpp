/*
 * Rotates an object freely by carrying the direction of the pressed point on a sphere to the
 * direction now under the pointer. The sphere's place and size live in the entity's transform,
 * which spherePoint reads back, so setGizmoMatrix must have run before a press. Each drag starts
 * again from the press-time rotation.
 */
#include "gizmo/src/CentralRotate3D.h"

#include "gizmo/src/BackHemisphereShape3D.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RayGeometry.h"
#include "renderer/src/World.h"

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <memory>

namespace Qvx {

CentralRotate3D::CentralRotate3D(ecs::World& world)
    : handleEntity_(world)
{
    initHandleEntity(handleEntity_);
    // A unit sphere at the origin is enough, because the entity's transform gives it its real size
    // and place.
    world.registry.emplace<ecs::Handle<CollisionShape3D>>(handleEntity_.entity(),
        ecs::Handle<CollisionShape3D>::owned(std::make_unique<BackHemisphereShape3D>(Eigen::Vector3f::Zero(), 1.f)));
}

CentralRotate3D::~CentralRotate3D() = default;

void CentralRotate3D::setEnabled(bool enabled)
{
    handleEntity_.world()->registry.get<ecs::Mask>(handleEntity_.entity()).enabled = enabled;
}

ecs::Entity CentralRotate3D::entity() const
{
    return handleEntity_.entity();
}

HandleAction CentralRotate3D::action() const
{
    return Rotate;
}

void CentralRotate3D::setGizmoMatrix(const Eigen::Matrix4f& gizmo)
{
    Eigen::Matrix4f placed = gizmo;
    // Scales only the first three columns, so the radius changes while the centre stays put.
    placed.block<4, 3>(0, 0) *= kSphereRadius;
    handleEntity_.world()->registry.get<ecs::Transform<>>(handleEntity_.entity()).local = placed;
}

std::optional<Eigen::Vector3f> CentralRotate3D::spherePoint(
    const QPoint& mouse, const ecs::EntityRef& camera, bool nearestOffSphere) const
{
    const Eigen::Matrix4f m = handleEntity_.world()->registry.get<ecs::Transform<>>(handleEntity_.entity()).local;
    const Eigen::Matrix4f inverse = m.inverse();
    const Ray world = ecs::cameraRay(mouse, camera);
    Ray local;
    local.origin = (inverse * world.origin.homogeneous()).head<3>();
    // Directions take no translation, and the inverse scale changes their length, so the vector is
    // normalised again for the sphere test.
    local.direction = (inverse.block<3, 3>(0, 0) * world.direction).normalized();
    std::optional<Eigen::Vector3f> hit = nearestRaySphereHit(local, Eigen::Vector3f::Zero(), 1.f);
    // Off the sphere, the point of the ray closest to the centre stands in, which keeps a drag
    // going past the edge. Origin (0, 2, 5) with direction (0, 0, -1) gives (0, 2, 0).
    if (!hit && nearestOffSphere)
        hit = local.origin + (-local.origin).dot(local.direction) * local.direction;
    if (!hit)
        return std::nullopt;
    return (m * hit->homogeneous()).head<3>();
}

bool CentralRotate3D::press(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext&)
{
    // Cleared first, so a press that misses leaves no old direction for drag to use.
    pressDirection_.reset();
    const std::optional<Eigen::Vector3f> point = spherePoint(mouse, camera, false);
    if (!point)
        return false;
    pressDirection_ = (*point - start.translation).normalized();
    return true;
}

Transform3D CentralRotate3D::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext&)
{
    const std::optional<Eigen::Vector3f> point = spherePoint(mouse, camera, true);
    if (!point || !pressDirection_)
        return start;
    // Only the direction counts, so a point outside the sphere works as well as one on it.
    const Eigen::Vector3f direction = (*point - start.translation).normalized();
    Transform3D turned = start;
    // The turn multiplies from the left, so it acts in world axes on top of the starting rotation.
    turned.rotation
        = Eigen::Quaternionf::FromTwoVectors(*pressDirection_, direction).toRotationMatrix() * start.rotation;
    return turned;
}

void CentralRotate3D::release(const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    pressDirection_.reset();
}

} // namespace Qvx
