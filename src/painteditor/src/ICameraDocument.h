#pragma once

// What the camera data synchronizer asks of the project's camera settings document, which the camera module
// brings: its root ("defaultCamera", the default camera object; "selectedCamera", a weak reference to the
// selected one), how it was made, the labels of its cameras, and its two change signals. Camera objects are of
// class CameraTransformationData ("type", "position", "rotation", "focalLength", "filmSize",
// "orthographicHeight", "features"). Until that module installs one, no synchronizer is made.
//
// Threads: the GUI thread only.
#include "data/src/Object.h"

#include <QObject>
#include <QString>

namespace Qvx {

class ICameraDocument : public QObject
{
    Q_OBJECT

public:
    enum LoadState : int
    {
        NotLoaded = 0,
        CreatedEmpty = 1,
        ReadFromProject = 2,
        // Created and filled by an initialiser, as for a new project.
        Initialized = 3,
    };

    using QObject::QObject;
    ~ICameraDocument() override = default;

    virtual int loadState() const = 0;
    // Invalid while no project is open.
    virtual Object root() const = 0;
    // The label of a camera (shown in the viewer's notice), and the camera of a label (empty when none).
    virtual QString labelOf(const Object& camera) const = 0;
    virtual Object cameraOf(const QString& label) const = 0;

    // The selected camera; an empty handle when there is none.
    Object selectedCamera() const
    {
        const Object document = root();
        return document.isValid() ? document.getObject("selectedCamera") : Object();
    }

    // The document installed by the camera module, null while none is; not owned.
    static ICameraDocument* installed();
    static void install(ICameraDocument* document);

signals:
    void selectedCameraChanged(const Qvx::Object& camera);
    void selectedCameraPropertiesChanged(const Qvx::Object& camera);
};

} // namespace Qvx
