#pragma once

#include "gizmo/src/BiMeshHandle3D.h"

#include <optional>

namespace Qvx {

// Two bars that scale the object along both axes of the plane normal to `axis` by one factor: it grows by 1
// per world unit the pointer moves along the plane's diagonal from where the press met it. Picked through
// the first pair's collision shape; the pairs must outlive the handle.
class BiScaleHandle3D : public BiMeshHandle3D
{
public:
    BiScaleHandle3D(ecs::World& world, const GizmoMeshPair& first, const GizmoMeshPair& second,
        const Eigen::Matrix4f& local, int axis);
    ~BiScaleHandle3D() override;

    HandleAction action() const override;
    // False when the ray runs along the diagonal or meets it nearer than 0.01 to the centre or behind it.
    bool press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    // Object space scales the two press-time components (each kept at least 0.001 in magnitude); world space
    // scales along the two world axes and does not clamp.
    Transform3D drag(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    void release(const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) override;

private:
    std::optional<float> diagonalParameter(
        const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) const;

    std::optional<float> pressParameter_;
};

} // namespace Qvx
