/*
 * Turns pointer movement along the diagonal of a plane into one scale factor for the plane's two
 * axes. The press stores where the pointer ray meets the diagonal as a line parameter, and each
 * drag compares a new parameter with it and scales the press-time transform. Callers must
 * therefore pass the same start throughout a drag.
 */
#include "gizmo/src/BiScaleHandle3D.h"

#include "gizmo/src/HandleFunctions.h"
#include "gizmo/src/ScaleHandle3D.h"

namespace Qvx {

BiScaleHandle3D::BiScaleHandle3D(
    ecs::World& world, const GizmoMeshPair& first, const GizmoMeshPair& second, const Eigen::Matrix4f& local, int axis)
    : BiMeshHandle3D(world, first, second, local, axis)
{
}

BiScaleHandle3D::~BiScaleHandle3D() = default;

HandleAction BiScaleHandle3D::action() const
{
    return Scale;
}

std::optional<float> BiScaleHandle3D::diagonalParameter(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) const
{
    const Eigen::Vector3f diagonal
        = axisDirection(context.space, start, (axis_ + 1) % 3) + axisDirection(context.space, start, (axis_ + 2) % 3);
    if (diagonal.isZero())
        return std::nullopt;
    // Normalising makes the parameter a distance in world units, which the factor in drag relies
    // on.
    return rayLineParameter(mouse, camera, start.translation, diagonal.normalized());
}

bool BiScaleHandle3D::press(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    pressParameter_ = pressedScaleParameter(diagonalParameter(mouse, camera, start, context));
    return pressParameter_.has_value();
}

Transform3D BiScaleHandle3D::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    const std::optional<float> t = diagonalParameter(mouse, camera, start, context);
    if (!t)
        return start;
    // Pressed at 2 and now at 3.5, the difference of 1.5 with step 0.5 gives a factor of 2.5.
    // Without a stored press the difference is 0 and the factor 1.
    const float factor = snapToStep(*t - pressParameter_.value_or(*t), context.step) + 1.f;
    const int u = (axis_ + 1) % 3;
    const int v = (axis_ + 2) % 3;
    Transform3D scaled = start;
    switch (context.space) {
    case ObjectSpace:
        // The clamp applies to the starting component, not to the product, so an axis flattened to
        // 0 can still be stretched.
        scaled.scale[u] = clampMagnitude(start.scale[u], ScaleHandle3D::kMinimumScale) * factor;
        scaled.scale[v] = clampMagnitude(start.scale[v], ScaleHandle3D::kMinimumScale) * factor;
        return scaled;
    case WorldSpace: {
        Eigen::Vector3f factors = Eigen::Vector3f::Ones();
        factors[u] = factor;
        factors[v] = factor;
        return scaleInWorldAxes(start, factors);
    }
    }
    return start;
}

void BiScaleHandle3D::release(const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    pressParameter_.reset();
}

} // namespace Qvx
