/*
 * Builds the painting editor and connects its parts to the application. Construction lays out the
 * toolbar, splitter and progress bar; the viewers, editors and most connections follow once the
 * application has started, and each opened project then brings its own document and scene
 * synchronizer. The document and the scene can arrive in either order, so their handlers meet in
 * Impl_::updateScene, which compares what is there and acts on it. Changes of the edited action,
 * stack, target and symmetry settings are passed on as events through the entity world. Impl_'s
 * destructor fixes the order in which the parts are released, as many hold plain pointers to
 * others.
 */
#include "painteditor/src/PaintEditor.h"

#include "archive/src/AbstractArchive.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "dataviews/src/AbstractDataView.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7MainWindow.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "log/src/LogManager.h"
#include "painteditor/src/ActionEditor.h"
#include "painteditor/src/CameraOptions.h"
#include "painteditor/src/DefaultDockArrangement.h"
#include "painteditor/src/DisplaySettingsPanels.h"
#include "painteditor/src/DocumentEditor.h"
#include "painteditor/src/DocumentTexturesCache.h"
#include "painteditor/src/EditionEvents.h"
#include "painteditor/src/EditionTargetProperties.h"
#include "painteditor/src/EditorPreviews.h"
#include "painteditor/src/EngineProgressBar.h"
#include "painteditor/src/GraphicsScene.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/LayersStackStateDocument.h"
#include "painteditor/src/LazyModifier.h"
#include "painteditor/src/PaintDocument.h"
#include "painteditor/src/PaintEditorEntities.h"
#include "painteditor/src/PaintEditorSettings.h"
#include "painteditor/src/PaintEditorToolBar.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/PaintViewerCoreServices.h"
#include "painteditor/src/SceneMaterialImport.h"
#include "painteditor/src/SceneSynchronizer.h"
#include "painteditor/src/ToolEditor.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsFactory.h"
#include "painteditor/src/ViewersLayoutManager.h"
#include "renderer/src/Events.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "utils/src/SignalConnections.h"

#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>
#include <typeinfo>
#include <utility>

namespace Qvx {

namespace {

const LogChannel& editorChannel()
{
    static const LogChannel channel = QStringLiteral("Paint editor");
    return channel;
}

const char* const kSourcePath = "..\\src\\painteditor\\src\\painteditor";

// The stacks the shader's default program declares, read under its read lock.
QList<const ShaderStackDeclaration*> shaderStacks(ResourceShader& shader, std::vector<ShaderStackDeclaration>& kept)
{
    // The declarations are copied while the lock is held, so they can still be used after it is
    // released. If the lock is not granted, the result is an empty list.
    kept.clear();
    if (shader.tryLockForRead()) {
        // Stages are read in order and repeats are kept: one stage with 1 stack and another with 2
        // give 3 declarations.
        for (const OGLHelpers::ShaderDescription& stage : shader.program(0, 0))
            for (const ShaderStackDeclaration& stack : stage.stacks.items)
                kept.push_back(stack);
        shader.unlock();
    }
    QList<const ShaderStackDeclaration*> declarations;
    // A second loop, because pointers taken while the vector still grows would dangle after a
    // reallocation. The returned pointers lead into `kept`, which the caller must keep alive and
    // unchanged while it uses the list.
    for (const ShaderStackDeclaration& stack : kept)
        declarations.append(&stack);
    return declarations;
}

} // namespace

// One set of hooks for the whole program. The texture set list and its controller are asked for
// once, at application start, so they must be installed before that; the shader lookup is read at
// each shader change.
PaintEditorPanels& PaintEditorPanels::installed()
{
    static PaintEditorPanels panels;
    return panels;
}

// A QObject as the receiver of its connections, released with the editor.
class PaintEditor::Impl_ : public QObject
{
public:
    PaintEditor* editor = nullptr;
    // Declared ahead of the parts built on it, so it is destroyed after them.
    ecs::World world;
    // The open project in the entity world, for the viewport editors and the entities inspector.
    std::unique_ptr<ApplicationEntity> application = std::make_unique<ApplicationEntity>(world);
    // May contain null entries, since a factory is allowed to return nothing; loops over it have
    // to check.
    std::vector<std::unique_ptr<PaintEditorPlugin>> plugins;
    std::unique_ptr<PaintViewerCore> viewerCore;
    std::unique_ptr<DocumentEditor> documentEditor;
    // Guarded pointers, because a Qt parent may delete these widgets first; the destructor then
    // deletes null, which does nothing.
    QPointer<ActionEditor> actionEditor;
    QPointer<LayerPropertiesEditor> layerProperties;
    std::unique_ptr<EditionTargetProperties> editionTargetProperties;
    std::unique_ptr<ToolEditor> toolEditor;
    std::unique_ptr<PaintEditorSettings> viewerState;
    std::unique_ptr<PaintDocument> paintDocument;
    // The scene named by the state, possibly still loading. It is pinned for as long as it is kept
    // here, so each replacement or release has to unpin it.
    WeakResourcePtr scene;
    std::unique_ptr<ViewersLayoutManager> layoutManager;
    QPointer<QWidget> mainWidget;
    // This pointer, the toolbar and the splitter are plain because the layout makes them children
    // of the main widget, which deletes them.
    EngineProgressBar* progressBar = nullptr;
    PaintEditorToolBar* toolBar = nullptr;
    QSplitter* splitter = nullptr;
    QPointer<QWidget> textureSetList;
    // The "Display Settings" dock the core reads; the main window owns it.
    QPointer<ViewerSettings> viewerSettings;
    std::unique_ptr<QObject> textureSetController;
    std::unique_ptr<SceneSynchronizer> sceneSync;

