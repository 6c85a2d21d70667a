// The paint viewer core with its two viewers in a window: viewers made, registered and forgotten; a project made
// from a mesh opened for edition with its engine "MAIN", a quad of the 3D scene drawn by the 3D view (read back
// from the viewer's target and checked by ImageMagick's count of differing pixels, and in a grab of the window),
// the edition closed once, and the engine released first when the core goes with a project open.

#include "painteditor/src/PaintViewerCore.h"

#include "BoxRenderable.h"
#include "PaintEntries.h"
#include "PendingToolSampler.h"
#include "ProjectDocumentsFollower.h"
#include "RemappingDialogDriver.h"
#include "ViewerTestQuad.h"
#include "WaitFor.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/ToolPresenter.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/src/SceneDoc.h"
#include "k7paint/tests/CubeObjFixture.h"
#include "k7settings/src/DefaultShortcuts.h"
#include "k7settings/src/ShortcutSettings.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "log/tests/RecordingDelegate.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/CameraOptions.h"
#include "painteditor/src/CloneToolPreview.h"
#include "painteditor/src/DefaultToolActions.h"
#include "painteditor/src/GraphicsScene.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/ICameraDataSynchronizer.h"
#include "painteditor/src/LayerPreviewService.h"
#include "painteditor/src/ManipulationState.h"
#include "painteditor/src/MaterialPicker.h"
#include "painteditor/src/PaintDocument.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/RemappingDialog.h"
#include "painteditor/src/SkyBoxManipulator.h"
#include "painteditor/src/StencilPreview.h"
#include "painteditor/src/ToolPreview.h"
#include "painteditor/src/ToolPropertiesPopup.h"
#include "painteditor/src/ViewerFrameRenderer.h"
#include "painteditor/src/ViewerPickers.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewportMeshSet.h"
#include "previews/src/PreviewsManager.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/SkyBox.h"
#include "renderer/src/TexturesGroup.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"
#include "svt/tests/pool/PlainTexturePool.h"

#include <QAction>
#include <QDockWidget>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QUndoStack>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;

// The viewers' widget contexts share with the OpenGL manager's, as at start-up: before the application exists.
const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);

class PaintViewerCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kDefaultFormatSet && dir.isValid());
        initShaderResources();
        PaintData::registerPaintDataClasses();
        App::instance();
        K7AppState::resetInstance();
        manager = std::make_unique<QGLManager_>();
        QString message;
        if (!manager->isInitialized(&message))
            GTEST_SKIP() << message.toStdString();
        manager->createThreadContext(QThread::currentThread(), false);
        renderThread.setObjectName(QStringLiteral("GL Render Thread"));
        manager->createThreadContext(&renderThread, false);
        renderThread.start();
        App::instance()->setRenderThread(&renderThread);
        // The shared quad of an earlier test belongs to a context that shares nothing with these.
        OGLHelpers::forgetScreenQuad();
        manager->runInContext([] {});
        recorder = std::make_unique<GlobalRecorder>();
        core = std::make_unique<PaintViewerCore>(world);
    }
    void TearDown() override
    {
        window.reset();
        core.reset();
        App* app = App::existingInstance();
        if (app && app->project()) {
            app->doAction(App::LOCK_PROJECT);
            app->doAction(App::CLOSE_PROJECT);
        }
        meshImport.reset();
        K7AppState::resetInstance();
        folder.reset();
        recorder.reset();
        if (renderThread.isRunning()) {
            renderThread.quit();
            renderThread.wait();
        }
        if (app)
            app->setRenderThread(nullptr);
        if (manager)
            manager->runInContext([] { OGLHelpers::releaseScreenQuad(); });
        manager.reset();
        App::destroyInstance();
    }

    // Both viewers side by side in a window, shown.
    void showViewers()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view3D = core->createViewer(false);
        view2D = core->createViewer(true);
        layout->addWidget(view3D);
        layout->addWidget(view2D);
        window->resize(640, 320);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A project of the cube mesh with one texture set per mesh material, as the paint editor makes them.
    void openCubeProject()
    {
        for (const auto& [name, text] :
            { std::make_pair("cube.obj", kCubeObj), std::make_pair("cube.mtl", kCubeMtl) }) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        // The mesh is read through a mounted folder, as the project dialog's files are.
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path() + "/"), AbstractArchive::ReadOnly);
        ASSERT_TRUE(folder->mount());
        meshImport = std::make_unique<MeshImport>();
        followProjectDocuments(paint);
        ProjectSettings settings;
        settings.meshUrl = QUrl::fromLocalFile(dir.filePath("cube.obj"));
        App::instance()->setProjectSettings(settings);
        ASSERT_TRUE(App::instance()->createProject(QString()));
        ASSERT_TRUE(paint);
        ASSERT_NE(meshImport->sceneDocument(), nullptr);
        scene = const_cast<ResourceScene*>(meshImport->sceneDocument()->scene());
        ASSERT_NE(scene, nullptr);
        Object root = paint->dataContext()->root();
        const QMap<uint64_t, QString> names = scene->materialNames();
        for (auto it = names.begin(); it != names.end(); ++it)
            root.appendObject("materials", paint->createMaterialFromDefault(it.key(), it.value().toUtf8()));
        document = root;
    }

    // A new core made with the installed services as `install` changes them; the installed ones stay as they were.
    void remakeCore(const std::function<void(PaintViewerCoreServices&)>& install)
    {
        PaintViewerCoreServices& services = PaintViewerCoreServices::installed();
        const PaintViewerCoreServices saved = services;
        install(services);
        core.reset();
        core = std::make_unique<PaintViewerCore>(world);
        services = saved;
    }

    // A core whose tool textures ask a sampler that answers when the test says, its viewers shown and the cube
    // project opened.
    void openWithPendingSampler(test::PendingToolSampler*& sampler)
    {
        remakeCore([&](PaintViewerCoreServices& services) {
            services.createToolTextureSampler = [&] {
                auto made = std::make_unique<test::PendingToolSampler>();
                sampler = made.get();
                return made;
            };
        });
        ASSERT_NE(sampler, nullptr);
        ASSERT_NO_FATAL_FAILURE(showViewers());
        ASSERT_NO_FATAL_FAILURE(openCubeProject());
        core->onProjectOpened(nullptr, scene, document);
    }

    QImage frameOf(PaintViewer* viewer)
    {
        const int frames = viewer->framesRendered();
        viewer->updateWholeView();
        EXPECT_TRUE(waitFor([&] { return viewer->framesRendered() > frames && viewer->targetTexture() != 0; }));
        const int w = int(viewer->width() * viewer->devicePixelRatioF());
        const int h = int(viewer->height() * viewer->devicePixelRatioF());
        return readTexture(viewer->targetTexture(), w, h);
    }

    // ImageMagick's count of the pixels that differ between the two images.
    int differingPixels(const QImage& a, const QImage& b)
    {
        const QString pa = dir.filePath(QStringLiteral("a.png"));
        const QString pb = dir.filePath(QStringLiteral("b.png"));
        EXPECT_TRUE(a.save(pa));
        EXPECT_TRUE(b.save(pb));
        QProcess compare;
        compare.start(QStringLiteral("compare"),
            { QStringLiteral("-metric"), QStringLiteral("AE"), pa, pb, QStringLiteral("null:") });
        EXPECT_TRUE(compare.waitForFinished(30000));
        return QString::fromLatin1(compare.readAllStandardError()).trimmed().toInt();
    }

    // A path without spaces: the mesh importer takes the file's URL.
    QTemporaryDir dir { QDir::tempPath() + QStringLiteral("/limnex-viewer-XXXXXX") };
    std::unique_ptr<QGLManager_> manager;
    QThread renderThread;
    std::unique_ptr<GlobalRecorder> recorder;
    ecs::World world;
    std::unique_ptr<PaintViewerCore> core;
    std::unique_ptr<QWidget> window;
    PaintViewer* view3D = nullptr;
    PaintViewer* view2D = nullptr;
    std::unique_ptr<FileSystemArchive> folder;
    std::unique_ptr<MeshImport> meshImport;
    std::unique_ptr<PaintDocument> paint;
    ResourceScene* scene = nullptr;
    Object document;
};

// The viewer settings of the display-settings panel, reduced to what the core reads: a mode and the 3D record.
class FakeViewerSettings : public ISceneViewerSettings
{
public:
    int mode = 2;
    Object data;
    int currentMode() const override { return mode; }
    Object settingsData(int index) const override { return index == 2 ? data : Object(); }
    uint32_t soloChannelType() const override { return 0; }
};

TEST_F(PaintViewerCoreTest, ShadowsFollowTheSettingsInTheMaterialModeOfTheThreeDViewOnly)
{
    registerViewerSettingsClasses();
    DataContext context;
    auto settings = std::make_shared<FakeViewerSettings>();
    settings->data = context.createObject("SettingsMaterial");
    ASSERT_TRUE(settings->data.isValid());
    QObject notifier;
    remakeCore([&](PaintViewerCoreServices& services) {
        services.createViewerSettings = [&] { return ViewerSettingsHandle { settings, &notifier }; };
    });
    ASSERT_NO_FATAL_FAILURE(showViewers());

    struct Case
    {
        bool shadows;
        int mode;
        uint32_t shadowmode;
        bool on;
        int64_t passMode;
    };
    for (const Case& c : { Case { true, 2, 0, true, 4 }, Case { true, 2, 1, true, 2 }, Case { true, 2, 7, true, 1 },
             Case { true, 1, 0, false, 4 }, Case { false, 2, 0, false, 4 } }) {
        settings->mode = c.mode;
        settings->data.setPrimitive("shadows", Primitive(c.shadows));
        settings->data.setPrimitive("shadowmode", Primitive(c.shadowmode));
        settings->data.setPrimitive("shadowopacity", Primitive(0.5f));
        core->onViewerSettingsChanged();
        EXPECT_EQ(view3D->shadowsEnabled(), c.on) << c.shadows << " " << c.mode << " " << c.shadowmode;
        EXPECT_FALSE(view2D->shadowsEnabled());
        const PaintViewer::ShadowSettings applied = view3D->shadowSettings();
        EXPECT_EQ(applied.mode, c.passMode) << c.shadowmode;
        EXPECT_EQ(applied.opacity, 0.5f);
        EXPECT_EQ(applied.mask, 132);
        EXPECT_EQ(applied.bias, 0.0025f);
        EXPECT_EQ(applied.slopeBias, 0.0005f);
        EXPECT_EQ(applied.jitter, 3.f);
        EXPECT_EQ(applied.normalLit, 0.45f);
    }
    view2D->deleteLater();
    view3D->deleteLater();
    waitFor([&] { return core->viewers().isEmpty(); });
    core.reset();
}

