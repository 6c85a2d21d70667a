#pragma once

#include "gizmo/src/BiMeshHandle3D.h"

#include <optional>

namespace Qvx {

// Two bars that move the object in the plane normal to `axis`: the drag follows where the pointer ray meets
// that plane, each in-plane component snapped on its own. Picked through the first pair's collision shape;
// the pairs must outlive the handle.
class BiTranslateHandle3D : public BiMeshHandle3D
{
public:
    BiTranslateHandle3D(ecs::World& world, const GizmoMeshPair& first, const GizmoMeshPair& second,
        const Eigen::Matrix4f& local, int axis);
    ~BiTranslateHandle3D() override;

    HandleAction action() const override;
    // False when the ray runs parallel to the plane.
    bool press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    Transform3D drag(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    void release(const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) override;

private:
    std::optional<Eigen::Vector3f> planeHit(
        const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) const;
    std::optional<Eigen::Vector3f> pressPoint_;
};

} // namespace Qvx
