/*
 * Runs the paint viewports: the viewer widgets pass their mouse, tablet, wheel, key and focus
 * events in, and a press is offered in a fixed order to the pickers, the clone source, the
 * stencil, the tool pop-up, the tool adjustment, the camera, the gizmos and last a stroke. The one
 * that takes it is stored in the shared manipulation state, on which moves and the release are
 * dispatched. Opening a project builds the mesh set, the synchroniser and the engine in that
 * order; closing frees them with the shared GL context current. Engine results go through the
 * synchroniser into the graphics scene and then mark the viewers dirty. Before a frame,
 * prepareFrame updates what the viewers share, and prepareViewerFrame points the shared previews
 * at the one about to draw.
 */
#include "painteditor/src/PaintViewerCore.h"

#include "data/src/DataException.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "datautils/src/ObjectWatcher.h"
#include "datautils/src/StackActionsPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/EngineIntegration.h"
#include "engineintegration/src/IEngineFrontEnd.h"
#include "engineintegration/src/RenderServiceDelegate.h"
#include "export/src/MapExporter.h"
#include "image/src/IGenericSampler.h"
#include "image/src/SurfaceSamplers.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/ResourceShaderFetcher.h"
#include "k7settings/src/DefaultShortcuts.h"
#include "k7settings/src/ShortcutSettings.h"
#include "log/src/LogManager.h"
#include "oglutils/src/GuiOverlay.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintedition/src/DuplicationController.h"
#include "paintedition/src/IEditionDelegate.h"
#include "paintedition/src/Stroke2DCamera.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "paintedition/src/StrokeBindings.h"
#include "paintedition/src/StrokeEditionDelegate.h"
#include "paintedition/src/StrokeModifier.h"
#include "painteditor/src/CameraDataSynchronizer.h"
#include "painteditor/src/CameraOptions.h"
#include "painteditor/src/CameraShortcutsManager.h"
#include "painteditor/src/CloneSourcePicker.h"
#include "painteditor/src/CloneToolPreview.h"
#include "painteditor/src/CursorManager.h"
#include "painteditor/src/DOFModifier.h"
#include "painteditor/src/EngineComputingLocker.h"
#include "painteditor/src/EngineStatusMonitor.h"
#include "painteditor/src/FrameRenderContext.h"
#include "painteditor/src/GeometryDecalEditionDelegate.h"
#include "painteditor/src/GraphicsScene.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/ICameraDataSynchronizer.h"
#include "painteditor/src/ICameraDocument.h"
#include "painteditor/src/IToolTextureSampler.h"
#include "painteditor/src/IViewerDropFilters.h"
#include "painteditor/src/KeyboardHelper.h"
#include "painteditor/src/LayerPreviewService.h"
#include "painteditor/src/LazyModifier.h"
#include "painteditor/src/ManipulationState.h"
#include "painteditor/src/OrientationWidget.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/ProjectSceneDataOps.h"
#include "painteditor/src/ResourceShaderFetcherImpl.h"
#include "painteditor/src/SelectionEditor.h"
#include "painteditor/src/ShaderParameterInvalidation.h"
#include "painteditor/src/SkyBoxManipulator.h"
#include "painteditor/src/SnapCamera.h"
#include "painteditor/src/StandardDropFilters.h"
#include "painteditor/src/StencilPreview.h"
#include "painteditor/src/ToolModifier.h"
#include "painteditor/src/ToolPreview.h"
#include "painteditor/src/ToolPropertiesPopup.h"
#include "painteditor/src/ToolTextures.h"
#include "painteditor/src/ViewerActions.h"
#include "painteditor/src/ViewerCameras.h"
#include "painteditor/src/ViewerFrameRenderer.h"
#include "painteditor/src/ViewerPickers.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsDocument.h"
#include "painteditor/src/ViewerSettingsFactory.h"
#include "painteditor/src/ViewerSvtVisibility.h"
#include "painteditor/src/ViewportMeshSet.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "previews/src/PreviewsManager.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/InteractiveViewportSystem.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "renderservice/src/RenderService.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceScene.h"
#include "svt/src/SVTPool.h"
#include "utils/src/MemorySettings.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTabletEvent>
#include <QTimer>
#include <QUndoStack>
#include <QWheelEvent>
#include <cmath>
#include <map>

namespace Qvx {

namespace {

// A function-local static is built at the first call, so the channel can be used from other static
// initialisers without depending on their order.
const LogChannel& viewerChannel()
{
    static const LogChannel channel = QStringLiteral("Paint Viewer");
    return channel;
}

// The selection editor as the scene synchroniser reads it.
class SelectionState : public ISceneSelectionState
{
public:
    // Keeps a reference and no copy, so the state read is the current one. The editor has to
    // outlive this object: Impl_ declares selectionEditor ahead of selectionState, and members are
    // destroyed in reverse order.
    explicit SelectionState(const SelectionEditor& editor)
        : editor_(editor)
    {
    }
    int selectionState() const override { return editor_.state(); }

private:
    const SelectionEditor& editor_;
};

// The surface under the position through the viewer's scene camera, with the viewer's material pick mask.
std::optional<CollisionSystem::SurfaceHit> pickSurface(PaintViewer* viewer, const QPoint& position)
{
    // Mask 64 limits the texture view to the meshes of the edited material, the bit
    // markEditedMaterial keeps up to date; the 3D view picks with 128. pickMesh applies the same
    // pair of values.
    const auto hit = CollisionSystem::pick(
        viewer->frameRenderer().sceneEntity().ref(), position, viewer->isTextureView() ? 64u : 128u);
    if (!hit)
        return std::nullopt;
    // The pick answers a variant: a 3D result carries its surface directly, a 2D one inside its
    // hit. The pointer form of get gives null on the other type, so whatever is not a 3D result is
    // read as a 2D one below.
    if (const auto* hit3 = boost::get<CollisionSystem::QueryResult3D>(&*hit))
        return hit3->surface;
    return boost::get<CollisionSystem::QueryResult2D>(*hit).hit.surface;
}

// The stroke modifier's bindings as the shortcut registry of the run holds them; the defaults without one.
class RegistryStrokeBindings : public StrokeBindings
{
public:
    // Starts from the built-in binding and replaces what the registry knows. A mouse shortcut
    // replaces the modifiers, the button and the key together; a plain hold key replaces the key
    // alone and leaves the default's modifiers and buttons in place. A name the registry does not
    // hold keeps the default unchanged.
    StrokeBinding binding(const QString& name) const override
    {
        StrokeBinding answer = StrokeBindings::binding(name);
        const ShortcutSettings_* registry = ShortcutSettings_::instance();
        if (!registry)
            return answer;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        int button = 0;
        if (registry->mouseShortcut(name, key, modifiers, button)) {
            answer.name = name;
            answer.modifiers = modifiers;
            answer.buttons = Qt::MouseButtons(button);
            answer.key = key;
        } else if (const int held = registry->modifierKey(name); held >= 0) {
            answer.name = name;
            answer.key = held;
        }
        return answer;
    }
};

// The viewport's mouse bindings and hold keys, from the one table of defaults.
void registerViewerBindings()
{
    // Without a registry nothing is registered, and RegistryStrokeBindings falls back to the
    // defaults of its base. The constructor of Impl_ calls this first, so the table is in place
    // before the actions are set up and before a viewer takes its mouse bindings.
    ShortcutSettings_* registry = ShortcutSettings_::instance();
    if (!registry)
        return;
    for (const MouseShortcutDefault& row : kMouseShortcutDefaults)
        registry->registerMouseShortcut(QString::fromLatin1(row.identifier), PaintViewerCore::tr(row.label),
            Qt::KeyboardModifiers(row.modifiers), row.button, row.key);
    for (const ModifierShortcutDefault& row : kModifierShortcutDefaults)
        registry->registerModifier(QString::fromLatin1(row.identifier), row.key, PaintViewerCore::tr(row.label));
}

} // namespace

// Returned by mutable reference so that other modules can put their factories in. Impl_ copies the
// whole set when it is constructed, so a factory has to be installed before the core is made; a
// later one is not seen by that core. The orientation widget's setting is the exception:
// prepareFrame reads it from here again for its frames.
PaintViewerCoreServices& PaintViewerCoreServices::installed()
{
    // The collaborators of this module are there from the start; the others come with their modules.
    static PaintViewerCoreServices services = [] {
        PaintViewerCoreServices made;
        made.createClickState = [](PaintViewer* viewer) -> std::unique_ptr<IViewerClickState> {
            return std::make_unique<CloneSourcePicker>(viewer);
        };
        // The one shader fetcher, over the "Display Settings" dock.
        made.createShaderFetcher = [](ISceneViewerSettings* settings) -> std::unique_ptr<ResourceShaderFetcher> {
            // When viewerSettingsOf gives null no fetcher is made, and the core then leaves the
            // application state's fetcher as it is.
            ViewerSettings* dock = viewerSettingsOf(settings);
            if (!dock)
                return nullptr;
            return std::make_unique<ResourceShaderFetcherImpl>(dock);
        };
        // The 3D views follow the project's cameras once the camera module installs its document.
        made.createCameraSynchronizer = [](PaintViewer* viewer) -> std::unique_ptr<ICameraDataSynchronizer> {
            // The document is looked up at the call and not when the services are built, so a
            // camera module that comes later is still found. Without a document, without a core or
            // for the texture view, the answer is null, and isCameraUnlocked reads a viewer
            // without a synchroniser as unlocked.
            ICameraDocument* document = ICameraDocument::installed();
            if (!document || !viewer || viewer->isTextureView() || !viewer->core())
                return nullptr;
            return std::make_unique<CameraDataSynchronizer>(viewer->camera(), viewer->core()->world(), document);
        };
        made.createPickers = [](ecs::World& world) -> std::unique_ptr<IViewerPickers> {
            return std::make_unique<ViewerPickers>(world);
        };
        return made;
    }();
    return services;
}

// Holds the state of the core and the logic that works on it. It is a QObject so that the
// connections made with it as context end with it. Much of what it holds refers to other members
// by raw pointer or reference, so the order of the member declarations, and the explicit order in
// the destructor, are part of how it works.
class PaintViewerCore::Impl_ : public QObject
{
public:
    // Members are initialised in the order of their declaration: interactive and toolType exist
    // before manipulation takes their addresses, and strokeBindings before strokeModifier. The
    // hooks read the scene, the viewers and the engine when they are called, since none of these
    // exists yet. While this constructor runs the owner's impl_ is not set, so nothing here may
    // make the owner run a method that reads it.
    Impl_(PaintViewerCore* owner, ecs::World& world)
        : core(owner)
        , world(world)
        , interactive(std::make_unique<InteractiveViewportSystem>(world))
        , services(PaintViewerCoreServices::installed())
        , selectionState(selectionEditor)
        , manipulation(interactive.get(), &toolType,
              [this](PaintViewer* viewer) {
                  // Looked up at each call, because stencils come and go with their viewers. A
                  // viewer without one counts as NoMode.
                  const StencilPreview* stencil = stencilOf(viewer);
                  return stencil ? stencil->mode() : int(StencilPreview::NoMode);
              })
        , strokeBindings(std::make_shared<RegistryStrokeBindings>())
        , strokeModifier(std::make_unique<StrokeModifier>(strokeBindings, &world, 12))
        , svt(ViewerSvtVisibility::Hooks { [this] { return scene ? scene->svtPool() : nullptr; },
              [this] { return liveViewers(); }, [this] { core->updateViewers(); },
              [this] {
                  if (integration)
                      integration->onSvtWriteFootprintDropped();
              } })
    {
        registerViewerBindings();
        if (services.createPickers)
            pickers = services.createPickers(world);
        if (pickers) {
            // The handler goes through the owner, because a change of picker alters both the
            // cursor and what the frames draw. The pickers start with no tool and no document;
            // setEditedTool and onProjectOpened supply these later.
            pickers->setPickingChangedHandler([this] {
                core->updateCursors();
                core->updateViewers();
            });
            pickers->setToolType(kToolTypeNone);
            pickers->setDocumentAvailable(false);
        }
        // The camera module's document, when it is installed before the core: the projection follows its
        // selected camera.
        cameraOptions
            = std::make_unique<CameraOptions>(CameraOptions::ConstrainedRotation, ICameraDocument::installed());
        connect(cameraOptions.get(), &CameraOptions::modeChanged, owner,
            [owner](CameraOptions::Mode mode) { owner->onCameraModeChanged(int(mode)); });
        toolPreview = std::make_unique<ToolPreview>(world);
        toolPreview->setVisible(false);
        clonePreview = std::make_unique<CloneToolPreview>(world);
        clonePreview->setVisible(false);
        connect(&manipulation, &ManipulationState::manipulationChanged, this, &Impl_::onManipulationChanged);
        connect(strokeModifier.get(), &StrokeModifier::updatePaintable, owner, &PaintViewerCore::updatePaintableState);
        connect(strokeModifier.get(), &StrokeModifier::updateViewers, owner, &PaintViewerCore::updateViewers);
        // The stroke modifier reports whether its stencil-off key is in effect, and the flag is
        // written into the tool's own data, where frameStencil reads it back. The data layer may
        // refuse the write; the exception is caught here because it must not travel through Qt's
        // signal dispatch.
        connect(strokeModifier.get(), &StrokeModifier::updateStrokeStatus, this, [this](uint32_t status) {
            ToolPresenter tool(editedTool);
            if (!tool.isValid())
                return;
            try {
                tool.setSourceStencilDisabled((status & StrokeModifier::WithoutStencil) != 0);
            } catch (const DataException& error) {
                logError(viewerChannel(), QString::fromUtf8(error.what()));
            }
        });
        if (services.createViewerSettings) {
            ViewerSettingsHandle handle = services.createViewerSettings();
            viewerSettings = std::move(handle.settings);
            viewerSettingsNotifier = handle.notifier;
        }
        if (services.createShaderFetcher)
            shaderFetcher = services.createShaderFetcher(viewerSettings.get());
        if (services.createToolTextureSampler)
            toolSampler = services.createToolTextureSampler();
        toolTextures = std::make_unique<ToolTextures>(Object(), toolSampler.get());
        connect(toolTextures.get(), &ToolTextures::toolTextureChanged, owner, &PaintViewerCore::updateViewers);
        if (shaderFetcher)
            K7AppState::instance()->setResourceShaderFetcher(shaderFetcher.get());

        connect(&keyboardHelper, &KeyboardHelper::update, owner, &PaintViewerCore::updateGizmosViewers);
        if (services.keyboardHelperEnabled)
            keyboardHelper.setEnabledCheck(services.keyboardHelperEnabled);
        // While tabletActive is set the mouse handlers swallow their events. The flag ends 200 ms
        // after the last hovering pen move or the release. A pen press stops the timer, so a long
        // stroke does not run into it.
        tabletTimer.setSingleShot(true);
        tabletTimer.setInterval(200);
        connect(&tabletTimer, &QTimer::timeout, this, [this] { tabletActive = 0; });
        // About 30 ticks a second. prepareViewerFrame starts the timer when a viewer asks for more
        // frames, and animationTick stops it once no viewer does.
        animationTimer.setInterval(33);

        connect(&status, &EngineStatusMonitor::computationProgress, owner, &PaintViewerCore::computationProgress);
        connect(&status, &EngineStatusMonitor::computationEnd, owner, &PaintViewerCore::computationEnd);
        connect(&selectionEditor, &SelectionEditor::selectionStateChanged, owner, &PaintViewerCore::updateViewers);
        connect(&dofModifier, &DOFModifier::dofChanged, owner, &PaintViewerCore::updateViewers);
        if (viewerSettingsNotifier)
            connect(viewerSettingsNotifier, SIGNAL(settingsChanged()), owner, SLOT(onViewerSettingsChanged()));

        K7AppState* state = K7AppState::instance();
        connect(state, &K7AppState::editionTargetChanged, this, &Impl_::onEditionTargetChanged);
        connect(state, &K7AppState::editedActionChanged, this, &Impl_::onEditedActionChanged);
        // The engine gets the new stack and then the edition target again. The edited bit then
        // moves to the meshes of the new material, which the texture view's picks depend on,
        // before listeners hear that the masks changed.
        connect(state, &K7AppState::editedStackChanged, this, [this](const Object& stack) {
            if (integration) {
                integration->setEditedStack(stack);
                integration->setEditionTarget(K7AppState::instance()->editionTarget(), this);
            }
            markEditedMaterial();
            emit core->materialsMaskUpdated();
        });

        // The service owns its delegate; the core keeps a link to it and removes it again at destruction.
        renderServiceDelegate = new RenderServiceDelegate();
        RenderService::instance().setDelegate(renderServiceDelegate);

        // The graphics scene needs the GUI thread's context; without an OpenGL manager the core still runs,
        // without a scene.
        OpenGlManager::runInContext([this] {
            // The three objects are made in turn within one try, so a failure leaves the later
            // ones null: with an error in the orientation widget the scene exists but the lazy
            // modifier does not. That is why the code tests each of these pointers separately and
            // not the scene alone.
            try {
                scene = std::make_unique<GraphicsScene>(&this->world);
                orientation = std::make_unique<OrientationWidget>(this->world);
                orientation->setVisible(true);
                lazyModifier = std::make_unique<LazyModifier>(this->world);
                // The disc follows the distance and the toggle at once, not at the next cursor move.
                connect(lazyModifier.get(), &LazyModifier::lazyDistanceChanged, core,
                    &PaintViewerCore::updateGizmosViewers);
            } catch (const std::exception& error) {
                logError(viewerChannel(), QString::fromUtf8(error.what()));
            }
        });
        // What hangs from the scene is set up once the scene is known to exist. The tile
        // visibility service gets its pool here, and the sky box manipulator is made for the
        // scene's sky box, so it has to be destroyed before the scene.
        if (scene) {
            connect(scene.get(), &GraphicsScene::customTexturesChanged, owner, &PaintViewerCore::updateViewers);
            svt.setPool(scene->svtPool());
            skyBoxManipulator
                = std::make_unique<SkyBoxManipulator>(viewerSettings, viewerSettingsNotifier.data(), scene->skyBox());
            connect(skyBoxManipulator.get(), &SkyBoxManipulator::skyboxLightingDataChanged, this, [this] {
                for (PaintViewer* viewer : liveViewers())
                    viewer->invalidateShadows();
            });
        }
        setUpActions();
        connect(&animationTimer, &QTimer::timeout, this, &Impl_::animationTick);
        if (ShortcutSettings_* registry = ShortcutSettings_::instance())
            connect(
                registry, &ShortcutSettings_::mouseShortcutChanged, owner, &PaintViewerCore::onMouseShortcutChanged);
        dropFilters
            = services.createDropFilters ? services.createDropFilters() : std::make_shared<StandardDropFilters>();

        redrawConnection
            = ecs::ScopedEventConnection::connect<ecs::RedrawEvent, &Impl_::onRedraw>(world.dispatcher, this);
        createToolPopup();
    }

