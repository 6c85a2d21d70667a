#pragma once

// The camera behaviour the viewers share: the repair of a corrupted camera position, the mouse sensitivities of
// the camera frames, the rotation mode of the 3D view, the cycling of the selected scene camera, and the cameras
// saved with the project (group "QGLViewer", one sub-group per viewer's object name, key "domDocument": the
// viewer's libQGLViewer state without its window geometry).
//
// Threads: the GUI thread only.
#include "data/src/Object.h"

#include <QList>
#include <QString>

class QGLViewer;

namespace Qvx {

class ICameraDocument;
class MemorySettings;
class PaintViewer;

class ViewerCameras
{
public:
    // The sensitivities the camera frames get, signed; libQGLViewer's defaults until the general settings exist.
    struct Sensitivities
    {
        double rotation = 1.0;
        double zoom = 1.0;
        double wheel = 1.0;

        // From the general settings: the zoom is negated unless inverted, the wheel negated when inverted.
        static Sensitivities fromSettings(double rotation, double zoom, bool invertZoom, double wheel, bool invertWheel)
        {
            return { rotation, invertZoom ? zoom : -zoom, invertWheel ? -wheel : wheel };
        }
    };

    // A non-finite "position" is logged; the default camera's is then set to (0, 0, 0). False when the position
    // was not finite (or could not be read).
    static bool checkCameraPosition(const Object& camera, const Object& defaultCamera);
    static void applySensitivities(QGLViewer& viewer, const Sensitivities& sensitivities);
    // The 3D view's frame rotates around the up vector in constrained mode (1); the texture view's never does.
    static void applyCameraMode(QGLViewer& viewer, bool textureView, int mode);

    // Selects the camera the next (or previous) camera command gives: default, first, ..., last, default, from
    // the document's "defaultCamera" and "sceneCameras". A selected camera that is not listed counts as the
    // default camera. False (nothing selected) without a root or without scene cameras.
    static bool stepSelectedCamera(ICameraDocument& document, bool next);

    // The viewer's libQGLViewer state as text: doctype "QGLVIEWER", no "Geometry", indent 1.
    static QString stateText(QGLViewer& viewer);
    static void saveViewersState(MemorySettings& settings, const QList<PaintViewer*>& viewers);
    // A missing or unparsable state gives that viewer its default camera; the sensitivities are applied again
    // because the saved state carries those of the project.
    static void restoreViewersState(
        MemorySettings& settings, const QList<PaintViewer*>& viewers, const Sensitivities& sensitivities);
};

} // namespace Qvx
