#pragma once

#include "k7applicationstate/src/K7MainWindow.h"

#include <QObject>

class QMouseEvent;

namespace qglviewer {
class Camera;
}

namespace Qvx {

class Object;
struct MeshHit;

// Sets the focus distance of the selected camera from a click on the mesh in the 3D view, with the mouse
// binding "DOF_MOUSE_CLICK", while depth of field is in use. The paint viewer's core owns one and asks it on a
// press no earlier handler took. The distance is written straight into the camera's "focusDistance": a focus
// pick is no entry of the undo history. Main thread only.
class DOFModifier : public QObject
{
    Q_OBJECT

public:
    DOFModifier();
    ~DOFModifier() override;

    // Depth of field is in use (the post effects' own switch comes with the post-effect renderer; until then
    // only the visualisation mode uses it), the binding matches the event and the held key, and the viewer is
    // not the texture view. `mode` is the main window's UI mode.
    static bool isFocusPickEvent(
        const QMouseEvent& event, int heldKey, bool is2DView, K7MainWindow::UIMode mode = currentUiMode());
    // The depth of the hit along the viewer camera's viewing axis into the camera object's "focusDistance",
    // then `dofChanged`. A miss, an invalid camera object or a camera object that cannot take the value
    // (logged on "DOFModifier") writes nothing and emits nothing.
    void pickFocusDistance(const MeshHit& hit, const qglviewer::Camera& viewerCamera, Object cameraObject);

    // The main window's mode; the edition mode when there is no main window.
    static K7MainWindow::UIMode currentUiMode();

signals:
    void dofChanged();
};

} // namespace Qvx