TEST_F(PaintViewerCoreTest, CamerasFallBackToTheirDefaultsAndKeepTheirCentreForTinyMoves)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    const ScopedMessageHandler debugStreams;
    recorder->recorder->taken();
    view2D->camera()->setType(qglviewer::Camera::PERSPECTIVE);
    QDomDocument saved;
    saved.appendChild(view2D->camera()->domElement(QStringLiteral("Camera"), saved));
    view2D->restoreCameraState(saved.toString());
    EXPECT_EQ(view2D->camera()->type(), qglviewer::Camera::ORTHOGRAPHIC);
    bool logged = false;
    for (const Recorded& r : recorder->recorder->taken())
        logged = logged
            || r.message.contains(
                QStringLiteral("The texture view must be an orthographic camera, corrupted project settings?"));
    EXPECT_TRUE(logged);
    view3D->restoreCameraState(QStringLiteral("not xml"));
    EXPECT_DOUBLE_EQ(view3D->camera()->sceneRadius(), 1.2);

    view3D->fitSceneBounds(Eigen::AlignedBox3f(Eigen::Vector3f(-1, -1, -1), Eigen::Vector3f(1, 1, 1)));
    EXPECT_NEAR(view3D->camera()->sceneRadius(), std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(view3D->camera()->zNearCoefficient(), 1.2 / std::sqrt(3.0) * 0.005, 1e-9);
    const qglviewer::Vec centre = view3D->camera()->sceneCenter();
    view3D->fitSceneBounds(Eigen::AlignedBox3f(Eigen::Vector3f(-1, -1, -1) + Eigen::Vector3f::Constant(4e-6f),
        Eigen::Vector3f(1, 1, 1) + Eigen::Vector3f::Constant(4e-6f)));
    EXPECT_EQ(view3D->camera()->sceneCenter(), centre);
    view3D->fitSceneBounds(Eigen::AlignedBox3f(Eigen::Vector3f(0, 0, 0), Eigen::Vector3f(2, 2, 2)));
    EXPECT_EQ(view3D->camera()->sceneCenter(), qglviewer::Vec(1, 1, 1));
}

TEST_F(PaintViewerCoreTest, AViewerNotEditedRepaintsAtMostEveryHundredMilliseconds)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    waitFor([&] { return view2D->framesRendered() > 0; });
    // Not the edited viewer: at most one frame per 100 ms.
    view2D->setActive(false);
    waitFor([&] { return false; }, 150);
    const int before = view2D->framesRendered();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 450) {
        view2D->updateWholeView();
        QTest::qWait(5);
    }
    const int frames = view2D->framesRendered() - before;
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 5);
}

// The edited view draws at the display's pace: an update never paints inside the call, and however many come,
// frames are at least one refresh apart.
TEST_F(PaintViewerCoreTest, TheEditedViewerRepaintsLaterAndAtMostOncePerRefresh)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_TRUE(waitFor([&] { return view3D->framesRendered() > 0; }));
    view3D->setActive(true);
    waitFor([&] { return false; }, 50);
    const int before = view3D->framesRendered();
    view3D->updateWholeView();
    view3D->requestInterfaceUpdate();
    EXPECT_EQ(view3D->framesRendered(), before) << "no synchronous frame";
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 480) {
        view3D->updateWholeView();
        QTest::qWait(2);
    }
    const qint64 elapsed = clock.elapsed();
    const int frames = view3D->framesRendered() - before;
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, int(elapsed / PaintViewer::kFrameIntervalMs) + 1);
}

// The project camera link, reduced to a selected camera that may be a scene camera.
class FakeCameraSynchronizer : public ICameraDataSynchronizer
{
public:
    QString selected;
    bool locked = false;
    bool isSelectedCameraLocked() const override { return locked; }
    void unlockSelectedCamera() override { locked = false; }
    void applyCameraFrameSettings() override { }
    void refreshProjection() override { }
    bool switchToDefaultCamera(QString* previousLabel) override
    {
        if (selected.isEmpty())
            return false;
        *previousLabel = std::exchange(selected, QString());
        return true;
    }
    void selectCamera(const QString& label) override { selected = label; }
};

// A core whose 3D viewers get fake camera synchronizers; the last one made lands in `made`.
std::unique_ptr<PaintViewerCore> coreWithFakeCameras(ecs::World& world, FakeCameraSynchronizer*& made)
{
    PaintViewerCoreServices& services = PaintViewerCoreServices::installed();
    const PaintViewerCoreServices saved = services;
    services.createCameraSynchronizer = [&made](PaintViewer*) {
        auto synchronizer = std::make_unique<FakeCameraSynchronizer>();
        made = synchronizer.get();
        return std::unique_ptr<ICameraDataSynchronizer>(std::move(synchronizer));
    };
    auto core = std::make_unique<PaintViewerCore>(world);
    services = saved;
    return core;
}

TEST_F(PaintViewerCoreTest, MovingASceneCameraSwitchesToTheDefaultOneAndTheMessageBringsItBack)
{
    FakeCameraSynchronizer* made = nullptr;
    core.reset();
    core = coreWithFakeCameras(world, made);
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(view3D->cameraSynchronizer(), made);
    EXPECT_EQ(view2D->cameraSynchronizer(), nullptr);

    const QString label = QStringLiteral("A scene camera with a label far wider than the button may show");
    made->selected = label;
    QTest::mousePress(view3D, Qt::LeftButton, Qt::AltModifier, QPoint(50, 50));
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::AltModifier, QPoint(60, 50));
    EXPECT_TRUE(made->selected.isEmpty());
    ErrorMessageFrame* frame = view3D->messageFrame();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->timeout(), PaintViewer::kMessageTimeoutMs);
    EXPECT_TRUE(frame->key().startsWith(
        QStringLiteral("You have automatically switched to the Default Camera as you can't move scene cameras")));
    QPushButton* back = frame->findChild<QPushButton*>();
    ASSERT_NE(back, nullptr);
    const QString elided = QFontMetrics(view3D->font()).elidedText(label, Qt::ElideRight, 120);
    EXPECT_NE(elided, label);
    EXPECT_EQ(back->text(), QStringLiteral("Back to the \"%1\" camera").arg(elided));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(made->selected, label);
    EXPECT_FALSE(frame->isVisible());

    // The default camera moves without a message.
    made->selected.clear();
    QTest::mousePress(view3D, Qt::LeftButton, Qt::AltModifier, QPoint(50, 50));
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::AltModifier, QPoint(60, 50));
    EXPECT_FALSE(frame->isVisible());

    core->onProjectAboutToClose();
    EXPECT_EQ(view3D->cameraSynchronizer(), nullptr);
}

TEST_F(PaintViewerCoreTest, ViewersAreMadeRegisteredAndForgottenWhenTheyGo)
{
    EXPECT_TRUE(core->viewers().isEmpty());
    core->updateViewers();
    core->updateGizmosViewers();
    ASSERT_NO_FATAL_FAILURE(showViewers());
    EXPECT_EQ(core->viewers(), (QList<PaintViewer*> { view3D, view2D }));

    EXPECT_EQ(view2D->viewerKind(), 1);
    EXPECT_EQ(view3D->viewerKind(), 2);
    EXPECT_EQ(view2D->camera()->type(), qglviewer::Camera::ORTHOGRAPHIC);
    EXPECT_FALSE(view2D->camera()->frame()->rotatesAroundUpVector());
    EXPECT_TRUE(view3D->camera()->frame()->rotatesAroundUpVector());
    EXPECT_EQ(view2D->camera()->sceneCenter(), qglviewer::Vec(0.5, 0.5, 0));
    EXPECT_DOUBLE_EQ(view3D->camera()->sceneRadius(), 1.2);
    EXPECT_EQ(view2D->filterBit(), 64u);
    EXPECT_EQ(view3D->filterBit(), 128u);
    EXPECT_TRUE(view3D->renderableFilter(4));
    EXPECT_FALSE(view3D->renderableFilter(0x100 | 64));
    EXPECT_TRUE(view3D->renderableFilter(0x100 | 128));
    EXPECT_NE(view3D->findChild<QWidget*>(QStringLiteral("camera_viewport_combobox")), nullptr);
    EXPECT_EQ(view2D->findChild<QWidget*>(QStringLiteral("camera_viewport_combobox")), nullptr);
    EXPECT_NE(view2D->findChild<QWidget*>(QStringLiteral("viewermode_viewport_combobox")), nullptr);
    EXPECT_NE(view2D->findChild<QWidget*>(QStringLiteral("viewport_comboboxes")), nullptr);

    // No project: the pick finds nothing.
    bool empty = false;
    core->pickMaterial(view3D, QPoint(100, 100), [&empty](const std::optional<Object>& material) {
        empty = !material;
        return true;
    });
    EXPECT_TRUE(empty);

    // The texture view keeps its shadows off.
    view2D->setShadowsEnabled(true);
    EXPECT_FALSE(view2D->shadowsEnabled());

    // A manipulation cannot replace another one directly.
    view3D->setManipulationKind(PaintViewer::StencilManipulation);
    view3D->setManipulationKind(PaintViewer::ToolAdjustment);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::StencilManipulation);
    view3D->setManipulationKind(PaintViewer::NoManipulation);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation);

    delete view3D;
    EXPECT_EQ(core->viewers(), QList<PaintViewer*> { view2D });
    core->updateViewers();
}

// The world axes in the 3D view's corner follow the general setting from the next frame; nothing else changes.
TEST_F(PaintViewerCoreTest, TheWorldAxesFollowTheirSetting)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    const QImage shown = frameOf(view3D);
    PaintViewerCoreServices& services = PaintViewerCoreServices::installed();
    services.orientationWidgetEnabled = [] { return false; };
    const QImage hidden = frameOf(view3D);
    services.orientationWidgetEnabled = nullptr;
    const QImage again = frameOf(view3D);
    ASSERT_FALSE(shown.isNull() || hidden.isNull() || again.isNull());
    // The axes sit in the 72 x 72 bottom-right corner.
    const int ratio = int(view3D->devicePixelRatioF());
    const QRect corner(shown.width() - 72 * ratio, shown.height() - 72 * ratio, 72 * ratio, 72 * ratio);
    int changedInCorner = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const bool changed = shown.pixel(x, y) != hidden.pixel(x, y);
            (corner.contains(x, y) ? changedInCorner : changedElsewhere) += changed ? 1 : 0;
        }
    EXPECT_GT(changedInCorner, 100);
    EXPECT_EQ(changedElsewhere, 0);
    EXPECT_EQ(again, shown);
}

