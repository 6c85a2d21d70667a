/*
 * Turns pointer positions into parameters along one axis line and moves the object by their
 * difference. The press records the first parameter, each drag measures against it, and the
 * release forgets it.
 */
#include "gizmo/src/TranslateHandle3D.h"

#include "gizmo/src/HandleFunctions.h"

namespace Qvx {

TranslateHandle3D::TranslateHandle3D(
    ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local, int axis)
    : MeshHandle3D(world, pair, local, axis)
{
}

TranslateHandle3D::~TranslateHandle3D() = default;

HandleAction TranslateHandle3D::action() const
{
    return Translate;
}

std::optional<float> TranslateHandle3D::axisParameter(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) const
{
    // The line runs through the start transform, not the moved one, so the parameters of press and
    // drag count from the same origin.
    return rayLineParameter(mouse, camera, start.translation, axisDirection(context.space, start, axis_));
}

bool TranslateHandle3D::press(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    pressParameter_ = axisParameter(mouse, camera, start, context);
    return pressParameter_.has_value();
}

Transform3D TranslateHandle3D::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    const std::optional<float> t = axisParameter(mouse, camera, start, context);
    if (!t)
        return start;
    // Pressed at 1.5 and now at 1.87, the offset is 0.37, so the object does not jump to the
    // pointer. With no recorded press the parameter itself is the offset.
    const float offset = *t - pressParameter_.value_or(0.f);
    Transform3D moved = start;
    moved.translation += axisDirection(context.space, start, axis_) * snapToStep(offset, context.step);
    return moved;
}

void TranslateHandle3D::release(const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    pressParameter_.reset();
}

} // namespace Qvx
