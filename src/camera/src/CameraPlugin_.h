#pragma once

// The camera module's one application-wide object: it makes the camera document of the project being opened
// (when the viewer settings ask for it), deletes it when the project closes, keeps for every scene camera whether
// it still matches the mesh scene's camera of its name ("CameraModifiedState"), hands the selected camera to the
// post effects, and says through its signals which camera is selected and what changed. GUI thread only.

#include "camera/src/CameraSettingsDocument.h"
#include "data/src/Object.h"

#include <QObject>
#include <functional>
#include <memory>

namespace Qvx {

class CamerasModel;
class ResourceScene;

class CameraPlugin_ : public QObject
{
    Q_OBJECT

public:
    CameraPlugin_();
    ~CameraPlugin_() override;

    // The one plug-in, or null before start-up makes it and after shut-down.
    static CameraPlugin_* instance();

    // The camera document of the core application's current project (none: a document of no project), replacing
    // the previous one; `migrate` fills a project without cameras from an older layout.
    void createDocument(CameraSettingsDocument::MigrationCallback migrate = {});

    // Null without a document.
    Object rootObject() const;
    Object selectedCamera() const;
    Object defaultCamera() const;
    CameraSettingsDocument::State documentState() const;
    // The one model every camera selector shows, made on the first call, without parent; kept until the plug-in
    // goes.
    CamerasModel* camerasModel();

    // Where the project's mesh scene is found for the modified state; without it (or when it returns null) a
    // scene camera counts as modified once edited after the last refresh.
    void setSceneLookup(std::function<ResourceScene*()> lookup);

    // Re-reads the scene cameras: their watchers, their reference content and "CameraModifiedState".
    void refreshSceneCameras();

signals:
    void selectedCameraChanged(Qvx::Object camera);
    void selectedCameraPropertiesChanged(Qvx::Object camera);
    void cameraPropertiesChanged(Qvx::Object camera);
    void camerasListChanged();

public slots:
    void onProjectAboutToClose();

private:
    void onCameraDataChanged(const Object& camera);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