TEST_F(PaintViewerCoreTest, AnOpenedProjectGetsItsEngineAndTheThreeDViewDrawsTheScene)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    std::vector<bool> states;
    QObject::connect(core.get(), &PaintViewerCore::editionStateChanged, [&states](bool on) { states.push_back(on); });

    recorder->recorder->taken();
    core->onProjectOpened(nullptr, scene, document);
    EXPECT_EQ(states, std::vector<bool> { true });
    EXPECT_TRUE(core->isInEdition());
    ASSERT_NE(core->engineIntegration(), nullptr);
    EXPECT_EQ(engineName(core->engineIntegration()), "MAIN");
    EXPECT_EQ(core->meshScene(), scene);
    EXPECT_NE(core->synchronizer(), nullptr);
    bool opened = false;
    for (const Recorded& r : recorder->recorder->taken())
        opened = opened
            || (r.channel == QStringLiteral("Paint Viewer") && r.message.startsWith(QStringLiteral("Open edition on "))
                && r.message.endsWith(QStringLiteral(" stack while opening project.")));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(K7AppState::instance()->editedStack().isValid());

    // What the 3D view shows without and with a quad of the 3D scene.
    const QImage before = frameOf(view3D);
    ASSERT_FALSE(before.isNull());
    std::unique_ptr<ViewerTestQuad> quad;
    OpenGlManager::runInContext([&] {
        quad = std::make_unique<ViewerTestQuad>(world, ecs::Scene3D, std::array<float, 4> { 1, 0, 1, 1 });
    });
    const QImage after = frameOf(view3D);
    const int w = after.width();
    const int h = after.height();
    const QRect inside(w / 4 + 2, h / 4 + 2, w / 2 - 4, h / 2 - 4);
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool changed = before.pixel(x, y) != after.pixel(x, y);
            if (inside.contains(x, y))
                changedInside += changed ? 1 : 0;
            else if (!QRect(w / 4 - 2, h / 4 - 2, w / 2 + 4, h / 2 + 4).contains(x, y))
                changedOutside += changed ? 1 : 0;
        }
    EXPECT_EQ(changedInside, inside.width() * inside.height());
    EXPECT_EQ(changedOutside, 0);
    const int counted = differingPixels(before, after);
    EXPECT_GE(counted, inside.width() * inside.height());
    EXPECT_LE(counted, (w / 2 + 4) * (h / 2 + 4));
    EXPECT_EQ(after.pixelColor(w / 2, h / 2), QColor(255, 0, 255));

    // The composed window shows the same frame.
    const QImage grabbed = window->grab().toImage();
    const QPoint centre = view3D->mapTo(window.get(), QPoint(view3D->width() / 2, view3D->height() / 2));
    EXPECT_EQ(grabbed.pixelColor(centre * window->devicePixelRatioF()), QColor(255, 0, 255));
    const QPoint corner = view3D->mapTo(window.get(), QPoint(3, 3));
    EXPECT_EQ(grabbed.pixelColor(corner * window->devicePixelRatioF()).rgb(), before.pixelColor(3, 3).rgb());

    OpenGlManager::runInContext([&] { quad.reset(); });
    core->onProjectAboutToClose();
    core->onProjectAboutToClose();
    EXPECT_EQ(states, (std::vector<bool> { true, false }));
    EXPECT_EQ(core->engineIntegration(), nullptr);
    EXPECT_EQ(core->meshScene(), nullptr);
    EXPECT_EQ(core->synchronizer(), nullptr);
}

// The reassignment dialog's Apply on a project of the cube, through this core: its edition closes and opens again
// on the same scene, the stacks of the newly assigned set are posted, nothing is undoable, and the project saved
// afterwards, read by h5py, holds the new assignment without the removed set.
TEST_F(PaintViewerCoreTest, TheReassignmentDialogAppliesThroughTheCoreAndTheSavedProjectHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    const QMap<uint64_t, QString> names = scene->materialNames();
    const uint64_t frontUid = names.key(QStringLiteral("Front"));
    const uint64_t sideUid = names.key(QStringLiteral("Side"));
    ASSERT_NE(frontUid, 0u);
    ASSERT_NE(sideUid, 0u);
    // A texture set of a mesh material that is gone.
    Object old = paint->createMaterialFromDefault(99, "Old");
    document.appendObject("materials", old);
    core->onProjectOpened(nullptr, scene, document);
    ASSERT_TRUE(core->isInEdition());

    std::vector<bool> states;
    QObject::connect(core.get(), &PaintViewerCore::editionStateChanged, [&states](bool on) { states.push_back(on); });
    QList<Object> posted;
    QObject::connect(K7AppState::instance(), &K7AppState::eventPosted, core.get(), [&posted](const K7Event* event) {
        if (auto* stale = dynamic_cast<const InvalidateStacksRenderCache*>(event))
            posted = stale->stacks;
    });
    const int steps = K7AppState::instance()->undoStack()->count();
    QList<Object> sets;
    for (size_t i = 0; i < document.arraySize("materials"); ++i)
        sets << document.getObjectAt("materials", i);
    QList<Object> oldStacks;
    for (size_t i = 0; i < old.arraySize("stacks"); ++i)
        oldStacks << old.getObjectAt("stacks", i);

    auto* dialog = new RemappingDialog(scene, sets, core.get(), window.get());
    // "Old" takes the cube's side, "Side" goes to the disabled list and is marked for removal.
    ASSERT_TRUE(
        dropEntry(meshMaterialSlot(dialog, QStringLiteral("Side")), textureSetEntry(dialog, QStringLiteral("Old"))));
    QWidget* side = textureSetEntry(dialog, QStringLiteral("Side"));
    ASSERT_NE(side, nullptr);
    QTest::mouseClick(side->findChild<QToolButton*>(QStringLiteral("removeButton")), Qt::LeftButton);
    auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("btn_remap"));
    ASSERT_TRUE(apply && apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    delete dialog;

    EXPECT_EQ(states, (std::vector<bool> { false, true })) << "the edition closed, then opened again";
    EXPECT_TRUE(core->isInEdition());
    EXPECT_EQ(core->meshScene(), scene);
    EXPECT_NE(core->engineIntegration(), nullptr);
    EXPECT_EQ(posted, oldStacks);
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), steps) << "nothing undoable";
    ASSERT_EQ(document.arraySize("materials"), 2u);
    EXPECT_EQ(MaterialPresenter(old).sceneMaterialUid(), sideUid);

    const QString file = dir.filePath(QStringLiteral("remapped.tlp"));
    ASSERT_TRUE(App::instance()->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(App::instance()->saveProject(file));
    const QJsonObject saved = paintEntries(file).value(QStringLiteral("paint/document.bin")).toObject();
    // Each set's "sceneMaterialUID" by its "sceneMaterialName".
    QMap<QString, double> read;
    for (const QJsonValue& value : saved.value(QStringLiteral("sets")).toArray())
        read.insert(value[QStringLiteral("name")].toString(), value[QStringLiteral("uid")].toDouble());
    EXPECT_EQ(read,
        (QMap<QString, double> {
            { QStringLiteral("Front"), double(frontUid) }, { QStringLiteral("Old"), double(sideUid) } }))
        << QJsonDocument(saved).toJson().toStdString();
}

TEST_F(PaintViewerCoreTest, ReopeningMakesANewMainAndDestroyingTheCoreReleasesItFirst)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    QPointer<EngineIntegration> first = core->engineIntegration();
    core->onProjectAboutToClose();
    EXPECT_TRUE(first.isNull());
    core->onProjectOpened(nullptr, scene, document);
    ASSERT_NE(core->engineIntegration(), nullptr);
    EXPECT_EQ(engineName(core->engineIntegration()), "MAIN");

    QPointer<GraphicsSceneSynchronizer> synchronizer = core->synchronizer();
    bool synchronizerAliveAtRelease = false;
    QObject::connect(
        core->engineIntegration(), &QObject::destroyed, [&] { synchronizerAliveAtRelease = !synchronizer.isNull(); });
    core.reset();
    EXPECT_TRUE(synchronizerAliveAtRelease);
    EXPECT_TRUE(synchronizer.isNull());
}

// The viewer settings' 3D record with no symmetry settings reads as no symmetry.
Object firstActionGroupOf(const Object& material)
{
    const Object layers = material.getObjectAt("stacks", 0).getObject("stack");
    return layers.getObjectAt("items", 0).getObject("actions").getObjectAt("items", 0);
}

Object firstActionGroup(const Object& document)
{
    return firstActionGroupOf(document.getObjectAt("materials", 0));
}

// A left drag over the 3D view of an opened project reaches the stroke delegate through the engine
// integration: one "Add stroke" on the project's undo stack, the manipulation announced and ended, and the
// cursor blank over a paintable view.
TEST_F(PaintViewerCoreTest, ALeftDragOverTheThreeDViewAddsOneUndoableStroke)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    frameOf(view3D);
    K7AppState* state = K7AppState::instance();
    Object tool = paint->dataContext()->createObject("DataActionPaint");
    initializePaintAction(tool);
    state->setEditionTarget(firstActionGroup(document));
    state->setEditedAction(tool);
    ASSERT_TRUE(core->isPaintable(2)) << core->paintabilityMessages().size();
    EXPECT_EQ(core->editedToolType(), 1);
    EXPECT_EQ(view3D->cursor().shape(), Qt::BlankCursor);
    frameOf(view3D);

    QSignalSpy manipulating(core.get(), &PaintViewerCore::userManipulationChanged);
    QUndoStack* undo = state->undoStack();
    const int before = undo->count();
    const QPoint centre = view3D->rect().center();
    QTest::mousePress(view3D, Qt::LeftButton, Qt::NoModifier, centre - QPoint(20, 0));
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::Painting);
    EXPECT_FALSE(view2D->isActive());
    for (int i = 1; i <= 20; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(2 * i - 20, 0)),
            view3D->mapToGlobal(centre + QPoint(2 * i - 20, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view3D, &move);
    }
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::NoModifier, centre + QPoint(20, 0));
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation);
    EXPECT_TRUE(view2D->isActive());
    ASSERT_EQ(undo->count(), before + 1);
    EXPECT_EQ(undo->text(before), QStringLiteral("Add stroke"));
    ASSERT_EQ(manipulating.size(), 2);
    EXPECT_TRUE(manipulating.at(0).at(0).toBool());
    EXPECT_FALSE(manipulating.at(1).at(0).toBool());

    // The fill tool has no delegate: no edition starts and nothing is added.
    Object fill = paint->dataContext()->createObject("DataActionFill");
    state->setEditedAction(fill);
    QTest::mousePress(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation);
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(undo->count(), before + 1);
    core->onProjectAboutToClose();
}

