#pragma once

#include "gizmo/src/Handle3D.h"
#include "gizmo/src/RenderableMesh.h"
#include "renderer/src/ScopedEntity.h"

namespace Qvx {

struct GizmoMeshPair;

// The body most handles share: one entity, drawn with the pair's mesh and picked through its collision shape,
// placed at gizmo x local and coloured by its axis (axisColor) or, for an axis outside 0..2, in the neutral
// colours. The pair must outlive the handle.
class MeshHandle3D : public Handle3D
{
public:
    MeshHandle3D(ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local, int axis);
    ~MeshHandle3D() override;

    // Replaces the axis and the placement only: the colour and the entity's matrix change at the next
    // setHighlight and setGizmoMatrix.
    void setAxis(int axis, const Eigen::Matrix4f& local);
    int axis() const { return axis_; }
    const RenderableMesh& mesh() const { return mesh_; }

    void setEnabled(bool enabled) override;
    ecs::Entity entity() const override;
    void setHighlight(int state) override;
    void setGizmoMatrix(const Eigen::Matrix4f& gizmo) override;

protected:
    ecs::ScopedEntity handleEntity_;
    RenderableMesh mesh_;
    Eigen::Matrix4f local_;
    int axis_;
};

} // namespace Qvx
