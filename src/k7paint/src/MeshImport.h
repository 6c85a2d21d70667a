#pragma once

#include "data/src/Object.h"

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

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The filter of mesh files for file dialogs.
QString meshFileDialogFilter();

// Asks for a mesh file, starting in `startPath` or where the last choice was made; empty when cancelled.
QString selectMeshFile(QWidget* parent, const QString& startPath);

namespace detail {
// The dialog selectMeshFile opens: (parent, caption, folder, filter) -> chosen path. Tests replace it.
using OpenFileDialog = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
void setOpenFileDialog(OpenFileDialog dialog);
} // namespace detail

} // namespace Qvx
