#pragma once

#include "data/src/Object.h"
#include "resources/src/MeshFileFilter.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QAction;
class QWidget;

namespace Qvx {

class SceneDoc;

// Gives every open project its mesh: on project open it builds the scene resource from the new project's
// mesh file or from the scene stored in the project, imports the baked mesh maps as the project's texture
// images, registers the scene document and publishes the scene URL in the application state. Created once
// at start-up, after the core application. Main thread only.
class MeshImport : public QObject
{
    Q_OBJECT

public:
    MeshImport();
    ~MeshImport() override;

    // "Project Configuration...", enabled while a stack is edited; the main window puts it in its Edit menu.
    QAction* configureAction() const;
    SceneDoc* sceneDocument() const;

public slots:
    void onProjectOpened();
    void onProjectAboutToClose();
    void onEditedStackChanged(const Qvx::Object& stack);
    // "Project Configuration...": the project configuration dialog, with `meshUrl` proposed as the new mesh
    // (none from the menu). A new mesh loads on the loading thread and replaces the project's scene only
    // once loaded and valid; normal-map and tangent-space changes wait for it, or apply at once without one.
    void onEditMeshSettings(const QUrl& meshUrl = QUrl());
    // The pending scene has loaded (or failed to).
    void onMeshLoaded();
    // A save or close is about to lock the project: it waits, behind a box the user cannot close, until a
    // running re-import ends.
    void onProjectLock();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The name of a re-imported scene: imported_scene -> imported_scene_2 -> imported_scene_3; a trailing number
// (blanks after it allowed) is counted up.
QString nextSceneName(const QString& name);

// Asks for a mesh file, starting in `startPath` or where the last choice was made; empty when cancelled.
QString selectMeshFile(QWidget* parent, const QString& startPath);

namespace detail {
// The dialog selectMeshFile opens: (parent, caption, folder, filter) -> chosen path. Tests replace it.
using OpenFileDialog = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
void setOpenFileDialog(OpenFileDialog dialog);
} // namespace detail

} // namespace Qvx