    // Frees the parts explicitly, because the order matters: the engine first, then what points
    // into the scene or the mesh set, then the scene. The overlay textures are reset here too, so
    // that their GL objects go while the caller still holds the shared context current.
    ~Impl_() override
    {
        // The dock is this object's alone, whatever its parent; the pop-up goes with it. The core is already
        // half gone: nothing the dock says on its way out may reach it.
        if (toolPopupDock)
            toolPopupDock->disconnect();
        if (toolPopup)
            toolPopup->disconnect();
        if (isToolPopupShown())
            toolPopupDock->hide();
        toolPopup.clear();
        // The dock's parent is the main window, which may have deleted it already. The QPointer is
        // then null and the delete does nothing.
        delete toolPopupDock.data();
        // The application state is cleared only if it still points to this core's fetcher; one set
        // by somebody else in the meantime stays.
        if (shaderFetcher && K7AppState::instance()->resourceShaderFetcher() == shaderFetcher.get())
            K7AppState::instance()->setResourceShaderFetcher(nullptr);
        releaseEngineIntegration();
        // Before the scene whose sky box it drives; the pickers and the marker leave the world with their GL state.
        skyBoxManipulator.reset();
        pickers.reset();
        clonePreview.reset();
        cameraOptions.reset();
        shaderInvalidation.reset();
        // The synchroniser detaches the scene from the mesh set as it goes: before the set.
        synchronizer.reset();
        sceneData.reset();
        orientation.reset();
        scene.reset();
        // The service owns the delegate, so the raw link is dropped right after it is handed back.
        // This has to come after releaseEngineIntegration, which still calls the delegate to
        // detach the engine from it.
        RenderService::instance().setDelegate(nullptr);
        renderServiceDelegate = nullptr;
        redrawConnection.reset();
        animationOverlay.reset();
        for (auto& [label, overlay] : quickMaskOverlays)
            overlay.reset();
        for (auto& [viewer, overlay] : stencilResetOverlays)
            overlay.texture.reset();
    }

    void setUpActions()
    {
        actions = std::make_unique<ViewerActions>();
        actions->registerShortcuts();
        actions->addToMenus();
        actions->setQuickMaskState(selectionEditor.state());
        connect(&selectionEditor, &SelectionEditor::selectionStateChanged, this,
            [this](int state) { actions->setQuickMaskState(state); });
        // Connects an action's trigger to a slot of the core. The actions that need a state check
        // or an argument are connected by hand further down.
        const auto on = [this](ViewerActions::Id id, auto slot) {
            connect(actions->action(id), &QAction::triggered, core, slot);
        };
        on(ViewerActions::DisplayNextChannel, &PaintViewerCore::displayNextChannel);
        on(ViewerActions::DisplayPreviousChannel, &PaintViewerCore::displayPreviousChannel);
        on(ViewerActions::DisplayMaterial, &PaintViewerCore::displayMaterial);
        on(ViewerActions::DisplayNextAdditionalMap, &PaintViewerCore::displayNextAdditionalMap);
        on(ViewerActions::DisplayPreviousAdditionalMap, &PaintViewerCore::displayPreviousAdditionalMap);
        on(ViewerActions::ToggleAnimation, &PaintViewerCore::toggleAnimation);
        on(ViewerActions::ExportAllChannels, &PaintViewerCore::saveAllChannels);
        connect(
            actions->action(ViewerActions::ShowEntireMesh), &QAction::triggered, this, [this] { showEntireMesh(); });
        connect(actions->action(ViewerActions::SelectNextCamera), &QAction::triggered, this,
            [this] { selectCamera(true); });
        connect(actions->action(ViewerActions::SelectPrevCamera), &QAction::triggered, this,
            [this] { selectCamera(false); });
        // Both quick mask toggles start a selection when they are checked in the Idle or Applied
        // state. They differ when unchecked: this one disables the selection from Editing or
        // Applied, while QuickMaskUse applies it and does so from Editing alone. The buttons
        // follow the editor's state through setQuickMaskState, so a click that fits no state has
        // no effect on the selection.
        connect(actions->action(ViewerActions::QuickMaskIdle), &QAction::triggered, this, [this](bool checked) {
            if (!integration)
                return;
            const int state = selectionEditor.state();
            if (checked && (state == SelectionEditor::Idle || state == SelectionEditor::Applied))
                selectionEditor.startSelection();
            else if (!checked && (state == SelectionEditor::Editing || state == SelectionEditor::Applied))
                selectionEditor.disableSelection();
        });
        connect(actions->action(ViewerActions::QuickMaskUse), &QAction::triggered, this, [this](bool checked) {
            if (!integration)
                return;
            const int state = selectionEditor.state();
            if (checked && (state == SelectionEditor::Idle || state == SelectionEditor::Applied))
                selectionEditor.startSelection();
            else if (!checked && state == SelectionEditor::Editing)
                selectionEditor.applySelection();
        });
        connect(actions->action(ViewerActions::QuickMaskInvert), &QAction::triggered, this, [this] {
            if (integration && selectionEditor.state() == SelectionEditor::Editing)
                selectionEditor.invertSelection();
        });
    }

    static ICameraDocument* camerasDocument() { return ICameraDocument::installed(); }

    // The defaults of the structure stand when no service supplies values. The three numbers are
    // taken over with their signs.
    ViewerCameras::Sensitivities sensitivities() const
    {
        ViewerCameras::Sensitivities values;
        if (services.cameraSensitivities) {
            const std::array<double, 3> signedValues = services.cameraSensitivities();
            values = { signedValues[0], signedValues[1], signedValues[2] };
        }
        return values;
    }

    void selectCamera(bool next)
    {
        if (ICameraDocument* document = camerasDocument())
            ViewerCameras::stepSelectedCamera(*document, next);
    }

    // Viewers that are hidden, or whose selected camera is locked, are left alone; for a locked
    // one isCameraUnlocked also shows its message. The selected camera is checked against the
    // default one before switchToDefaultCamera moves the viewer off it, and the reset then acts on
    // the default camera.
    void showEntireMesh()
    {
        for (PaintViewer* viewer : liveViewers()) {
            if (!core->isCameraUnlocked(viewer) || !viewer->isVisible())
                continue;
            if (ICameraDocument* document = camerasDocument(); document && document->root().isValid())
                core->checkCameraPosition(document->selectedCamera());
            viewer->switchToDefaultCamera();
            viewer->resetCamera();
            viewer->updateWholeView();
        }
    }

    // The display commands act in the main window's edition mode on viewer settings that have their data.
    void displayCommand(int mode, int offset, const QString& message)
    {
        const K7GuiApplication_* gui = K7GuiApplication_::instance();
        if (!gui || gui->uiMode() != K7MainWindow::EDITION_MODE)
            return;
        if (!viewerSettings || !viewerSettings->settingsData(2).isValid())
            return;
        if (const ViewerSettings* dock = viewerSettingsOf(viewerSettings.get()); dock && dock->isViewModeLocked())
            return;
        try {
            // Another mode shown: the command switches to its mode; its own mode shown: it steps.
            if (viewerSettings->currentMode() != mode || mode == 2)
                core->setViewerDisplayMode(mode);
            else if (mode == 0)
                stepSoloChannel(offset);
            else
                core->setMeshMapUsage(
                    ((core->meshMapUsage() + offset) % meshMapUsageCount + meshMapUsageCount) % meshMapUsageCount);
        } catch (const DataException& error) {
            logDebugError(viewerChannel()) << __FILE__ << __LINE__ << error.what();
            return;
        }
        // Reached only when the settings took the change, so the message does not announce a step
        // that failed.
        core->showViewerMessages({ message }, false);
    }

    // The next (or previous) channel type of the edited stack after the shown one.
    void stepSoloChannel(int offset)
    {
        // The stack's channels come as one word with a bit per channel type. The loop lists bits 0
        // to 30, lowest first, which fixes the stepping order: the word 0b1011 gives the list 1,
        // 2, 8.
        const int types = MaterialStackPresenter(K7AppState::instance()->editedStack()).channelTypes();
        QList<uint32_t> channels;
        for (int bit = 0; bit < 31; ++bit)
            if (types & (1 << bit))
                channels.append(uint32_t(1) << bit);
        if (channels.isEmpty())
            return;
        Object solo = viewerSettings->settingsData(0);
        const uint32_t shown = solo.getIntegerMember("channelType");
        const int at = channels.indexOf(shown);
        const int n = channels.size();
        // With three channels, going on from index 2 gives (3 % 3 + 3) % 3 = 0, and going back
        // from index 0 gives (-1 + 3) % 3 = 2. When the shown channel is not in the stack,
        // stepping forward starts at the first one and stepping back at the last.
        const int next = at < 0 ? (offset > 0 ? 0 : n - 1) : ((at + offset) % n + n) % n;
        solo.setPrimitive("channelType", Primitive(channels.at(next)));
    }

    void animationTick()
    {
        // A viewer counts as needing frames before it is checked for a manipulation or the pause
        // after a stroke. The timer therefore keeps running while somebody paints, and refinement
        // resumes by itself afterwards.
        bool needed = false;
        for (PaintViewer* viewer : liveViewers()) {
            if (!viewer->needsAnimationFrame())
                continue;
            needed = true;
            const int kind = viewer->manipulationKind();
            if (kind == PaintViewer::StencilManipulation || kind == PaintViewer::Painting
                || kind == PaintViewer::ToolAdjustment)
                continue;
            // The picture settles after a stroke before it is refined again.
            if (strokeEndTimer.isValid() && strokeEndTimer.elapsed() < kStrokeGraceMs)
                continue;
            viewer->animationFrame();
        }
        if (!needed)
            animationTimer.stop();
    }

    void onRedraw(const ecs::RedrawEvent&)
    {
        // Ignored while a viewer is rendering: a redraw event raised by the work of the frame
        // itself would otherwise ask for the next frame, and the viewers would repaint without
        // end.
        for (const QPointer<PaintViewer>& viewer : viewers)
            if (viewer && viewer->isRenderingFrame())
                return;
        for (const QPointer<PaintViewer>& viewer : viewers)
            if (viewer)
                viewer->update(QRegion(viewer->rect()));
    }

    // Viewers are owned by their widgets' parents, so an entry may have become null. The answer is
    // a separate list, which callers can walk while viewers are added to or removed from the
    // member.
    QList<PaintViewer*> liveViewers() const
    {
        QList<PaintViewer*> live;
        for (const QPointer<PaintViewer>& viewer : viewers)
            if (viewer)
                live.append(viewer.data());
        return live;
    }

    void createEngineIntegration(const Object& document)
    {
        // An engine that is still running is released before the new one is made, which covers a
        // project opened again without a close. The new engine takes its scene resources from
        // sceneData, so the mesh set has to be created before this is called.
        releaseEngineIntegration();
        EngineIntegrationServices engineServices;
        engineServices.createEngine = &EngineFrontEndBinding::create;
        // The sparse-texture pool's memory is the engine's to leave alone: its resident pages add to the reserve
        // of each main frame, its RAM cache and pending disk writes to the budget that holds the engine back.
        SVT::SVTPool* pool = scene ? scene->svtPool() : nullptr;
        // These callbacks keep a raw pointer to the pool, which belongs to the scene. This holds
        // because the destructor releases the engine before the scene.
        if (pool)
            engineServices.virtualTextureMemory = [pool] { return pool->configuration().videoMemoryBytes; };
        const SceneResources resources = sceneData ? ProjectSceneDataOps::sceneResources(*sceneData) : SceneResources();
        QThread* renderThread = K7CoreApplication_::instance()->renderThread();
        integration = std::make_unique<EngineIntegration>(
            0, renderThread, resources, document.context(), "MAIN", unsigned(kEngineFlags), engineServices);
        EngineIntegration* engine = integration.get();
        if (pool)
            engine->setBudgetProbe([pool] {
                return std::make_pair(pool->configuration().ramCacheBytes, pool->pendingDiskWriteFootprint());
            });
        computingLocker.setEngine(engine);
        // Both callbacks hold the engine by raw pointer and may be called as long as they are set;
        // releaseEngineIntegration replaces them with an empty source before the engine goes.
        // While the engine has no front end the progress reads as the pair 0 and 1.
        status.setSource({ [engine] { return engine->isEngineBusy(); },
            [engine]() -> std::pair<uint64_t, uint64_t> {
                if (IEngineFrontEnd* front = engine->engine())
                    return front->computationProgress();
                return { 0, 1 };
            } });
        // The status signal is connected twice. The queued connection is delivered by the
        // monitor's own event loop; the direct one below runs at once, in whichever thread emits,
        // so onEngineStatusChanged may do only what is allowed from there.
        connect(engine, &EngineIntegration::engineStatusChanged, &status,
            &EngineStatusMonitor::onEngineStatusChangedQueued, Qt::QueuedConnection);
        connect(engine, &EngineIntegration::engineStatusChanged, &status, &EngineStatusMonitor::onEngineStatusChanged,
            Qt::DirectConnection);
        // The full results use the default connection type. The subset signal is connected
        // directly, so its handler works on the sender's own results during the emission and no
        // copy waits in an event queue.
        connect(engine, &EngineIntegration::resultsUpdated, this, &Impl_::onResultsUpdated);
        connect(engine, &EngineIntegration::resultsSubsetUpdated, this, &Impl_::onResultsSubsetUpdated,
            Qt::DirectConnection);
        renderServiceDelegate->setEngineIntegration(engine);
        layerPreviewService = std::make_unique<LayerPreviewService>(engine);
        // A new service takes over the present pause state, because setStrokeInProgress informs it
        // only when the state changes.
        layerPreviewService->setPaused(strokeInProgress);
    }

    void releaseEngineIntegration()
    {
        // What points to the engine lets go of it first: the previews, the locker, the status
        // source and the delegate. The engine is then destroyed with the GL context current. The
        // plain reset at the end covers the case where no context function ran and does nothing
        // otherwise, so calling this twice is harmless.
        layerPreviewService.reset();
        computingLocker.setEngine(nullptr);
        status.setSource({});
        renderServiceDelegate->setEngineIntegration(nullptr);
        if (integration)
            OpenGlManager::runInContext([this] { integration.reset(); });
        integration.reset();
    }

    void onResultsUpdated()
    {
        // The signal may arrive after the engine was released, hence the test. The results are
        // copied into the scene before the viewers are marked, so that the frames this asks for
        // already show them.
        if (!integration)
            return;
        if (synchronizer) {
            OpenGlManager::runInContext([this] {
                try {
                    synchronizer->synchronizeResults(*integration);
                } catch (const DataException& error) {
                    logError(viewerChannel(), QString::fromUtf8(error.what()));
                }
            });
        }
        markViewersDirty();
    }

    // The texels the published results changed are redrawn by the viewers' next frames.
    void markViewersDirty()
    {
        // The region can be given as a flag, as rectangles or as a box; when all three are empty
        // there is nothing to redraw. It is handed to the viewers before it is reset, since the
        // engine goes on collecting into the same region.
        const DirtyRegion region = integration->dirtyRegion();
        if (!region.dirty && region.rects.isEmpty() && region.isBoxEmpty())
            return;
        for (PaintViewer* viewer : liveViewers())
            viewer->markResultsDirty(region);
        integration->resetDirtyRegion();
        // Queued, so the viewers are updated from the core's event loop and not from inside the
        // engine's signal. The slot is found by its name at run time: renaming it without changing
        // this string would still compile but stop the redraw.
        QMetaObject::invokeMethod(core, "updateSceneDirtyViewers", Qt::QueuedConnection);
    }

    void onResultsSubsetUpdated(const RenderResults& results)
    {
        if (!synchronizer || !integration)
            return;
        OpenGlManager::runInContext([this, &results] {
            try {
                synchronizer->synchronizeResultsSubset(results);
            } catch (const DataException& error) {
                logError(viewerChannel(), QString::fromUtf8(error.what()));
            }
        });
        // A channel finished mid-frame is shown at once: the rest of the engine's frame (other channels, the
        // background stacks) can take seconds on a software rasteriser, and the stroke would wait for all of it.
        markViewersDirty();
    }

    // Input.

