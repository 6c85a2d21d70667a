#pragma once

// The 3D transform gizmo: arrows, plane movers and a camera-plane mover that move the object, rings and a
// trackball that turn it, axis, plane and uniform scalers that scale it, and a surface placer that drops it
// onto the scene mesh under the pointer. It edits one Transform3D and reports every change by signals; its
// users (the viewport editors) push the edited transform in, may install a constraint, and drive its tool
// action, space, size and snapping steps from their tool bar. Only the handles of the tool action are shown,
// at a constant size on screen; Shift snaps a drag by the action's step. GUI thread only.

#include "gizmo/src/Handle3D.h"
#include "gizmo/src/Transform3D.h"

#include <QMetaType>
#include <QObject>
#include <functional>
#include <memory>
#include <utility>

namespace Qvx {

namespace ecs {
struct World;
}

class Transform3DManipulator : public QObject
{
    Q_OBJECT

public:
    explicit Transform3DManipulator(ecs::World& world);
    ~Transform3DManipulator() override;

    const Transform3D& transform() const;
    // Moves the gizmo (through the constraint) without emitting transformUpdated; the blocked state of the
    // signals is restored afterwards.
    void setTransform(const Transform3D& transform);
    // Edits every transform a drag or setTransform proposes; empty removes it. The current transform is not
    // filtered again.
    void setTransformConstraint(std::function<void(Transform3D&)> constraint);

    bool isEnabled() const;
    void setEnabled(bool enabled);
    float screenSize() const;
    // Clamped to screenSizeRange (NaN gives its lower end).
    void setScreenSize(float size);
    static std::pair<float, float> screenSizeRange();
    ManipulationSpace manipulationSpace() const;
    void setManipulationSpace(ManipulationSpace space);
    // The space the editors' cycling action goes to from `current`.
    static ManipulationSpace nextManipulationSpace(ManipulationSpace current);
    HandleAction toolAction() const;
    void setToolAction(HandleAction action);
    // The translate step; setting it sets the scale step too. 0 never snaps.
    float gridStepSize() const;
    void setGridStepSize(float step);
    // The rotate step in whole degrees (truncated).
    int angleStepSize() const;
    void setAngleStepSize(int degrees);

signals:
    void manipulationStarted();
    void transformUpdated();
    void enabledChanged(bool enabled);
    void screenSizeChanged(float size);
    void manipulationSpaceChanged(Qvx::ManipulationSpace space);
    void toolActionChanged(Qvx::HandleAction type);
    void gridStepSizeChanged(float stepSize);
    void angleStepSizeChanged(int degrees);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::ManipulationSpace)
Q_DECLARE_METATYPE(Qvx::HandleAction)
