#pragma once

#include "gizmo/src/MeshHandle3D.h"

#include <optional>

namespace Qvx {

// An arrow that moves the object along one axis: the drag follows the point of the axis line nearest to the
// pointer ray, measured from where the press met it. The pair must outlive the handle.
class TranslateHandle3D : public MeshHandle3D
{
public:
    TranslateHandle3D(ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local, int axis);
    ~TranslateHandle3D() override;

    HandleAction action() const override;
    // False when the pointer ray runs along the axis (|cos| of at least 0.9999999).
    bool press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    // start moved along the axis by the snapped offset since the press; start itself when the ray runs along it.
    Transform3D drag(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    void release(const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) override;

private:
    // The parameter along the axis line through start of the point nearest to the ray, and the direction.
    std::optional<float> axisParameter(
        const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) const;

    std::optional<float> pressParameter_;
};

} // namespace Qvx
