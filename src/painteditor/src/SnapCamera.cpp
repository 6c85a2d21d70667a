#include "painteditor/src/SnapCamera.h"

#include "k7settings/src/ShortcutSettings.h"

#include <QGLViewer/manipulatedCameraFrame.h>
#include <QMouseEvent>
#include <QWidget>

namespace Qvx {

SnapCamera::SnapCamera(const qglviewer::Camera& camera)
    : qglviewer::Camera(camera)
    , pivotFrame_(new qglviewer::Frame)
{
}

SnapCamera::~SnapCamera()
{
    delete pivotFrame_;
}

void SnapCamera::onMousePress(const QMouseEvent* event, int heldKey, QWidget* viewer)
{
    updateSnapping(event->modifiers(), heldKey, viewer);
}

void SnapCamera::onModifiersChanged(Qt::KeyboardModifiers modifiers, int heldKey, QWidget* viewer)
{
    updateSnapping(modifiers, heldKey, viewer);
}

void SnapCamera::updateSnapping(Qt::KeyboardModifiers modifiers, int heldKey, QWidget* viewer)
{
    if (frame()->currentMouseAction() != QGLViewer::ROTATE)
        return;
    const ShortcutSettings_* registry = ShortcutSettings_::instance();
    const bool matches
        = registry && registry->mouseModifiersMatch(QStringLiteral("SNAP_CAMERA_ROTATE"), modifiers, heldKey);
    if (matches && !snapping_) {
        snapping_ = true;
        onMouseMove(viewer);
    } else if (!matches && snapping_) {
        snapping_ = false;
        // Rewriting the free translation makes the frame signal, so the matrices come back from the free pose.
        frame()->setTranslation(frame()->translation());
    }
    if (viewer)
        viewer->update();
}

void SnapCamera::onMouseMove(QWidget*)
{
    if (!snapping_) {
        computeModelViewMatrix();
        return;
    }
    qglviewer::ManipulatedCameraFrame* cameraFrame = frame();
    snappedFrame_.setTranslation(cameraFrame->translation());
    snappedFrame_.setRotation(cameraFrame->rotation());
    pivotFrame_->setPosition(pivotPoint());
    // Move set: the position turns about the pivot with the frame, so the pivot keeps its place on screen.
    snappedFrame_.alignWithFrame(pivotFrame_, true, 0.0);

    const qglviewer::Vec freeTranslation = cameraFrame->translation();
    const qglviewer::Quaternion freeRotation = cameraFrame->rotation();
    cameraFrame->setTranslation(snappedFrame_.translation());
    cameraFrame->setRotation(snappedFrame_.rotation());
    computeModelViewMatrix();
    // The drawn view is the snapped one; the frame goes back to the free pose libQGLViewer keeps rotating.
    const bool blocked = cameraFrame->blockSignals(true);
    cameraFrame->setTranslation(freeTranslation);
    cameraFrame->setRotation(freeRotation);
    cameraFrame->blockSignals(blocked);
}

void SnapCamera::onMouseRelease(QWidget* viewer)
{
    if (!snapping_ || frame()->currentMouseAction() != QGLViewer::NO_MOUSE_ACTION)
        return;
    frame()->setTranslation(snappedFrame_.translation());
    frame()->setRotation(snappedFrame_.rotation());
    snapping_ = false;
    if (viewer)
        viewer->update();
}

} // namespace Qvx
