#pragma once

#include "gizmo/src/Handle3D.h"
#include "gizmo/src/RenderableMesh.h"
#include "renderer/src/ScopedEntity.h"

#include <array>
#include <optional>

namespace Qvx {

struct GizmoMeshPair;

// A ring that turns the object about one axis. Drawn as four copies of a quarter-ring modelled around the
// handle's Y axis, picked through the pair's full-ring collision shape. A drag along the ring's tangent at the
// press point turns by one radian per world unit. The pair must outlive the handle.
class RotateHandle3D : public Handle3D
{
public:
    RotateHandle3D(ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local, int axis);
    ~RotateHandle3D() override;

    int axis() const { return axis_; }
    const RenderableMesh& mesh() const { return mesh_; }
    ecs::Entity ringEntity(int index) const { return ringEntities_.at(size_t(index)).entity(); }

    void setEnabled(bool enabled) override;
    ecs::Entity entity() const override;
    void setHighlight(int state) override;
    HandleAction action() const override;
    // The pick entity at gizmo x local, ring copy k at that times a turn of k quarter turns about Y.
    void setGizmoMatrix(const Eigen::Matrix4f& gizmo) override;
    // False when the ray runs parallel to the rotation plane or meets it at the centre.
    bool press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    // start turned on the left about the press-time axis by the snapped tangent distance; start itself when
    // the ray runs along the tangent.
    Transform3D drag(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    void release(const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) override;

private:
    struct PressFrame
    {
        Eigen::Vector3f point;
        Eigen::Vector3f tangent;
    };

    ecs::ScopedEntity pickEntity_;
    std::array<ecs::ScopedEntity, 4> ringEntities_;
    RenderableMesh mesh_;
    Eigen::Matrix4f local_;
    int axis_;
    std::optional<PressFrame> pressFrame_;
};

} // namespace Qvx
