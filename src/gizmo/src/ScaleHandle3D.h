#pragma once

#include "gizmo/src/MeshHandle3D.h"

#include <optional>

namespace Qvx {

// A shaft with a cube that scales the object along one axis: the factor grows by 1 per world unit the point
// of the axis line nearest to the pointer ray moves from where the press met it. The pair must outlive the
// handle.
class ScaleHandle3D : public MeshHandle3D
{
public:
    // The nearest accepted press along the axis, and the smallest scale magnitude the clamps keep.
    static constexpr float kMinimumPressParameter = 0.01f;
    static constexpr float kMinimumScale = 0.001f;

    ScaleHandle3D(ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local, int axis);
    ~ScaleHandle3D() override;

    HandleAction action() const override;
    // False when the ray runs along the axis or meets it nearer than 0.01 to the centre or behind it.
    bool press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    // Object space scales the press-time component (kept at least 0.001 in magnitude, sign kept) by the
    // factor; world space scales along the world axis and clamps the resulting component. start itself when
    // the ray runs along the axis or the space is unknown.
    Transform3D drag(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    void release(const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) override;

private:
    std::optional<float> pressParameter_;
};

} // namespace Qvx