    static bool isHoldable(int key)
    {
        // Qt's character keys lie from 0x20 to below 0x1000000 and its special keys start there,
        // so function keys and Tab are named apart. Shift, Ctrl and Alt are left out on purpose of
        // the range test: they reach the bindings as modifiers. Key_S (0x53) can be held;
        // Key_Shift cannot.
        return (key >= 0x20 && key < 0x1000000) || (key >= Qt::Key_F1 && key <= Qt::Key_F35) || key == Qt::Key_Tab;
    }

    bool matches(const char* identifier, const QMouseEvent* event, int key) const
    {
        return mouseBindingMatches(QString::fromLatin1(identifier), event, key);
    }
    bool matches(const char* identifier, const QMouseEvent* event) const { return matches(identifier, event, heldKey); }

    bool wheelMatches(const char* identifier, const QWheelEvent* event) const
    {
        return wheelBindingMatches(QString::fromLatin1(identifier), event, heldKey);
    }

    bool isIdle() const { return manipulation.state() == PaintViewer::NoManipulation; }

    // Made at the first use for a viewer and kept in the map from then on, so a clone source
    // survives from one press to the next. The answer is null when no factory is installed, and
    // callers test for it.
    IViewerClickState* clickState(PaintViewer* viewer)
    {
        auto found = clickStates.find(viewer);
        if (found != clickStates.end())
            return found->second.get();
        if (!services.createClickState)
            return nullptr;
        return clickStates.emplace(viewer, services.createClickState(viewer)).first->second.get();
    }

    void press(PaintViewer* viewer, QMouseEvent* event, float pressure)
    {
        // Whether the event stays accepted is how the steps below talk to each other: a step that
        // takes the press leaves it accepted, and one that does not ignores it so that the gizmos
        // and then the stroke get their turn. The order of the branches is therefore the priority
        // of the tools. The pressure is -1 for a mouse and the pen's own value for a tablet.
        if (isToolPopupShown()) {
            toolPopupDock->hide();
            // A left click only closes the pop-up; another button goes on (a right click opens it again here).
            if (event->button() == Qt::LeftButton) {
                event->accept();
                return;
            }
        }
        lastGlobalMousePos = event->globalPos();
        // A second button pressed during a manipulation is dropped, so the running one keeps the
        // state that its moves and its release depend on.
        if (!isIdle() || viewer->manipulationKind() != PaintViewer::NoManipulation)
            return;
        // Without raster interaction the camera path is all a press can reach: no picker, stencil,
        // gizmo or stroke.
        if (!viewer->isRasterInteractive()) {
            cameraPath(viewer, event);
            return;
        }
        // Accepted up front, so the branches that take the press need do nothing more. The camera
        // path and a pop-up that cannot open are the ones that set it back to ignored.
        event->accept();
        const bool brushTool = ToolPresenter::isBrushTool(ToolPresenter::ToolType(toolType));
        bool skipToGizmos = false;
        if (pickers && pickers->isMaterialPickArmed()) {
            pickers->pickMaterial(viewer, event->pos(), editedTool);
            viewer->requestInterfaceUpdate();
        } else if (pickers && pickers->isColorPickerActive()) {
            pickers->markColorPickPending();
            viewer->requestInterfaceUpdate();
        } else if (IViewerClickState* clone = toolType == ToolPresenter::Clone ? clickState(viewer) : nullptr; clone
                   && (matches("CLONE_SET_SOURCE", event)
                       || (!clone->hasSource() && startsStroke(event) != StrokeModifier::Idle))) {
            // Two presses lead here: the one bound to setting the source, and a press that would
            // start a stroke while there is no source yet. The second is used up as well, so the
            // first click with a fresh clone tool places the source and paints nothing.
            clone->setSource(event->localPos());
            viewer->requestInterfaceUpdate();
        } else if (StencilPreview* stencil = usesStencil() ? stencilOf(viewer) : nullptr;
                   stencil && stencil->onMousePress(*event, heldKey, editedTool)) {
            manipulation.setState(viewer, PaintViewer::StencilManipulation);
        } else if (matches("CONTEXT_MENU", event) && isIdle()) {
            // Without an edited action there is nothing to show: the press goes straight to the gizmos.
            if (!showToolPopup(event->globalPos())) {
                event->ignore();
                skipToGizmos = true;
            }
        } else if (ToolPresenter(editedTool).isValid() && ToolPresenter(editedTool).brush().isValid()
            && ToolPresenter(editedTool).stampsEmitter().isValid() && toolModifier.mousePress(event, heldKey)) {
            // The adjustment changes the brush and its stamps, so the tool must have both before
            // the modifier sees the press. The state is set only when the modifier takes it.
            manipulation.setState(viewer, PaintViewer::ToolAdjustment);
        } else {
            cameraPath(viewer, event);
        }
        Q_UNUSED(brushTool);
        // An event that is still accepted was taken by one of the branches above. What comes
        // through was refused by the camera path, or was a context press with no pop-up to show.
        if (event->isAccepted() && !skipToGizmos)
            return;
        // Gizmos come before the stroke, so a press on a handle drags the handle and does not
        // paint through it.
        if (interactive->mousePressEvent(viewer->viewerKind(), event)) {
            manipulation.setState(viewer, PaintViewer::GizmoManipulation);
            return;
        }
        // This form of startsStroke hands the press to the stroke modifier, which enters its
        // stroke mode. It is therefore asked last, when nothing else wants the press.
        if (integration && startsStroke(event, viewer) != StrokeModifier::Idle) {
            beginEdition(viewer, event->localPos(), pressure);
            viewer->requestInterfaceUpdate();
        }
    }

    // The stroke kind the press starts; the stroke-status keys do not count as held.
    int startsStroke(const QMouseEvent* event, PaintViewer* viewer = nullptr)
    {
        // These two keys change how a stroke behaves and are not part of the bindings that start
        // one. With the key of STROKE_WITHOUT_STENCIL held, the key compared is 0, so the plain
        // free-form binding still matches.
        const int key
            = heldKey == statusKey("STROKE_WITHOUT_STENCIL") || heldKey == statusKey("CONTINUE_ACTION") ? 0 : heldKey;
        // Without a viewer this is a mere test of the three stroke bindings: the stroke modifier
        // is not touched, and FreeForm stands for any match. The clone branch uses it to learn
        // whether a press would paint.
        if (!viewer) {
            for (const char* binding : { "STROKE_FREE_FORM", "STROKE_STRAIGHT_LINES", "STROKE_SNAPPED_LINES" })
                if (matches(binding, event, key))
                    return StrokeModifier::FreeForm;
            return StrokeModifier::Idle;
        }
        // The view flag is 8 for the texture view and 4 for the 3D view, the same pair the focus
        // handlers and prepareViewerFrame use.
        return strokeModifier->acceptPress(*event, key, viewer->isTextureView() ? 8 : 4) ? strokeModifier->mode()
                                                                                         : int(StrokeModifier::Idle);
    }

    static int statusKey(const char* identifier) { return currentModifierKey(QString::fromLatin1(identifier)); }

    void cameraPath(PaintViewer* viewer, QMouseEvent* event)
    {
        // libQGLViewer leaves the event as it finds it: its camera took the press when an action started.
        viewer->cameraMousePress(event);
        if (viewer->camera()->frame()->currentMouseAction() != QGLViewer::NO_MOUSE_ACTION) {
            event->accept();
            // The library has already begun its drag when the lock is found, so a made-up release
            // ends it again; without that the camera would follow the mouse. The event stays
            // accepted, so a camera press on a locked camera does not turn into a stroke. The lock
            // check also shows the message that offers to unlock.
            if (!core->isCameraUnlocked(viewer)) {
                QMouseEvent release(QEvent::MouseButtonRelease, event->localPos(), event->windowPos(),
                    event->screenPos(), event->button(), Qt::NoButton, event->modifiers());
                viewer->cameraMouseRelease(&release);
                return;
            }
            // The mesh is picked before the switch, through the camera the user saw when pressing.
            // The pivot is set after it, on the camera that will be dragged, and it also learns
            // about a miss.
            const MeshHit hit = core->pickAt(viewer, event->pos(), false);
            viewer->switchToDefaultCamera();
            manipulation.setState(viewer, PaintViewer::CameraManipulation);
            viewer->setPivotFromPick(hit.valid, qglviewer::Vec(hit.position.x(), hit.position.y(), hit.position.z()));
            if (auto* snap = dynamic_cast<SnapCamera*>(viewer->camera()))
                snap->onMousePress(event, heldKey, viewer);
            return;
        }
        // Accepted again for the branches that follow; each of them returns once it has used the
        // press.
        event->accept();
        if (skyBoxManipulator && skyBoxManipulator->onMousePress(event, heldKey, core->currentDisplayMode())) {
            manipulation.setState(viewer, PaintViewer::EnvironmentRotation);
            return;
        }
        const MeshHit hit = core->pickAt(viewer, event->pos(), false);
        // A press with this binding is used up in the 3D view even when it misses, so it does not
        // fall through to a stroke. On a hit the first stack of the material under the cursor
        // becomes the edited one; a material without stacks changes nothing.
        if (matches("MATERIAL_SELECTION", event) && !viewer->isTextureView()) {
            if (hit.valid) {
                const Object material
                    = DocumentPresenter(K7AppState::instance()->document()).materialByUid(hit.sceneMaterialUid);
                if (MaterialPresenter(material).isValid()) {
                    const QList<Object> stacks = MaterialPresenter(material).stacks();
                    if (!stacks.isEmpty())
                        K7AppState::instance()->setEditedStack(stacks.first());
                }
            }
            return;
        }
        // The lock is tested last, so its message appears only for a press that really is a focus
        // pick. The state stays AutoFocus until the button is released, and moves meanwhile are
        // treated like hovering.
        if (DOFModifier::isFocusPickEvent(*event, heldKey, viewer->isTextureView()) && core->isCameraUnlocked(viewer)) {
            manipulation.setState(viewer, PaintViewer::AutoFocus);
            const ICameraDocument* document = camerasDocument();
            dofModifier.pickFocusDistance(hit, *viewer->camera(), document ? document->selectedCamera() : Object());
            return;
        }
        // Nothing here wanted the press. Ignoring it is the signal on which press goes on to the
        // gizmos and the stroke.
        event->ignore();
    }

    void move(PaintViewer* viewer, QMouseEvent* event, float pressure)
    {
        // Remembered for tabletEvent, which skips a pen move that reports the same global position
        // again.
        lastGlobalMousePos = event->globalPos();
        switch (viewer->manipulationKind()) {
        case PaintViewer::CameraManipulation:
            // The lock is tested at each move, so a camera that becomes locked during a drag stops
            // following it.
            if (core->isCameraUnlocked(viewer)) {
                viewer->rotateTextureView(event);
                if (auto* snap = dynamic_cast<SnapCamera*>(viewer->camera()))
                    snap->onMouseMove(viewer);
                viewer->updateWholeView();
            }
            break;
        case PaintViewer::Painting:
            // The stroke modifier hears of the move before the engine gets the new point, since
            // the edition delegate was given the modifier to consult.
            strokeModifier->notifyMove();
            if (integration)
                integration->continueEdition(event->localPos(), pressure);
            break;
        case PaintViewer::ToolAdjustment:
            toolModifier.mouseMove(event);
            viewer->requestInterfaceUpdate();
            break;
        case PaintViewer::StencilManipulation:
            if (StencilPreview* stencil = stencilOf(viewer))
                stencil->onMouseMove(event->localPos());
            core->updateGizmosViewers();
            break;
        case PaintViewer::EnvironmentRotation:
            if (skyBoxManipulator)
                skyBoxManipulator->onMouseMove(event->localPos());
            viewer->updateWholeView();
            break;
        case PaintViewer::GizmoManipulation:
            interactive->mouseMoveEvent(viewer->viewerKind(), event);
            break;
        // With no drag under way, moves still reach the interactive system, which can then choose
        // the cursor that viewerCursor asks it for. The interface is redrawn because the brush
        // footprint follows the mouse.
        case PaintViewer::AutoFocus:
        case PaintViewer::NoManipulation:
            if (viewer->isRasterInteractive())
                viewer->requestInterfaceUpdate();
            interactive->mouseMoveEvent(viewer->viewerKind(), event);
            break;
        default:
            break;
        }
        // The cursor depends on what lies under the mouse, so it is chosen again after the move
        // has been handled.
        core->updateCursors();
    }

    void release(PaintViewer* viewer, QMouseEvent* event)
    {
        // Dispatches on the state the press set, so a release with no manipulation behind it does
        // nothing here. The part that took the press ends its work before the shared state is
        // reset at the bottom.
        switch (viewer->manipulationKind()) {
        case PaintViewer::CameraManipulation:
            viewer->cameraMouseRelease(event);
            if (auto* snap = dynamic_cast<SnapCamera*>(viewer->camera())) {
                const bool wasSnapping = snap->isSnapping();
                snap->onMouseRelease(viewer);
                if (wasSnapping)
                    viewer->updateWholeView();
            }
            viewer->updateWholeView();
            break;
        case PaintViewer::Painting:
            strokeModifier->endStroke();
            if (integration)
                integration->endEdition(event->localPos());
            // beginEdition left the painted viewer as the only active one; the end of the stroke
            // makes them all active again.
            for (PaintViewer* each : liveViewers())
                each->setActive(true);
            // Starts the pause of kStrokeGraceMs in which viewers still count as interacting and
            // refinement waits. Tool and stencil drags start the same pause.
            strokeEndTimer.restart();
            if (toolType == ToolPresenter::Clone)
                if (IViewerClickState* clone = clickState(viewer))
                    clone->strokeEnded();
            break;
        case PaintViewer::ToolAdjustment:
            toolModifier.mouseRelease();
            strokeEndTimer.restart();
            break;
        case PaintViewer::StencilManipulation:
            if (StencilPreview* stencil = stencilOf(viewer))
                stencil->onMouseRelease(*event);
            strokeEndTimer.restart();
            break;
        case PaintViewer::GizmoManipulation:
            interactive->mouseReleaseEvent(viewer->viewerKind(), event);
            break;
        default:
            break;
        }
        // The reset leads to onManipulationChanged, which lets the previews go on and works out
        // paintability again. It therefore has to come after the stroke has been closed.
        if (manipulation.viewer())
            manipulation.reset();
    }

    void keyRelease(PaintViewer* viewer, QKeyEvent* event)
    {
        // The modifiers are asked from the system and not taken from the event, because
        // focusOutEvent also calls this with an event it made itself. The held key is cleared
        // before keyboardUpdate passes it on.
        strokeModifier->keyReleased(event->key(), QGuiApplication::queryKeyboardModifiers());
        interactive->keyReleaseEvent(viewer->viewerKind(), event);
        if (isHoldable(event->key()))
            heldKey = 0;
        keyboardUpdate(event);
        core->updateCursors();
    }

    void keyboardUpdate(QKeyEvent* event)
    {
        // The event may be null; the key states are then passed on without a check for the cancel
        // key.
        if (event && event->matches(QKeySequence::Cancel) && isToolPopupShown())
            toolPopupDock->hide();
        const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
        // The helper gets new key states only between manipulations, since onManipulationChanged
        // hides it when one starts. Snapping cameras and stencils hear of the keys in the middle
        // of a drag too, where a modifier can change what the drag does.
        if (isIdle())
            keyboardHelper.onKeyState(modifiers, heldKey);
        for (PaintViewer* viewer : liveViewers())
            if (auto* snap = dynamic_cast<SnapCamera*>(viewer->camera()))
                snap->onModifiersChanged(modifiers, heldKey, viewer);
        for (auto& [viewer, stencil] : stencils)
            stencil->onModifiersChanged(modifiers, heldKey);
    }

    // The tool pop-up.

    void createToolPopup()
    {
        const K7GuiApplication_* gui = K7GuiApplication_::instance();
        // The dock serves as a frameless floating window. It may not be docked anywhere, does not
        // keep the application running when the other windows are closed, and gets an empty widget
        // as its title bar. It starts hidden and without content.
        toolPopupDock = new QDockWidget(gui ? gui->mainWindow() : nullptr, Qt::FramelessWindowHint);
        toolPopupDock->setObjectName(QStringLiteral("ToolPropertiesDock"));
        toolPopupDock->hide();
        toolPopupDock->installEventFilter(this);
        toolPopupDock->setAllowedAreas(Qt::NoDockWidgetArea);
        toolPopupDock->setFloating(true);
        toolPopupDock->setAttribute(Qt::WA_QuitOnClose, false);
        toolPopupDock->setTitleBarWidget(new QWidget(toolPopupDock));
        // Connected after the dock was first hidden, so setting it up does not call the owner
        // before its impl_ exists.
        connect(toolPopupDock, &QDockWidget::visibilityChanged, core, &PaintViewerCore::updateCursors);
    }

    // The pop-up and its previews are made when it first opens: its material preview starts rendering as soon as
    // it exists, which a start-up has no use for.
    ToolPropertiesPopup* ensureToolPopup()
    {
        if (toolPopup || !toolPopupDock)
            return toolPopup;
        toolPopup = new ToolPropertiesPopup(viewerSettingsOf(viewerSettings.get()), toolPopupDock);
        toolPopupDock->setWidget(toolPopup);
        connect(toolPopup, &ToolPropertiesPopup::closeRequest, this, [this] {
            if (isToolPopupShown())
                toolPopupDock->hide();
        });
        return toolPopup;
    }

    bool isToolPopupShown() const { return toolPopupDock && toolPopupDock->isVisible(); }

