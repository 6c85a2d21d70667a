#pragma once

// The 2D transform gizmo: the square of a fill layer's UV projection in the 2D view, drawn as a dashed
// outline with eight scale squares on its corners and edge middles and a small square on its pivot. Dragging
// the body moves it, a scale square scales it (about the opposite side, or the pivot with Ctrl; uniformly with
// Shift), the pivot square moves the pivot, and a press anywhere else in the view turns it about the pivot
// (snapped to 45° on screen with Shift). Shift locks a move to the nearest axis. It follows the camera of the
// 2D view through ViewerAboutToDrawEvent, keeps its small squares at a fixed size in pixels and shows cursors
// turned with the drag. GUI thread only.

#include "gizmo/src/Transform2DParameters.h"

#include <QObject>
#include <cstdint>
#include <memory>

namespace Qvx {

namespace ecs {
struct World;
}

class Transform2DManipulator : public QObject
{
    Q_OBJECT

public:
    // `viewerKind` is the kind its redraw requests carry (the 2D viewer's, 1).
    Transform2DManipulator(std::int32_t viewerKind, ecs::World& world);
    ~Transform2DManipulator() override;

    const Transform2DParameters& transform() const;
    // Moves the gizmo without telling the listeners; the earlier blocked state of the signals is kept.
    void setTransform(const Transform2DParameters& parameters);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    // The side of the scale squares in pixels (20 to begin with), shown from the view's next draw.
    void setHandleSize(std::uint32_t pixels);

signals:
    // At every press on the gizmo, before any drag step.
    void manipulationStarted();
    // After each drag step that changed the transform.
    void transformUpdated();

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