// An event filter that hands each event to a callback first.
class EventCallbackFilter : public QObject
{
public:
    explicit EventCallbackFilter(std::function<bool(QObject*, QEvent*)> callback)
        : callback_(std::move(callback))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override { return callback_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> callback_;
};

// A channel the engine finishes in the middle of its frame reaches the 3D view without waiting for the frame's end
// (other channels and background stacks can take seconds on a software rasteriser): the handler that publishes it
// leaves the view's scene dirty, and the first frame the view draws afterwards still finds it dirty and draws it.
TEST_F(PaintViewerCoreTest, AChannelFinishedMidFrameIsDrawnByTheViewsNextFrame)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    EngineIntegration* engine = core->engineIntegration();
    ASSERT_NE(engine, nullptr);
    K7AppState* state = K7AppState::instance();
    Object tool = paint->dataContext()->createObject("DataActionPaint");
    initializePaintAction(tool);
    addColorSource(tool, *paint->dataContext(), 0x1, 1.f, 0.f, 0.f);
    state->setEditionTarget(firstActionGroup(document));
    state->setEditedAction(tool);
    ASSERT_TRUE(waitFor([engine] { return !engine->isEngineBusy(); }, 20000));
    frameOf(view3D);
    ASSERT_TRUE(view3D->frameRenderer().isSceneClean());

    struct Subset
    {
        int frames;
        bool sceneDirty;
        bool engineBusy;
    };
    std::vector<Subset> subsets;
    const QMetaObject::Connection onSubset
        = QObject::connect(engine, &EngineIntegration::resultsSubsetUpdated, [&](const RenderResults& results) {
              if (!results.empty())
                  subsets.push_back(
                      { view3D->framesRendered(), !view3D->frameRenderer().isSceneClean(), engine->isEngineBusy() });
          });
    // Whether the scene was still dirty when the first frame after the first published channel began.
    std::optional<bool> dirtyAtNextFrame;
    EventCallbackFilter paints([&](QObject*, QEvent* event) {
        if (event->type() == QEvent::Paint && !subsets.empty() && !dirtyAtNextFrame
            && view3D->framesRendered() == subsets.front().frames)
            dirtyAtNextFrame = !view3D->frameRenderer().isSceneClean();
        return false;
    });
    view3D->installEventFilter(&paints);

    const QPoint centre = view3D->rect().center();
    QTest::mousePress(view3D, Qt::LeftButton, Qt::NoModifier, centre - QPoint(20, 0));
    ASSERT_EQ(view3D->manipulationKind(), PaintViewer::Painting);
    for (int i = 1; i <= 20; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(2 * i - 20, 0)),
            view3D->mapToGlobal(centre + QPoint(2 * i - 20, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view3D, &move);
    }
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::NoModifier, centre + QPoint(20, 0));
    ASSERT_TRUE(waitFor([&] { return !subsets.empty() && !engine->isEngineBusy(); }, 20000));
    const int frames = subsets.front().frames;
    ASSERT_TRUE(waitFor([&] { return view3D->framesRendered() > frames; }, 5000));
    QObject::disconnect(onSubset);
    view3D->removeEventFilter(&paints);

    for (const Subset& subset : subsets) {
        EXPECT_TRUE(subset.engineBusy) << "published before the engine's frame ended";
        EXPECT_TRUE(subset.sceneDirty) << "the view redraws the published channel";
    }
    ASSERT_TRUE(dirtyAtNextFrame.has_value());
    EXPECT_TRUE(*dirtyAtNextFrame) << "the next frame draws the channel";
    core->onProjectAboutToClose();
}

// A stroke takes the device for itself: while it is painted the previews manager computes nothing and the layer
// thumbnails ask the engine for nothing; after the release the thumbnails walk the stack once, and each preview
// asked for meanwhile is asked for once.
TEST_F(PaintViewerCoreTest, WhileAStrokeIsPaintedThePreviewsYieldAndAskOnceAfterTheRelease)
{
    std::unique_ptr<PreviewsManager_> ownManager;
    if (!PreviewsManager_::instance())
        ownManager = std::make_unique<PreviewsManager_>();
    PreviewsManager_* previews = PreviewsManager_::instance();
    ASSERT_NE(previews, nullptr);
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    EngineIntegration* engine = core->engineIntegration();
    ASSERT_NE(engine, nullptr);
    LayerPreviewService* thumbnails = core->layerPreviewService();
    ASSERT_NE(thumbnails, nullptr);
    K7AppState* state = K7AppState::instance();
    Object tool = paint->dataContext()->createObject("DataActionPaint");
    initializePaintAction(tool);
    addColorSource(tool, *paint->dataContext(), 0x1, 1.f, 0.f, 0.f);
    state->setEditionTarget(firstActionGroup(document));
    state->setEditedAction(tool);
    ASSERT_TRUE(waitFor([engine] { return !engine->isEngineBusy(); }, 20000));
    EXPECT_FALSE(previews->isStrokeInProgress());
    EXPECT_FALSE(thumbnails->isPaused());

    const QPoint centre = view3D->rect().center();
    QTest::mousePress(view3D, Qt::LeftButton, Qt::NoModifier, centre - QPoint(20, 0));
    ASSERT_EQ(view3D->manipulationKind(), PaintViewer::Painting);
    EXPECT_TRUE(previews->isStrokeInProgress());
    EXPECT_TRUE(thumbnails->isPaused());
    const int walks = thumbnails->updateCount();
    const int computations = previews->computationsStarted();
    for (int i = 1; i <= 20; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(2 * i - 20, 0)),
            view3D->mapToGlobal(centre + QPoint(2 * i - 20, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view3D, &move);
        QTest::qWait(5);
    }
    // The stroke's engine frames run to their end with the button still down.
    EXPECT_TRUE(waitFor([engine] { return !engine->isEngineBusy(); }, 20000));
    const QIcon asked = previews->icon(tool);
    EXPECT_EQ(thumbnails->updateCount(), walks) << "no thumbnail asked for during the stroke";
    EXPECT_EQ(previews->computationsStarted(), computations) << "no preview computed during the stroke";
    EXPECT_GE(previews->deferredRequests(), 1);

    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::NoModifier, centre + QPoint(20, 0));
    EXPECT_FALSE(previews->isStrokeInProgress());
    EXPECT_FALSE(thumbnails->isPaused());
    EXPECT_EQ(thumbnails->updateCount(), walks + 1) << "one walk for what the stroke changed";
    EXPECT_LE(previews->computationsStarted(), computations + 1) << "the tool's preview asked once at most";
    ASSERT_TRUE(waitFor([engine] { return !engine->isEngineBusy(); }, 20000));
    core->onProjectAboutToClose();
    previews->waitUntilIdle();
}

// The context-menu binding opens the tool pop-up with its anchor under the pointer; the next left press only
// closes it, a right press opens it again, and the cancel key closes it.
TEST_F(PaintViewerCoreTest, ARightClickOpensTheToolPopUpUnderThePointerAndEscapeOrAClickClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    frameOf(view3D);
    QDockWidget* dock = core->toolPropertiesDock();
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->allowedAreas(), Qt::NoDockWidgetArea);
    EXPECT_EQ(qobject_cast<ToolPropertiesPopup*>(dock->widget()), nullptr) << "made when it first opens";

    // Without an edited action there is nothing to show.
    K7AppState* state = K7AppState::instance();
    state->setEditedAction(Object());
    const QPoint centre = view3D->rect().center();
    QTest::mouseClick(view3D, Qt::RightButton, Qt::NoModifier, centre);
    EXPECT_FALSE(dock->isVisible());

    Object tool = paint->dataContext()->createObject("DataActionPaint");
    initializePaintAction(tool);
    state->setEditionTarget(firstActionGroup(document));
    state->setEditedAction(tool);
    ASSERT_TRUE(core->isPaintable(2));
    QTest::mouseClick(view3D, Qt::RightButton, Qt::NoModifier, centre);
    ASSERT_TRUE(dock->isVisible());
    auto* popup = qobject_cast<ToolPropertiesPopup*>(dock->widget());
    ASSERT_NE(popup, nullptr);
    const QPoint anchor = popup->mapToGlobal(popup->anchorPoint());
    const QPoint pointer = view3D->mapToGlobal(centre);
    EXPECT_LE((anchor - pointer).manhattanLength(), 2) << anchor.x() << "," << anchor.y();
    EXPECT_EQ(view3D->cursor().shape(), Qt::ArrowCursor) << "the viewers show the arrow while it is open";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* focus = dock->focusWidget();
            return focus && (focus == popup || popup->isAncestorOf(focus));
        },
        2000));
    EXPECT_EQ(dock->minimumSize(), dock->maximumSize()) << "its size is fixed once shown";

    // A left press only closes it: no stroke.
    QUndoStack* undo = state->undoStack();
    const int before = undo->count();
    QTest::mousePress(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation);
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(undo->count(), before);
    EXPECT_EQ(view3D->cursor().shape(), Qt::BlankCursor);

    // A right press elsewhere closes and opens it there; the cancel key closes it.
    QTest::mouseClick(view3D, Qt::RightButton, Qt::NoModifier, centre);
    const QPoint elsewhere = centre + QPoint(40, 30);
    QTest::mouseClick(view3D, Qt::RightButton, Qt::NoModifier, elsewhere);
    ASSERT_TRUE(dock->isVisible());
    EXPECT_LE((popup->mapToGlobal(popup->anchorPoint()) - view3D->mapToGlobal(elsewhere)).manhattanLength(), 2);
    QTest::keyClick(view3D, Qt::Key_Escape);
    EXPECT_FALSE(dock->isVisible());

    // The core takes its dock along, even while it is open.
    QTest::mouseClick(view3D, Qt::RightButton, Qt::NoModifier, centre);
    ASSERT_TRUE(dock->isVisible());
    QPointer<QDockWidget> guarded = dock;
    core->onProjectAboutToClose();
    window.reset();
    core.reset();
    EXPECT_TRUE(guarded.isNull());
}

