/*
 * Drags an object across scene surfaces by casting a camera ray at each step and building a frame
 * from the normal at the hit. A press stores the start transform, the pixel offset and the X axis;
 * a drag step with a hit replaces the transform and the axis, so the next step builds on it; a
 * release clears all three.
 */
#include "gizmo/src/PlaceOnMesh.h"

#include "renderer/src/CameraMath.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Mask.h"
#include "renderer/src/WorldMatrix.h"

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <cmath>

namespace Qvx {

Eigen::Matrix3f surfaceFrame(const Eigen::Vector3f& normal, const Eigen::Vector3f& previousX)
{
    Eigen::Vector3f p = previousX;
    // Normal (1, 0, 0) with previousX (1, 0, 0) has a dot product of 1, so Y stands in; the cross
    // product below would otherwise be zero and give no direction.
    if (std::fabs(p.dot(normal)) >= PlaceOnMesh::kAlignmentLimit)
        p = std::fabs(normal.y()) > std::fabs(normal.x()) ? Eigen::Vector3f::UnitX() : Eigen::Vector3f::UnitY();
    // Normal +z and p = +x give y = +y and an X column of +x, the identity; the order of the cross
    // products keeps the frame right-handed.
    const Eigen::Vector3f y = normal.cross(p).normalized();
    Eigen::Matrix3f frame;
    frame.col(0) = y.cross(normal);
    frame.col(1) = y;
    frame.col(2) = normal;
    return frame;
}

PlaceOnMesh::PlaceOnMesh(ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local)
    : MeshHandle3D(world, pair, local, -1)
{
}

PlaceOnMesh::~PlaceOnMesh() = default;

HandleAction PlaceOnMesh::action() const
{
    return Surface;
}

bool PlaceOnMesh::press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext&)
{
    placedTransform_ = start;
    if (!CollisionSystem::pick(camera, mouse, std::uint32_t(-1)))
        return false;
    const ecs::ProjectedPoint origin = ecs::project(start.translation.homogeneous(), camera);
    // An origin at pixel (105, 98) and a pointer at (100, 100) give (5, -2). drag adds this back,
    // so the object does not jump to the pointer at the first step.
    cursorOffset_ = QPoint(origin.x, origin.y) - mouse;
    previousXAxis_ = start.rotation.col(0);
    return true;
}

Transform3D PlaceOnMesh::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext&)
{
    if (!placedTransform_ || !cursorOffset_ || !previousXAxis_ || !camera.world)
        return placedTransform_.value_or(start);
    const Ray ray = ecs::cameraRay(mouse + *cursorOffset_, camera);
    const std::optional<CollisionSystem::QueryResult3D> hit
        = CollisionSystem::queryRayNearest(*camera.world, ray, CollisionSystem::allBits(ecs::PlaceOnMeshPickFilter));
    if (!hit)
        return *placedTransform_;
    // The hit is in the frame of the entity that was hit; normals map by the inverse transpose, and keep the
    // length the shape interpolated.
    const Eigen::Matrix4f toWorld = ecs::worldMatrix(hit->entity);
    const Eigen::Vector3f position = (toWorld * hit->surface.position.homogeneous()).head<3>();
    const Eigen::Vector3f normal = toWorld.block<3, 3>(0, 0).inverse().transpose() * hit->surface.normal;
    Transform3D placed;
    placed.translation = position;
    placed.rotation = surfaceFrame(normal, *previousXAxis_);
    // Handed on from the press transform through each step, so the hit entity's own scale has no
    // influence.
    placed.scale = placedTransform_->scale;
    placedTransform_ = placed;
    // The next step turns from this axis, not from the pressed one, so the frame follows a curved
    // surface gradually.
    previousXAxis_ = placed.rotation.col(0);
    return placed;
}

void PlaceOnMesh::release(const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    placedTransform_.reset();
    cursorOffset_.reset();
    previousXAxis_.reset();
}

} // namespace Qvx
