#include "gizmo/src/ScaleHandle3D.h"

#include "gizmo/src/HandleFunctions.h"

namespace Qvx {

ScaleHandle3D::ScaleHandle3D(ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local, int axis)
    : MeshHandle3D(world, pair, local, axis)
{
}

ScaleHandle3D::~ScaleHandle3D() = default;

HandleAction ScaleHandle3D::action() const
{
    return Scale;
}

bool ScaleHandle3D::press(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    pressParameter_ = pressedScaleParameter(
        rayLineParameter(mouse, camera, start.translation, axisDirection(context.space, start, axis_)));
    return pressParameter_.has_value();
}

Transform3D ScaleHandle3D::drag(
    const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context)
{
    const std::optional<float> t
        = rayLineParameter(mouse, camera, start.translation, axisDirection(context.space, start, axis_));
    if (!t || axis_ < 0 || axis_ > 2)
        return start;
    const float factor = snapToStep(*t - pressParameter_.value_or(*t), context.step) + 1.f;
    Transform3D scaled = start;
    switch (context.space) {
    case ObjectSpace:
        scaled.scale[axis_] = clampMagnitude(start.scale[axis_], kMinimumScale) * factor;
        return scaled;
    case WorldSpace: {
        Eigen::Vector3f factors = Eigen::Vector3f::Ones();
        factors[axis_] = factor;
        scaled = scaleInWorldAxes(start, factors);
        scaled.scale[axis_] = clampMagnitude(scaled.scale[axis_], kMinimumScale);
        return scaled;
    }
    }
    return start;
}

void ScaleHandle3D::release(const ecs::EntityRef&, const Transform3D&, const DragContext&)
{
    pressParameter_.reset();
}

} // namespace Qvx