    // Opens the pop-up with its anchor under the global point; false when no action is edited.
    bool showToolPopup(const QPoint& globalPos)
    {
        // The conditions run from cheap to costly: the content is built last, so a request without
        // an edited action does not create it.
        if (!toolPopupDock || !K7AppState::instance()->editedAction().isValid() || !ensureToolPopup())
            return false;
        toolPopupDock->adjustSize();
        if (QLayout* layout = toolPopupDock->layout())
            layout->activate();
        // The anchor is mapped into the dock's coordinates, which needs the final layout, hence
        // the size adjustment and the activation before. With the cursor at (500, 400) and the
        // anchor at (120, 30) inside the dock, the dock's corner goes to (380, 370) and the anchor
        // lies under the cursor.
        toolPopupDock->move(globalPos - toolPopup->mapTo(toolPopupDock, toolPopup->anchorPoint()));
        toolPopupDock->show();
        // The size is kept once the dock has laid itself out, and the focus goes in a turn later.
        QPointer<QDockWidget> dock = toolPopupDock;
        // The timers have this object as their context and are dropped if it goes first. The dock
        // and the pop-up can also go on their own, so they are tested again when the turn comes.
        QTimer::singleShot(0, this, [this, dock] {
            if (!dock)
                return;
            dock->setFixedSize(dock->size());
            QTimer::singleShot(0, this, [this] {
                if (toolPopup)
                    toolPopup->setFocus(Qt::OtherFocusReason);
            });
        });
        return true;
    }

    // The dock keeps the arrow whatever a child of the pop-up sets.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Setting the cursor sends another CursorChange to the dock, and the test of the shape
        // ends that second round. The event is not filtered out, so the dock still handles it.
        if (watched == toolPopupDock && event->type() == QEvent::CursorChange
            && toolPopupDock->cursor().shape() != Qt::ArrowCursor)
            toolPopupDock->setCursor(Qt::ArrowCursor);
        return false;
    }

    // Edition start.

    void beginEdition(PaintViewer* viewer, QPointF position, float pressure)
    {
        // A refused start shows the reasons kept by the last evaluatePaintable. The stroke
        // modifier has already entered a stroke when it accepted the press, so that stroke is
        // ended before returning.
        if (!core->isPaintable(viewer->viewerKind())) {
            core->showViewerMessages(paintabilityMessages, true);
            strokeModifier->endStroke();
            return;
        }
        const ToolPresenter::ToolType type = ToolPresenter::ToolType(toolType);
        K7AppState* state = K7AppState::instance();
        QUndoStack* undoStack = state->undoStackFor(state->editionTarget());
        // Brush tools and the decal tool each have their own delegate. For other tools it stays
        // null, and the null is still handed to the engine below, so a delegate from an earlier
        // stroke does not remain in use.
        std::shared_ptr<IEditionDelegate> delegate;
        if (ToolPresenter::isBrushTool(type)) {
            delegate = std::make_shared<StrokeEditionDelegate>(
                editedTool, state->documentRoot(), undoStack, strokeModifier.get(), viewer->isTextureView());
        } else if (type == ToolPresenter::Decal) {
            auto decal = std::make_shared<GeometryDecalEditionDelegate>(
                editedTool, state->documentRoot(), undoStack, viewer, viewer->isTextureView());
            // Kept as a weak link: drawOverlays shows the decal's gizmo in the viewer where it was
            // placed for as long as somebody else keeps the delegate alive.
            decalDelegate = decal;
            decalViewer = viewer;
            delegate = decal;
        }
        // The stencil's placement is written into the tool before the engine starts, so the stroke
        // uses the projection seen at the press. The texture view passes its scene camera along;
        // the 3D view passes an empty reference.
        if (StencilPreview* stencil = usesStencil() ? stencilOf(viewer) : nullptr)
            stencil->writeProjection(
                editedTool, viewer->isTextureView() ? viewer->frameRenderer().sceneEntity().ref() : ecs::EntityRef());
        std::shared_ptr<StrokeCamera> camera;
        if (viewer->isTextureView())
            camera = std::make_shared<Stroke2DCamera>(*viewer->camera());
        else
            camera = std::make_shared<Stroke3DCamera>(*viewer->camera());
        if (delegate) {
            setDuplication(*delegate);
            if (lazyModifier && lazyModifier->isActive())
                delegate->setLazyDistance(lazyModifier->lazyDistance());
            if (type == ToolPresenter::Clone) {
                if (IViewerClickState* clone = clickState(viewer)) {
                    // The offset is worked out from the source and the position of this press;
                    // whether the tool is aligned decides how the click state relates it to
                    // earlier strokes.
                    const std::array<float, 2> translation = clone->cloneTranslation(position, isAligned());
                    delegate->setCloneTranslation(translation[0], translation[1]);
                }
            }
        }
        if (!integration)
            return;
        integration->setEditionDelegate(delegate);
        // The Painting state is entered only after the engine has accepted the start. Moves and
        // the release act on that state, so they would otherwise continue and end an edition that
        // never began.
        if (!integration->beginEdition(position, pressure, state->selectionNode(), camera))
            return;
        manipulation.setState(viewer, PaintViewer::Painting);
        // Leaves the painted viewer as the only active one; the release undoes this.
        for (PaintViewer* each : liveViewers())
            each->setActive(each == viewer);
    }

    // The symmetry of the viewer settings: none reads as count 0 with the identity.
    void setDuplication(IEditionDelegate& delegate) const
    {
        // The controller is built even from an invalid record but is asked nothing before that is
        // checked. Mirror symmetry counts as one duplicate and a radial one as the number it is
        // set to; whenever the count is 0 the identity is passed, whatever matrix the settings
        // hold.
        const Object settings = symmetrySettings();
        const DuplicationController duplication(settings);
        uint32_t count = 0;
        if (!settings.isValid())
            count = 0;
        else if (duplication.isMirror())
            count = 1;
        else if (duplication.isRadial())
            count = duplication.radialDuplicationCount();
        delegate.setDuplication(count, count == 0 ? PaintData::Matrix4::Identity() : duplication.duplicateMatrix());
    }

    bool isAligned() const { return ToolPresenter(editedTool).alignment() != ToolPresenter::NotAligned; }

    // Cursors and the tool preview.

    QCursor viewerCursor(PaintViewer* viewer)
    {
        // The first rule that applies decides: no document or an open pop-up, then a gizmo under
        // the mouse, then the pickers, then the tool. A gizmo's cursor thus wins over the tool's.
        if (!K7AppState::instance()->hasDocument() || isToolPopupShown())
            return QCursor(Qt::ArrowCursor);
        if (std::optional<QCursor> gizmo = interactive->cursor())
            return *gizmo;
        if (!viewer->isRasterInteractive())
            return QCursor(Qt::ArrowCursor);
        if (pickers && (pickers->isMaterialPickArmed() || pickers->isColorPickerActive()))
            return ManipulationState::namedCursor(QStringLiteral("picker"));
        if (!core->isPaintable(viewer->viewerKind()) || !ToolPresenter(editedTool).isValid())
            return QCursor(Qt::ArrowCursor);
        if (toolType == ToolPresenter::Decal)
            return QCursor(Qt::ArrowCursor);
        // The blank cursor is also a message: showToolPreview draws the brush footprint only where
        // the cursor is blank, so giving a brush tool another shape here would hide its footprint.
        return QCursor(Qt::BlankCursor);
    }

    bool showToolPreview(PaintViewer* viewer, bool inside, int kind) const
    {
        if (!core->isPaintable(viewer->viewerKind()))
            return false;
        // An application-wide override hides the widget's own cursor, so it is looked at first. A
        // picker or gizmo cursor on either level keeps the footprint away, which relies on
        // updateCursors having run since the last change.
        const QCursor* shown = QGuiApplication::overrideCursor();
        const Qt::CursorShape shape = shown ? shown->shape() : viewer->cursor().shape();
        if (shape != Qt::BlankCursor)
            return false;
        if (!ToolPresenter::isBrushTool(ToolPresenter::ToolType(toolType)))
            return false;
        if (pickers && pickers->isMaterialPickArmed())
            return false;
        if (isToolPopupShown())
            return false;
        // The footprint stays during a stroke and a tool adjustment but goes while the camera, the
        // stencil, the environment or a gizmo is dragged.
        return inside
            && (kind == PaintViewer::Painting || kind == PaintViewer::ToolAdjustment
                || kind == PaintViewer::NoManipulation);
    }

    // The brush footprint at the cursor: the tool, the viewer's stencil placement, the mesh under the cursor and
    // the tool's sampled sources.
    void frameToolPreview(PaintViewer* viewer, const QPoint& cursor, bool show, int kind)
    {
        toolPreview->setVisible(show);
        if (!show)
            return;
        // The main slot samples every channel for a mask: that is no normal map.
        const uint32_t channels = toolTextures ? toolTextures->mainChannel() : 0u;
        // A source for the normal channel has bit 0x400000 set, alone or among others. The word
        // with all bits set contains it as well, so it is excluded by its own test.
        const bool normalSource = channels != 0xFFFFFFFFu && (channels & kNormalChannel) != 0;
        const bool pickFlag = services.pickOption && services.pickOption();
        // The option limits the pick to the meshes of the edited material, as the flag chooses
        // mask 64 in pickMesh.
        const MeshHit hit = core->pickMesh(viewer, cursor, pickFlag);
        const StencilPreview* stencil = stencilOf(viewer);
        toolPreview->setTool(
            editedTool, stencil ? stencil->stencilMatrix() : kIdentityMatrix3, kind != PaintViewer::Painting);
        // Placed through the scene camera, which the pick went through: the interface camera draws in pixels.
        toolPreview->updateFootprint(viewer->frameRenderer().sceneEntity().ref(), hit, cursor, viewer->isTextureView());
        // Stays false when the target cannot be read: the preview is then drawn as for a channel,
        // and the frame goes on.
        bool inMask = false;
        try {
            const EditionTargetPresenter target(K7AppState::instance()->editionTarget());
            inMask = target.isValid() && target.isInMask();
        } catch (const DataException& error) {
            logDebugError(viewerChannel()) << __FILE__ << __LINE__ << error.what();
        }
        if (toolTextures) {
            toolPreview->setTextures(toolTextures->mainTexture(), toolTextures->transparencyTexture(),
                toolTextures->stencilTexture(), inMask, normalSource);
        }
    }

    // The pickers and the clone marker in a viewer's frame.

    void framePickers(PaintViewer* viewer, const QPoint& cursor, bool inside)
    {
        if (!pickers)
            return;
        // The mesh is only picked while a picker reads it.
        const bool picking = pickers->isMaterialPickArmed() || pickers->isColorPickerActive();
        // The default hit is an invalid one, so the pickers still get their frame call when the
        // cursor is outside or no picker is in use.
        const MeshHit hit = inside && picking ? core->pickMesh(viewer, cursor, false) : MeshHit();
        OpenGlManager::runWithContextData(
            [&](OglUtils::OglContextData& context) { pickers->onFrame(context, hit, cursor, inside, scene.get()); });
    }

    // The marker shows the source that matches the cursor while the clone tool's footprint shows.
    void frameCloneMarker(PaintViewer* viewer, const QPoint& cursor, bool footprintShown)
    {
        if (!clonePreview)
            return;
        // Another kind of click state, installed in place of the standard one, makes the cast give
        // null, and the marker stays hidden.
        const auto* clone = dynamic_cast<const CloneSourcePicker*>(
            footprintShown && toolType == ToolPresenter::Clone ? clickState(viewer) : nullptr);
        const bool visible = clone && clone->hasSource();
        // One marker serves all the viewers, so it is switched off here too, and not just left
        // alone; otherwise it would show in this frame at the place a previous viewer gave it.
        clonePreview->setVisible(visible);
        if (!visible || !scene)
            return;
        const ViewPoint source = clone->sourceAt(QPointF(cursor), isAligned());
        clonePreview->update(viewer->frameRenderer().sceneEntity().ref(), viewer->isTextureView(), editedTool,
            { source.x(), source.y() });
    }

    // The edit context.

    // While a stroke is painted every preview yields to it (the previews manager's engines and the layer
    // thumbnails the paint engine renders); each asks once for what changed when the stroke ends.
    void setStrokeInProgress(bool painting)
    {
        // Callers report the state after each manipulation change. Stopping at an equal value
        // means that the previews hear once of the start and once of the end of a stroke.
        if (painting == strokeInProgress)
            return;
        strokeInProgress = painting;
        if (PreviewsManager_* previews = PreviewsManager_::instance())
            previews->setStrokeInProgress(painting);
        if (layerPreviewService)
            layerPreviewService->setPaused(painting);
    }

    void onManipulationChanged()
    {
        core->updateCursors();
        const int state = manipulation.state();
        setStrokeInProgress(state == PaintViewer::Painting);
        // Turning the camera or the environment ends the pause after a stroke at once, so
        // refinement need not wait out the rest of the 500 ms.
        if (state == PaintViewer::CameraManipulation || state == PaintViewer::EnvironmentRotation)
            strokeEndTimer.invalidate();
        // evaluatePaintable does nothing during a manipulation, so changes that came in meanwhile
        // are caught up with here when it ends.
        if (manipulation.viewer())
            keyboardHelper.hide();
        else
            core->updatePaintableState();
        emit core->userManipulationChanged(manipulation.viewer() != nullptr);
    }

    void setEditedTool(const Object& tool)
    {
        // The old watcher goes first, so a change of the previous tool can no longer arrive while
        // the new one is being set. An invalid tool is allowed: it gets no watcher, but the
        // textures, the modifier and the stencils are still refreshed and so let go of the old
        // tool.
        toolWatcher.reset();
        editedTool = tool;
        toolType = ToolPresenter(tool).toolType();
        if (lazyModifier)
            lazyModifier->setToolType(toolType);
        if (pickers)
            pickers->setToolType(toolType);
        if (tool.isValid()) {
            toolWatcher = std::make_unique<ObjectWatcher>(tool, true);
            connect(toolWatcher.get(), &ObjectWatcher::dataChanged, this, [this] { onToolChanged(); });
        }
        onToolChanged();
        core->updateCursors();
    }

    void onToolChanged()
    {
        // The textures are refreshed first and the redraw is asked for last, so the next interface
        // pass finds the tool's new state everywhere.
        refreshToolTextures();
        toolModifier.setTool(editedTool);
        for (auto& [viewer, stencil] : stencils)
            stencil->onToolChanged(editedTool);
        core->updateGizmosViewers();
    }

    // The tool textures read the display mode from the settings' document, which comes with a project.
    void refreshToolTextures()
    {
        if (!toolTextures)
            return;
        const ViewerSettings* settings = viewerSettingsOf(viewerSettings.get());
        const ViewerSettingsDocument* document = settings ? settings->document() : nullptr;
        toolTextures->setViewerSettings(document ? document->root() : Object());
        toolTextures->updateFromTool(editedTool);
    }

    // The stencil: the projection tool's, or a brush tool's stencil source.

    bool usesStencil() const
    {
        const ToolPresenter::ToolType type = ToolPresenter::ToolType(toolType);
        return ToolPresenter::isBrushTool(type)
            && (type == ToolPresenter::Projection || ToolPresenter(editedTool).hasSourceStencil());
    }

    StencilPreview* stencilOf(PaintViewer* viewer) const
    {
        const auto found = stencils.find(viewer);
        return found == stencils.end() ? nullptr : found->second.get();
    }

    // Shown unless the tool turned it off for the stroke or the settings hide it while painting.
    void frameStencil(PaintViewer* viewer, int kind)
    {
        StencilPreview* stencil = stencilOf(viewer);
        if (!stencil)
            return;
        // Reading the tool can throw, and a tool that cannot be read hides the stencil. Without
        // the settings dock the stencil is hidden while painting and drawn with an opacity of
        // 0.25.
        bool visible = usesStencil();
        try {
            visible = visible && !ToolPresenter(editedTool).sourceStencilDisabled();
        } catch (const DataException& error) {
            logDebugError(viewerChannel()) << __FILE__ << __LINE__ << error.what();
            visible = false;
        }
        const ViewerSettings* settings = viewerSettingsOf(viewerSettings.get());
        const bool hideWhenPainting = settings ? settings->hideStencilWhenPainting() : true;
        stencil->setVisible(visible && !(hideWhenPainting && kind == PaintViewer::Painting));
        // The projection tool uses its main texture as the stencil, while a brush has a separate
        // stencil source.
        if (toolTextures) {
            const OglUtils::OglTexture texture
                = toolType == ToolPresenter::Projection ? toolTextures->mainTexture() : toolTextures->stencilTexture();
            stencil->setStencilTexture(texture, settings ? settings->stencilOpacity() : 0.25f);
        }
    }

    void onEditedActionChanged(const Object& action)
    {
        K7AppState* state = K7AppState::instance();
        // An action that is the edition target itself is not a tool; the edited tool then becomes
        // an empty object, which clears the previous one.
        setEditedTool(action.isValid() && !(action == state->editionTarget()) ? action : Object());
    }

    // The mesh entities of the edited material carry bit 64, the bit the texture view's picks and the clone
    // marker ask for; every other material's entities lose it.
    void markEditedMaterial()
    {
        SceneMeshEntities* meshes = sceneData ? sceneData->renderableMeshes() : nullptr;
        if (!meshes)
            return;
        // Stays empty when there is no edited material or its uid cannot be read. The loop below
        // then takes the bit off every mesh, so none keeps it from an earlier material.
        std::optional<quint64> editedUid;
        try {
            const Object edited = K7AppState::instance()->editedMaterial();
            if (edited.isValid())
                editedUid = MaterialPresenter(edited).sceneMaterialUid();
        } catch (const DataException& error) {
            logDebugError(viewerChannel()) << __FILE__ << __LINE__ << error.what();
        }
        for (uint64_t name : meshes->names())
            meshes->setMaskBits(name, kMaskEdited, editedUid && *editedUid == name);
    }

