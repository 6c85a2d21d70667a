#pragma once

#include "gizmo/src/MeshHandle3D.h"

#include <QPoint>
#include <optional>

namespace Qvx {

// The surface tool's handle: while dragged, the object sits on the scene surface under the pointer (among
// the entities whose mask carries PlaceOnMeshPickFilter) with its Z axis along the surface normal and its X
// axis turned as little as possible from the step before. Its scale never changes. The pair must outlive the
// handle.
class PlaceOnMesh : public MeshHandle3D
{
public:
    // |X . n| from which the previous X axis is replaced by a world axis.
    static constexpr float kAlignmentLimit = 0.99f;

    PlaceOnMesh(ecs::World& world, const GizmoMeshPair& pair, const Eigen::Matrix4f& local);
    ~PlaceOnMesh() override;

    HandleAction action() const override;
    // True when anything is picked under the pointer; keeps the pixel offset from the pointer to the object's
    // projected origin, so the origin, not the pointer tip, follows the surface. The context is not used.
    bool press(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    // The placed transform; the last one (or the press transform) when the pointer is off every surface.
    Transform3D drag(const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start,
        const DragContext& context) override;
    void release(const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context) override;

private:
    std::optional<Transform3D> placedTransform_;
    std::optional<QPoint> cursorOffset_;
    std::optional<Eigen::Vector3f> previousXAxis_;
};

// The rotation whose Z is `normal` and whose X is `previousX` projected into the plane across it; a world
// axis stands in for previousX when it lies almost along the normal (X when |n.y| > |n.x|, else Y).
Eigen::Matrix3f surfaceFrame(const Eigen::Vector3f& normal, const Eigen::Vector3f& previousX);

} // namespace Qvx
