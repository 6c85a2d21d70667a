#pragma once

// The pickable pieces the 3D gizmos are built from. A handle owns its entities (the first one is picked and
// carries its collision shape) and its meshes; its manipulator places, enables and highlights it, and turns a
// press on it and the drags that follow into a new Transform3D. GUI thread only, like the world.

#include "gizmo/src/Transform3D.h"
#include "renderer/src/EntityRef.h"
#include "renderer/src/Transform.h"

#include <Eigen/Core>
#include <QPoint>
#include <cstdint>

namespace Qvx {

namespace ecs {
class ScopedEntity;
}

// The frame in which handles move, rotate and scale.
enum ManipulationSpace : std::int32_t
{
    ObjectSpace = 0,
    WorldSpace = 1,
};

// What a handle does: the transform manipulator shows the handles of its current tool action.
enum HandleAction : std::int32_t
{
    Translate = 0,
    Rotate = 1,
    Scale = 2,
    Surface = 3,
};

// The labels of the two enumerations, as the user interface shows them.
const char* manipulationSpaceLabel(ManipulationSpace space);
const char* handleActionLabel(HandleAction action);

// Filled by the manipulator for every press, drag step and release. step: the snapping step of the dragged
// quantity (distance, angle in radians or factor); 0 means no snapping.
struct DragContext
{
    ManipulationSpace space = ObjectSpace;
    float step = 0.f;
};

// Highlight states: 0 normal, 1 hovered, 2 pressed. The calls of one drag: press (true), setHighlight(2),
// drag any number of times, release; drag and release only follow a press that returned true. `start` is the
// manipulator's transform at the press, the same for every drag of one gesture, so drags never accumulate.
class Handle3D
{
public:
    Handle3D() = default;
    Handle3D(const Handle3D&) = delete;
    Handle3D& operator=(const Handle3D&) = delete;
    virtual ~Handle3D();

    // Writes the flag into the Mask of every owned entity: a disabled handle is neither drawn nor picked.
    virtual void setEnabled(bool enabled) = 0;
    // The pickable entity.
    virtual ecs::Entity entity() const = 0;
    virtual void setHighlight(int state);
    // 4 in the base: no tool action.
    virtual HandleAction action() const;
    // Places the owned entities for the gizmo frame.
    virtual void setGizmoMatrix(const Eigen::Matrix4f& gizmo) = 0;
    // True takes the drag.
    virtual bool press(
        const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context);
    // The new transform; `start` itself when the construction fails.
    virtual Transform3D drag(
        const QPoint& mouse, const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context);
    virtual void release(const ecs::EntityRef& camera, const Transform3D& start, const DragContext& context);
};

// Gives a freshly made entity of a handle its Mask (enabled, Scene3D) and an identity Transform without a
// parent, and returns the transform.
ecs::Transform<>& initHandleEntity(ecs::ScopedEntity& entity);

} // namespace Qvx