// With the stencil key held, a left drag over the 3D view turns the projection tool's stencil instead of
// painting, under the stencil rotation cursor; the stroke that follows writes the stencil's placement into the
// tool before it starts.
TEST_F(PaintViewerCoreTest, HoldingTheStencilKeyADragTurnsTheStencilAndTheNextStrokeCarriesIt)
{
    core.reset();
    auto registry = std::make_unique<ShortcutSettings_>();
    core = std::make_unique<PaintViewerCore>(world);
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    frameOf(view3D);
    StencilPreview* stencil = core->stencilPreview(view3D);
    ASSERT_NE(stencil, nullptr);
    ASSERT_NE(core->stencilPreview(view2D), nullptr);
    EXPECT_NE(core->stencilPreview(view2D), stencil);

    K7AppState* state = K7AppState::instance();
    Object projection = paint->dataContext()->createObject("DataActionPaintProj");
    initializePaintAction(projection);
    state->setEditionTarget(firstActionGroup(document));
    state->setEditedAction(projection);
    ASSERT_EQ(core->editedToolType(), int(ToolPresenter::Projection));
    ASSERT_TRUE(core->isPaintable(2));

    QUndoStack* undo = state->undoStack();
    const int before = undo->count();
    const std::array<float, 9> placed = stencil->stencilMatrix();
    const QPoint centre = view3D->rect().center();
    const QImage plain = frameOf(view3D);
    QTest::keyPress(view3D, Qt::Key_S);

    // Holding the key shows the "Reset" label in the top-right corner: most of its box changes.
    const QImage held = frameOf(view3D);
    const QRect reset = stencil->resetRectangle();
    ASSERT_FALSE(reset.isEmpty());
    EXPECT_GT(reset.center().x(), view3D->width() / 2);
    EXPECT_LT(reset.center().y(), view3D->height() / 4);
    const auto changedIn = [&](const QRect& box) {
        int changed = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                changed += plain.pixel(x, y) != held.pixel(x, y) ? 1 : 0;
        return changed;
    };
    EXPECT_GT(changedIn(reset), reset.width() * reset.height() / 2);
    // The same box at the bottom only darkens with the emphasised stencil layer; the label's light text shows
    // in the top one alone.
    const auto lighterIn = [&](const QRect& box) {
        int lighter = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                lighter += qGray(held.pixel(x, y)) > qGray(plain.pixel(x, y)) + 20 ? 1 : 0;
        return lighter;
    };
    EXPECT_GT(lighterIn(reset), reset.width() * reset.height() / 20);
    EXPECT_EQ(lighterIn(reset.translated(0, view3D->height() - reset.height() - 2 * reset.y())), 0);
    QTest::mousePress(view3D, Qt::LeftButton, Qt::NoModifier, centre + QPoint(60, 0));
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::StencilManipulation);
    EXPECT_EQ(stencil->mode(), int(StencilPreview::Rotate));
    for (int i = 1; i <= 10; ++i) {
        const QPoint at = centre + QPoint(60, 6 * i);
        QMouseEvent move(
            QEvent::MouseMove, QPointF(at), view3D->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view3D, &move);
    }
    const QCursor* overridden = QGuiApplication::overrideCursor();
    ASSERT_NE(overridden, nullptr);
    EXPECT_EQ(
        overridden->pixmap().toImage(), ManipulationState::namedCursor(QStringLiteral("rotate2d")).pixmap().toImage());
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::NoModifier, centre + QPoint(60, 60));
    QTest::keyRelease(view3D, Qt::Key_S);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation);
    EXPECT_EQ(undo->count(), before) << "turning the stencil paints nothing";
    const std::array<float, 9> turned = stencil->stencilMatrix();
    EXPECT_NE(turned, placed);

    // The stroke writes the turned placement into the tool first.
    QTest::mousePress(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::Painting);
    const PaintData::Matrix3 written = projection.getPrimitive("projMatrix").matrix3Value();
    for (size_t i = 0; i < turned.size(); ++i)
        EXPECT_FLOAT_EQ(written.data()[i], turned[i]) << i;
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::NoModifier, centre + QPoint(10, 0));
    EXPECT_EQ(undo->count(), before + 1);
    core->onProjectAboutToClose();
}

using test::PendingToolSampler;

// A one-texel sample as the sampler service delivers one, made in the manager's context.
ToolTexture solidToolTexture(const std::array<uint8_t, 4>& rgba)
{
    ToolTexture texture;
    OpenGlManager::runInContext([&] {
        auto* made = new OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
            { 1, 1, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        made->setTextureData(rgba.data(), GL_RGBA);
        texture = ToolTexture(made, [](const OglUtils::OglTexture* t) {
            glDeleteTextures(1, &t->id);
            delete t;
        });
    });
    return texture;
}

// The stencil shows the tool's sampled stencil source over the scene, at the stencil opacity: white (the
// fallback) until the sample comes, then the sample.
TEST_F(PaintViewerCoreTest, TheStencilShowsTheSampledStencilSourceAtTheStencilOpacity)
{
    PendingToolSampler* sampler = nullptr;
    auto registry = std::make_unique<ShortcutSettings_>();
    ASSERT_NO_FATAL_FAILURE(openWithPendingSampler(sampler));
    const QImage plain = frameOf(view3D);

    K7AppState* state = K7AppState::instance();
    Object tool = paint->dataContext()->createObject("DataActionPaint");
    initializePaintAction(tool);
    Object source = paint->dataContext()->createObject("DataSourceUniform");
    source.setPrimitive("channelTypes", Primitive(0xFFFFFFFFu));
    tool.setObject("sourceStencil", source);
    state->setEditionTarget(firstActionGroup(document));
    state->setEditedAction(tool);
    StencilPreview* stencil = core->stencilPreview(view3D);
    ASSERT_NE(stencil, nullptr);
    const QImage fallback = frameOf(view3D);
    EXPECT_FLOAT_EQ(stencil->parameters().opacity, 0.25f);
    const auto asked = std::find_if(sampler->pending.begin(), sampler->pending.end(),
        [&](const PendingToolSampler::Pending& p) { return p.request.source == source; });
    ASSERT_NE(asked, sampler->pending.end());

    ToolTexture red = solidToolTexture({ { 255, 0, 0, 255 } });
    asked->done(red);
    const QImage shown = frameOf(view3D);
    EXPECT_EQ(stencil->parameters().texture.id, red->id);

    // A quarter of white, then a quarter of red, over the scene at the centre of the fitted image.
    const QPoint centre(shown.width() / 2, shown.height() / 2);
    const QColor under = plain.pixelColor(centre);
    const QColor white = fallback.pixelColor(centre);
    const QColor tinted = shown.pixelColor(centre);
    EXPECT_NEAR(white.green(), under.green() * 0.75 + 255 * 0.25, 3);
    EXPECT_NEAR(white.red(), under.red() * 0.75 + 255 * 0.25, 3);
    EXPECT_NEAR(tinted.red(), under.red() * 0.75 + 255 * 0.25, 3);
    EXPECT_NEAR(tinted.green(), under.green() * 0.75, 3);
    EXPECT_NEAR(tinted.blue(), under.blue() * 0.75, 3);

    state->setEditedAction(Object());
    OpenGlManager::runInContext([&] { red.reset(); });
    core->onProjectAboutToClose();
}

// Over a paintable 3D view the brush footprint sits under the cursor with the tool's sampled sources: hidden by
// the transparency fallback until the transparency sample comes, then black (the colour fallback), then the
// colour sample; away from the cursor the view is as before, a normal-map sample follows the document's
// convention, and with the cursor outside the view the footprint goes.
TEST_F(PaintViewerCoreTest, TheBrushFootprintShowsTheSampledSourcesUnderTheCursor)
{
    PendingToolSampler* sampler = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithPendingSampler(sampler));
    const QPoint centre = view3D->rect().center();
    QCursor::setPos(view3D->mapToGlobal(centre));
    const QImage plain = frameOf(view3D);
    EXPECT_FALSE(core->toolPreview().footprintShown());

    K7AppState* state = K7AppState::instance();
    Object tool = paint->dataContext()->createObject("DataActionPaint");
    initializePaintAction(tool);
    Object source = paint->dataContext()->createObject("DataSourceUniform");
    source.setPrimitive("channelTypes", Primitive(1u));
    tool.appendObject("sourceColor", source);
    state->setEditionTarget(firstActionGroup(document));
    state->setEditedAction(tool);
    ASSERT_TRUE(core->isPaintable(2));
    const QImage hidden = frameOf(view3D);
    EXPECT_TRUE(core->toolPreview().footprintShown());
    const auto askedFor = [&](const Object& asked) {
        return std::find_if(sampler->pending.begin(), sampler->pending.end(),
            [&](const PendingToolSampler::Pending& p) { return p.request.source == asked; });
    };
    const auto colour = askedFor(source);
    const auto transparency = askedFor(ToolPresenter(tool).sourceTransparent());
    ASSERT_NE(colour, sampler->pending.end());
    ASSERT_NE(transparency, sampler->pending.end());
    EXPECT_EQ(colour->request.channelTypes, 1u);

    ToolTexture white = solidToolTexture({ { 255, 255, 255, 255 } });
    transparency->done(white);
    const QImage black = frameOf(view3D);
    ToolTexture red = solidToolTexture({ { 255, 0, 0, 255 } });
    colour->done(red);
    const QImage shown = frameOf(view3D);
    EXPECT_EQ(core->toolPreview().parameters().sourceColor.id, red->id);
    EXPECT_EQ(core->toolPreview().parameters().sourceTransparent.id, white->id);
    EXPECT_FALSE(core->toolPreview().parameters().isMonoChannel);
    EXPECT_FALSE(core->toolPreview().parameters().invertY);

    // At the cursor (the footprint's centre) and far from it.
    const QPoint middle(shown.width() / 2, shown.height() / 2);
    const QColor under = plain.pixelColor(middle);
    EXPECT_EQ(hidden.pixelColor(middle), under);
    EXPECT_LT(black.pixelColor(middle).value(), under.value() - 20);
    const QColor tinted = shown.pixelColor(middle);
    EXPECT_GT(tinted.red(), under.red() + 100);
    EXPECT_LT(tinted.green(), under.green() + 10);
    EXPECT_LT(tinted.blue(), under.blue() + 10);
    for (const QPoint corner : { QPoint(2, 2), QPoint(shown.width() - 3, 2) }) {
        EXPECT_EQ(black.pixel(corner), plain.pixel(corner));
        EXPECT_EQ(shown.pixel(corner), plain.pixel(corner));
    }

    // A source of the normal channel: its sample shows with green flipped for a document whose normal maps are
    // left-handed (convention 1), as it is for a right-handed one (0).
    document.setPrimitive("normalMapSyscoord", Primitive(PaintData::EnumBase(1)));
    tool.setProperty(QStringLiteral("defaultMaterialChannelType"), QVariant(0x400000u));
    Object normal = paint->dataContext()->createObject("DataSourceUniform");
    normal.setPrimitive("channelTypes", Primitive(0x400000u));
    tool.appendObject("sourceColor", normal);
    const auto normalAsked = askedFor(normal);
    ASSERT_NE(normalAsked, sampler->pending.end());
    EXPECT_EQ(normalAsked->request.channelTypes, 0x400000u);
    ToolTexture flat = solidToolTexture({ { 128, 128, 255, 255 } });
    normalAsked->done(flat);
    frameOf(view3D);
    EXPECT_EQ(core->toolPreview().parameters().sourceColor.id, flat->id);
    EXPECT_TRUE(core->toolPreview().parameters().invertY);
    document.setPrimitive("normalMapSyscoord", Primitive(PaintData::EnumBase(0)));
    frameOf(view3D);
    EXPECT_FALSE(core->toolPreview().parameters().invertY);

    QCursor::setPos(view2D->mapToGlobal(view2D->rect().center()));
    EXPECT_EQ(frameOf(view3D).pixelColor(middle), under);

    state->setEditedAction(Object());
    OpenGlManager::runInContext([&] {
        red.reset();
        white.reset();
        flat.reset();
    });
    core->onProjectAboutToClose();
}

