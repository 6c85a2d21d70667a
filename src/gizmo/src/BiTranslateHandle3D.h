#pragma once

#include "gizmo/src/Handle3D.h"
#include "gizmo/src/RenderableMesh.h"
#include "renderer/src/ScopedEntity.h"

#include <array>
#include <optional>

namespace Qvx {

struct GizmoMeshPair;

// Two bars that move the object in the plane normal to `axis`: the drag follows where the pointer ray meets
// that plane, each in-plane component snapped on its own. Picked through the first pair's collision shape;
// the pairs must outlive the handle.
class BiTranslateHandle3D : public Handle3D
{
public:
    BiTranslateHandle3D(ecs::World& world, const GizmoMeshPair& first, const GizmoMeshPair& second,
        const Eigen::Matrix4f& local, int axis);
    ~BiTranslateHandle3D() override;

    // Replaces the axis and the placement only, as TranslateHandle3D::setAxis does.
    void setAxis(int axis, const Eigen::Matrix4f& local);
    int axis() const { return axis_; }
    const RenderableMesh& bar(int index) const { return bars_.at(size_t(index)); }

    void setEnabled(bool enabled) override;
    ecs::Entity entity() const override;
    // Bar 0 in the colour of axis + 1, bar 1 in that of axis + 2.
    void setHighlight(int state) override;
    HandleAction action() const override;
    void setGizmoMatrix(const Eigen::Matrix4f& gizmo) override;
    // False when the ray runs parallel to the plane.
    bool press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    Transform3D drag(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    void release(const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) override;

private:
    std::optional<Eigen::Vector3f> planeHit(
        const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) const;
    template <typename Function> void forEachEntity(Function function);

    ecs::ScopedEntity pickEntity_;
    std::array<ecs::ScopedEntity, 2> barEntities_;
    std::array<RenderableMesh, 2> bars_;
    Eigen::Matrix4f local_;
    int axis_;
    std::optional<Eigen::Vector3f> pressPoint_;
};

} // namespace Qvx
