#pragma once

#include "gizmo/src/Handle3D.h"
#include "gizmo/src/RenderableMesh.h"
#include "renderer/src/ScopedEntity.h"

#include <array>

namespace Qvx {

struct GizmoMeshPair;

// The body of the plane handles: two bars drawn in the colours of the two axes of the plane normal to `axis`
// (bar 0 axis + 1, bar 1 axis + 2), and a pick entity carrying the first pair's collision shape. The pairs
// must outlive the handle.
class BiMeshHandle3D : public Handle3D
{
public:
    BiMeshHandle3D(ecs::World& world, const GizmoMeshPair& first, const GizmoMeshPair& second,
        const Eigen::Matrix4f& local, int axis);
    ~BiMeshHandle3D() override;

    // Replaces the axis and the placement only, as MeshHandle3D::setAxis does.
    void setAxis(int axis, const Eigen::Matrix4f& local);
    int axis() const { return axis_; }
    const RenderableMesh& bar(int index) const { return bars_.at(size_t(index)); }

    void setEnabled(bool enabled) override;
    ecs::Entity entity() const override;
    void setHighlight(int state) override;
    void setGizmoMatrix(const Eigen::Matrix4f& gizmo) override;

private:
    template <typename Function> void forEachEntity(Function function);

protected:
    ecs::ScopedEntity pickEntity_;
    std::array<ecs::ScopedEntity, 2> barEntities_;
    std::array<RenderableMesh, 2> bars_;
    Eigen::Matrix4f local_;
    int axis_;
};

} // namespace Qvx