// Why painting is refused, in the order of the rules, and what a press over the refused view shows.
TEST_F(PaintViewerCoreTest, PaintingIsRefusedWithTheReasonAndTheRemedyItOffers)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    const auto texts = [this] {
        QStringList list;
        for (const ErrorMessageFrame::Item& item : core->paintabilityMessages()) {
            if (const auto* text = std::get_if<QString>(&item))
                list << *text;
            else
                list << QStringLiteral("<btn>%1</btn>").arg(std::get<ErrorMessageFrame::Button>(item).caption);
        }
        return list;
    };
    core->updatePaintableState();
    EXPECT_FALSE(core->isPaintable(1));
    EXPECT_FALSE(core->isPaintable(2));
    EXPECT_EQ(texts(), QStringList { QStringLiteral("Painting is unavailable until the engine is initialized") });

    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    K7AppState* state = K7AppState::instance();
    Object tool = paint->dataContext()->createObject("DataActionPaint");
    initializePaintAction(tool);
    state->setEditedAction(tool);
    const Object group = firstActionGroup(document);
    Object layer = group.parent().parent();
    struct Case
    {
        const char* name;
        Object target;
        QStringList expected;
    };
    const Case cases[] = {
        { "no target", Object(),
            { QStringLiteral("You must select a paintable layer to use this tool"),
                QStringLiteral("<btn>Create paint layer</btn>") } },
        { "the layer itself", layer, { QStringLiteral("Painting is unavailable while editing layer properties") } },
        { "the layer's action group", group, {} },
    };
    for (const Case& c : cases) {
        state->setEditionTarget(c.target);
        EXPECT_EQ(texts(), c.expected) << c.name;
        EXPECT_EQ(core->isPaintable(2), c.expected.isEmpty()) << c.name;
    }

    // A disabled layer refuses its action group until it is enabled again.
    layer.setPrimitive("enabled", Primitive(false));
    EXPECT_EQ(texts(), QStringList { QStringLiteral("Painting on a disabled layer is not permitted") });
    layer.setPrimitive("enabled", Primitive(true));
    EXPECT_TRUE(texts().isEmpty());

    // A press over the refused view tells why and offers the layer; the button asks for it once.
    state->setEditionTarget(Object());
    QSignalSpy requested(core.get(), &PaintViewerCore::requestNewLayer);
    const QPoint centre = view3D->rect().center();
    QTest::mouseMove(view3D, centre);
    QTest::mousePress(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation);
    EXPECT_EQ(view3D->cursor().shape(), Qt::ArrowCursor);
    ErrorMessageFrame* frame = view3D->messageFrame();
    EXPECT_EQ(frame->key(),
        QStringLiteral("You must select a paintable layer to use this tool<btn>Create paint layer</btn>"));
    if (QPushButton* button = frame->findChild<QPushButton*>())
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(requested.size(), 1);
    core->onProjectAboutToClose();
}

// The viewport's bindings land in the shortcut registry with their labels and defaults.
TEST_F(PaintViewerCoreTest, TheViewportBindingsAreRegisteredWithTheirDefaults)
{
    core.reset();
    auto registry = std::make_unique<ShortcutSettings_>();
    core = std::make_unique<PaintViewerCore>(world);
    EXPECT_EQ(std::size(kMouseShortcutDefaults), 19u);
    for (const MouseShortcutDefault& row : kMouseShortcutDefaults) {
        int key = -1;
        Qt::KeyboardModifiers modifiers;
        int button = 0;
        ASSERT_TRUE(registry->mouseShortcut(QLatin1String(row.identifier), key, modifiers, button)) << row.identifier;
        EXPECT_EQ(int(modifiers), row.modifiers) << row.identifier;
        EXPECT_EQ(button, row.button) << row.identifier;
        EXPECT_EQ(key, row.key) << row.identifier;
    }
    EXPECT_EQ(registry->modifierKey(QStringLiteral("STROKE_WITHOUT_STENCIL")), int(Qt::Key_N));
    EXPECT_EQ(registry->modifierKey(QStringLiteral("CONTINUE_ACTION")), int(Qt::Key_A));
    core.reset();
}

// A camera drag chooses its cursor by the camera's action and the view's kind; a locked scene camera is
// refused with the lock message, and its "Unlock it" lets the next drag through.
TEST_F(PaintViewerCoreTest, CameraDragsShowTheirCursorAndALockedCameraRefusesThem)
{
    FakeCameraSynchronizer* made = nullptr;
    core.reset();
    core = coreWithFakeCameras(world, made);
    ASSERT_NO_FATAL_FAILURE(showViewers());
    const auto overridden = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor ? cursor->pixmap().toImage() : QImage();
    };
    struct Case
    {
        PaintViewer* viewer;
        Qt::MouseButton button;
        const char* cursor;
    };
    const Case cases[] = {
        { view2D, Qt::LeftButton, "rotate2d" },
        { view3D, Qt::LeftButton, "rotate" },
        { view2D, Qt::RightButton, "zoom" },
        { view3D, Qt::RightButton, "zoom" },
        { view3D, Qt::MiddleButton, "translate" },
    };
    for (const Case& c : cases) {
        const QPoint centre = c.viewer->rect().center();
        QTest::mousePress(c.viewer, c.button, Qt::AltModifier, centre);
        EXPECT_EQ(c.viewer->manipulationKind(), PaintViewer::CameraManipulation) << c.cursor;
        EXPECT_EQ(overridden(), ManipulationState::namedCursor(QLatin1String(c.cursor)).pixmap().toImage()) << c.cursor;
        QTest::mouseRelease(c.viewer, c.button, Qt::AltModifier, centre);
        EXPECT_EQ(c.viewer->manipulationKind(), PaintViewer::NoManipulation) << c.cursor;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.cursor;
    }
    const QImage picker = ManipulationState::namedCursor(QStringLiteral("picker")).pixmap().toImage();
    EXPECT_EQ(picker.size(), QSize(32, 32));
    EXPECT_EQ(ManipulationState::namedCursor(QStringLiteral("picker")).hotSpot(), QPoint(7, 27));
    EXPECT_EQ(ManipulationState::namedCursor(QStringLiteral("zoom")).hotSpot(), QPoint(16, 16));

    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    ASSERT_NE(made, nullptr);
    made->locked = true;
    const QPoint centre = view3D->rect().center();
    QTest::mouseMove(view3D, centre);
    QTest::mousePress(view3D, Qt::LeftButton, Qt::AltModifier, centre);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation);
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::AltModifier, centre);
    ErrorMessageFrame* frame = view3D->messageFrame();
    EXPECT_EQ(frame->key(), QStringLiteral("The camera is locked<btn>Unlock it</btn>"));
    // The texture view has no scene camera to lock.
    QTest::mousePress(view2D, Qt::LeftButton, Qt::AltModifier, view2D->rect().center());
    EXPECT_EQ(view2D->manipulationKind(), PaintViewer::CameraManipulation);
    QTest::mouseRelease(view2D, Qt::LeftButton, Qt::AltModifier, view2D->rect().center());
    if (QPushButton* button = frame->findChild<QPushButton*>())
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(made->locked);
    QTest::mousePress(view3D, Qt::LeftButton, Qt::AltModifier, centre);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::CameraManipulation);
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::AltModifier, centre);
    core->onProjectAboutToClose();
}

// The pen drives the viewers while it is near: the mouse events the window system adds are dropped until 200 ms
// after the pen last hovered, and turning the pen over asks for the eraser and then the tool used before.
TEST_F(PaintViewerCoreTest, ThePenGatesTheMouseAndItsEraserEndSwitchesTools)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    Object tool = paint->dataContext()->createObject("DataActionPaint");
    initializePaintAction(tool);
    K7AppState::instance()->setEditedAction(tool);
    const QPoint centre = view3D->rect().center();
    const QPointF global = view3D->mapToGlobal(centre);
    const auto tablet = [&](QEvent::Type type, QTabletEvent::PointerType pointer, qreal pressure) {
        QTabletEvent event(type, QPointF(centre), global, QTabletEvent::Stylus, pointer, pressure, 0, 0, 0.0, 0.0, 0,
            Qt::NoModifier, 1, Qt::NoButton, Qt::NoButton);
        QApplication::sendEvent(view3D, &event);
    };
    // The pen ends the previous run of the program's pointer type, if any.
    tablet(QEvent::TabletMove, QTabletEvent::Pen, 0.0);
    QSignalSpy requested(core.get(), &PaintViewerCore::requestTool);
    tablet(QEvent::TabletMove, QTabletEvent::Eraser, 0.0);
    tablet(QEvent::TabletMove, QTabletEvent::Pen, 0.0);
    ASSERT_EQ(requested.size(), 2);
    EXPECT_EQ(requested.at(0).at(0).toInt(), 0);
    EXPECT_EQ(requested.at(1).at(0).toInt(), 1);

    // Within 200 ms of the hover a mouse press is dropped; after it the camera takes it.
    QTest::mousePress(view3D, Qt::LeftButton, Qt::AltModifier, centre);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation);
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::AltModifier, centre);
    // The gate opens on a timer: on a loaded machine a frame can hold the event loop past it, so the press is
    // retried until the timer has run rather than after a fixed wait.
    QTest::qWait(200);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mousePress(view3D, Qt::LeftButton, Qt::AltModifier, centre);
            const bool camera = view3D->manipulationKind() == PaintViewer::CameraManipulation;
            QTest::mouseRelease(view3D, Qt::LeftButton, Qt::AltModifier, centre);
            return camera;
        },
        5000));
    core->onProjectAboutToClose();
}