    void onEditionTargetChanged(const Object& target)
    {
        const EditionTargetPresenter presenter(target);
        if (integration) {
            integration->setEditionTarget(target, this);
            const int location = presenter.isValid() ? presenter.location() : 0;
            // For these two locations the enclosing layer decides whether painting is allowed, so
            // its switches are watched. Toggling the layer or its mask then updates the refusal
            // without a new edition target.
            if (presenter.isValid() && (location == 1 || location == 3)) {
                layerStateWatcher = std::make_unique<ObjectMemberWatcher>(
                    presenter.enclosingLayer(), QList<std::string> { "maskEnabled", "enabled" });
                connect(layerStateWatcher.get(), &ObjectMemberWatcher::dataChanged, core,
                    &PaintViewerCore::updatePaintableState);
            } else {
                layerStateWatcher.reset();
            }
        }
        core->updatePaintableState();
    }

    // The first rule that refuses painting, as its message, its remedy and the viewer kinds it refuses.
    struct Refusal
    {
        QString text;
        int offer = 0; // 1 "Create paint layer", 2 "Create paint effect"
        int scope = 3; // bit 0 the texture view, bit 1 the 3D view
    };

    // The rules are tried in order and the first that applies is the answer, so the later ones can
    // count on the earlier: an engine, a document and a valid target are certain before the layer
    // is examined. The more general reasons stand first, and the user sees one reason at a time.
    std::optional<Refusal> firstRefusal() const
    {
        if (!integration)
            return Refusal { tr("Painting is unavailable until the engine is initialized") };
        K7AppState* state = K7AppState::instance();
        if (!state->hasDocument())
            return Refusal { tr("You must load a project before painting") };
        const EditionTargetPresenter target(state->editionTarget());
        if (!target.isValid())
            return Refusal { tr("You must select a paintable layer to use this tool"), 1 };
        if (target.targetKind() == 2)
            return Refusal { tr("Painting is unavailable while editing layer properties") };
        if (core->currentDisplayMode() == 1)
            return Refusal { tr("Mesh maps are not paintable") };
        const LayerPresenter layer(target.enclosingLayer());
        // The target cannot be painted, and this branch looks for the message that fits best. A
        // stack action other than the first separator is an effect, named before the type of its
        // layer, so an effect on a fill layer offers a paint effect and not a paint layer. The
        // last return covers whatever the listed types leave over.
        if (!target.isActionGroup()) {
            const LayerPresenter::LayerType type = layer.layerType();
            if (type == LayerPresenter::Unknown)
                return Refusal { tr("You must select a paintable layer to use this tool"), 1 };
            const Object first = StackActionsPresenter(target.object()).firstSeparator();
            if (target.targetKind() == 1 && !(target.object() == first)) {
                if (ToolPresenter(target.object()).toolType() == ToolPresenter::AnchorPoint)
                    return Refusal { tr("Anchor points are not paintable"), 2 };
                return Refusal { tr("This effect is not paintable"), 2 };
            }
            if (type == LayerPresenter::Fill)
                return Refusal { tr("Fill layers are not paintable"), 1 };
            if (type == LayerPresenter::Instance)
                return Refusal { tr("Instance layers are not paintable"), 1 };
            return Refusal { tr("Painting in this case is not permitted") };
        }
        // Something above the target is off. The layer is named first, then its mask, and the
        // action group is left when neither is the cause.
        if (!target.isEnabledInHierarchy()) {
            const Object layerObject = target.enclosingLayer();
            if (layerObject.isValid() && !memberIsTrue(layerObject, "enabled"))
                return Refusal { tr("Painting on a disabled layer is not permitted") };
            if (layerObject.isValid() && !memberIsTrue(layerObject, "maskEnabled"))
                return Refusal { tr("Painting on a disabled mask is not permitted") };
            return Refusal { tr("Painting on a disabled action group is not permitted") };
        }
        if (strokeModifier->isStraightLineMode()) {
            const ToolPresenter tool(editedTool);
            if (!tool.isBrushTool())
                return Refusal { tr(
                    "Straight lines can only be used with the brush, the eraser and the projection tools.") };
            if (tool.emitterType() == ToolPresenter::PhysicsEmitter)
                return Refusal { tr("Straight lines can't be used with particles tools.") };
        } else if (radialSymmetry()) {
            // Scope 1 refuses the texture view alone. As this is the other branch of the
            // straight-line test, radial symmetry is not considered while straight lines are on.
            return Refusal { tr("Radial Symmetry only supported in 3D view"), 0, 1 };
        }
        return std::nullopt;
    }

    // A member that cannot be read counts as true.
    static bool memberIsTrue(const Object& object, const char* member)
    {
        try {
            return object.getPrimitive(member).boolValue();
        } catch (const DataException&) {
            return true;
        }
    }

    // The symmetry settings hang from the root record of the viewer settings, not from a mode's record; a record
    // without them reads as no symmetry.
    Object symmetrySettings() const
    {
        const ViewerSettings* dock = viewerSettingsOf(viewerSettings.get());
        const Object viewerData = dock ? dock->data() : Object();
        if (!viewerData.isValid())
            return Object();
        try {
            return viewerData.getObject("symmetrySettings");
        } catch (const DataException&) {
            return Object();
        }
    }

    bool radialSymmetry() const
    {
        const Object settings = symmetrySettings();
        return settings.isValid() && DuplicationController(settings).isRadial();
    }

    void evaluatePaintable()
    {
        // Paintability is frozen during a manipulation, so a stroke under way cannot become
        // forbidden halfway. onManipulationChanged calls again once the state is idle.
        if (!isIdle())
            return;
        paintabilityMessages.clear();
        try {
            const std::optional<Refusal> refusal = firstRefusal();
            int scope = 3;
            if (refusal) {
                scope = refusal->scope;
                paintabilityMessages.emplace_back(refusal->text);
                // The message is followed by a button that asks for the missing layer or effect.
                // The core just emits the request; whoever listens creates it.
                if (refusal->offer == 1)
                    paintabilityMessages.emplace_back(ErrorMessageFrame::Button { tr("Create paint layer"), [this] {
                                                                                     emit core->requestNewLayer();
                                                                                     return true;
                                                                                 } });
                else if (refusal->offer == 2)
                    paintabilityMessages.emplace_back(ErrorMessageFrame::Button { tr("Create paint effect"), [this] {
                                                                                     emit core->requestNewPaintEffect();
                                                                                     return true;
                                                                                 } });
            }
            const bool empty = paintabilityMessages.empty();
            // Index 0 is the texture view and index 1 the 3D view, as isPaintable reads them. For
            // radial symmetry the scope is 1 and there is a message, so the flags become false and
            // true: the texture view is refused and the 3D view stays open. Scope 3 refuses both.
            const bool flags[2] = { (scope & 1) ? empty : true, (scope & 2) ? empty : true };
            bool changed = false;
            for (int i = 0; i < 2; ++i) {
                if (paintable[i] != flags[i]) {
                    paintable[i] = flags[i];
                    changed = true;
                }
            }
            // The cursor shows whether a view can be painted, so it is refreshed when one of the
            // flags really changed. When the data throws, the flags keep their former values.
            if (changed)
                core->updateCursors();
        } catch (const DataException& error) {
            logDebugError(viewerChannel()) << __FILE__ << __LINE__ << error.what();
        }
    }

    // Sends the texts through the translation context of PaintViewerCore, where the inherited
    // QObject::tr would look them up under another one.
    static QString tr(const char* text) { return PaintViewerCore::tr(text); }

    static constexpr int kStrokeGraceMs = 500;
    static constexpr uint32_t kNormalChannel = 0x400000;
    static constexpr std::array<float, 9> kIdentityMatrix3 { { 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f } };
    // The tool in use when the pen was turned to its eraser end, or kToolTypeNone before that has
    // happened. Static like the last pointer type, so both outlast a single core.
    static int savedToolTypeForEraser;
    static int lastTabletPointerType;

    PaintViewerCore* core;
    ecs::World& world;
    ecs::ScopedEventConnection redrawConnection;
    std::unique_ptr<InteractiveViewportSystem> interactive;
    std::unique_ptr<EngineIntegration> integration;
    EngineComputingLocker computingLocker;
    EngineStatusMonitor status;
    std::unique_ptr<LayerPreviewService> layerPreviewService;
    bool strokeInProgress = false;
    // A link only: the render service owns the delegate and may delete it when another one is set.
    RenderServiceDelegate* renderServiceDelegate = nullptr;
    Object editedTool;
    int toolType = kToolTypeNone;
    // The last holdable key pressed, or 0. One key is tracked at a time, and the release of a
    // holdable key sets it back to 0.
    int heldKey = 0;
    PaintViewerCoreServices services;
    std::shared_ptr<ISceneViewerSettings> viewerSettings;
    // The notifier belongs to others and may go first; the pointer then reads as null.
    QPointer<QObject> viewerSettingsNotifier;
    std::unique_ptr<ResourceShaderFetcher> shaderFetcher;
    KeyboardHelper keyboardHelper;
    CameraShortcutsManager cameraShortcuts;
    // Entries do not own their viewer and become null when it is deleted; liveViewers leaves such
    // entries out.
    QList<QPointer<PaintViewer>> viewers;
    CursorManager cursorManager;
    SelectionEditor selectionEditor;
    SelectionState selectionState;
    std::unique_ptr<GraphicsScene> scene;
    std::unique_ptr<OrientationWidget> orientation;
    bool orientationShown = true;
    std::unique_ptr<GraphicsSceneSynchronizer> synchronizer;
    QTimer animationTimer;
    // 1 while the pen is in use. Mouse events are then swallowed, because the tablet handler has
    // already acted on them.
    int tabletActive = 0;
    QTimer tabletTimer;
    // True from the end of onProjectOpened's set-up to the start of the close. Both project
    // queries, isProjectOpen and isInEdition, read it.
    bool inEdition = false;
    // Flag words of the materials mask set by callers; a uid absent here is shown.
    QHash<quint64, int> materialsMask;
    std::shared_ptr<ViewportMeshSet> sceneData;
    std::unique_ptr<ShaderParameterInvalidation> shaderInvalidation;
    ManipulationState manipulation;
    ToolModifier toolModifier;
    DOFModifier dofModifier;
    std::unique_ptr<LazyModifier> lazyModifier;
    std::shared_ptr<StrokeBindings> strokeBindings;
    std::unique_ptr<StrokeModifier> strokeModifier;
    std::unique_ptr<IViewerPickers> pickers;
    std::unique_ptr<CameraOptions> cameraOptions;
    std::unique_ptr<CloneToolPreview> clonePreview;
    std::unique_ptr<ToolPreview> toolPreview;
    std::unique_ptr<SkyBoxManipulator> skyBoxManipulator;
    std::map<PaintViewer*, std::unique_ptr<IViewerClickState>> clickStates;
    // One stencil per viewer, drawn by that viewer's interface pass.
    std::map<PaintViewer*, std::unique_ptr<StencilPreview>> stencils;
    // The sampler outlives the textures that ask it; the fallbacks are made in the first frame, in a context.
    std::unique_ptr<IToolTextureSampler> toolSampler;
    std::unique_ptr<ToolTextures> toolTextures;
    bool toolTexturesReady = false;
    struct LabelOverlay
    {
        // The texture holds the last label image painted, and shown is that image's cache key, so
        // the label is painted again only when the image differs.
        OGLHelpers::OverlayTexture texture;
        qint64 shown = 0;
    };
    std::map<PaintViewer*, LabelOverlay> stencilResetOverlays;
    std::weak_ptr<GeometryDecalEditionDelegate> decalDelegate;
    QPointer<PaintViewer> decalViewer;
    // Index 0 is for the texture view and index 1 for the 3D view. Both start refused until the
    // first evaluation.
    bool paintable[2] = { false, false };
    std::vector<ErrorMessageFrame::Item> paintabilityMessages;
    std::unique_ptr<ObjectMemberWatcher> layerStateWatcher;
    std::unique_ptr<ObjectWatcher> toolWatcher;
    // Invalid until the first stroke or drag ends, and again after a camera or environment drag.
    // Readers therefore test isValid before they use the elapsed time.
    QElapsedTimer strokeEndTimer;
    QPoint lastGlobalMousePos { -1, -1 };
    std::unique_ptr<ViewerActions> actions;
    ViewerSvtVisibility svt;
    std::shared_ptr<IViewerDropFilters> dropFilters;
    // With a material and no colour the whole material is highlighted; with a colour, the portion
    // of that colour in its ID map.
    std::optional<Object> highlighted;
    std::optional<std::array<float, 3>> highlightedColour;
    OGLHelpers::OverlayTexture animationOverlay;
    QString lastProfileLine;
    std::map<QString, OGLHelpers::OverlayTexture> quickMaskOverlays;
    QPointer<QDockWidget> toolPopupDock;
    QPointer<ToolPropertiesPopup> toolPopup;
};

int PaintViewerCore::Impl_::savedToolTypeForEraser = PaintViewerCore::kToolTypeNone;
int PaintViewerCore::Impl_::lastTabletPointerType = 0;

PaintViewerCore::PaintViewerCore(ecs::World& world, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>(this, world))
{
    // Called here because it reads impl_, which is set only after the constructor of Impl_ has
    // returned.
    onViewerSettingsChanged();
    if (PostEffectsManager_* manager = PostEffectsManager_::instance())
        connect(manager, &PostEffectsManager_::redrawRequested, this, &PaintViewerCore::updatePostFXViewers);
}

PaintViewerCore::~PaintViewerCore()
{
    // The previews manager is shared with others, so it must not be left yielding to a stroke that
    // will not end any more.
    impl_->setStrokeInProgress(false);
    // OpenGL objects of the members go with the shared context current.
    std::unique_ptr<Impl_> impl = std::move(impl_);
    // The pointer is moved to a local first, so from here on the core has no impl_ and must not be
    // called back. The destruction runs with the context current; the reset after it takes care of
    // the case where the function did not run.
    OpenGlManager::runInContext([&impl] { impl.reset(); });
    impl.reset();
}

ecs::World& PaintViewerCore::world() const
{
    return impl_->world;
}

QDockWidget* PaintViewerCore::toolPropertiesDock() const
{
    return impl_->toolPopupDock;
}

StencilPreview* PaintViewerCore::stencilPreview(PaintViewer* viewer) const
{
    return impl_->stencilOf(viewer);
}

PaintViewer* PaintViewerCore::createViewer(bool textureView)
{
    auto* viewer = new PaintViewer(this, textureView, nullptr);
    viewer->setAutoFillBackground(false);
    viewer->setAttribute(Qt::WA_NoSystemBackground);
    viewer->setFocusPolicy(Qt::WheelFocus);

    // The new camera is built from the one the viewer came with, which must therefore live until
    // the viewer has switched over and is deleted just after.
    auto* snap = new SnapCamera(*viewer->camera());
    qglviewer::Camera* old = viewer->camera();
    viewer->setCamera(snap);
    delete old;

    viewer->setObjectName(textureView ? QStringLiteral("TextureViewer") : QStringLiteral("Viewer3D"));
    viewer->setContextMenuPolicy(Qt::PreventContextMenu);
    impl_->cameraShortcuts.applyMouseBindings(viewer, QStringLiteral("ALL_MOUSE_BINDINGS"));

    // Taken after the exchange of the cameras: the frame belongs to the camera, and the earlier
    // one went with it.
    qglviewer::ManipulatedCameraFrame* frame = viewer->camera()->frame();
    // The camera options' mode unless another source of it is installed.
    ViewerCameras::applyCameraMode(*viewer, textureView,
        impl_->services.cameraMode ? impl_->services.cameraMode() : int(impl_->cameraOptions->mode()));
    applyCameraSettings(viewer);
    viewer->addActions(impl_->actions->viewerActions());
    // Its key toggles the lazy mouse while the viewer has the focus.
    if (impl_->lazyModifier)
        viewer->addAction(impl_->lazyModifier->action());
    // Drops the keyboard shortcuts libQGLViewer brings along, which would compete with the
    // viewer's own actions.
    viewer->clearShortcuts();
    // The library lets the camera spin on when the mouse is faster than this value at the release.
    // So high a threshold is not reached in practice, and the camera stops where it is let go.
    frame->setSpinningSensitivity(1000000.0);
    // With tracking on, moves arrive without a pressed button or a touching pen; the cursor choice
    // and the brush footprint depend on them.
    viewer->setAttribute(Qt::WA_MouseTracking);
    viewer->setAttribute(Qt::WA_TabletTracking);
    // Zooming goes towards the pivot, which a camera press and the wheel move to the point under
    // the cursor.
    frame->setZoomsOnPivotPoint(true);
    viewer->resetCamera();

    impl_->viewers.append(QPointer<PaintViewer>(viewer));
    // The stencil has GL objects and is made in the context. If no context is available the viewer
    // has no entry in the map, a case stencilOf answers with null.
    OpenGlManager::runInContext([&] {
        auto stencil = std::make_unique<StencilPreview>(viewer, impl_->world, textureView);
        stencil->onToolChanged(impl_->editedTool);
        impl_->stencils[viewer] = std::move(stencil);
    });
    // The viewer is being destroyed when this arrives, so the pointer serves as a key to look
    // things up and the viewer is not called. The stencil is taken out of the map before it is
    // freed, so that nothing finds it halfway through.
    connect(viewer, &PaintViewer::destroyed, this, [this](PaintViewer* gone) {
        if (auto found = impl_->stencils.find(gone); found != impl_->stencils.end()) {
            std::unique_ptr<StencilPreview> stencil = std::move(found->second);
            impl_->stencils.erase(found);
            OpenGlManager::runInContext([&stencil, this, gone] {
                stencil.reset();
                if (auto label = impl_->stencilResetOverlays.find(gone); label != impl_->stencilResetOverlays.end()) {
                    label->second.texture.reset();
                    impl_->stencilResetOverlays.erase(label);
                }
            });
        }
        impl_->viewers.removeAll(QPointer<PaintViewer>(gone));
        // Also takes out entries whose viewer is already gone, since a QPointer may have become
        // null by now. The walk goes backwards, so that a removal does not shift the entries still
        // to be looked at.
        for (int i = impl_->viewers.size() - 1; i >= 0; --i)
            if (impl_->viewers.at(i).data() == gone || !impl_->viewers.at(i))
                impl_->viewers.removeAt(i);
    });
    // Gives the new viewer the present shadow settings, which otherwise go out only when the
    // settings change.
    onViewerSettingsChanged();
    return viewer;
}