    // Users go before what they use: the controller before its list, the synchronizer and the
    // layout manager before the viewer core, and the paint document before the core that its save
    // callback captured. The entity world is a member and outlives this body. A new part belongs
    // in this sequence ahead of everything it points to.
    ~Impl_() override
    {
        textureSetController.reset();
        delete textureSetList.data();
        sceneSync.reset();
        layoutManager.reset();
        // The lock fails when the resource is already gone, and then there is no pin to give back.
        if (LockedRef<AbstractResource> held = scene.lock())
            held->unpin();
        scene.reset();
        paintDocument.reset();
        viewerState.reset();
        toolEditor.reset();
        editionTargetProperties.reset();
        delete layerProperties.data();
        delete actionEditor.data();
        documentEditor.reset();
        viewerCore.reset();
        plugins.clear();
        application.reset();
    }

    // Null without a scene or once it was released. A scene returned here may not be loaded yet.
    ResourceScene* heldScene() const
    {
        if (scene.isReleased())
            return nullptr;
        return dynamic_cast<ResourceScene*>(scene.rawPointer());
    }

    void setPaintDocument(std::unique_ptr<PaintDocument> document)
    {
        // The previous document's context lives until the state has let go of it: the state's signals reach
        // the viewers' engine integration, which still reads that context until the viewers close.
        const std::unique_ptr<PaintDocument> previous = std::exchange(paintDocument, std::move(document));
        K7AppState* state = K7AppState::instance();
        if (paintDocument) {
            // Captured as a plain pointer. It stays valid because the destructor releases the
            // document, and this callback with it, before the viewer core.
            PaintViewerCore* core = viewerCore.get();
            // The engine's results are the project's texture cache: written with every save of the document.
            paintDocument->setSaveCallback([core](AbstractArchive* target, const Object& root) {
                // Without a scene in the viewers there are no computed textures to store, so the
                // save goes on without writing the cache.
                if (!target || !core || !core->graphicsScene() || !core->graphicsScene()->textureSetMaterials())
                    return;
                DocumentTexturesCache::save(*target, *core->graphicsScene()->textureSetMaterials(), root);
            });
            state->setDocument(paintDocument->dataContext()->root());
        } else {
            state->setDocument(Object());
        }
        // The list comes from an installed hook and can be another kind of widget; just a data
        // view is given the document.
        if (auto* view = qobject_cast<AbstractDataView*>(textureSetList.data()))
            view->setData(state->document());
    }

    // Brings the viewers in step with the paint document and the held scene: they show the scene once both
    // exist and it is loaded, with its materials matched to texture sets, their usage marked and their shaders
    // applied; they let it go when either goes.
    void updateScene()
    {
        // There is no synchronizer before the application has started, so an early call does
        // nothing.
        if (!sceneSync)
            return;
        // The scene is handed over first, a null one included: that is how the synchronizer learns
        // that the earlier scene has gone.
        sceneSync->setScene(heldScene());
        sceneSync->updateScene();
        if (layoutManager && !sceneSync->needsSetUp())
            layoutManager->setActionsEnabled(true);
    }

    // The open project's symmetry settings to the viewport editors; a record without them reads as none.
    void publishSymmetrySettings()
    {
        // Starts as null and is published even if it stays so, because the null object tells the
        // viewport editors to drop the settings of an earlier project.
        Object settings;
        const Object data = viewerSettings ? viewerSettings->data() : Object();
        if (data.isValid()) {
            try {
                settings = data.getObject("symmetrySettings");
            } catch (const DataException&) {
                settings = Object();
            }
        }
        const DuplicationSettingsChanged opened { settings };
        world.dispatcher.publish(opened);
    }