// The 3D views fit the start cube grown by the world boxes of the enabled renderables.
TEST(PaintViewerSceneBounds, TheStartCubeGrowsByTheEnabledRenderablesWorldBoxes)
{
    ecs::World world;
    const Eigen::AlignedBox3f start(Eigen::Vector3f::Constant(-10.f), Eigen::Vector3f::Constant(10.f));
    Eigen::AlignedBox3f box = PaintViewerCore::sceneBounds(world);
    EXPECT_TRUE(box.isApprox(start));
    EXPECT_NEAR(box.diagonal().norm() * 0.5f, 17.3205f, 1e-3f);

    BoxRenderable far(Eigen::AlignedBox3f(Eigen::Vector3f(100, 0, 0), Eigen::Vector3f(101, 1, 1)));
    BoxRenderable hidden(Eigen::AlignedBox3f(Eigen::Vector3f(0, 0, -500), Eigen::Vector3f(1, 1, -499)));
    BoxRenderable turned(Eigen::AlignedBox3f(Eigen::Vector3f(0, -1, 0), Eigen::Vector3f(20, 1, 1)));
    const auto add = [&world](BoxRenderable& renderable, bool enabled) {
        const ecs::Entity entity = world.registry.create();
        ecs::Mask mask;
        mask.enabled = enabled;
        world.registry.emplace<ecs::Mask>(entity, mask);
        world.registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            entity, ecs::Handle<K7Renderer::Renderable>::borrowed(&renderable));
        return entity;
    };
    add(far, true);
    add(hidden, false);
    box = PaintViewerCore::sceneBounds(world);
    EXPECT_TRUE(box.isApprox(Eigen::AlignedBox3f(Eigen::Vector3f(-10, -10, -10), Eigen::Vector3f(101, 10, 10))));

    // 45 degrees about z through a parent: the rotated corners' box, wider in y than the unrotated one.
    const ecs::Entity child = add(turned, true);
    const ecs::Entity parent = world.registry.create();
    ecs::Transform3D up;
    up.local.block<3, 3>(0, 0) = Eigen::AngleAxisf(float(M_PI / 4), Eigen::Vector3f::UnitZ()).toRotationMatrix();
    world.registry.emplace<ecs::Transform3D>(parent, up);
    ecs::Transform3D own;
    own.parent = ecs::EntityRef { &world, parent };
    world.registry.emplace<ecs::Transform3D>(child, own);
    box = PaintViewerCore::sceneBounds(world);
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(box.max().y(), 21.f * s, 1e-4f);
    EXPECT_NEAR(box.max().x(), 101.f, 1e-4f);
}

// Siblings share a parent chain, parents clash on their index, one parent lost its transform and another is
// gone: the box is still that of every entity's transformed corners through `Transform::world`.
TEST(PaintViewerSceneBounds, SharedAndClashingParentsGiveTheCornersBoxOfEveryWorldTransform)
{
    ecs::World world;
    const auto placement = [](int i) {
        Eigen::Affine3f m = Eigen::Translation3f(float(i % 7) * 3.f, -float(i % 5), float(i % 3) * 40.f)
            * Eigen::AngleAxisf(0.3f * float(i), Eigen::Vector3f(1, 2, 3).normalized())
            * Eigen::Scaling(1.f + 0.01f * float(i));
        return Eigen::Matrix4f(m.matrix());
    };
    std::vector<ecs::Entity> parents;
    for (int p = 0; p < 600; ++p) {
        parents.push_back(world.registry.create());
        ecs::Transform3D t;
        t.local = placement(p + 100);
        if (p >= 3)
            t.parent = ecs::EntityRef { &world, parents[size_t(p % 3)] };
        world.registry.emplace<ecs::Transform3D>(parents.back(), t);
    }
    world.registry.remove<ecs::Transform3D>(parents[7]);
    world.registry.destroy(parents[8]);

    std::vector<std::unique_ptr<BoxRenderable>> renderables;
    Eigen::AlignedBox3f expected(Eigen::Vector3f::Constant(-10.f), Eigen::Vector3f::Constant(10.f));
    for (int i = 0; i < 2000; ++i) {
        const Eigen::AlignedBox3f own(Eigen::Vector3f(float(i % 4), 0, -1), Eigen::Vector3f(float(i % 4) + 1, 2, 1));
        renderables.push_back(std::make_unique<BoxRenderable>(own));
        const ecs::Entity entity = world.registry.create();
        world.registry.emplace<ecs::Mask>(entity);
        world.registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            entity, ecs::Handle<K7Renderer::Renderable>::borrowed(renderables.back().get()));
        ecs::Transform3D t;
        t.local = placement(i);
        t.parent = ecs::EntityRef { &world, parents[size_t((i * 37) % parents.size())] };
        const ecs::Transform3D& placed = world.registry.emplace<ecs::Transform3D>(entity, t);
        const Eigen::Matrix4f matrix = placed.world();
        for (int corner = 0; corner < 8; ++corner)
            expected.extend((matrix * own.corner(Eigen::AlignedBox3f::CornerType(corner)).homogeneous()).head<3>());
    }
    const Eigen::AlignedBox3f box = PaintViewerCore::sceneBounds(world);
    EXPECT_TRUE(box.min().isApprox(expected.min(), 1e-4f))
        << box.min().transpose() << " / " << expected.min().transpose();
    EXPECT_TRUE(box.max().isApprox(expected.max(), 1e-4f))
        << box.max().transpose() << " / " << expected.max().transpose();
}

// A panel's colour request over an opened project: the next press in the 3D view is the picker's (no camera
// move, no stroke), and the frame after it answers with the texture set under the cursor and its coordinates.
TEST_F(PaintViewerCoreTest, AColourRequestTakesTheNextPressAndItsFrameAnswersWithTheTextureSetThere)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    frameOf(view3D);

    struct Answer
    {
        bool valid;
        float u;
        float v;
        Object picked;
    };
    std::vector<Answer> answers;
    QObject::connect(K7AppState::instance(), &K7AppState::eventPosted, [&answers](const K7Event* event) {
        if (typeid(*event) != typeid(ColorPickedEvent))
            return;
        const auto* e = static_cast<const ColorPickedEvent*>(event);
        answers.push_back({ e->valid, e->u, e->v, e->picked });
    });
    const PickColorEvent request;
    K7AppState::instance()->postEvent(&request);
    ASSERT_TRUE(core->pickers()->isColorPickerActive());

    const QPoint centre = view3D->rect().center();
    QCursor::setPos(view3D->mapToGlobal(centre));
    QTest::mousePress(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation) << "the press is the picker's";
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 5000));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].valid) << "the cube lies under the centre";
    EXPECT_GE(answers[0].u, 0.f);
    EXPECT_LT(answers[0].u, 1.f);
    EXPECT_GE(answers[0].v, 0.f);
    EXPECT_LT(answers[0].v, 1.f);
    EXPECT_TRUE(answers[0].picked.isValid()) << "the texture set of the picked face";
    EXPECT_FALSE(core->pickers()->isColorPickerActive());
}

// The clone tool over an opened project: the first press sets the source, and from then on each frame with the
// footprint shows the marker where the source lies; another tool hides it.
TEST_F(PaintViewerCoreTest, TheCloneMarkerShowsTheSourceOnceOneIsSet)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    frameOf(view3D);
    K7AppState* state = K7AppState::instance();
    Object clone = paint->dataContext()->createObject("DataActionClone");
    initializePaintAction(clone);
    state->setEditionTarget(firstActionGroup(document));
    state->setEditedAction(clone);
    ASSERT_EQ(core->editedToolType(), int(ToolPresenter::Clone));
    ASSERT_TRUE(core->isPaintable(2));

    const QPoint centre = view3D->rect().center();
    QCursor::setPos(view3D->mapToGlobal(centre));
    // The material under the source is the edited one, so the marker finds the paintable mesh there.
    const MeshHit under = core->pickMesh(view3D, centre, false);
    ASSERT_TRUE(under.valid);
    const Object underMaterial = DocumentPresenter(document).materialByUid(under.sceneMaterialUid);
    ASSERT_TRUE(underMaterial.isValid());
    state->setEditedStack(underMaterial.getObjectAt("stacks", 0));
    state->setEditionTarget(firstActionGroupOf(underMaterial));
    state->setEditedAction(clone);
    ASSERT_TRUE(core->isPaintable(2));
    frameOf(view3D);
    EXPECT_FALSE(core->cloneToolPreview().isVisible()) << "no source yet";
    QTest::mousePress(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(view3D, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation) << "the press set the source";
    // The marker follows the footprint, which a loaded machine may show a few frames later.
    for (int i = 0; i < 20 && !core->cloneToolPreview().isVisible(); ++i)
        frameOf(view3D);
    EXPECT_TRUE(core->cloneToolPreview().isVisible());
    EXPECT_TRUE(core->cloneToolPreview().isSourceOnMesh()) << "the edited material's mesh is under the source";

    // Another tool hides it.
    Object paintTool = paint->dataContext()->createObject("DataActionPaint");
    initializePaintAction(paintTool);
    state->setEditedAction(paintTool);
    frameOf(view3D);
    EXPECT_FALSE(core->cloneToolPreview().isVisible());
}

// The mesh entities of the set that carry the edited bit.
std::vector<ecs::Entity> editedMeshEntities(ecs::World& world)
{
    std::vector<ecs::Entity> found;
    world.registry.view<ecs::Mask>().each([&found](ecs::Entity entity, const ecs::Mask& mask) {
        if ((mask.bits & ViewportMeshSet::kMeshEntityBit) && (mask.bits & PaintViewerCore::kMaskEdited))
            found.push_back(entity);
    });
    return found;
}

TEST_F(PaintViewerCoreTest, OnlyTheEditedMaterialsMeshCarriesTheEditedBit)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    ASSERT_EQ(document.arraySize("materials"), 2u);
    QSignalSpy updated(core.get(), &PaintViewerCore::materialsMaskUpdated);
    core->onProjectOpened(nullptr, scene, document);
    const std::vector<ecs::Entity> first = editedMeshEntities(world);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_GE(updated.count(), 1);

    // Editing the other material moves the bit to its mesh.
    K7AppState* state = K7AppState::instance();
    const Object other = state->editedMaterial() == document.getObjectAt("materials", 0)
        ? document.getObjectAt("materials", 1)
        : document.getObjectAt("materials", 0);
    updated.clear();
    state->setEditedStack(other.getObjectAt("stacks", 0));
    const std::vector<ecs::Entity> second = editedMeshEntities(world);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second.front(), first.front());
    EXPECT_EQ(updated.count(), 1);

    // No edited stack: no mesh is edited.
    state->setEditedStack(Object());
    EXPECT_TRUE(editedMeshEntities(world).empty());
}

// The settings object of the display-settings panel as far as its notification goes.
class SettingsNotifier : public QObject
{
    Q_OBJECT

signals:
    void settingsChanged();
};

TEST_F(PaintViewerCoreTest, AChangeOfTheViewerSettingsReachesTheCore)
{
    registerViewerSettingsClasses();
    DataContext context;
    auto settings = std::make_shared<FakeViewerSettings>();
    settings->data = context.createObject("SettingsMaterial");
    ASSERT_TRUE(settings->data.isValid());
    settings->mode = 2;
    SettingsNotifier notifier;
    remakeCore([&](PaintViewerCoreServices& services) {
        services.createViewerSettings = [&] { return ViewerSettingsHandle { settings, &notifier }; };
    });
    ASSERT_NO_FATAL_FAILURE(showViewers());

    // Only the notification tells the core: the shadows follow each change, both ways.
    for (const bool shadows : { true, false, true }) {
        settings->data.setPrimitive("shadows", Primitive(shadows));
        settings->data.setPrimitive("shadowopacity", Primitive(0.75f));
        emit notifier.settingsChanged();
        EXPECT_EQ(view3D->shadowsEnabled(), shadows);
        EXPECT_EQ(view3D->shadowSettings().opacity, 0.75f);
        EXPECT_FALSE(view2D->shadowsEnabled());
    }
}

