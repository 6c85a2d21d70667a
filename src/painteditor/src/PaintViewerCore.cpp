#include "painteditor/src/PaintViewerCore.h"

#include "data/src/DataException.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/EngineIntegration.h"
#include "engineintegration/src/IEngineFrontEnd.h"
#include "engineintegration/src/RenderServiceDelegate.h"
#include "image/src/IGenericSampler.h"
#include "image/src/SurfaceSamplers.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/ResourceShaderFetcher.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/CameraShortcutsManager.h"
#include "painteditor/src/CursorManager.h"
#include "painteditor/src/EngineComputingLocker.h"
#include "painteditor/src/EngineStatusMonitor.h"
#include "painteditor/src/GraphicsScene.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/ICameraDataSynchronizer.h"
#include "painteditor/src/KeyboardHelper.h"
#include "painteditor/src/LayerPreviewService.h"
#include "painteditor/src/OrientationWidget.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/ProjectSceneDataOps.h"
#include "painteditor/src/SelectionEditor.h"
#include "painteditor/src/ShaderParameterInvalidation.h"
#include "painteditor/src/SnapCamera.h"
#include "painteditor/src/ViewerFrameRenderer.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Events.h"
#include "renderer/src/InteractiveViewportSystem.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/World.h"
#include "renderservice/src/RenderService.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceScene.h"

#include <QGLViewer/manipulatedCameraFrame.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

namespace Qvx {

namespace {

const LogChannel& viewerChannel()
{
    static const LogChannel channel = QStringLiteral("Paint Viewer");
    return channel;
}

// The selection editor as the scene synchroniser reads it.
class SelectionState : public ISceneSelectionState
{
public:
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
    const auto hit = CollisionSystem::pick(
        viewer->frameRenderer().sceneEntity().ref(), position, viewer->isTextureView() ? 64u : 128u);
    if (!hit)
        return std::nullopt;
    if (const auto* hit3 = boost::get<CollisionSystem::QueryResult3D>(&*hit))
        return hit3->surface;
    return boost::get<CollisionSystem::QueryResult2D>(*hit).hit.surface;
}

} // namespace

PaintViewerCoreServices& PaintViewerCoreServices::installed()
{
    static PaintViewerCoreServices services;
    return services;
}

class PaintViewerCore::Impl_ : public QObject
{
public:
    Impl_(PaintViewerCore* owner, ecs::World& world)
        : core(owner)
        , world(world)
        , interactive(std::make_unique<InteractiveViewportSystem>(world))
        , services(PaintViewerCoreServices::installed())
        , selectionState(selectionEditor)
    {
        if (services.createViewerSettings) {
            ViewerSettingsHandle handle = services.createViewerSettings();
            viewerSettings = std::move(handle.settings);
            viewerSettingsNotifier = handle.notifier;
        }
        if (services.createShaderFetcher)
            shaderFetcher = services.createShaderFetcher(viewerSettings.get());
        if (shaderFetcher)
            K7AppState::instance()->setResourceShaderFetcher(shaderFetcher.get());

        connect(&keyboardHelper, &KeyboardHelper::update, owner, &PaintViewerCore::updateGizmosViewers);
        tabletTimer.setSingleShot(true);
        tabletTimer.setInterval(200);
        connect(&tabletTimer, &QTimer::timeout, this, [this] { tabletActive = 0; });
        animationTimer.setInterval(33);

        connect(&status, &EngineStatusMonitor::computationProgress, owner, &PaintViewerCore::computationProgress);
        connect(&status, &EngineStatusMonitor::computationEnd, owner, &PaintViewerCore::computationEnd);
        connect(&selectionEditor, &SelectionEditor::selectionStateChanged, owner, &PaintViewerCore::updateViewers);
        if (viewerSettingsNotifier)
            connect(viewerSettingsNotifier, SIGNAL(settingsChanged()), owner, SLOT(onViewerSettingsChanged()));

        K7AppState* state = K7AppState::instance();
        connect(state, &K7AppState::editedStackChanged, this, [this](const Object& stack) {
            if (integration)
                integration->setEditionTarget(K7AppState::instance()->editionTarget(), this);
            Q_UNUSED(stack);
            emit core->materialsMaskUpdated();
        });

        // The service owns its delegate; the core keeps a link to it and removes it again at destruction.
        renderServiceDelegate = new RenderServiceDelegate();
        RenderService::instance().setDelegate(renderServiceDelegate);

        // The graphics scene needs the GUI thread's context; without an OpenGL manager the core still runs,
        // without a scene.
        OpenGlManager::runInContext([this] {
            try {
                scene = std::make_unique<GraphicsScene>(&this->world);
                orientation = std::make_unique<OrientationWidget>(this->world);
                orientation->setVisible(true);
            } catch (const std::exception& error) {
                logError(viewerChannel(), QString::fromUtf8(error.what()));
            }
        });
        if (scene)
            connect(scene.get(), &GraphicsScene::customTexturesChanged, owner, &PaintViewerCore::updateViewers);

        redrawConnection
            = ecs::ScopedEventConnection::connect<ecs::RedrawEvent, &Impl_::onRedraw>(world.dispatcher, this);
    }