    void publishEditionTarget(const Object& target)
    {
        // The target travels with the undo stack that belongs to it, so a receiver does not have
        // to look the stack up itself.
        const EditionTargetChangedEvent event { target, K7AppState::instance()->undoStackFor(target) };
        world.dispatcher.publish(event);
    }

    // The texture set owning the edited stack to the viewport editors; empty without a stack, and for a stack
    // outside a texture set (a throw out of the slot would end the application).
    void publishEditedMaterial(const Object& stack)
    {
        // An empty handle by default, published as it is when no texture set is found, so
        // receivers forget the one before.
        DataHandle<PaintData::DataMaterial> material;
        try {
            const Object parent = stack.isNull() ? Object() : stack.parent();
            // The test is on the type of the parent's instance: a stack whose parent is something
            // other than a DataMaterial counts as having no texture set.
            if (!parent.isNull() && dynamic_cast<PaintData::DataMaterial*>(parent.instance()))
                material = DataHandle<PaintData::DataMaterial>(parent);
        } catch (const DataException& error) {
            logDebugError(editorChannel()) << kSourcePath << error.what();
        }
        const EditedMaterialChanged event { material };
        world.dispatcher.publish(event);
    }

    // Called at application start and again for each opened project. The callbacks capture this
    // object or look the project up at each call, while the resource context is read once here,
    // and so a new project needs a new synchronizer.
    void makeSceneSynchronizer()
    {
        SceneSynchronizer::Context context;
        context.documentRoot = [this] { return paintDocument ? paintDocument->dataContext()->root() : Object(); };
        context.createTextureSet = [this](uint64_t uid, const QByteArray& name) {
            return paintDocument ? paintDocument->createMaterialFromDefault(uid, name) : Object();
        };
        K7PaintProject* project = K7CoreApplication_::instance()->project();
        // A plain pointer fixed at this moment, null when no project is open.
        context.resources = project ? project->resourceContext() : nullptr;
        // Asks for the current project at each call, so it returns null rather than a stale
        // archive after a project has closed.
        context.archive = [] {
            K7PaintProject* current = K7CoreApplication_::instance()->project();
            return current ? current->archive() : nullptr;
        };
        context.viewerCore = viewerCore.get();
        context.application = application.get();
        context.resetViewersLayout = [this] {
            if (layoutManager)
                layoutManager->setActionsEnabled(true);
        };
        // A glTF material's own maps and factors become a new texture set's first layers.
        context.importMaterialLayers = sceneMaterialLayersHook(
            [this] { return heldScene(); }, [] { return K7CoreApplication_::instance()->project(); });
        // Null without the display settings dock, which is the case when another settings factory
        // was installed before the start.
        context.materialSettings = [this] {
            return viewerSettings ? viewerSettings->settingsData(ViewerMode::Material) : Object();
        };
        // The new synchronizer is complete before the assignment destroys the one before it.
        sceneSync = std::make_unique<SceneSynchronizer>(std::move(context));
    }

    // Makes the texture set's stacks match what the shader declares, then tells the viewers about
    // the outcome.
    void applyShader(const Object& material, ResourceShader& shader)
    {
        // Must live until applyShaderStacks() returns, as the list passed to it points into this
        // vector.
        std::vector<ShaderStackDeclaration> kept;
        MaterialPresenter(material).applyShaderStacks(shaderStacks(shader, kept));
        if (viewerCore) {
            // The stacks are read again from the texture set here, since the call above may have
            // changed them.
            viewerCore->onStacksChanged(MaterialPresenter(material).stacks());
            viewerCore->onMaterialShaderChanged(material);
        }
    }

    // Meant to run after stacks were re-declared. If the edited stack is no longer in use, editing
    // moves to the used stack of the given texture set; an edited stack that is still in use is
    // left alone.
    void ensureUsedEditedStack(const Object& material)
    {
        // The outputs are dropped whether or not the edited stack changes below, as they were
        // computed with the earlier stacks.
        if (viewerCore && viewerCore->engineIntegration() && viewerCore->graphicsScene())
            viewerCore->engineIntegration()->invalidateOutputs();
        K7AppState* state = K7AppState::instance();
        const Object stack = state->editedStack();
        // The type name is tested first, so isUsed() is not asked of an object that is no stack.
        const bool usable = stack.typeName() == "DataMaterialStack" && MaterialStackPresenter(stack).isUsed();
        if (!usable && MaterialPresenter(material).isValid())
            state->setEditedStack(MaterialPresenter(material).usedStack());
    }