QList<PaintViewer*> PaintViewerCore::viewers() const
{
    return impl_->liveViewers();
}

const EngineActivity& PaintViewerCore::engineActivity() const
{
    return impl_->status.activity();
}

ResourceScene* PaintViewerCore::meshScene() const
{
    return impl_->sceneData ? ProjectSceneDataOps::meshScene(*impl_->sceneData) : nullptr;
}

EngineIntegration* PaintViewerCore::engineIntegration() const
{
    return impl_->integration.get();
}

LayerPreviewService* PaintViewerCore::layerPreviewService() const
{
    return impl_->layerPreviewService.get();
}

GraphicsScene* PaintViewerCore::graphicsScene() const
{
    return impl_->scene.get();
}

GraphicsSceneSynchronizer* PaintViewerCore::synchronizer() const
{
    return impl_->synchronizer.get();
}

bool PaintViewerCore::isProjectOpen() const
{
    return impl_->inEdition;
}

bool PaintViewerCore::isInEdition() const
{
    return impl_->inEdition;
}

int PaintViewerCore::currentDisplayMode() const
{
    // The modes are 0 for a single channel, 1 for the mesh maps and 2 for the material. Without
    // settings the material mode is assumed, so the rule that forbids painting on mesh maps does
    // not apply.
    return impl_->viewerSettings ? impl_->viewerSettings->currentMode() : 2;
}

bool PaintViewerCore::onlySelectedMaterialWhenPainting() const
{
    return impl_->services.onlySelectedMaterialWhenPainting && impl_->services.onlySelectedMaterialWhenPainting();
}

void PaintViewerCore::onProjectOpened(AbstractArchive* archive, ResourceScene* meshScene, const Object& document)
{
    // The steps depend on each other: the mesh set comes before the synchroniser and the engine,
    // which both read it, and the engine comes before the cached textures, whose restoring reports
    // to it. Watchers, actions and cameras follow when all of these exist, and the opening is
    // announced after that.
    Impl_& d = *impl_;
    // Opened again without a close (a remap): the old synchroniser goes before the mesh set it detaches from.
    OpenGlManager::runInContext([&] {
        d.synchronizer.reset();
        d.sceneData = ProjectSceneDataOps::create(d.world, meshScene);
    });

    K7AppState* state = K7AppState::instance();
    const QList<Object> materials = DocumentPresenter(document).usedMaterials(true);
    const Object first = materials.isEmpty() ? Object() : materials.first();
    if (MaterialPresenter(first).isValid()) {
        const QList<Object> stacks = MaterialPresenter(first).stacks();
        if (!stacks.isEmpty()) {
            // The change of stack is signalled before the new engine exists, so that signal cannot
            // inform it. This is why the stack and the target are given to the engine explicitly
            // further down.
            state->setEditedStack(stacks.first());
            logInfo(viewerChannel(),
                QStringLiteral("Open edition on %1 stack while opening project.")
                    .arg(MaterialStackPresenter(stacks.first()).displayName(QStringLiteral("/"))));
        }
    }
    if (!state->editedStack().isValid())
        logError(viewerChannel(), QStringLiteral("No available stack found to open edition on."));

    if (d.scene) {
        d.synchronizer = std::make_unique<GraphicsSceneSynchronizer>(
            document, d.sceneData.get(), d.viewerSettings.get(), &d.selectionState, d.scene.get());
        connect(
            d.synchronizer.get(), &GraphicsSceneSynchronizer::redrawRequested, this, &PaintViewerCore::updateViewers);
        connect(d.synchronizer.get(), &GraphicsSceneSynchronizer::invalidateSVTVisibility, this,
            &PaintViewerCore::onViewerViewpointChanged);
    }
    d.createEngineIntegration(document);

    if (archive && d.scene) {
        // Restoring calls back for the stacks it brings in, and onTextureRestored drops the call
        // when there is no engine; hence the place after createEngineIntegration.
        ProjectSceneDataOps::restoreTextureCache(*archive, *d.scene, document,
            [this](quint64 materialUid, const QString& stackLabel) { onTextureRestored(materialUid, stackLabel); });
    }
    d.integration->setEditedStack(state->editedStack());
    d.integration->setEditionTarget(state->editionTarget(), this);

    // Called directly, because the application state signals changes only, and the target or the
    // action may have been set before this point.
    d.onEditionTargetChanged(state->editionTarget());
    d.onEditedActionChanged(state->editedAction());
    updateCursors();
    d.markEditedMaterial();
    emit materialsMaskUpdated();
    // Set before the state change is emitted, so listeners that ask isInEdition get the new
    // answer.
    d.inEdition = true;
    d.actions->setDisplayActionsEnabled(true);
    d.actions->action(ViewerActions::ExportAllChannels)->setEnabled(state->hasDocument());
    if (d.pickers)
        d.pickers->setDocumentAvailable(state->hasDocument());
    if (d.lazyModifier)
        d.lazyModifier->setEnabled(state->hasDocument());
    for (PaintViewer* viewer : d.liveViewers())
        viewer->attachProjectCamera();
    emit editionStateChanged(true);
    const ecs::EditionStateChanged opened { meshScene };
    d.world.dispatcher.publish(opened);

    // The watcher hangs on the settings record it was made for, and that record may be another one
    // after opening; so it is made anew and not kept.
    d.shaderInvalidation.reset();
    const Object settingsData = d.viewerSettings ? d.viewerSettings->settingsData(2) : Object();
    if (settingsData.isValid()) {
        d.shaderInvalidation = std::make_unique<ShaderParameterInvalidation>(settingsData);
        connect(d.shaderInvalidation.get(), &ShaderParameterInvalidation::invalidateShadows, this, [this] {
            for (PaintViewer* viewer : impl_->liveViewers())
                viewer->invalidateShadows();
        });
    }
    onViewerSettingsChanged();
}

void PaintViewerCore::onProjectAboutToClose()
{
    Impl_& d = *impl_;
    // A second close, or one without an open, does nothing. The flag is cleared before the signal,
    // so listeners already see the project as closed.
    if (!d.inEdition)
        return;
    d.inEdition = false;
    d.actions->setDisplayActionsEnabled(false);
    d.actions->action(ViewerActions::ExportAllChannels)->setEnabled(K7AppState::instance()->hasDocument());
    if (d.pickers)
        d.pickers->setDocumentAvailable(false);
    if (d.lazyModifier)
        d.lazyModifier->setEnabled(false);
    emit editionStateChanged(false);
    // A drag or stroke still under way ends while the engine and the scene data exist, since its
    // end makes the core evaluate and redraw.
    d.manipulation.reset();
    d.layerStateWatcher.reset();
    // The synchroniser goes before the mesh set it detaches from, and the engine goes in between.
    // The same three steps follow outside the context for the case where the function did not run;
    // after a normal run they find nothing left.
    OpenGlManager::runInContext([&d] {
        d.synchronizer.reset();
        d.releaseEngineIntegration();
        d.sceneData.reset();
    });
    d.synchronizer.reset();
    d.releaseEngineIntegration();
    d.sceneData.reset();
    updatePaintableState();
    updateCursors();
    updateViewers();
    // Reset after the engine is gone, so that no further status of the old project can arrive
    // behind it.
    d.status.reset();
    const ecs::EditionStateChanged closed { nullptr };
    d.world.dispatcher.publish(closed);
    d.shaderInvalidation.reset();
    d.materialsMask.clear();
}

int PaintViewerCore::materialMaskFlags(quint64 materialUid) const
{
    // The edited bit is not stored but worked out from the application state at each query, so it
    // cannot go stale. A material without an entry counts as shown.
    int flags = impl_->materialsMask.value(materialUid, kMaskShown) & ~kMaskEdited;
    const Object edited = K7AppState::instance()->editedMaterial();
    if (edited.isValid() && MaterialPresenter(edited).sceneMaterialUid() == materialUid)
        flags |= kMaskEdited;
    return flags;
}

void PaintViewerCore::setMaterialMaskFlag(quint64 materialUid, int flag, bool on)
{
    setMaterialsMaskFlag({ materialUid }, flag, on);
}

void PaintViewerCore::setMaterialsMaskFlag(const QList<quint64>& materialUids, int flag, bool on)
{
    for (quint64 uid : materialUids) {
        // The insert makes an entry with the default word where none exists and gives a reference
        // to it, which is used before the next insert can move it. Switching the shown flag off
        // for a new material thus stores the default without that bit; the edited bit is filtered
        // out, as it is never kept here.
        int& flags = impl_->materialsMask.insert(uid, impl_->materialsMask.value(uid, kMaskShown)).value();
        flags = (on ? flags | flag : flags & ~flag) & ~kMaskEdited;
    }
    emit materialsMaskUpdated();
    updateViewers();
}

void PaintViewerCore::onStacksChanged(const QList<Object>& stacks)
{
    // The stacks are passed one by one, and one full update is requested at the end for all of
    // them.
    if (!impl_->integration)
        return;
    for (const Object& stack : stacks)
        impl_->integration->updateStack(stack);
    requestEngineUpdate();
}

void PaintViewerCore::onMaterialShaderChanged(const Object& material)
{
    Impl_& d = *impl_;
    if (!d.integration || !d.scene)
        return;
    // First collects the labels the material's stacks still have. If the data cannot be read the
    // function leaves before it deletes anything, because an incomplete set would remove textures
    // that are in use.
    quint64 uid = 0;
    QSet<QString> used;
    try {
        const MaterialPresenter presenter(material);
        if (!presenter.isValid())
            return;
        uid = presenter.sceneMaterialUid();
        for (const Object& stack : presenter.stacks()) {
            const MaterialStackPresenter stackPresenter(stack);
            if (stackPresenter.isValid())
                used.insert(stackPresenter.label());
        }
    } catch (const DataException& error) {
        logError(viewerChannel(), QString::fromUtf8(error.what()));
        return;
    }
    // The scene's textures and the engine's outputs of the vanished stacks go in one step with the
    // context current, so neither side keeps a result the other has dropped.
    OpenGlManager::runInContext([&] {
        for (const QString& label : d.scene->stackTextureLabels(uid)) {
            if (!used.contains(label))
                d.scene->eraseStackTextures(uid, label);
        }
        d.integration->removeStackOutputs(uid, used);
    });
    updateViewers();
}

void PaintViewerCore::requestEngineUpdate()
{
    if (impl_->integration && impl_->scene)
        impl_->integration->requestFullUpdate();
}

void PaintViewerCore::reduceEngineBudgets()
{
    if (impl_->integration)
        impl_->integration->reduceBudgets();
}

void PaintViewerCore::onTextureRestored(quint64 materialUid, const QString& stackLabel)
{
    if (!impl_->integration)
        return;
    impl_->integration->onTextureRestored(materialUid, stackLabel);
    for (PaintViewer* viewer : impl_->liveViewers())
        viewer->updateWholeView();
}

void PaintViewerCore::onViewerSettingsChanged()
{
    Impl_& d = *impl_;
    updatePaintableState();
    if (d.editedTool.isValid())
        d.refreshToolTextures();
    if (d.scene && d.viewerSettings) {
        const Object data = d.viewerSettings->settingsData(2);
        if (data.isValid()) {
            try {
                // Shadows are shown in the material mode alone, whatever the setting says. Both
                // values are read before a viewer is touched, so when one cannot be read the
                // viewers all keep their former shadows.
                const bool on = data.getPrimitive("shadows").boolValue() && d.viewerSettings->currentMode() == 2;
                PaintViewer::ShadowSettings settings;
                const uint32_t mode = data.getIntegerMember("shadowmode");
                // The stored mode and the one for the shadow pass are numbered differently: 0
                // becomes 4, 1 becomes 2, and any other value becomes 1. The settings not assigned
                // here keep the defaults of the structure.
                settings.mode = mode == 0 ? 4 : mode == 1 ? 2 : 1;
                settings.opacity = getFloatPrimitive(data, "shadowopacity");
                settings.mask = 132;
                for (PaintViewer* viewer : d.liveViewers()) {
                    viewer->setShadowsEnabled(on);
                    viewer->setShadowSettings(settings);
                }
            } catch (const DataException& error) {
                logError(viewerChannel(), QString::fromUtf8(error.what()));
            }
        }
    }
    onViewerViewpointChanged();
    updateViewers();
}

namespace {

// The top three rows of a world matrix: all a box needs. Row i of parent x local is row i of the parent times
// the local matrix, so the chain is composed on three rows only.
using WorldRows = Eigen::Matrix<float, 3, 4>;

// The world rows of the parents met during one refit, direct-mapped by entity index: the children of one
// parent share its product, so each chain is walked about once per refit instead of once per child. It lives
// on the stack for one call (the world does not change meanwhile); a clash only costs a recomputation.
class ParentRows
{
public:
    // The world rows of `transform`; its parents resolve as `Transform::world` resolves them.
    WorldRows of(const ecs::Transform3D& transform)
    {
        // A transform without a parent, or with one whose world is missing, is already in world
        // space. Otherwise the parent's rows are taken from its slot, or worked out by going up
        // the chain and stored for the next child.
        const std::optional<ecs::EntityRef>& parent = transform.parent;
        if (!parent || !parent->world)
            return transform.local.topRows<3>();
        // The slot is the entity index modulo 256, so indices 3 and 259 share slot 3. The test
        // below therefore compares both the world and the whole entity and not the index. The
        // array does not move, so the reference stays usable across the recursion.
        Slot& slot = slots_[ecs::entityIndex(parent->entity) % kSlots];
        if (slot.world != parent->world || slot.entity != parent->entity) {
            const auto* up = parent->world->registry.try_get<ecs::Transform3D>(parent->entity);
            // Filled after the recursion, which may take this slot for a grandparent.
            const bool present = up != nullptr;
            const WorldRows rows = present ? of(*up) : WorldRows();
            slot = Slot { parent->world, parent->entity, present, rows };
        }
        // When the parent entity has no transform, the child's local matrix counts as its world
        // matrix. That absence is remembered in the slot as well, so it is not looked up again for
        // the next child.
        return slot.present ? WorldRows(slot.rows * transform.local) : WorldRows(transform.local.topRows<3>());
    }

private:
    static constexpr size_t kSlots = 256;
    struct Slot
    {
        // Null marks an unused slot. A parent that gets this far has a world, so it cannot match
        // one by accident.
        const ecs::World* world = nullptr;
        ecs::Entity entity = ecs::nullEntity;
        bool present = false;
        WorldRows rows;
    };
    std::array<Slot, kSlots> slots_ {};
};

} // namespace

Eigen::AlignedBox3f PaintViewerCore::sceneBounds(ecs::World& world)
{
    // The box starts as a cube from -10 to 10 and can only grow, so an empty or tiny scene still
    // gives the cameras a sensible range.
    Eigen::AlignedBox3f box(Eigen::Vector3f::Constant(-10.f), Eigen::Vector3f::Constant(10.f));
    ParentRows parents;
    world.registry.view<ecs::Mask, ecs::Handle<K7Renderer::Renderable>>().each(
        [&](ecs::Entity entity, ecs::Mask& mask, ecs::Handle<K7Renderer::Renderable>& handle) {
            const K7Renderer::Renderable* renderable = handle.get();
            // Disabled entities and handles that no longer lead to a renderable do not count, nor
            // do renderables without a box.
            if (!mask.enabled || !renderable)
                return;
            const std::optional<Eigen::AlignedBox3f> own = renderable->boundingBox();
            if (!own)
                return;
            const auto* transform = world.registry.try_get<ecs::Transform3D>(entity);
            if (!transform) {
                box.extend(*own);
                return;
            }
            // The box of the eight transformed corners, from the centre and the half extents: the corners'
            // minimum and maximum without transforming each of them.
            const WorldRows rows = parents.of(*transform);
            const Eigen::Vector3f centre = rows.leftCols<3>() * own->center() + rows.col(3);
            // The absolute values of the matrix make each axis add up its largest possible shares.
            // For a box with half extents (1, 1, 1) turned by 45 degrees about z, the half width
            // along x is 0.707 + 0.707 = 1.414, just what the farthest corner reaches.
            const Eigen::Vector3f half = rows.leftCols<3>().cwiseAbs() * (own->sizes() * 0.5f);
            box.extend(Eigen::AlignedBox3f(centre - half, centre + half));
        });
    return box;
}

