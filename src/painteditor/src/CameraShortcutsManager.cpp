/*
 * Rebuilds a viewer's camera bindings from the user's current shortcuts, using a table that maps
 * binding names to viewer actions. The constructor fills the table once; applyMouseBindings uses
 * it both to decide whether a changed name matters and to walk over the bindings to install. The
 * shortcuts themselves are not kept here, so each call that gets past the name check reads them
 * afresh.
 */
#include "painteditor/src/CameraShortcutsManager.h"

#include "k7settings/src/ShortcutSettings.h"

#include <QGLViewer/qglviewer.h>

namespace Qvx {

namespace {

// Zoom falls into the default case, so a double click with the zoom binding shows the entire
// scene.
QGLViewer::ClickAction doubleClickActionOf(int action)
{
    switch (action) {
    case QGLViewer::ROTATE:
        return QGLViewer::ALIGN_CAMERA;
    case QGLViewer::TRANSLATE:
        return QGLViewer::CENTER_SCENE;
    default:
        return QGLViewer::SHOW_ENTIRE_SCENE;
    }
}

} // namespace

CameraShortcutsManager::CameraShortcutsManager()
{
    cameraActions_.insert(QStringLiteral("CAMERA_ROTATE"), QGLViewer::ROTATE);
    cameraActions_.insert(QStringLiteral("SNAP_CAMERA_ROTATE"), QGLViewer::ROTATE);
    cameraActions_.insert(QStringLiteral("CAMERA_TRANSLATE"), QGLViewer::TRANSLATE);
    cameraActions_.insert(QStringLiteral("TRACKPAD_CAMERA_TRANSLATE"), QGLViewer::TRANSLATE);
    cameraActions_.insert(QStringLiteral("CAMERA_ZOOM"), QGLViewer::ZOOM);
}

CameraShortcutsManager::~CameraShortcutsManager() = default;

void CameraShortcutsManager::applyMouseBindings(QGLViewer* viewer, const QString& changedBinding) const
{
    if (!viewer || (!cameraActions_.contains(changedBinding) && changedBinding != QLatin1String("ALL_MOUSE_BINDINGS")))
        return;
    // Clearing drops the click and wheel bindings along with the mouse ones, so a single changed
    // name means reinstalling the whole table.
    viewer->clearMouseBindings();
    for (auto entry = cameraActions_.cbegin(); entry != cameraActions_.cend(); ++entry) {
        int key = 0;
        int buttons = 0;
        Qt::KeyboardModifiers modifiers;
        currentMouseShortcut(entry.key(), key, modifiers, buttons);
        // Without a mouse button nothing is installed for the name; for CAMERA_ZOOM that includes
        // its wheel binding.
        if (buttons == 0)
            continue;
        const auto action = QGLViewer::MouseAction(entry.value());
        const auto heldKey = Qt::Key(key);
        const auto button = Qt::MouseButton(buttons);
        viewer->setMouseBinding(heldKey, modifiers, button, QGLViewer::CAMERA, action, true);
        if (action == QGLViewer::ZOOM)
            viewer->setWheelBinding(heldKey, modifiers, QGLViewer::CAMERA, QGLViewer::ZOOM, true);
        viewer->setMouseBinding(heldKey, modifiers, button, doubleClickActionOf(action), true, Qt::NoButton);
    }
    // The wheel alone always zooms, whatever the bindings.
    viewer->setWheelBinding(Qt::Key(0), Qt::NoModifier, QGLViewer::CAMERA, QGLViewer::ZOOM, true);
}

} // namespace Qvx