    // The layers panel, showing the used stack of the texture set a resource was dropped on; null without a
    // panel or when the texture set has no stack to take the layer.
    ILayersStackPanel* panelForDrop(const Object& material)
    {
        ILayersStackPanel* panel = documentEditor ? documentEditor->layersPanel() : nullptr;
        if (!panel)
            return nullptr;
        K7AppState* state = K7AppState::instance();
        try {
            // A drop on the texture set already being edited, or one without a texture set, keeps
            // the current stack.
            if (material.isValid() && material != state->editedMaterial()) {
                const Object stack = MaterialPresenter(material).usedStack();
                if (!stack.isValid())
                    return nullptr;
                // The edited stack is switched before the panel is returned, so the caller's drop
                // goes into the stack of the texture set under the pointer.
                state->setEditedStack(stack);
            }
        } catch (const DataException& error) {
            logDebugError(editorChannel()) << kSourcePath << error.what();
            return nullptr;
        }
        return state->editedStack().isValid() ? panel : nullptr;
    }

    void onEventPosted(const K7Event* event)
    {
        // Only the exact type: a derived event carries another meaning.
        if (!event || typeid(*event) != typeid(InvalidateStacksRenderCache) || !viewerCore)
            return;
        EngineIntegration* engine = viewerCore->engineIntegration();
        if (!engine)
            return;
        // The cast needs no further check, because the exact type was compared above.
        for (const Object& stack : static_cast<const InvalidateStacksRenderCache*>(event)->stacks)
            engine->removeBackgroundStack(stack);
        // Without a scene there are no outputs to compute again; the background stacks are removed
        // all the same.
        if (viewerCore->graphicsScene())
            engine->invalidateOutputs();
    }

    void onComputationProgress(float progress) { progressBar->setProgress(progress); }