void PaintViewerCore::prepareFrame()
{
    Impl_& d = *impl_;
    if (d.orientation) {
        // The setting is read as frames are made, so a change in the preferences shows at the next frame.
        const PaintViewerCoreServices& services = PaintViewerCoreServices::installed();
        const bool shown = !services.orientationWidgetEnabled || services.orientationWidgetEnabled();
        // The viewers are redrawn only when the setting differs from the last frame. Asking on
        // each frame would make one frame call for the next.
        if (shown != d.orientationShown) {
            d.orientationShown = shown;
            d.orientation->setVisible(shown);
            for (PaintViewer* viewer : d.liveViewers())
                viewer->updateWholeView();
        }
    }
    if (d.scene) {
        // The display settings and the mesh maps are brought into the scene before its update, so
        // a change shows in this very frame.
        OpenGlManager::runWithContextData([&d](OglUtils::OglContextData& context) {
            if (d.synchronizer) {
                d.synchronizer->synchronizeDisplaySettings();
                d.synchronizer->synchronizeMeshMaps();
            }
            d.scene->update(context);
        });
    }
    if (!d.sceneData)
        return;
    const QList<PaintViewer*> viewers = d.liveViewers();
    bool any3D = false;
    for (PaintViewer* viewer : viewers)
        any3D = any3D || !viewer->isTextureView();
    // Walking through the renderables serves the 3D cameras alone and is skipped when there are
    // just texture views. The box is worked out once and shared by all 3D views.
    if (!any3D)
        return;
    const Eigen::AlignedBox3f box = sceneBounds(d.world);
    for (PaintViewer* viewer : viewers)
        if (!viewer->isTextureView())
            viewer->fitSceneBounds(box);
}

void PaintViewerCore::prepareViewerFrame(PaintViewer* viewer)
{
    Impl_& d = *impl_;
    // Comes first, because the event, the picks and the previews below all go through the viewer's
    // scene camera and would otherwise use the matrices of the last frame.
    viewer->updateCameraMatrices();
    // While the tool is being adjusted the footprint stays where the button was pressed, since the
    // mouse movement then changes the brush and not its place.
    const QPoint global = d.toolModifier.isAdjusting() ? d.toolModifier.pressPosition() : QCursor::pos();
    const QPoint cursor = viewer->mapFromGlobal(global);
    const bool inside = viewer->rect().contains(cursor);
    const int kind = viewer->manipulationKind();
    const bool show = d.showToolPreview(viewer, inside, kind);

    // Published twice with the same content, first with the scene camera and then with the
    // interface camera, as a viewer draws through both and listeners prepare for each.
    ecs::ViewerAboutToDrawEvent event;
    event.viewerKind = viewer->viewerKind();
    event.camera = viewer->frameRenderer().sceneEntity().ref();
    event.cursor = cursor;
    event.toolPreviewVisible = show;
    event.editing = kind == PaintViewer::Painting;
    d.world.dispatcher.publish(event);
    event.camera = viewer->frameRenderer().interfaceEntity().ref();
    d.world.dispatcher.publish(event);

    // Done in the first frame, where a context is there to make the textures in, and before the
    // previews that use them.
    if (!d.toolTexturesReady) {
        d.toolTextures->resetTextures();
        d.toolTexturesReady = true;
    }
    // The pickers, the footprint and the clone marker exist once for all viewers. They are set for
    // this viewer right before it draws, so their values hold for this frame and no longer.
    d.framePickers(viewer, cursor, inside);
    d.frameToolPreview(viewer, cursor, show, kind);
    d.frameCloneMarker(viewer, cursor, show);
    d.frameStencil(viewer, kind);

    // 8 for the texture view, 4 for the 3D view, and 0 when the footprint is hidden, which hides
    // what goes with it. The lazy mouse's disc is also switched off in straight-line mode.
    const int layerBits = show ? (viewer->isTextureView() ? 8 : 4) : 0;
    if (d.lazyModifier) {
        d.lazyModifier->setCursorPosition(cursor);
        d.lazyModifier->setViewMask(d.strokeModifier->isStraightLineMode() ? 0 : layerBits);
    }
    d.strokeModifier->setCursorPosition(cursor);
    d.strokeModifier->setHoverViewFlag(layerBits);

    // A viewer counts as interacting while the engine computes, during a stencil, stroke or tool
    // drag, and for 500 ms after such a drag ended. The flag has to be set before the question
    // whether more frames are needed, which may depend on it.
    const bool strokeGrace = d.strokeEndTimer.isValid() && d.strokeEndTimer.elapsed() < Impl_::kStrokeGraceMs;
    viewer->setInteracting(d.computingLocker.state() != 0 || kind == PaintViewer::StencilManipulation
        || kind == PaintViewer::Painting || kind == PaintViewer::ToolAdjustment || strokeGrace);
    if (viewer->needsAnimationFrame() && !d.animationTimer.isActive())
        d.animationTimer.start();
}

void PaintViewerCore::drawOverlays(PaintViewer* viewer, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    const int ratio = std::max(1, viewer->devicePixelRatio());
    if (d.inEdition) {
        // The same reference point as in prepareViewerFrame, so the key help appears in the viewer
        // where the footprint is.
        const QPoint reference = d.toolModifier.isAdjusting() ? d.toolModifier.pressPosition() : QCursor::pos();
        if (viewer->rect().contains(viewer->mapFromGlobal(reference)))
            d.keyboardHelper.draw(viewer, context);
        // The lock keeps the delegate alive while it draws. When the edition has let go of it the
        // lock is empty and no gizmo appears.
        const std::shared_ptr<GeometryDecalEditionDelegate> decal = d.decalDelegate.lock();
        if (decal && d.decalViewer == viewer) {
            FrameRenderContext frame(context, viewer->size(), ratio);
            decal->drawGizmo(viewer, frame);
        }
    }

    if (d.integration) {
        // The colour profile line comes with the colour profile settings.
        const QString profileLine;
        const QString animationLine = d.integration->isAnimated()
            ? tr("Animation time: %1").arg(double(d.integration->animationTime()))
            : QString();
        if (!profileLine.isEmpty() || !animationLine.isEmpty()) {
            const QFont font = viewer->font();
            const QFontMetrics metrics(font);
            const int line = metrics.height();
            // The profile line takes its height and a gap of 5, the animation line its height.
            // With a line height of 16 this gives 16 for the animation line alone and 37 for both.
            const int height = (profileLine.isEmpty() ? 0 : line + 5) + (animationLine.isEmpty() ? 0 : line);
            OGLHelpers::OverlayArea area;
            area.width = std::max(metrics.horizontalAdvance(profileLine), metrics.horizontalAdvance(animationLine));
            area.height = height;
            area.pixelRatio = ratio;
            area.x = 10;
            // Measured from the bottom edge. In a view 600 high, a text 16 high gets 574 and
            // reaches up to 590, which leaves 10 pixels to the top edge.
            area.y = viewer->height() - height - 10;
            // The animation time goes on from frame to frame, so its text is painted each time,
            // while an unchanged profile line alone can keep its texture.
            const bool repaint = !animationLine.isEmpty() || profileLine != d.lastProfileLine;
            d.lastProfileLine = profileLine;
            OGLHelpers::drawOverlay(
                d.animationOverlay,
                [=](QImage& image) {
                    image.fill(Qt::transparent);
                    QPainter painter(&image);
                    painter.scale(ratio, ratio);
                    painter.setFont(font);
                    painter.setPen(QColor(220, 220, 220, 255));
                    if (!profileLine.isEmpty())
                        painter.drawText(QPoint(0, line), profileLine);
                    if (!animationLine.isEmpty())
                        painter.drawText(QPoint(0, profileLine.isEmpty() ? line : 2 * line + 5), animationLine);
                },
                area, context, repaint);
        }
    }

    // While a stencil binding's keys are held, the stencil's "Reset" label in the top-right corner.
    if (StencilPreview* stencil = d.stencilOf(viewer); stencil && stencil->parameters().isActive) {
        stencil->drawResetButton(context);
        const QImage label = stencil->resetLabel();
        const QRect box = stencil->resetRectangle();
        if (!label.isNull() && !box.isEmpty()) {
            OGLHelpers::OverlayArea area;
            area.width = box.width();
            area.height = box.height();
            area.pixelRatio = ratio;
            area.x = box.x();
            // The overlay's place counts from the bottom, as GL's viewport does.
            area.y = viewer->height() - box.y() - box.height();
            Impl_::LabelOverlay& overlay = d.stencilResetOverlays[viewer];
            // The image's cache key changes with its content, so comparing it with the one last
            // painted tells whether the texture is out of date.
            const bool repaint = overlay.shown != label.cacheKey();
            overlay.shown = label.cacheKey();
            OGLHelpers::drawOverlay(
                overlay.texture,
                [label](QImage& image) {
                    image.fill(Qt::transparent);
                    QPainter painter(&image);
                    painter.drawImage(image.rect(), label);
                },
                area, context, repaint);
        }
    }

    const int quickMask = d.selectionEditor.state();
    if (quickMask == SelectionEditor::Editing || quickMask == SelectionEditor::Applied) {
        const QString label = quickMaskLabel(quickMask);
        // The viewer's width only moves the box and does not change its size, so one texture per
        // label fits all the viewers.
        const QRect box = quickMaskBox(label, viewer->width());
        OGLHelpers::OverlayArea area;
        area.width = box.width();
        area.height = box.height();
        area.pixelRatio = ratio;
        area.x = box.x();
        area.y = box.y();
        OGLHelpers::drawOverlay(
            d.quickMaskOverlays[label], [=](QImage& image) { paintQuickMaskLabel(image, label, ratio); }, area,
            context);
    }

    // The post effects' logo fades over the 3D view for a few seconds after they are switched on.
    if (!viewer->isTextureView())
        if (PostEffectsManager_* manager = PostEffectsManager_::instance())
            manager->drawLogo(context);
}

QString PaintViewerCore::quickMaskLabel(int state)
{
    if (state == SelectionEditor::Editing)
        return tr("Editing quick mask");
    if (state == SelectionEditor::Applied)
        return tr("Using quick mask");
    return QString();
}

void PaintViewerCore::paintQuickMaskLabel(QImage& image, const QString& label, int pixelRatio)
{
    // Only the size of the box is used, so the viewer width can be 0. Painting works in logical
    // pixels, and the scale brings it to the image's real ones.
    const QRect box = quickMaskBox(label, 0);
    image.fill(QColor(40, 40, 40, 150));
    QPainter painter(&image);
    painter.scale(pixelRatio, pixelRatio);
    painter.setFont(quickMaskFont());
    painter.setPen(QColor(220, 220, 220, 255));
    painter.drawText(QRect(0, 0, box.width(), box.height()), Qt::AlignCenter, label);
}

QFont PaintViewerCore::quickMaskFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    return font;
}

QRect PaintViewerCore::quickMaskBox(const QString& label, int viewerWidth)
{
    const QRect text = QFontMetrics(quickMaskFont()).boundingRect(label);
    const int width = text.width() + 40;
    // Centred along the width, with a margin of 20 at each side and 10 above and below. A text 120
    // wide in a view 800 wide gives a box 160 wide at x = 320.
    return QRect((viewerWidth - width) / 2, 0, width, text.height() + 20);
}

void PaintViewerCore::updateCursors()
{
    Impl_& d = *impl_;
    // A running manipulation may impose one cursor on the whole application. The widgets get their
    // own cursors even then, so these are right as soon as the override is lifted.
    const std::optional<QCursor> override = d.manipulation.overrideCursor();
    if (override)
        d.cursorManager.setOverrideCursor(*override);
    else
        d.cursorManager.restoreOverrideCursor();
    for (PaintViewer* viewer : d.liveViewers())
        d.cursorManager.setWidgetCursor(viewer, d.viewerCursor(viewer));
}

CameraOptions& PaintViewerCore::cameraOptions() const
{
    return *impl_->cameraOptions;
}

LazyModifier* PaintViewerCore::lazyModifier() const
{
    return impl_->lazyModifier.get();
}

ToolPreview& PaintViewerCore::toolPreview() const
{
    return *impl_->toolPreview;
}

CloneToolPreview& PaintViewerCore::cloneToolPreview() const
{
    return *impl_->clonePreview;
}

SkyBoxManipulator* PaintViewerCore::skyBoxManipulator() const
{
    return impl_->skyBoxManipulator.get();
}

IViewerPickers* PaintViewerCore::pickers() const
{
    return impl_->pickers.get();
}

std::unique_ptr<ICameraDataSynchronizer> PaintViewerCore::createCameraSynchronizer(PaintViewer* viewer)
{
    if (!impl_->services.createCameraSynchronizer)
        return nullptr;
    return impl_->services.createCameraSynchronizer(viewer);
}

ManipulationState& PaintViewerCore::manipulationState() const
{
    return impl_->manipulation;
}

StrokeModifier& PaintViewerCore::strokeModifier() const
{
    return *impl_->strokeModifier;
}

Object PaintViewerCore::editedTool() const
{
    return impl_->editedTool;
}

int PaintViewerCore::editedToolType() const
{
    return impl_->toolType;
}

bool PaintViewerCore::isPaintable(int viewerKind) const
{
    // Kind 1 is the texture view; any other value reads the 3D view's flag.
    return impl_->paintable[viewerKind == 1 ? 0 : 1];
}

const std::vector<ErrorMessageFrame::Item>& PaintViewerCore::paintabilityMessages() const
{
    return impl_->paintabilityMessages;
}

bool PaintViewerCore::isCameraUnlocked(PaintViewer* viewer)
{
    // More than a query: for a locked camera it also shows a message with an unlock button in the
    // viewer under the mouse. Callers therefore ask only when they are about to move the camera.
    // Texture views and viewers without a synchroniser have no lock.
    if (viewer->isTextureView())
        return true;
    ICameraDataSynchronizer* camera = viewer->cameraSynchronizer();
    if (!camera || !camera->isSelectedCameraLocked())
        return true;
    // The button can be pressed after the viewer is gone, so it holds a guarded pointer and asks
    // for the synchroniser again at that time.
    const QPointer<PaintViewer> guarded(viewer);
    ErrorMessageFrame::Button unlock { tr("Unlock it"), [guarded] {
                                          if (guarded && guarded->cameraSynchronizer())
                                              guarded->cameraSynchronizer()->unlockSelectedCamera();
                                          return true;
                                      } };
    showViewerMessages({ tr("The camera is locked"), unlock }, true);
    return false;
}

MeshHit PaintViewerCore::pickMesh(PaintViewer* viewer, const QPoint& point, bool maskFlag) const
{
    if (!impl_->integration || !impl_->sceneData)
        return {};
    // 64 limits the pick to the meshes of the edited material, which the texture view always does;
    // 128 is the 3D view's own bit.
    const int mask = maskFlag || viewer->isTextureView() ? 64 : 128;
    return Qvx::pickMesh(viewer->frameRenderer().sceneEntity().ref(), point, mask);
}

MeshHit PaintViewerCore::pickAt(PaintViewer* viewer, const QPoint& point, bool maskFlag) const
{
    if (!viewer->isTextureView())
        return pickMesh(viewer, point, maskFlag);
    MeshHit hit;
    if (!impl_->integration || !impl_->sceneData)
        return hit;
    // The texture view needs no mesh under the cursor: the point is brought back into the UV plane
    // and counts as a hit everywhere. Pivots can thus be set beside the UV islands too. The hit
    // carries a position and no material.
    const qglviewer::Vec world = viewer->camera()->unprojectedCoordinatesOf(qglviewer::Vec(point.x(), point.y(), 0.5));
    hit.valid = true;
    hit.position = Eigen::Vector3f(float(world.x), float(world.y), 0.f);
    return hit;
}

void PaintViewerCore::showViewerMessages(const std::vector<ErrorMessageFrame::Item>& messages, bool underMouseOnly)
{
    for (PaintViewer* viewer : impl_->liveViewers())
        if (!underMouseOnly || viewer->underMouse())
            viewer->showMessage(messages);
}

void PaintViewerCore::mousePressEvent(PaintViewer* viewer, QMouseEvent* event)
{
    // Qt also sends mouse events for a pen whose tablet events are ignored, as tabletEvent does.
    // Those would repeat what the pen already did, so they are swallowed while the pen is in use.
    // A real mouse passes the pressure -1.
    if (impl_->tabletActive != 0) {
        event->accept();
        return;
    }
    impl_->press(viewer, event, -1.f);
}

void PaintViewerCore::mouseMoveEvent(PaintViewer* viewer, QMouseEvent* event)
{
    if (impl_->tabletActive != 0) {
        event->accept();
        return;
    }
    impl_->move(viewer, event, -1.f);
}

void PaintViewerCore::mouseReleaseEvent(PaintViewer* viewer, QMouseEvent* event)
{
    if (impl_->tabletActive != 0) {
        event->accept();
        return;
    }
    impl_->release(viewer, event);
}

bool PaintViewerCore::wheelEvent(PaintViewer* viewer, QWheelEvent* event)
{
    Impl_& d = *impl_;
    if (d.wheelMatches("TOOL_SIZE_HARDNESS", event) && d.isIdle()) {
        d.keyboardHelper.hide();
        const QPoint delta = event->angleDelta();
        // The axis with the larger movement counts, so a wheel reported as horizontal works as
        // well. One usual notch of 120 gives a change of -30.
        const int along = std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x();
        d.toolModifier.changeBrushSize(float(along) * -0.25f);
        return true;
    }
    if (!isCameraUnlocked(viewer))
        return false;
    viewer->switchToDefaultCamera();
    // Moves the pivot to the point under the cursor, towards which the camera then zooms. On a
    // miss the former pivot stays.
    const MeshHit hit = pickAt(viewer, event->position().toPoint(), false);
    if (hit.valid)
        viewer->camera()->setPivotPoint(qglviewer::Vec(hit.position.x(), hit.position.y(), hit.position.z()));
    return true;
}

