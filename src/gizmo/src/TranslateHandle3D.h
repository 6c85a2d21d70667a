#pragma once

#include "gizmo/src/Handle3D.h"
#include "gizmo/src/RenderableMesh.h"
#include "renderer/src/ScopedEntity.h"

#include <optional>

namespace Qvx {

struct GizmoMeshPair;

// An arrow that moves the object along one axis: the drag follows the point of the axis line nearest to the
// pointer ray, measured from where the press met it. The pair must outlive the handle.
class TranslateHandle3D : public Handle3D
{
public:
    TranslateHandle3D(ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local, int axis);
    ~TranslateHandle3D() override;

    // Replaces the axis and the placement only: the colour and the entity's matrix change at the next
    // setHighlight and setGizmoMatrix.
    void setAxis(int axis, const Eigen::Matrix4f& local);
    int axis() const { return axis_; }
    const RenderableMesh& mesh() const { return mesh_; }

    void setEnabled(bool enabled) override;
    ecs::Entity entity() const override;
    void setHighlight(int state) override;
    HandleAction action() const override;
    void setGizmoMatrix(const Eigen::Matrix4f& gizmo) override;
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

    ecs::ScopedEntity handleEntity_;
    RenderableMesh mesh_;
    Eigen::Matrix4f local_;
    int axis_;
    std::optional<float> pressParameter_;
};

} // namespace Qvx