    ~Impl_() override
    {
        if (shaderFetcher && K7AppState::instance()->resourceShaderFetcher() == shaderFetcher.get())
            K7AppState::instance()->setResourceShaderFetcher(nullptr);
        releaseEngineIntegration();
        shaderInvalidation.reset();
        // The synchroniser detaches the scene from the mesh set as it goes: before the set.
        synchronizer.reset();
        sceneData.reset();
        orientation.reset();
        scene.reset();
        RenderService::instance().setDelegate(nullptr);
        renderServiceDelegate = nullptr;
        redrawConnection.reset();
    }

    void onRedraw(const ecs::RedrawEvent&)
    {
        for (const QPointer<PaintViewer>& viewer : viewers)
            if (viewer && viewer->isRenderingFrame())
                return;
        for (const QPointer<PaintViewer>& viewer : viewers)
            if (viewer)
                viewer->update(QRegion(viewer->rect()));
    }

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
        releaseEngineIntegration();
        EngineIntegrationServices engineServices;
        engineServices.createEngine = &EngineFrontEndBinding::create;
        const SceneResources resources = sceneData ? ProjectSceneDataOps::sceneResources(*sceneData) : SceneResources();
        QThread* renderThread = K7CoreApplication_::instance()->renderThread();
        integration = std::make_unique<EngineIntegration>(
            0, renderThread, resources, document.context(), "MAIN", unsigned(kEngineFlags), engineServices);
        EngineIntegration* engine = integration.get();
        computingLocker.setEngine(engine);
        status.setSource({ [engine] { return engine->isEngineBusy(); },
            [engine]() -> std::pair<uint64_t, uint64_t> {
                if (IEngineFrontEnd* front = engine->engine())
                    return front->computationProgress();
                return { 0, 1 };
            } });
        connect(engine, &EngineIntegration::engineStatusChanged, &status,
            &EngineStatusMonitor::onEngineStatusChangedQueued, Qt::QueuedConnection);
        connect(engine, &EngineIntegration::engineStatusChanged, &status, &EngineStatusMonitor::onEngineStatusChanged,
            Qt::DirectConnection);
        connect(engine, &EngineIntegration::resultsUpdated, this, &Impl_::onResultsUpdated);
        connect(engine, &EngineIntegration::resultsSubsetUpdated, this, &Impl_::onResultsSubsetUpdated,
            Qt::DirectConnection);
        renderServiceDelegate->setEngineIntegration(engine);
        layerPreviewService = std::make_unique<LayerPreviewService>(engine);
    }

