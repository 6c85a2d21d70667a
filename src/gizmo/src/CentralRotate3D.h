#pragma once

#include "gizmo/src/Handle3D.h"
#include "renderer/src/ScopedEntity.h"

#include <optional>

namespace Qvx {

// The free rotation, a trackball: no mesh, picked where the ray leaves a sphere of 0.52 gizmo units around
// the centre (an owned BackHemisphereShape3D), so a press between the other handles grabs it. A drag turns
// the object by the shortest arc from the press direction to the current one; it never snaps.
class CentralRotate3D : public Handle3D
{
public:
    static constexpr float kSphereRadius = 0.52f;

    explicit CentralRotate3D(ecs::World& world);
    ~CentralRotate3D() override;

    void setEnabled(bool enabled) override;
    ecs::Entity entity() const override;
    // Shows no highlight: the base's setHighlight, which does nothing.
    HandleAction action() const override;
    // The entity at gizmo x diag(0.52, 0.52, 0.52, 1).
    void setGizmoMatrix(const Eigen::Matrix4f& gizmo) override;
    // False when the ray misses the sphere (or leaves it behind its origin).
    bool press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    // Off the sphere the point of the ray nearest to the centre stands in for the hit, so the turn goes on.
    Transform3D drag(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    void release(const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) override;

private:
    // The world point the ray grabs on the sphere (or nearest to it when `nearestOffSphere`), or none.
    std::optional<Eigen::Vector3f> spherePoint(
        const QPoint& mouse, const ecs::EntityRef& camera, bool nearestOffSphere) const;

    ecs::ScopedEntity handleEntity_;
    std::optional<Eigen::Vector3f> pressDirection_;
};

} // namespace Qvx