    void arrangeDefaultDocks(QMainWindow& window) const
    {
        // Looks among the window's direct children alone, so a dock of the same name nested deeper
        // is not picked up.
        const auto named = [&window](const char* name) {
            return window.findChild<QDockWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        };
        DefaultDocks docks;
        // Parts that do not exist are passed on as null instead of stopping the arrangement.
        docks.layers = documentEditor ? dockOf(documentEditor->layersDockContent()) : nullptr;
        docks.properties = editionTargetProperties ? editionTargetProperties->dock() : nullptr;
        docks.behindLayers
            = { documentEditor ? dockOf(documentEditor->textureSetSettings()) : nullptr, named("history") };
        docks.behindProperties = { named("ShaderSettings") };
        // The namespace is spelled out because this method has the same name and would hide the
        // free function.
        Qvx::arrangeDefaultDocks(window, docks);
    }
};

// Makes just the frame of the editor. The viewers and editors wait for onApplicationStarted(), so
// plugins can be added in between.
PaintEditor::PaintEditor()
    : impl_(std::make_unique<Impl_>())
{
    Impl_& d = *impl_;
    d.editor = this;
    d.mainWidget = new QWidget;
    d.mainWidget->setObjectName(QStringLiteral("MainWidget"));
    auto* layout = new QVBoxLayout(d.mainWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d.toolBar = new PaintEditorToolBar;
    layout->addWidget(d.toolBar, 0);
    d.splitter = new QSplitter;
    layout->addWidget(d.splitter, 1);
    d.progressBar = new EngineProgressBar;
    layout->addWidget(d.progressBar, 0);
    // Without a GUI application the main widget stays outside any window.
    if (K7GuiApplication_* gui = K7GuiApplication_::instance())
        gui->setCentralWidget(d.mainWidget);

    K7CoreApplication_* core = K7CoreApplication_::instance();
    // Connected already here, because reading a project's settings needs none of the parts made at
    // application start.
    connect(core, &K7CoreApplication_::loadProjectSettings, this, &PaintEditor::onLoadProjectSettings);
    connect(core, &K7CoreApplication_::applicationStarted, this, &PaintEditor::onApplicationStarted);
}

PaintEditor::~PaintEditor()
{
    impl_.reset();
}

// Has to be called before the application starts for the plugin to get its viewport widget, since
// those are collected once, in onApplicationStarted(). The toolbar widget is added at once.
PaintEditorPlugin* PaintEditor::addPlugin(const PluginFactory& factory)
{
    Impl_& d = *impl_;
    std::unique_ptr<PaintEditorPlugin> plugin = factory(d.world);
    PaintEditorPlugin* made = plugin.get();
    // The list takes ownership, a null result included; `made` remains valid for as long as the
    // editor does.
    d.plugins.push_back(std::move(plugin));
    if (made && d.toolBar) {
        // The toolbar takes the widget over, hence the release().
        if (std::unique_ptr<QWidget> widget = made->createToolBarWidget())
            d.toolBar->addWidget(PaintEditorToolBar::PluginsSection, widget.release());
    }
    return made;
}

ecs::World& PaintEditor::world()
{
    return impl_->world;
}

// Made together with the editor, so it is there before the application has started.
const ApplicationEntity* PaintEditor::applicationEntity() const
{
    return impl_->application.get();
}

QWidget* PaintEditor::mainWidget() const
{
    return impl_->mainWidget;
}

PaintEditorToolBar* PaintEditor::toolBar() const
{
    return impl_->toolBar;
}

QSplitter* PaintEditor::splitter() const
{
    return impl_->splitter;
}

QProgressBar* PaintEditor::progressBar() const
{
    return impl_->progressBar;
}

// Null until the application has started, as are the layout manager, the three editors and the
// viewer state below.
PaintViewerCore* PaintEditor::viewerCore() const
{
    return impl_->viewerCore.get();
}

ViewersLayoutManager* PaintEditor::layoutManager() const
{
    return impl_->layoutManager.get();
}

DocumentEditor* PaintEditor::documentEditor() const
{
    return impl_->documentEditor.get();
}

ToolEditor* PaintEditor::toolEditor() const
{
    return impl_->toolEditor.get();
}

EditionTargetProperties* PaintEditor::editionTargetProperties() const
{
    return impl_->editionTargetProperties.get();
}

PaintEditorSettings* PaintEditor::viewerState() const
{
    return impl_->viewerState.get();
}

// Null while no project is open, and replaced for each opened one.
PaintDocument* PaintEditor::paintDocument() const
{
    return impl_->paintDocument.get();
}

void PaintEditor::onLoadProjectSettings(const AbstractArchive& archive, ProjectSettings* settings)
{
    // Goes through a static method, so settings can be read from an archive while no paint
    // document exists.
    PaintDocument::loadProjectSettings(archive, settings);
}

void PaintEditor::onApplicationStarted()
{
    Impl_& d = *impl_;
    // The viewer core doubles as the mark that the start has been done, so a repeated signal
    // changes nothing.
    if (d.viewerCore)
        return;
    K7AppState* state = K7AppState::instance();
    PaintEditorPanels& panels = PaintEditorPanels::installed();

    d.actionEditor = new ActionEditor(1);
    d.layerProperties = new LayerPropertiesEditor;
    d.editionTargetProperties = std::make_unique<EditionTargetProperties>();
    d.editionTargetProperties->setTargetWidget(d.actionEditor, 1);
    d.editionTargetProperties->setTargetWidget(d.layerProperties, 2);

    d.toolEditor = std::make_unique<ToolEditor>();
    d.documentEditor = std::make_unique<DocumentEditor>();

    // Whichever display settings dock the core makes shows the real shader panel and view-mode list.
    installDisplaySettingsPanels();
    // The core keeps its own copy of the services: the "Display Settings" dock goes to this core only, and
    // settings installed before (the viewer tests') stay for the other cores.
    PaintViewerCoreServices& services = PaintViewerCoreServices::installed();
    // Taken before the factory is added, so that the assignment after the core's construction puts
    // back exactly what was there.
    const PaintViewerCoreServices installedServices = services;
    // A factory installed by someone else is respected: the core uses that one, viewerSettings
    // stays null, and the steps below that need the dock are skipped.
    const bool ownSettings = !services.createViewerSettings;
    if (ownSettings)
        installViewerSettingsFactory();
    d.viewerCore = std::make_unique<PaintViewerCore>(d.world);
    // Put back directly after the core has taken its copy, so a core made later does not find this
    // editor's factory.
    services = installedServices;
    if (ownSettings)
        d.viewerSettings = viewerSettingsDock();
    connect(d.viewerCore.get(), &PaintViewerCore::computationProgress, &d,
        [&d](float progress) { d.onComputationProgress(progress); });

    // Works on the viewer core, so it is made after it and is released before it in the
    // destructor.
    d.layoutManager = std::make_unique<ViewersLayoutManager>(d.splitter, d.viewerCore.get());
    d.makeSceneSynchronizer();

    auto* options = new QFrame;
    auto* optionsLayout = new QHBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->setSpacing(0);
    optionsLayout->addWidget(d.layoutManager->selectorFrame());
    optionsLayout->addWidget(d.viewerCore->cameraOptions().widget());
    d.toolBar->addWidget(PaintEditorToolBar::ViewportOptionsSection, options);
    // The core may have no lazy modifier, and the toolbar section is then left without a widget.
    if (LazyModifier* lazy = d.viewerCore->lazyModifier())
        d.toolBar->addWidget(PaintEditorToolBar::LazyMouseSection, lazy->widget());
    // The viewers' view-mode combo boxes list and choose the display settings' view modes.
    if (d.viewerSettings)
        for (PaintViewer* viewer : d.viewerCore->viewers())
            d.viewerSettings->addModeComboBox(viewer->viewModeComboBox());

    for (const std::unique_ptr<PaintEditorPlugin>& plugin : d.plugins) {
        std::unique_ptr<QWidget> widget = plugin ? plugin->createViewportWidget() : nullptr;
        if (!widget)
            continue;
        PaintViewer* textureViewer = d.layoutManager->textureViewer();
        // A layout constructed with a widget installs itself on that widget. The first plugin
        // widget creates it and later ones are added below.
        if (!textureViewer->layout())
            new QVBoxLayout(textureViewer);
        textureViewer->layout()->addWidget(widget.release());
    }

    d.viewerState = std::make_unique<PaintEditorSettings>(d.viewerCore.get());

    // The Properties header shows the edited tool's stroke and its material, lit by the display settings.
    addEditorPreviews(d.actionEditor, d.viewerSettings);

    if (panels.createTextureSetList)
        d.textureSetList = panels.createTextureSetList(d.viewerCore.get());
    if (d.textureSetList) {
        // Disabled until onProjectOpened() enables it, since there are no texture sets to choose
        // before that.
        d.textureSetList->setEnabled(false);
        // The controller works on the list, so it is made just when there is one, and the
        // destructor releases it first.
        if (panels.createTextureSetController)
            d.textureSetController.reset(panels.createTextureSetController(d.textureSetList));
        if (d.textureSetController)
            connectSlotsByName(d.textureSetList, d.textureSetController.get());
    }

    PaintViewerCore* core = d.viewerCore.get();
    ToolEditor* tools = d.toolEditor.get();
    DocumentEditor* documents = d.documentEditor.get();
    connect(core, &PaintViewerCore::requestTool, tools,
        [tools](int type) { tools->selectTool(ToolPresenter::ToolType(type)); });
    // The panel is looked up at each request, as the document editor may have none; the request is
    // then ignored.
    connect(core, &PaintViewerCore::requestNewLayer, documents, [documents] {
        if (ILayersStackPanel* panel = documents->layersPanel())
            panel->createNewLayer();
    });
    connect(core, &PaintViewerCore::requestNewPaintEffect, documents, [documents] {
        if (ILayersStackPanel* panel = documents->layersPanel())
            panel->createNewPaintEffect();
    });
    // A material or smart material dropped on a viewer: a new layer in the stack of the texture set under it.
    connect(core, &PaintViewerCore::requestNewLayerWithResource, documents,
        [&d](AbstractResource* resource, const Object& material) {
            if (ILayersStackPanel* panel = d.panelForDrop(material))
                panel->dropResource(resource);
        });
    // Differs from the connection above in that the colour under the drop goes along and a mask is
    // made with the new layer.
    connect(core, &PaintViewerCore::requestNewLayerAndMaskWithResource, documents,
        [&d](AbstractResource* resource, const Object& material, const std::array<float, 3>& colour) {
            if (ILayersStackPanel* panel = d.panelForDrop(material))
                panel->dropResourceWithMask(resource, colour);
        });
    // A shader instance that takes another shader re-declares the stacks of its texture sets.
    if (d.viewerSettings)
        connect(d.viewerSettings.data(), &ViewerSettings::shaderChanged, this, &PaintEditor::onShaderChanged);
    K7CoreApplication_* app = K7CoreApplication_::instance();
    connect(app, &K7CoreApplication_::projectOpened, this, &PaintEditor::onProjectOpened);
    connect(app, &K7CoreApplication_::projectAboutToClose, this, &PaintEditor::onProjectAboutToClose);
    connect(state, &K7AppState::documentChanged, this, &PaintEditor::onDocumentChanged);
    connect(state, &K7AppState::sceneUrlChanged, this, &PaintEditor::onSceneUrlChanged);
    connect(state, &K7AppState::editedStackChanged, this, &PaintEditor::onEditedStackChanged);
    connect(state, &K7AppState::materialShaderChanged, this, &PaintEditor::onMaterialShaderChanged);
    connect(state, &K7AppState::eventPosted, &d, [&d](const K7Event* event) { d.onEventPosted(event); });
    // The viewport editors learn the edited action from the world.
    connect(state, &K7AppState::editedActionChanged, &d, [&d](Object action) {
        // The action arrived by value, so it can be moved into the event.
        const EditedActionChangedEvent event { std::move(action) };
        d.world.dispatcher.publish(event);
    });
    // An action chosen before the connection was made sent its signal too early to be heard, so
    // the current one is published by hand.
    if (state->editedAction().isValid()) {
        const EditedActionChangedEvent current { state->editedAction() };
        d.world.dispatcher.publish(current);
    }
    // ... and the edition target with the undo stack its edits go to.
    connect(state, &K7AppState::editionTargetChanged, &d, [&d](const Object& target) { d.publishEditionTarget(target); });
    // The same catching up for a target that was set before this connection.
    if (state->editionTarget().isValid())
        d.publishEditionTarget(state->editionTarget());
    if (K7GuiApplication_* gui = K7GuiApplication_::instance()) {
        PaintEditorToolBar* bar = d.toolBar;
        // The toolbar is the receiver, so the connection ends when it is deleted and `bar` is not
        // used afterwards.
        connect(gui, &K7GuiApplication_::uiModeChanged, bar, [bar, gui] { bar->setUiMode(int(gui->uiMode())); });
        if (K7MainWindow* window = gui->mainWindow())
            connect(window, &K7MainWindow::defaultUIStateRestored, this, [this, window](K7MainWindow::UIMode mode) {
                // Other interface modes keep the arrangement the window gave them.
                if (mode == K7MainWindow::EDITION_MODE)
                    impl_->arrangeDefaultDocks(*window);
            });
    }

    // A scene named before the start (a project of the command line) is taken up now.
    if (!state->sceneUrl().isEmpty())
        onSceneUrlChanged(state->sceneUrl());
    // A project opened before the start sent its signal unheard, so the handler is called
    // directly. The scene was taken up just above, and the handler's final update therefore finds
    // both the scene and the document.
    if (app->project())
        onProjectOpened(ProjectOpenedFlags());
}

// Also called from onApplicationStarted(). Its steps build on each other: the viewer state feeds
// the display settings, these hold the symmetry settings, and the scene is brought in step last,
// when the document exists.
void PaintEditor::onProjectOpened(const ProjectOpenedFlags&)
{
    Impl_& d = *impl_;
    K7PaintProject* project = K7CoreApplication_::instance()->project();
    // Before the application has started there is nothing to open the project in;
    // onApplicationStarted() calls this again for a project that is already there.
    if (!project || !d.viewerCore)
        return;
    // Loaded first, because the display settings receive a pointer to this state below.
    d.viewerState->load(project);
    // New texture sets find their mesh maps among this project's resources.
    d.makeSceneSynchronizer();
    if (d.viewerSettings)
        d.viewerSettings->onProjectOpened(project, &d.viewerState->state());
    // Reads the record held by the display settings, so it has to follow their onProjectOpened().
    d.publishSymmetrySettings();
    // The new synchronizer is already in place here, so a document change signalled during this
    // call reaches the one that knows this project's resources.
    d.setPaintDocument(std::make_unique<PaintDocument>(project));

    auto stateDocument = std::make_unique<LayersStackStateDocument>(project);
    connect(stateDocument.get(), &LayersStackStateDocument::requestedStateUptoDate, d.documentEditor.get(),
        &DocumentEditor::saveState);
    // Connected above first, since the pointer is moved away here and the document editor owns it
    // from now on.
    d.documentEditor->setStateDocument(std::move(stateDocument));
    // A restore that was left pending is done now that there is a state document to restore from.
    if (d.documentEditor->isRestorePending())
        d.documentEditor->restoreState(K7AppState::instance()->editedStack());
    if (d.textureSetList)
        d.textureSetList->setEnabled(true);
    d.updateScene();
}

// The paint document goes first, while the display settings and the viewer core still have the
// project, and the scene is updated last, when there is no document left to show.
void PaintEditor::onProjectAboutToClose()
{
    Impl_& d = *impl_;
    d.setPaintDocument(nullptr);
    if (d.viewerSettings)
        d.viewerSettings->onProjectAboutToClose();
    // A null object tells the viewport editors to drop this project's symmetry settings.
    const DuplicationSettingsChanged closed { Object() };
    d.world.dispatcher.publish(closed);
    if (d.documentEditor)
        d.documentEditor->setStateDocument(nullptr);
    if (d.viewerCore)
        d.viewerCore->onProjectAboutToClose();
    if (d.textureSetList)
        d.textureSetList->setEnabled(false);
    // The document root now reads as null, which makes the synchronizer let the scene go from the
    // viewers.
    d.updateScene();
}

void PaintEditor::onDocumentChanged()
{
    impl_->updateScene();
}

void PaintEditor::onSceneLoaded()
{
    impl_->updateScene();
}

// Lets the earlier scene go completely, viewers included, before looking for the new one. An empty
// or unknown URL leaves the editor without a scene.
void PaintEditor::onSceneUrlChanged(QString url)
{
    Impl_& d = *impl_;
    if (LockedRef<AbstractResource> held = d.scene.lock()) {
        held->unpin();
        d.scene.reset();
        // Called with the reference already cleared, so the viewers drop the old scene now instead
        // of showing it until the next one has loaded.
        d.updateScene();
    }
    // Also clears a reference whose resource has already gone, for which the lock above failed.
    d.scene.reset();
    if (url.isEmpty())
        return;
    auto* found = dynamic_cast<ResourceScene*>(findResourceByUrl(ResourceUrl::fromString(url, nullptr)));
    // A weak reference can be taken just from a resource that has a self reference, so one without
    // it is not used.
    if (!found || !found->hasSelfReference())
        return;
    // Paired with the unpin() above or the one in Impl_'s destructor.
    found->pin();
    d.scene = found->selfReference();
    if (found->isLoaded())
        onSceneLoaded();
    else {
        // Loaded on the loading thread; the editor hears it on its own.
        connect(found, &AbstractResource::loaded, &d, [this](const WeakResourcePtr&) { onSceneLoaded(); },
            Qt::QueuedConnection);
        // Started after the connection is made, so a quick load cannot finish unheard. If another
        // scene is chosen meanwhile, the late signal merely updates the viewers for the scene held
        // at that time.
        found->loadAsync(nullptr, nullptr);
    }
}

void PaintEditor::onEditedStackChanged(Object stack)
{
    K7AppState* state = K7AppState::instance();
    if (stack.isValid()) {
        if (K7GuiApplication_* gui = K7GuiApplication_::instance())
            gui->addUndoStack(state->undoStackFor(stack), true);
    }
    // Published for a null stack as well, so the viewport editors learn that no texture set is
    // being edited.
    impl_->publishEditedMaterial(stack);
}

void PaintEditor::onMaterialShaderChanged(Object material)
{
    Impl_& d = *impl_;
    K7AppState* state = K7AppState::instance();
    const PaintEditorPanels& panels = PaintEditorPanels::installed();
    try {
        const quint64 shaderId = MaterialPresenter(material).shaderId();
        // Determined before the shader is applied, since that step changes the stacks of the
        // texture set.
        const bool edited = material == state->editedMaterial();
        // Without a lookup hook or a matching shader the declared stacks stay as they are.
        if (ResourceShader* shader = panels.findShader ? panels.findShader(shaderId) : nullptr)
            d.applyShader(material, *shader);
        // Changes to another texture set leave the edited stack alone.
        if (edited)
            d.ensureUsedEditedStack(material);
    } catch (const DataException& error) {
        logDebugError(editorChannel()) << kSourcePath << 1494 << error.what();
    }
}

// Several texture sets can share one shader instance, so the whole document is searched, unlike in
// onMaterialShaderChanged(), which handles a single one. A null shader skips the search, but the
// edited stack is still checked.
void PaintEditor::onShaderChanged(quint64 shaderId, const ResourceShader* shader)
{
    Impl_& d = *impl_;
    K7AppState* state = K7AppState::instance();
    try {
        if (shader) {
            const Object document = state->document();
            // The document's validity is part of the loop condition, so a null document is not
            // asked for its array size.
            for (int i = 0; document.isValid() && i < int(document.arraySize("materials")); ++i) {
                const Object material = document.getObjectAt("materials", i);
                // With materials using ids 3, 5 and 3 and a changed id of 3, the first and third
                // are updated. The const is cast away because shaderStacks() takes the shader by
                // non-const reference to lock it while reading.
                if (MaterialPresenter(material).shaderId() == shaderId)
                    d.applyShader(material, const_cast<ResourceShader&>(*shader));
            }
        }
        // Runs once after the loop, when each affected texture set has its new stacks.
        d.ensureUsedEditedStack(state->editedMaterial());
    } catch (const DataException& error) {
        logDebugError(editorChannel()) << kSourcePath << 1516 << error.what();
    }
}

} // namespace Qvx
