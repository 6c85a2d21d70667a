#pragma once

// The controller of the painting workspace. Start-up makes it once the main window exists: its central widget
// "MainWidget" holds the context tool bar, the splitter of the two viewers and an 8-pixel progress bar of the
// engine's computations. When the application has started it builds its panels ("Properties", the tool
// selector, "Texture Set Settings", "Layers"), the viewer core and the viewers, and wires them to the
// application state. From then on it follows the project (open, about to close), the application state
// (document, scene URL, edited stack, edition target, edited action, material shaders, posted events), and keeps
// the open project's paint document, the mesh scene the viewers show and the entity world in step.
//
// Collaborators that other modules bring come through PaintEditorPanels::installed() and
// PaintViewerCoreServices::installed(); an absent one is skipped. GUI thread only.
#include "data/src/Object.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "painteditor/src/PaintEditorPlugin.h"

#include <QObject>
#include <functional>
#include <memory>

class QProgressBar;
class QSplitter;
class QWidget;

namespace Qvx {

class AbstractArchive;
struct ApplicationEntity;
class DocumentEditor;
class EditionTargetProperties;
class PaintDocument;
class PaintEditorSettings;
class PaintEditorToolBar;
class PaintViewerCore;
class ResourceShader;
class ToolEditor;
class ViewersLayoutManager;
struct ProjectSettings;

namespace ecs {
struct World;
}

// The paint editor's panels of other modules; an empty factory (or one answering null) leaves its place empty.
struct PaintEditorPanels
{
    // The texture-set list, on the viewer core; the editor enables it while a project is open and shows the
    // application state's document in it.
    std::function<QWidget*(PaintViewerCore*)> createTextureSetList;
    // The controller of the list's edits, on the application state's undo stack; its slots are connected to
    // the list's signals by name.
    std::function<QObject*(QWidget* list)> createTextureSetController;
    // The display settings' shader of an id ("shaderUrl" of that entry of their "shaders" list); null when none.
    std::function<ResourceShader*(quint64 shaderId)> findShader;

    static PaintEditorPanels& installed();
};

class PaintEditor : public QObject
{
    Q_OBJECT

public:
    // The types the viewer plug-ins' registration reads.
    using World = ecs::World;
    using PluginBase = PaintEditorPlugin;
    using PluginFactory = PaintEditorPluginFactory;

    PaintEditor();
    ~PaintEditor() override;

    // Makes the plug-in with the world and keeps it; its tool-bar widget joins the tool bar. Throws
    // std::bad_function_call for an empty factory.
    PaintEditorPlugin* addPlugin(const PluginFactory& factory);
    PaintEditorPlugin* registerPlugin(const PluginFactory& factory) { return addPlugin(factory); }
    ecs::World& world();
    // The application's entity and, while a project's scene is shown, its document entities; never null.
    const ApplicationEntity* applicationEntity() const;

    QWidget* mainWidget() const;
    PaintEditorToolBar* toolBar() const;
    QSplitter* splitter() const;
    QProgressBar* progressBar() const;
    // Null before the application has started.
    PaintViewerCore* viewerCore() const;
    ViewersLayoutManager* layoutManager() const;
    DocumentEditor* documentEditor() const;
    ToolEditor* toolEditor() const;
    EditionTargetProperties* editionTargetProperties() const;
    PaintEditorSettings* viewerState() const;
    // Null while no project is open.
    PaintDocument* paintDocument() const;

public slots:
    void onLoadProjectSettings(const Qvx::AbstractArchive& archive, Qvx::ProjectSettings* settings);
    void onApplicationStarted();
    void onProjectOpened(const Qvx::ProjectOpenedFlags& flags);
    void onProjectAboutToClose();
    void onDocumentChanged();
    void onSceneUrlChanged(QString url);
    void onEditedStackChanged(Qvx::Object stack);
    void onMaterialShaderChanged(Qvx::Object material);
    void onSceneLoaded();
    void onShaderChanged(quint64 shaderId, const Qvx::ResourceShader* shader);

public:
    class Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
