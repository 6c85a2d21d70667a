#pragma once

// What a 3D viewer asks of the link between its camera and the project's camera settings document (the scene
// cameras and the default camera). The viewer core's services make one per attached project; until that
// module exists the factory answers null and the viewer keeps its own camera.
//
// Threads: the GUI thread only.
#include <QObject>
#include <QString>

namespace Qvx {

class ICameraDataSynchronizer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ICameraDataSynchronizer() override = default;

    // Before each raster frame: the camera-frame settings of the viewer settings onto the camera.
    virtual void applyCameraFrameSettings() = 0;
    // After a resize: the projection from the selected camera (field of view or orthographic height).
    virtual void refreshProjection() = 0;
    // When a scene camera other than the default one is selected: copies the current view into the default
    // camera, selects it and gives the previous camera's label; false when nothing changed.
    virtual bool switchToDefaultCamera(QString* previousLabel) = 0;
    // Selects the camera of that label again.
    virtual void selectCamera(const QString& label) = 0;
    // A locked scene camera is selected: the viewer may not move it. The default answers no lock.
    virtual bool isSelectedCameraLocked() const { return false; }
    virtual void unlockSelectedCamera() { }

signals:
    void updateRequested();
};

} // namespace Qvx