void PaintViewerCore::keyPressEvent(PaintViewer* viewer, QKeyEvent* event)
{
    Impl_& d = *impl_;
    // A key held down sends repeated presses and releases. Both handlers drop the repeats, so
    // heldKey stays set until the key is really let go.
    if (event->isAutoRepeat())
        return;
    if (viewer->isRasterInteractive()) {
        if (d.pickers)
            d.pickers->colorPickerKey(event);
        d.strokeModifier->keyPressed(event->key(), QGuiApplication::queryKeyboardModifiers());
    }
    d.interactive->keyPressEvent(viewer->viewerKind(), event);
    // The key is stored before keyboardUpdate, which hands it to the helper, the cameras and the
    // stencils. A key that cannot be held leaves the former one in place.
    if (Impl_::isHoldable(event->key()))
        d.heldKey = event->key();
    d.keyboardUpdate(event);
    updateCursors();
}

void PaintViewerCore::keyReleaseEvent(PaintViewer* viewer, QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    impl_->keyRelease(viewer, event);
}

void PaintViewerCore::focusInEvent(PaintViewer* viewer, QFocusEvent* event)
{
    impl_->strokeModifier->focusIn(viewer->isTextureView() ? 8 : 4, QGuiApplication::queryKeyboardModifiers());
    impl_->interactive->focusEvent(viewer->viewerKind(), event);
    updateCursors();
}

void PaintViewerCore::focusOutEvent(PaintViewer* viewer, QFocusEvent* event)
{
    Impl_& d = *impl_;
    d.strokeModifier->focusOut(viewer->isTextureView() ? 8 : 4);
    d.interactive->focusEvent(viewer->viewerKind(), event);
    // When the focus moves to another viewer the key is still down and its release will arrive
    // there, so heldKey is kept and just the manipulation ends.
    for (PaintViewer* other : d.liveViewers()) {
        if (other->hasFocus()) {
            viewer->requestInterfaceUpdate();
            d.manipulation.reset();
            return;
        }
    }
    // With the focus outside the viewers the real release would go unseen and the key would count
    // as held for good. A made-up release takes the usual path and clears it.
    if (d.heldKey != 0) {
        QKeyEvent release(QEvent::KeyRelease, d.heldKey, QGuiApplication::queryKeyboardModifiers(), QString(), false);
        d.keyRelease(viewer, &release);
    }
    d.tabletActive = 0;
    viewer->requestInterfaceUpdate();
    d.manipulation.reset();
}

void PaintViewerCore::tabletEvent(PaintViewer* viewer, QTabletEvent* event)
{
    Impl_& d = *impl_;
    const QEvent::Type type = event->type();
    if (type == QEvent::TabletPress) {
        // A press on something that lies over the viewer, such as the pop-up, belongs to that
        // widget. Children of the viewer count as the viewer itself.
        QWidget* under = QApplication::widgetAt(event->globalPos());
        if (under != viewer && !(under && viewer->isAncestorOf(under))) {
            event->ignore();
            return;
        }
    }
    // A press keeps the pen active until its release. Hovering, a move with pressure 0, makes it
    // active too but starts the 200 ms timer again each time, so the mouse takes over soon after
    // the pen has left.
    if (type == QEvent::TabletPress || (type == QEvent::TabletMove && event->pressure() == 0.0)) {
        d.tabletTimer.stop();
        d.tabletActive = 1;
        if (type == QEvent::TabletMove)
            d.tabletTimer.start();
    } else if (type == QEvent::TabletRelease && d.tabletActive == 1) {
        d.tabletTimer.start();
    }
    if (d.tabletActive != 1) {
        event->accept();
        return;
    }
    const QEvent::Type mouseType = type == QEvent::TabletPress ? QEvent::MouseButtonPress
        : type == QEvent::TabletRelease                        ? QEvent::MouseButtonRelease
                                                               : QEvent::MouseMove;
    QMouseEvent mouse(
        mouseType, event->posF(), event->globalPosF(), event->button(), event->buttons(), event->modifiers());
    const float pressure = float(event->pressure());
    // The pen takes the same path as the mouse, with its own pressure. A move that reports the
    // last global position again is dropped, so a resting pen whose pressure alone varies adds no
    // points.
    if (mouseType == QEvent::MouseButtonPress)
        d.press(viewer, &mouse, pressure);
    else if (mouseType == QEvent::MouseButtonRelease)
        d.release(viewer, &mouse);
    else if (event->globalPos() != d.lastGlobalMousePos)
        d.move(viewer, &mouse, pressure);

    const int pointer = int(event->pointerType());
    // Turning the pen to its eraser end stores the present tool type and requests tool 0; turning
    // it back requests the stored one. The first event of a pen also differs from the initial
    // value 0, but nothing is stored then, so nothing is requested.
    if (pointer != Impl_::lastTabletPointerType) {
        Impl_::lastTabletPointerType = pointer;
        if (pointer == int(QTabletEvent::Eraser)) {
            Impl_::savedToolTypeForEraser = d.toolType;
            emit requestTool(0);
        } else if (Impl_::savedToolTypeForEraser != kToolTypeNone) {
            emit requestTool(Impl_::savedToolTypeForEraser);
        }
    }
    // Ignored although it was used: Qt then sends the matching mouse event, which the mouse
    // handlers swallow while tabletActive is set.
    event->ignore();
}

bool PaintViewerCore::pickMaterial(PaintViewer* viewer, const QPoint& position,
    const std::function<bool(const std::optional<Object>&)>& callback) const
{
    // The callback is called once on each path, with an empty value for a miss, and its answer is
    // passed back. A caller can thus clear a highlight when the cursor leaves the mesh.
    if (!viewer || !impl_->integration || !impl_->sceneData)
        return callback(std::nullopt);
    const std::optional<CollisionSystem::SurfaceHit> hit = pickSurface(viewer, position);
    if (!hit)
        return callback(std::nullopt);
    return callback(DocumentPresenter(K7AppState::instance()->document()).materialByUid(hit->materialUid));
}

// Repeats the texture outside 0 to 1 and turns the place into a texel. With a size of 512, u =
// 1.25 wraps to 0.25 and gives column 128, and v = -0.25 wraps to 0.75 and gives row 384. A size
// of 0 gives texel 0, so the caller must know that there is an image.
std::pair<int, int> PaintViewerCore::idMapTexel(float u, float v, int width, int height)
{
    const auto wrap = [](float x) { return x - std::floor(x); };
    // u - floor(u) rounds to 1.0 for tiny negative u: the last column, not one past it.
    const int x = std::clamp(int(wrap(u) * float(width)), 0, std::max(width - 1, 0));
    const int y = std::clamp(int(wrap(v) * float(height)), 0, std::max(height - 1, 0));
    return { x, y };
}

bool PaintViewerCore::pickMaterialPortion(PaintViewer* viewer, const QPoint& position,
    const std::function<bool(const std::optional<std::pair<Object, std::array<float, 3>>>&)>& callback) const
{
    if (!viewer || !impl_->integration || !impl_->sceneData)
        return callback(std::nullopt);
    const std::optional<CollisionSystem::SurfaceHit> hit = pickSurface(viewer, position);
    if (!hit)
        return callback(std::nullopt);
    const Object material = DocumentPresenter(K7AppState::instance()->document()).materialByUid(hit->materialUid);
    auto* image = qobject_cast<ResourceImage*>(MaterialPresenter(material).meshMapResource(MeshMapUsage_ID));
    // Tries for the lock and does not wait: a map in use elsewhere counts as a miss for this pick,
    // and the interface does not stall. From here the lock is held up to the unlock below, so
    // there must be no return in between.
    if (!image || !image->tryLockForWrite())
        return callback(std::nullopt);
    // The colours must be the map's own, and a reduced version could hold mixed ones. A map loaded
    // at another size is unloaded and loaded again with an empty size limit.
    if (!image->isLoaded() || image->surfaceSize() != image->originalSize()) {
        if (image->isLoaded())
            image->unload();
        image->setLoadSize(QSize());
        image->load();
    }
    std::optional<std::array<float, 3>> colour;
    if (const Image::Surface* surface = image->surface()) {
        const std::unique_ptr<Surfaces::IGenericSampler> sampler = Surfaces::createSampler(*surface);
        const QSize size = image->surfaceSize();
        const auto [x, y] = idMapTexel(hit->uv.x(), hit->uv.y(), size.width(), size.height());
        const Surfaces::Color4f texel = sampler->fetch(x, y);
        colour = std::array<float, 3> { texel.r, texel.g, texel.b };
    }
    // The colour has been copied out by now. The lock is released before the callback, which may
    // then use the image itself.
    image->unlock();
    // A map that has no image after its load is a miss.
    if (!colour)
        return callback(std::nullopt);
    return callback(std::make_pair(material, *colour));
}

void PaintViewerCore::onViewerViewpointChanged()
{
    requestSvtVisibilityReset();
}

bool PaintViewerCore::highlightMaterial(const std::optional<Object>& material)
{
    impl_->highlighted = material;
    // Highlighting a whole material clears the colour, which would otherwise still limit it to the
    // portion chosen earlier.
    impl_->highlightedColour.reset();
    updateViewers();
    return material.has_value();
}

bool PaintViewerCore::highlightMaterialPortion(const std::optional<std::pair<Object, std::array<float, 3>>>& portion)
{
    if (portion) {
        impl_->highlighted = portion->first;
        impl_->highlightedColour = portion->second;
    } else {
        impl_->highlighted.reset();
        impl_->highlightedColour.reset();
    }
    updateViewers();
    return portion.has_value();
}

std::optional<Object> PaintViewerCore::highlightedMaterial() const
{
    return impl_->highlighted;
}

std::optional<std::array<float, 3>> PaintViewerCore::highlightedColour() const
{
    return impl_->highlightedColour;
}

void PaintViewerCore::setViewerDisplayMode(int mode)
{
    const Object data = impl_->viewerSettings ? impl_->viewerSettings->settingsData(2) : Object();
    // The records of the modes sit in the settings document, which holds the mode.
    Object settings = data.isValid() ? data.parent() : Object();
    if (!settings.isValid() || mode < 0)
        return;
    try {
        // Writes only a different value, since a write makes the settings announce a change.
        // Negative modes were refused above, as the value is stored unsigned.
        if (int(settings.getIntegerMember("currentMode")) != mode)
            settings.setPrimitive("currentMode", Primitive(uint32_t(mode)));
    } catch (const DataException& error) {
        logDebugError(viewerChannel()) << __FILE__ << __LINE__ << error.what();
    }
}

int PaintViewerCore::meshMapUsage() const
{
    const Object data = impl_->viewerSettings ? impl_->viewerSettings->settingsData(1) : Object();
    if (!data.isValid())
        return 0;
    try {
        return data.getIntMember("meshMapUsage");
    } catch (const DataException& error) {
        logDebugError(viewerChannel()) << __FILE__ << __LINE__ << error.what();
        return 0;
    }
}

void PaintViewerCore::setMeshMapUsage(int usage)
{
    const Object data = impl_->viewerSettings ? impl_->viewerSettings->settingsData(1) : Object();
    if (!data.isValid())
        return;
    try {
        // The handle is const, so the write goes through a copy of it, which leads to the same
        // record. An equal value is not written.
        if (data.getIntMember("meshMapUsage") != usage)
            Object(data).setPrimitive("meshMapUsage", Primitive(int32_t(usage)));
    } catch (const DataException& error) {
        logDebugError(viewerChannel()) << __FILE__ << __LINE__ << error.what();
    }
}

void PaintViewerCore::setEnvironmentUrl(const QString& url)
{
    const Object data = impl_->viewerSettings ? impl_->viewerSettings->settingsData(2) : Object();
    if (!data.isValid())
        return;
    try {
        Object(data).setPrimitive("cubemapUrl", Primitive(PaintData::ByteArray(url.toUtf8().constData())));
    } catch (const DataException& error) {
        logDebugError(viewerChannel()) << QString::fromUtf8(error.what());
    }
}

std::shared_ptr<IViewerDropFilters> PaintViewerCore::dropFilters() const
{
    return impl_->dropFilters;
}

ViewerActions& PaintViewerCore::actions() const
{
    return *impl_->actions;
}

QAction* PaintViewerCore::action(const QString& objectName) const
{
    // Goes through the actions by id and compares their object names; an unknown name gives null.
    for (int i = 0; i < ViewerActions::Count; ++i) {
        QAction* candidate = impl_->actions->action(ViewerActions::Id(i));
        if (candidate->objectName() == objectName)
            return candidate;
    }
    return nullptr;
}

SelectionEditor& PaintViewerCore::selectionEditor() const
{
    return impl_->selectionEditor;
}

void PaintViewerCore::displayNextChannel()
{
    impl_->displayCommand(0, 1, tr("Show next channel"));
}

void PaintViewerCore::displayPreviousChannel()
{
    impl_->displayCommand(0, -1, tr("Show previous channel"));
}

void PaintViewerCore::displayMaterial()
{
    impl_->displayCommand(2, 0, tr("Show material"));
}

void PaintViewerCore::displayNextAdditionalMap()
{
    impl_->displayCommand(1, 1, tr("Show next mesh map"));
}

void PaintViewerCore::displayPreviousAdditionalMap()
{
    impl_->displayCommand(1, -1, tr("Show previous mesh map"));
}

void PaintViewerCore::toggleAnimation()
{
    EngineIntegration* engine = impl_->integration.get();
    // Without an animation there is nothing to toggle, and no message appears either.
    if (!engine || !engine->isAnimated())
        return;
    engine->toggleAnimation();
    showViewerMessages({ tr("Toggle animation") }, false);
}

void PaintViewerCore::saveAllChannels()
{
    const K7GuiApplication_* gui = K7GuiApplication_::instance();
    MapExporter::instance()->showExportDialog(
        gui ? gui->mainWindow() : nullptr, MapExporter::ExportOptions(), QString());
}

void PaintViewerCore::onMouseShortcutChanged(const QString& binding)
{
    for (PaintViewer* viewer : impl_->liveViewers())
        impl_->cameraShortcuts.applyMouseBindings(viewer, binding);
}

void PaintViewerCore::onCameraSettingsChanged()
{
    for (PaintViewer* viewer : impl_->liveViewers())
        applyCameraSettings(viewer);
}

void PaintViewerCore::onCameraModeChanged(int mode)
{
    for (PaintViewer* viewer : impl_->liveViewers())
        ViewerCameras::applyCameraMode(*viewer, viewer->isTextureView(), mode);
}

void PaintViewerCore::checkCameraPosition(const Object& camera)
{
    // A missing document or default camera leaves an invalid object, which is passed on as it is.
    const ICameraDocument* document = Impl_::camerasDocument();
    const Object root = document ? document->root() : Object();
    Object defaultCamera;
    try {
        defaultCamera = root.isValid() ? root.getObject("defaultCamera") : Object();
    } catch (const DataException& error) {
        logDebugError(viewerChannel()) << __FILE__ << __LINE__ << error.what();
    }
    ViewerCameras::checkCameraPosition(camera, defaultCamera);
}

void PaintViewerCore::applyCameraSettings(PaintViewer* viewer)
{
    ViewerCameras::applySensitivities(*viewer, impl_->sensitivities());
}

void PaintViewerCore::saveViewersState(MemorySettings& settings) const
{
    ViewerCameras::saveViewersState(settings, impl_->liveViewers());
}

void PaintViewerCore::restoreViewersState(MemorySettings& settings)
{
    ViewerCameras::restoreViewersState(settings, impl_->liveViewers(), impl_->sensitivities());
}

void PaintViewerCore::requestSvtVisibilityReset()
{
    impl_->svt.requestReset();
}

void PaintViewerCore::advanceSvtGeneration()
{
    impl_->svt.advanceGeneration();
}

void PaintViewerCore::pushViewerSvtVisibility(PaintViewer* viewer)
{
    impl_->svt.pushViewerVisibility(viewer);
}

bool PaintViewerCore::uploadSvtTextures(OglUtils::OglContextData& context)
{
    return impl_->svt.uploadTextures(context);
}

bool PaintViewerCore::isSvtResetPending() const
{
    return impl_->svt.isResetPending();
}

bool PaintViewerCore::isSvtCommitPending() const
{
    return impl_->svt.isCommitPending();
}

void PaintViewerCore::updateViewers()
{
    for (PaintViewer* viewer : impl_->liveViewers())
        viewer->update(QRegion(viewer->rect()));
}

void PaintViewerCore::updatePostFXViewers()
{
    // The texture view is left out, since the post effects' logo is drawn over the 3D view alone.
    for (PaintViewer* viewer : impl_->liveViewers())
        if (!viewer->isTextureView())
            viewer->requestInterfaceUpdate();
}

void PaintViewerCore::updateGizmosViewers()
{
    // For changes to what lies over the picture, such as the footprint, the stencil or the key
    // help. Each viewer's own throttling decides when the frame comes.
    for (PaintViewer* viewer : impl_->liveViewers())
        viewer->requestInterfaceUpdate();
}

// markViewersDirty calls this by name through the event queue, so it has to remain a slot with
// this name and no arguments.
void PaintViewerCore::updateSceneDirtyViewers()
{
    for (PaintViewer* viewer : impl_->liveViewers())
        viewer->updateIfSceneDirty();
}

void PaintViewerCore::updatePaintableState()
{
    impl_->evaluatePaintable();
}

} // namespace Qvx
