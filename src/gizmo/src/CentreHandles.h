#pragma once

// The two handles of the transform gizmo's centre ball, both drawn with the centre mesh in the neutral
// colours and placed at the gizmo matrix itself.

#include "gizmo/src/MeshHandle3D.h"

#include <optional>

namespace Qvx {

// Moves the object in the plane through it that faces the camera, along the screen's right and up
// directions (snapped along them by the step), whatever the manipulation space.
class CameraTranslateHandle : public MeshHandle3D
{
public:
    CameraTranslateHandle(ecs::World& world, const GizmoMeshPair& centre);
    ~CameraTranslateHandle() override;

    HandleAction action() const override;
    // False when the ray runs parallel to the camera plane.
    bool press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    // start itself when the ray misses the plane.
    Transform3D drag(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    void release(const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) override;

private:
    std::optional<Eigen::Vector3f> grabPoint_;
};

// Scales the object uniformly by a horizontal drag: (f - f0) x 2.5 + 1 with f the pointer's fraction of the
// viewport width, so 0.4 of the width to the right doubles it and further than 0.4 to the left mirrors it.
// Never snaps; a factor of exactly 0 keeps the press transform.
class UniformScaleHandle : public MeshHandle3D
{
public:
    UniformScaleHandle(ecs::World& world, const GizmoMeshPair& centre);
    ~UniformScaleHandle() override;

    HandleAction action() const override;
    // Always true.
    bool press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    Transform3D drag(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;

private:
    float startFraction_ = 0.f;
};

} // namespace Qvx