    void releaseEngineIntegration()
    {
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
        const DirtyRegion region = integration->dirtyRegion();
        if (!region.dirty && region.rects.isEmpty() && region.isBoxEmpty())
            return;
        for (PaintViewer* viewer : liveViewers())
            viewer->markResultsDirty(region);
        integration->resetDirtyRegion();
        QMetaObject::invokeMethod(core, "updateSceneDirtyViewers", Qt::QueuedConnection);
    }

    void onResultsSubsetUpdated(const RenderResults& results)
    {
        if (!synchronizer)
            return;
        OpenGlManager::runInContext([this, &results] {
            try {
                synchronizer->synchronizeResultsSubset(results);
            } catch (const DataException& error) {
                logError(viewerChannel(), QString::fromUtf8(error.what()));
            }
        });
    }

    PaintViewerCore* core;
    ecs::World& world;
    ecs::ScopedEventConnection redrawConnection;
    std::unique_ptr<InteractiveViewportSystem> interactive;
    std::unique_ptr<EngineIntegration> integration;
    EngineComputingLocker computingLocker;
    EngineStatusMonitor status;
    std::unique_ptr<LayerPreviewService> layerPreviewService;
    RenderServiceDelegate* renderServiceDelegate = nullptr;
    Object editedTool;
    int toolType = kToolTypeNone;
    int heldKey = 0;
    PaintViewerCoreServices services;
    std::shared_ptr<ISceneViewerSettings> viewerSettings;
    QPointer<QObject> viewerSettingsNotifier;
    std::unique_ptr<ResourceShaderFetcher> shaderFetcher;
    KeyboardHelper keyboardHelper;
    CameraShortcutsManager cameraShortcuts;
    QList<QPointer<PaintViewer>> viewers;
    CursorManager cursorManager;
    SelectionEditor selectionEditor;
    SelectionState selectionState;
    std::unique_ptr<GraphicsScene> scene;
    std::unique_ptr<OrientationWidget> orientation;
    std::unique_ptr<GraphicsSceneSynchronizer> synchronizer;
    QTimer animationTimer;
    int tabletActive = 0;
    QTimer tabletTimer;
    bool inEdition = false;
    std::shared_ptr<ViewportMeshSet> sceneData;
    std::unique_ptr<ShaderParameterInvalidation> shaderInvalidation;
};

PaintViewerCore::PaintViewerCore(ecs::World& world, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>(this, world))
{
    onViewerSettingsChanged();
}

PaintViewerCore::~PaintViewerCore()
{
    // OpenGL objects of the members go with the shared context current.
    std::unique_ptr<Impl_> impl = std::move(impl_);
    OpenGlManager::runInContext([&impl] { impl.reset(); });
    impl.reset();
}

ecs::World& PaintViewerCore::world() const
{
    return impl_->world;
}

PaintViewer* PaintViewerCore::createViewer(bool textureView)
{
    auto* viewer = new PaintViewer(this, textureView, nullptr);
    viewer->setAutoFillBackground(false);
    viewer->setAttribute(Qt::WA_NoSystemBackground);
    viewer->setFocusPolicy(Qt::WheelFocus);

    auto* snap = new SnapCamera(*viewer->camera());
    qglviewer::Camera* old = viewer->camera();
    viewer->setCamera(snap);
    delete old;

    viewer->setContextMenuPolicy(Qt::PreventContextMenu);
    impl_->cameraShortcuts.applyMouseBindings(viewer, QStringLiteral("ALL_MOUSE_BINDINGS"));

    qglviewer::ManipulatedCameraFrame* frame = viewer->camera()->frame();
    frame->setRotatesAroundUpVector(!textureView);
    viewer->clearShortcuts();
    frame->setSpinningSensitivity(1000000.0);
    viewer->setAttribute(Qt::WA_MouseTracking);
    viewer->setAttribute(Qt::WA_TabletTracking);
    frame->setZoomsOnPivotPoint(true);
    viewer->resetCamera();

    impl_->viewers.append(QPointer<PaintViewer>(viewer));
    connect(viewer, &PaintViewer::destroyed, this, [this](PaintViewer* gone) {
        impl_->viewers.removeAll(QPointer<PaintViewer>(gone));
        for (int i = impl_->viewers.size() - 1; i >= 0; --i)
            if (impl_->viewers.at(i).data() == gone || !impl_->viewers.at(i))
                impl_->viewers.removeAt(i);
    });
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
    return impl_->viewerSettings ? impl_->viewerSettings->currentMode() : 2;
}

