#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class QGLViewer;

namespace Qvx {

// Turns the user's camera mouse bindings of the shortcut settings into libQGLViewer bindings of a viewer:
// rotate, translate and zoom with their double-click actions, the wheel zoom of the zoom binding, and always
// the plain wheel zoom. The viewer applies it when it is made ("ALL_MOUSE_BINDINGS") and whenever the user
// changes a mouse binding. GUI thread only.
class CameraShortcutsManager : public QObject
{
    Q_OBJECT

public:
    CameraShortcutsManager();
    ~CameraShortcutsManager() override;

    // Reinstalls the viewer's camera bindings when `changedBinding` is one of them or "ALL_MOUSE_BINDINGS";
    // any other name leaves the viewer alone.
    void applyMouseBindings(QGLViewer* viewer, const QString& changedBinding) const;

private:
    // By binding name: the order in which the bindings are installed (a later one wins a shared combination).
    QMap<QString, int> cameraActions_;
};

} // namespace Qvx