TEST_F(PaintViewerCoreTest, TheCoreOwnsTheViewportToolsAndConnectsThem)
{
    registerViewerSettingsClasses();
    DataContext context;
    auto settings = std::make_shared<FakeViewerSettings>();
    settings->data = context.createObject("SettingsMaterial");
    SettingsNotifier notifier;
    remakeCore([&](PaintViewerCoreServices& services) {
        services.createViewerSettings = [&] { return ViewerSettingsHandle { settings, &notifier }; };
    });
    ASSERT_NO_FATAL_FAILURE(showViewers());

    // Camera options: constrained rotation at first, for the 3D view only; picking "Free rotation" frees it.
    EXPECT_EQ(core->cameraOptions().mode(), 1u);
    EXPECT_TRUE(view3D->camera()->frame()->rotatesAroundUpVector());
    EXPECT_FALSE(view2D->camera()->frame()->rotatesAroundUpVector());
    auto* modes = core->cameraOptions().widget()->findChild<ToolButtonMenu*>(QStringLiteral("camera-mode-selector"));
    ASSERT_NE(modes, nullptr);
    ASSERT_TRUE(modes->selectActionByData(0u));
    EXPECT_FALSE(view3D->camera()->frame()->rotatesAroundUpVector());
    EXPECT_FALSE(view2D->camera()->frame()->rotatesAroundUpVector());
    PaintViewer* later = core->createViewer(false);
    EXPECT_FALSE(later->camera()->frame()->rotatesAroundUpVector()) << "a new viewer takes the current mode";
    delete later;

    // The pickers, made by the core's own services: offered only for a paint tool with a document.
    auto* pickers = dynamic_cast<ViewerPickers*>(core->pickers());
    ASSERT_NE(pickers, nullptr);
    EXPECT_FALSE(pickers->materialPicker().action()->isEnabled());

    // The environment follows the material display's settings through the core's scene.
    ASSERT_NE(core->skyBoxManipulator(), nullptr);
    ASSERT_NE(core->graphicsScene(), nullptr);
    QSignalSpy lighting(core->skyBoxManipulator(), &SkyBoxManipulator::skyboxLightingDataChanged);
    settings->data.setPrimitive("cubemapRotation", Primitive(0.5f));
    emit notifier.settingsChanged();
    EXPECT_FLOAT_EQ(core->graphicsScene()->skyBox().rotation(), 0.5f);
    EXPECT_EQ(lighting.count(), 1);

    // Shift + right button in the material display turns it: 40 pixels to the right are a fifth of a turn, in
    // the settings, and the sky box follows their notification.
    settings->mode = 2;
    QTest::mousePress(view3D, Qt::RightButton, Qt::ShiftModifier, QPoint(50, 50));
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::EnvironmentRotation);
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 50), view3D->mapToGlobal(QPoint(90, 50)), Qt::NoButton,
        Qt::RightButton, Qt::ShiftModifier);
    QApplication::sendEvent(view3D, &move);
    QTest::mouseRelease(view3D, Qt::RightButton, Qt::ShiftModifier, QPoint(90, 50));
    EXPECT_EQ(view3D->manipulationKind(), PaintViewer::NoManipulation);
    EXPECT_NEAR(getFloatPrimitive(settings->data, "cubemapRotation"), 0.7f, 1e-5f);
    emit notifier.settingsChanged();
    EXPECT_NEAR(core->graphicsScene()->skyBox().rotation(), 0.7f, 1e-5f);
    // In the mesh-map display the same press is no environment drag.
    settings->mode = 1;
    QTest::mousePress(view3D, Qt::RightButton, Qt::ShiftModifier, QPoint(50, 50));
    EXPECT_NE(view3D->manipulationKind(), PaintViewer::EnvironmentRotation);
    QTest::mouseRelease(view3D, Qt::RightButton, Qt::ShiftModifier, QPoint(50, 50));

    // Without a clone source no marker shows.
    core->updateViewers();
    QTest::qWait(50);
    EXPECT_FALSE(core->cloneToolPreview().isVisible());
}

// The opened engine works on the edited stack in the foreground and on changed stacks in the background, and a
// layout left idle in the path-traced view puts it on its small budgets; without a project nothing happens.
TEST_F(PaintViewerCoreTest, TheEngineFollowsTheEditedStackAndKeepsSmallBudgetsWhenLeftIdle)
{
    core->reduceEngineBudgets();
    core->onTextureRestored(1, QString());
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    EngineIntegration* integration = core->engineIntegration();
    ASSERT_NE(integration, nullptr);
    const Object edited = K7AppState::instance()->editedStack();
    ASSERT_TRUE(edited.isValid());
    const MaterialStackPresenter presenter(edited);
    EXPECT_EQ(integration->editedStack(), (StackKey { presenter.materialUid(), presenter.label() }));

    // A restored texture is shown at once.
    const int frames = view3D->framesRendered();
    core->onTextureRestored(presenter.materialUid(), presenter.label());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view3D->framesRendered() > frames; }, 5000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !integration->isEngineBusy(); }, 20000));
    core->reduceEngineBudgets();
    const uint64_t MiB = uint64_t(1) << 20;
    EXPECT_EQ(
        engineBudgets(integration), (std::vector<uint64_t> { 512 * MiB, 64 * MiB, 256 * MiB, 32 * MiB, 32 * MiB, 0 }));
    core->onProjectAboutToClose();
}

// The scene's sparse-texture pool counts in the engine's budget: disk writes it has pending past the machine's
// limit hold the engine back until they drop.
TEST_F(PaintViewerCoreTest, TheSparsePoolsPendingWritesCountInTheEnginesBudget)
{
    SVT::PlainTexturePool* pool = nullptr;
    const SVT::SVTPoolFactory previous = SVT::setSVTPoolFactory([&pool](OglUtils::OglContextData&) {
        auto made = std::make_unique<SVT::PlainTexturePool>();
        made->setConfiguration({ uint64_t(64) << 20, uint64_t(16) << 20 });
        pool = made.get();
        return made;
    });
    // The scene, and its pool, come with the core.
    core.reset();
    core = std::make_unique<PaintViewerCore>(world);
    SVT::setSVTPoolFactory(previous);
    ASSERT_NE(pool, nullptr);
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    core->onProjectOpened(nullptr, scene, document);
    EngineIntegration* integration = core->engineIntegration();
    ASSERT_NE(integration, nullptr);
    recorder->recorder->taken();

    EXPECT_FALSE(integration->isOverBudget());
    pool->setPendingDiskWriteFootprint(uint64_t(1) << 50);
    EXPECT_TRUE(integration->isOverBudget());
    pool->setPendingDiskWriteFootprint(0);
    EXPECT_FALSE(integration->isOverBudget());
    for (const Recorded& r : recorder->recorder->taken())
        EXPECT_FALSE(r.message.startsWith(QStringLiteral("No budget probe installed"))) << r.message.toStdString();
    core->onProjectAboutToClose();
}

} // namespace
} // namespace Qvx::test

#include "PaintViewerCoreTest.moc"

namespace Qvx::test {
namespace {

ShaderStackDeclaration stackDeclaration(const QString& label, const QStringList& channelIds)
{
    ShaderStackDeclaration made;
    made.id = label;
    for (const QString& id : channelIds)
        made.channels.append(QVariantMap { { QStringLiteral("id"), id } });
    return made;
}

// A texture set whose new shader no longer declares one of its stacks: that stack's textures leave the texture
// set's group in the scene and its outputs leave the engine; the kept stack's stay. Nothing happens without an
// open project.
TEST_F(PaintViewerCoreTest, AShaderChangeDropsTheTexturesAndOutputsOfTheStacksNoLongerUsed)
{
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    const Object material = document.getObjectAt("materials", 0);
    core->onMaterialShaderChanged(material);

    core->onProjectOpened(nullptr, scene, document);
    EngineIntegration* integration = core->engineIntegration();
    ASSERT_NE(integration, nullptr);
    const quint64 uid = MaterialPresenter(material).sceneMaterialUid();
    const QString kept = MaterialStackPresenter(MaterialPresenter(material).stacks().first()).label();
    const ShaderStackDeclaration main = stackDeclaration(kept, { "basecolor" });
    const ShaderStackDeclaration mask = stackDeclaration(QStringLiteral("Mask"), { "opacity" });
    MaterialPresenter(material).applyShaderStacks({ &main, &mask });
    core->onStacksChanged(MaterialPresenter(material).stacks());
    const auto published = [&] {
        QStringList labels;
        for (const auto& [key, channels] : integration->publishedResults())
            if (key.materialUid == uid)
                labels.append(key.label);
        return labels;
    };
    // Edited, the new stack is computed at once rather than in the background.
    K7AppState::instance()->setEditedStack(MaterialPresenter(material).stack("Mask"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !integration->isEngineBusy() && published().size() == 2; }, 20000));
    ASSERT_EQ(published(), QStringList({ kept, QStringLiteral("Mask") }));

    // The channels of both stacks in the texture set's group, whatever the engine delivered so far.
    TexturesGroup* group = core->graphicsScene()->textureSetMaterials()->group(uid);
    ASSERT_NE(group, nullptr);
    OpenGlManager::runInContext([&] {
        group->insert(TexturesGroup::DocumentChannelKey { kept, 1 }, OGLHelpers::defaultTexture(1));
        group->insert(TexturesGroup::DocumentChannelKey { QStringLiteral("Mask"), 8 }, OGLHelpers::defaultTexture(1));
    });
    EXPECT_EQ(core->graphicsScene()->stackTextureLabels(uid), QStringList({ kept, QStringLiteral("Mask") }));

    K7AppState::instance()->setEditedStack(MaterialPresenter(material).stacks().first());
    MaterialPresenter(material).applyShaderStacks({ &main });
    core->onMaterialShaderChanged(material);
    EXPECT_EQ(core->graphicsScene()->stackTextureLabels(uid), QStringList({ kept }));
    EXPECT_TRUE(group->contains(TexturesGroup::DocumentChannelKey { kept, 1 }));
    EXPECT_EQ(published(), QStringList({ kept }));
    // The next computation brings nothing of the dropped stack back.
    core->requestEngineUpdate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !integration->isEngineBusy(); }, 20000));
    EXPECT_EQ(published(), QStringList({ kept }));
    core->onProjectAboutToClose();
}

} // namespace
} // namespace Qvx::test
