#pragma once

// Keeps the 3D view's libQGLViewer camera and the project's selected camera in step both ways: a change of the
// selected camera (or of its members) moves the viewer camera, fitted to the resolution gate; a move of the
// viewer camera is written into the selected camera at once, without an undo step. The runtime property
// "ignoreCameraUpdates" on the camera object breaks the loop between the two directions while one of them
// runs. The synchronizer also keeps what the resolution-gate overlay shows (the selected camera, the opacity
// and the shown flag of the viewer settings' "cameraFrameSettings").
//
// Camera data errors (DataException: "Null object access is invalid.", "Bad typed access : invalid type",
// "DataPrimitive: type mismatch") reach the caller, except in switchToDefaultCamera and
// updateCameraFrameSettings, which log them on "Camera manipulation".
//
// Threads: the GUI thread only.
#include "data/src/Object.h"
#include "painteditor/src/ICameraDataSynchronizer.h"

#include <functional>
#include <memory>

namespace qglviewer {
class Camera;
}

namespace Qvx {

class DataModifier;
class ICameraDocument;

namespace ecs {
struct World;
}

// What the resolution-gate overlay shows.
struct CameraGateState
{
    Object camera; // empty: the gate hides
    float opacity = 1.f;
    bool shown = false;
    // The margin the gate leaves: it spans (1 − margin) of the view's half extent in its limiting direction.
    static constexpr float kMargin = 0.02f;
};

class CameraDataSynchronizer : public ICameraDataSynchronizer
{
    Q_OBJECT

public:
    // `viewerCamera` and `document` outlive the synchronizer; `viewerSettings` gives the current viewer
    // settings object (its "cameraFrameSettings") for applyCameraFrameSettings. Brings both sides in step once,
    // after the document's load state: read or created empty, the view takes the selected camera; filled by an
    // initialiser, the default camera takes the view.
    CameraDataSynchronizer(qglviewer::Camera* viewerCamera, ecs::World& world, ICameraDocument* document,
        std::function<Object()> viewerSettings = {});
    ~CameraDataSynchronizer() override;

    // Document -> viewer: the selected camera's placement and projection, fitted to the gate.
    void applySelectedCamera();
    // Viewer -> `camera`, through `modifier` (one macro of five members; nothing for an empty or busy camera).
    void storeViewerCamera(const Object& camera, DataModifier& modifier);
    // The viewer projection refitted to the selected camera's gate (when its "features" bit 0 is set).
    void fitResolutionGate();
    // Copies the view into the default camera and selects it, in one batch without undo; false when the
    // default camera already is the selected one or on a data error.
    bool switchToDefaultCamera();
    // The gate's opacity and shown flag from the viewer settings' "cameraFrameSettings".
    void updateCameraFrameSettings(const Object& viewerSettings);
    bool hasSelectedCamera() const;
    Object selectedCamera() const;
    const CameraGateState& gate() const;

    // The fraction of the view a film of aspect `filmAspect` occupies inside the gate of a view of aspect
    // `viewAspect`: 1 for a film aspect of 0, else (1 − margin), times viewAspect / filmAspect when the film is
    // wider than the view.
    static float gateFitFactor(float filmAspect, float viewAspect);
    // fov unchanged when k is exactly 1, else 2·atan(tan(fov / 2) / k).
    static float scaledFieldOfView(float fieldOfView, float k);
    // Sets the orthographic coefficient so that the half height at the pivot point becomes h / 2.
    static void setOrthoHeight(qglviewer::Camera& camera, double height);
    // The orthographic coefficient times the depth of the pivot point.
    static double orthoHalfHeight(const qglviewer::Camera& camera);

    // ICameraDataSynchronizer
    void applyCameraFrameSettings() override;
    void refreshProjection() override;
    bool switchToDefaultCamera(QString* previousLabel) override;
    void selectCamera(const QString& label) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