bool PaintViewerCore::onlySelectedMaterialWhenPainting() const
{
    return impl_->services.onlySelectedMaterialWhenPainting && impl_->services.onlySelectedMaterialWhenPainting();
}

void PaintViewerCore::onProjectOpened(AbstractArchive* archive, ResourceScene* meshScene, const Object& document)
{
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
        EngineIntegration* engine = d.integration.get();
        ProjectSceneDataOps::restoreTextureCache(
            *archive, *d.scene, document, [engine](quint64 materialUid, const QString& stackLabel) {
                // A restored map stands for the stack's results until the engine computes them again.
                Q_UNUSED(engine);
                Q_UNUSED(materialUid);
                Q_UNUSED(stackLabel);
            });
    }
    d.integration->setEditionTarget(state->editionTarget(), this);

    updateCursors();
    emit materialsMaskUpdated();
    d.inEdition = true;
    for (PaintViewer* viewer : d.liveViewers())
        viewer->attachProjectCamera();
    emit editionStateChanged(true);
    const ecs::EditionStateChanged opened { meshScene };
    d.world.dispatcher.publish(opened);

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
    if (!d.inEdition)
        return;
    d.inEdition = false;
    emit editionStateChanged(false);
    OpenGlManager::runInContext([&d] {
        d.synchronizer.reset();
        d.releaseEngineIntegration();
        d.sceneData.reset();
    });
    d.synchronizer.reset();
    d.releaseEngineIntegration();
    d.sceneData.reset();
    updateCursors();
    updateViewers();
    d.status.reset();
    const ecs::EditionStateChanged closed { nullptr };
    d.world.dispatcher.publish(closed);
    d.shaderInvalidation.reset();
}

void PaintViewerCore::onStacksChanged(const QList<Object>& stacks)
{
    if (!impl_->integration)
        return;
    for (const Object& stack : stacks)
        impl_->integration->addBackgroundStack(stack);
    requestEngineUpdate();
}

void PaintViewerCore::requestEngineUpdate()
{
    if (impl_->integration && impl_->scene)
        impl_->integration->invalidateOutputs();
}

