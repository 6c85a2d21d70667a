/*
 * Moves an object within a plane by following the point where the pointer ray meets it. The press
 * stores that point, and each drag adds the offset from it to the press-time translation. The
 * result depends only on the press and the current pointer, so no error builds up between moves.
 */
#include "gizmo/src/BiTranslateHandle3D.h"

#include "gizmo/src/HandleFunctions.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/RayGeometry.h"

namespace Qvx {

BiTranslateHandle3D::BiTranslateHandle3D(
    ecs::World& world, const GizmoMeshPair& first, const GizmoMeshPair& second, const Eigen::Matrix4f& local, int axis)
    : BiMeshHandle3D(world, first, second, local, axis)
{
}

BiTranslateHandle3D::~BiTranslateHandle3D() = default;

HandleAction BiTranslateHandle3D::action() const
{
    return Translate;
}

std::optional<Eigen::Vector3f> BiTranslateHandle3D::planeHit(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) const
{
    const Eigen::Vector3f normal = axisDirection(context.space, start, axis_);
    const Ray ray = ecs::cameraRay(mouse, camera);
    // The plane passes through the starting translation, so it stays fixed during a drag as long
    // as the caller passes the same start.
    const auto hit = intersectRayPlane(start.translation, normal, ray.origin, ray.direction);
    if (!hit)
        return std::nullopt;
    return hit->second;
}

bool BiTranslateHandle3D::press(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    pressPoint_ = planeHit(mouse, camera, start, context);
    return pressPoint_.has_value();
}

Transform3D BiTranslateHandle3D::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    const std::optional<Eigen::Vector3f> hit = planeHit(mouse, camera, start, context);
    if (!hit)
        return start;
    const Eigen::Vector3f u = axisDirection(context.space, start, (axis_ + 1) % 3);
    const Eigen::Vector3f v = axisDirection(context.space, start, (axis_ + 2) % 3);
    const Eigen::Vector3f delta = *hit - pressPoint_.value_or(*hit);
    Transform3D moved = start;
    // With axis 2 in world space, a press at (1, 1, 0) and a pointer at (3, 1.5, 0) add 2 along X
    // and 0.5 along Y.
    moved.translation += u * snapToStep(delta.dot(u), context.step) + v * snapToStep(delta.dot(v), context.step);
    return moved;
}

void BiTranslateHandle3D::release(const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    pressPoint_.reset();
}

} // namespace Qvx
