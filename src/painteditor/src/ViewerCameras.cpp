/*
 * Checks, steers and persists the cameras of the paint viewers through static functions that keep
 * no state of their own. Position checks and camera stepping work on project objects and turn a
 * DataException into a logged false. Sensitivities and rotation mode are written straight to the
 * manipulated frame of a QGLViewer. Saving and restoring walk the viewers with the same nested
 * group names, so a viewer finds its state again only under an unchanged object name.
 */
#include "painteditor/src/ViewerCameras.h"

#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "log/src/LogManager.h"
#include "painteditor/src/ICameraDocument.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "painteditor/src/PaintViewer.h"
#include "utils/src/MemorySettings.h"

#include <QDomDocument>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QGLViewer/qglviewer.h>
#include <cmath>

namespace Qvx {

// True means the position was finite as read. The default camera still yields false after its
// position is reset, so the result reports the state found, not the state left behind.
bool ViewerCameras::checkCameraPosition(const Object& camera, const Object& defaultCamera)
{
    try {
        const PaintData::Float3 position = camera.getFloat3Member("position");
        // One NaN or infinite component is enough to reject the whole position.
        if (std::isfinite(position.x()) && std::isfinite(position.y()) && std::isfinite(position.z()))
            return true;
        const bool isDefault = camera == defaultCamera;
        logDebugError(PaintEditorChannel::PaintViewer) << QStringLiteral("Camera (%1) position has been detected as corrupted")
                                              .arg(isDefault ? QStringLiteral("default camera")
                                                             : QStringLiteral("scene camera"));
        if (!isDefault)
            return false;
        logWarning(PaintEditorChannel::PaintViewer, QStringLiteral("Corrupted Camera Data. Data will be restored to default position."));
        Object repaired = camera;
        repaired.setPrimitive("position", Primitive(PaintData::Float3(0.f, 0.f, 0.f)));
    } catch (const DataException& error) {
        logDebugError(PaintEditorChannel::PaintViewer) << QString::fromUtf8(error.what());
    }
    return false;
}

void ViewerCameras::applySensitivities(QGLViewer& viewer, const Sensitivities& sensitivities)
{
    qglviewer::ManipulatedCameraFrame* frame = viewer.camera()->frame();
    frame->setRotationSensitivity(sensitivities.rotation);
    frame->setZoomSensitivity(sensitivities.zoom);
    frame->setWheelSensitivity(sensitivities.wheel);
}

// Called with mode 1 for the 3D view this turns the constraint on; any other mode, or the texture
// view, turns it off explicitly, so a constraint set earlier does not linger.
void ViewerCameras::applyCameraMode(QGLViewer& viewer, bool textureView, int mode)
{
    viewer.camera()->frame()->setRotatesAroundUpVector(mode == 1 && !textureView);
}

// The default camera acts as an extra stop between the last and the first scene camera. With three
// cameras, next goes from index 2 to the default and then to 0, while previous goes from 0 to the
// default and then to 2. With a single camera both directions alternate between it and the
// default.
bool ViewerCameras::stepSelectedCamera(ICameraDocument& document, bool next)
{
    try {
        const Object root = document.root();
        if (!root.isValid())
            return false;
        QList<Object> cameras;
        for (auto [it, end] = root.objects("sceneCameras"); it != end; ++it)
            cameras.append(*it);
        const int n = cameras.size();
        if (n == 0)
            return false;
        const Object defaultCamera = root.getObject("defaultCamera");
        const Object selected = document.selectedCamera();
        // Not listed (the default camera, or a stale selection): stepping starts from the default camera.
        const int i = selected == defaultCamera ? -1 : cameras.indexOf(selected);
        Object chosen;
        if (i < 0)
            chosen = cameras.at(next ? 0 : n - 1);
        else if (i == (next ? n - 1 : 0))
            chosen = defaultCamera;
        else
            chosen = cameras.at(next ? i + 1 : i - 1);
        // A selection is no edit of the project: no undo step.
        DataModifier immediate;
        // The write goes to the root's "selectedCamera", and true is returned only once it has
        // passed without an exception.
        immediate.setObject(root, QStringLiteral("selectedCamera"), chosen);
        return true;
    } catch (const DataException& error) {
        logDebugError(PaintEditorChannel::PaintViewer) << __FILE__ << __LINE__ << error.what();
        return false;
    }
}

QString ViewerCameras::stateText(QGLViewer& viewer)
{
    QDomDocument document(QStringLiteral("QGLVIEWER"));
    QDomElement element = viewer.domElement(QStringLiteral("QGLViewer"), document);
    // The window geometry belongs to the layout, not to the project.
    const QDomElement geometry = element.firstChildElement(QStringLiteral("Geometry"));
    if (!geometry.isNull())
        element.removeChild(geometry);
    // domElement creates the element with this document but does not insert it; without the append
    // the text would lack the viewer's state.
    document.appendChild(element);
    return document.toString(1);
}

void ViewerCameras::saveViewersState(MemorySettings& settings, const QList<PaintViewer*>& viewers)
{
    // Each beginGroup needs its endGroup, otherwise the next viewer would be nested inside the
    // previous one. Viewers sharing an object name would write to the same key, the last one
    // winning.
    settings.beginGroup(QStringLiteral("QGLViewer"));
    for (PaintViewer* viewer : viewers) {
        settings.beginGroup(viewer->objectName());
        settings.setValue(QStringLiteral("domDocument"), stateText(*viewer));
        settings.endGroup();
    }
    settings.endGroup();
}

void ViewerCameras::restoreViewersState(
    MemorySettings& settings, const QList<PaintViewer*>& viewers, const Sensitivities& sensitivities)
{
    settings.beginGroup(QStringLiteral("QGLViewer"));
    for (PaintViewer* viewer : viewers) {
        settings.beginGroup(viewer->objectName());
        viewer->restoreCameraState(settings.value(QStringLiteral("domDocument")).toString());
        settings.endGroup();
        // Has to come after restoreCameraState, which would otherwise overwrite the values just
        // set.
        applySensitivities(*viewer, sensitivities);
    }
    settings.endGroup();
}

} // namespace Qvx