void PaintViewerCore::onViewerSettingsChanged()
{
    Impl_& d = *impl_;
    if (d.scene && d.viewerSettings) {
        const Object data = d.viewerSettings->settingsData(2);
        if (data.isValid()) {
            try {
                const bool on = data.getPrimitive("shadows").boolValue() && d.viewerSettings->currentMode() == 2;
                PaintViewer::ShadowSettings settings;
                const uint32_t mode = data.getIntegerMember("shadowmode");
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

void PaintViewerCore::prepareFrame()
{
    Impl_& d = *impl_;
    if (!d.scene)
        return;
    OpenGlManager::runWithContextData([&d](OglUtils::OglContextData& context) {
        if (d.synchronizer)
            d.synchronizer->synchronizeDisplaySettings();
        d.scene->update(context);
    });
}

void PaintViewerCore::prepareViewerFrame(PaintViewer* viewer)
{
    ecs::ViewerAboutToDrawEvent event;
    event.viewerKind = viewer->viewerKind();
    event.camera = viewer->frameRenderer().sceneEntity().ref();
    event.cursor = viewer->mapFromGlobal(QCursor::pos());
    impl_->world.dispatcher.publish(event);
    event.camera = viewer->frameRenderer().interfaceEntity().ref();
    impl_->world.dispatcher.publish(event);
}

void PaintViewerCore::drawOverlays(PaintViewer* viewer, OglUtils::OglContextData& context)
{
    impl_->keyboardHelper.draw(viewer, context);
}

void PaintViewerCore::updateCursors()
{
    for (PaintViewer* viewer : impl_->liveViewers())
        impl_->cursorManager.setWidgetCursor(viewer, QCursor(Qt::ArrowCursor));
}

std::unique_ptr<ICameraDataSynchronizer> PaintViewerCore::createCameraSynchronizer(PaintViewer* viewer)
{
    if (!impl_->services.createCameraSynchronizer)
        return nullptr;
    return impl_->services.createCameraSynchronizer(viewer);
}

void PaintViewerCore::mousePressed(PaintViewer* viewer, QMouseEvent* event)
{
    viewer->switchToDefaultCamera();
    viewer->setManipulationKind(PaintViewer::CameraManipulation);
    viewer->setInteracting(true);
    viewer->cameraMousePress(event);
    emit userManipulationChanged(true);
}

void PaintViewerCore::mouseReleased(PaintViewer* viewer, QMouseEvent* event)
{
    viewer->cameraMouseRelease(event);
    viewer->setInteracting(false);
    viewer->setManipulationKind(PaintViewer::NoManipulation);
    viewer->updateWholeView();
    emit userManipulationChanged(false);
}

void PaintViewerCore::mouseMoved(PaintViewer* viewer, QMouseEvent* event)
{
    viewer->cameraMouseMove(event);
    if (event->buttons() != Qt::NoButton)
        viewer->updateWholeView();
    else
        viewer->requestInterfaceUpdate();
}

bool PaintViewerCore::wheelTurned(PaintViewer* viewer, QWheelEvent*)
{
    viewer->switchToDefaultCamera();
    viewer->updateWholeView();
    return true;
}

void PaintViewerCore::keyPressed(PaintViewer*, QKeyEvent* event)
{
    if (!event->isAutoRepeat()) {
        impl_->heldKey = event->key();
        impl_->keyboardHelper.onKeyState(event->modifiers(), event->key());
    }
}

void PaintViewerCore::keyReleased(PaintViewer*, QKeyEvent* event)
{
    if (!event->isAutoRepeat()) {
        impl_->heldKey = 0;
        impl_->keyboardHelper.onKeyState(event->modifiers(), 0);
    }
}

bool PaintViewerCore::pickMaterial(PaintViewer* viewer, const QPoint& position,
    const std::function<bool(const std::optional<Object>&)>& callback) const
{
    if (!viewer || !impl_->integration || !impl_->sceneData)
        return callback(std::nullopt);
    const std::optional<CollisionSystem::SurfaceHit> hit = pickSurface(viewer, position);
    if (!hit)
        return callback(std::nullopt);
    return callback(DocumentPresenter(K7AppState::instance()->document()).materialByUid(hit->materialUid));
}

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
    if (!image || !image->tryLockForWrite())
        return callback(std::nullopt);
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
    image->unlock();
    // A map that has no image after its load is a miss.
    if (!colour)
        return callback(std::nullopt);
    return callback(std::make_pair(material, *colour));
}

void PaintViewerCore::onViewerViewpointChanged() { }

void PaintViewerCore::updateViewers()
{
    for (PaintViewer* viewer : impl_->liveViewers())
        viewer->update(QRegion(viewer->rect()));
}

void PaintViewerCore::updateGizmosViewers()
{
    for (PaintViewer* viewer : impl_->liveViewers())
        viewer->requestInterfaceUpdate();
}

void PaintViewerCore::updateSceneDirtyViewers()
{
    for (PaintViewer* viewer : impl_->liveViewers())
        viewer->updateIfSceneDirty();
}

} // namespace Qvx
