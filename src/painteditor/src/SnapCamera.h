#pragma once

#include <QGLViewer/camera.h>
#include <QGLViewer/frame.h>
#include <Qt>

class QMouseEvent;
class QWidget;

namespace Qvx {

// The paint viewers' camera: libQGLViewer's camera that, while a rotation drag runs with the modifiers of the
// binding "SNAP_CAMERA_ROTATE" held, shows the axis-aligned view nearest to the free rotation, orbiting about
// the pivot point. The snapped pose lives only in the model-view matrix during the drag (the frame keeps the
// free pose libQGLViewer rotates, so each move snaps afresh) and is written into the frame when the drag ends
// snapped. The viewer drives it from its mouse and key handlers. Main thread only.
class SnapCamera : public qglviewer::Camera
{
public:
    // A copy of `camera`; the viewer installs it and deletes the old one.
    explicit SnapCamera(const qglviewer::Camera& camera);
    ~SnapCamera() override;

    bool isSnapping() const { return snapping_; }

    // After libQGLViewer took the press as a camera manipulation.
    void onMousePress(const QMouseEvent* event, int heldKey, QWidget* viewer);
    // Every key press and release that is not an auto-repeat, with the held key as the viewer updated it.
    void onModifiersChanged(Qt::KeyboardModifiers modifiers, int heldKey, QWidget* viewer);
    // After libQGLViewer moved the camera frame.
    void onMouseMove(QWidget* viewer);
    // After libQGLViewer's release handling.
    void onMouseRelease(QWidget* viewer);

private:
    void updateSnapping(Qt::KeyboardModifiers modifiers, int heldKey, QWidget* viewer);

    bool snapping_ = false;
    qglviewer::Frame snappedFrame_;
    qglviewer::Frame* pivotFrame_ = nullptr;
};

} // namespace Qvx
