// The viewer core's commands and its sparse-texture bookkeeping on shown viewers: M shows the material only in
// the main window's edition mode, and then on every viewer; the cameras saved with the project are
// libQGLViewer documents that xmllint reads and that restore the view, a missing one giving the default camera;
// a scripted sparse pool sees throttled resets, one commit per turn of the event loop and the texture view's
// visibility at once; an environment image dropped on a viewer becomes "cubemapUrl" of the viewer settings.

// The pool's header brings GLEW, which must precede Qt's GL headers.
#include "GuiFixture.h"
#include "TestResource.h"
#include "WaitFor.h"
#include "data/src/DataContext.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/ResourceShaderFetcher.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "painteditor/src/GraphicsScene.h"
#include "painteditor/src/GraphicsSceneSynchronizer.h"
#include "painteditor/src/IViewerDropFilters.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/ViewerDropHandler.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewerSettingsFactory.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"
#include "svt/tests/pool/PlainTexturePool.h"
#include "utils/src/MemorySettings.h"

#include <QApplication>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGLViewer/manipulatedCameraFrame.h>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

// The display settings as the core reads them: the default records, with or without their data.
class DataViewerSettings : public QObject, public ISceneViewerSettings
{
    Q_OBJECT

public:
    // The classes are registered before the default records are created, since those records are
    // made of them.
    DataViewerSettings()
    {
        registerViewerSettingsClasses();
        context.reset(createDefaultViewerSettings());
    }
    int currentMode() const override { return int(context->root().getIntegerMember("currentMode")); }
    // The per-mode records sit at the index of their mode. With withData off, a null object comes
    // back as if no data existed, while currentMode still answers from the root.
    Object settingsData(int mode) const override
    {
        return withData ? context->root().getObjectAt("perModeData", mode) : Object();
    }
    uint32_t soloChannelType() const override { return 0; }
    void setMode(int mode) { context->root().setPrimitive("currentMode", Primitive(uint32_t(mode))); }
    // The usage is kept in the record of mode 1, whatever mode is shown. That is why it keeps its
    // value while the solo channel or the material is displayed.
    int meshMapUsage() const { return settingsData(1).getIntMember("meshMapUsage"); }

    // Turned off by a test to see that the commands then change nothing.
    bool withData = true;
    // Owns the records; a test writes through its root to play a change made by the user.
    std::unique_ptr<DataContext> context;

signals:
    void settingsChanged();
};

// A pool whose visibility is scripted: one texture of a 4 x 4 tile grid whose tiles 0 and 5 the draws touch.
class ScriptedPool : public SVT::PlainTexturePool
{
public:
    // An arbitrary key; the pool checks that visibility is set for this texture.
    static constexpr uint64_t kTexture = 77;

    // Enters one 4 x 4 grid under kTexture and lists its 16 tiles with keys 0 to 15, none of them
    // visible yet.
    ScriptedPool()
    {
        SVT::SVTEntry grid;
        grid.layout.fields[2] = 4;
        grid.layout.fields[3] = 4;
        setEntry(kTexture, grid);
        for (uint64_t key = 0; key < 16; ++key)
            tiles.push_back({ key, 0, 0 });
    }

    std::size_t visibilityTextureCount() const override { return textures; }
    uint64_t frameCounter() const override { return generation; }
    // Plays the draws of the new generation: the counter is stored, and tiles 0 and 5 are stamped
    // with it as if just sampled. The other tiles keep their old stamp and so look unused.
    void setFrameCounter(uint64_t value) override
    {
        generation = value;
        for (SVT::SVTTileVisibility& tile : tiles)
            if (tile.tileKey == 0 || tile.tileKey == 5)
                tile.generation = value;
    }
    // No job is ever pending, so the core need not wait for one; the end of a visibility pass is
    // played by emitting visibilityChanged from the test.
    bool hasPendingVisibilityJob() const override { return false; }
    bool isResetting() const override { return resetting; }
    void setResetting(bool value) override { resetting = value; }
    // Records which index was cleared and when, then removes that index's bit from each tile: kind
    // 1 clears bit value 2 and leaves the bit of kind 0.
    void clearVisibility(int kind) override
    {
        cleared << kind;
        clearTimes << clock.elapsed();
        for (SVT::SVTTileVisibility& tile : tiles)
            tile.visibility &= ~(1u << kind);
    }
    // With no texture the list is empty, in agreement with visibilityTextureCount.
    std::vector<SVT::SVTTextureVisibility> tileVisibility() const override
    {
        if (textures == 0)
            return {};
        return { { kTexture, tiles } };
    }
    // Replaces the set of one kind: listed tiles gain its bit and all others lose it, while the
    // bits of other kinds stay. For keys {0, 5} and kind 1, tiles 0 and 5 gain bit value 2 and the
    // other fourteen lose it.
    void setVisibility(uint64_t texture, std::vector<uint64_t> keys, int kind) override
    {
        EXPECT_EQ(texture, kTexture);
        lastSet[kind] = keys;
        sets.emplace_back(kind, keys);
        for (SVT::SVTTileVisibility& tile : tiles) {
            const bool listed = std::find(keys.begin(), keys.end(), tile.tileKey) != keys.end();
            tile.visibility = listed ? tile.visibility | (1u << kind) : tile.visibility & ~(1u << kind);
        }
        changed = true;
    }
    // Only records the rectangles and marks the pool changed; no tile bits are derived from them.
    void markVisibleUVRects(int kind, const SVT::SVTUVRect* begin, const SVT::SVTUVRect* end) override
    {
        marked.emplace_back(kind, std::vector<SVT::SVTUVRect>(begin, end));
        changed = true;
    }
    // Counts every call, even one with nothing to commit, so the tests see superfluous commits
    // too. The return value tells whether anything had changed since the last commit, and the flag
    // is cleared in the same step.
    bool commitVisibility(OglUtils::OglContextData&) override
    {
        ++commits;
        return std::exchange(changed, false);
    }

    // Zero until a test sets it, so the core first meets a pool that has nothing to reset.
    std::size_t textures = 0;
    uint64_t generation = 1;
    bool resetting = false;
    bool changed = false;
    int commits = 0;
    QList<int> cleared;
    QList<qint64> clearTimes;
    std::map<int, std::vector<uint64_t>> lastSet;
    std::vector<std::pair<int, std::vector<uint64_t>>> sets;
    std::vector<std::pair<int, std::vector<SVT::SVTUVRect>>> marked;
    std::vector<SVT::SVTTileVisibility> tiles;
    // Has to be started by the test before the recorded clear times mean anything; only their
    // differences are used.
    QElapsedTimer clock;
};

// A resource of the shelf with nothing in it but its usages.
class ShelfResource : public NamedResource
{
public:
    // The context is set in the constructor, so the resource belongs to the shelf before its URL
    // is asked for by a drag.
    ShelfResource(const QString& name, ResourceContext* shelf, int usages)
        : NamedResource(name, QByteArray())
    {
        setContext(shelf);
        setUsage(Usages(usages));
    }
    // Every usage is allowed, so the same class can play a material, an environment or a brush.
    Usages allowedUsages() const override { return Usages(ANY_USAGE); }
};

// Hands the new resource straight to an owning handle; the callers keep that handle for as long as
// a drag names the resource.
ResourceHandle shelfResource(const QString& name, ResourceContext* shelf, int usages)
{
    return ownResource<AbstractResource>(new ShelfResource(name, shelf, usages));
}

// Materials are the resources of usage 1, environments those of usage 2 whose name ends in ".hdr".
class UsageDropFilters : public IViewerDropFilters
{
public:
    // Tests the usage bit alone, whereas isEnvironment looks only at the end of the name:
    // "sky.hdr" passes and "brush" does not.
    bool isMaterial(AbstractResource& resource) const override { return resource.usage() & AbstractResource::MATERIAL; }
    bool isEnvironment(AbstractResource& resource) const override { return resource.name().endsWith(".hdr"); }
};

// Gives each test an OpenGL manager and leaves the core to the test, because some tests must
// install a pool factory or other services before it is built.
class ViewerCoreCommands : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        manager = std::make_unique<QGLManager_>();
        QString message;
        // Without a usable OpenGL context the test is skipped with the manager's message. TearDown
        // still runs, and its resets do nothing on the members that were never filled.
        if (!manager->isInitialized(&message))
            GTEST_SKIP() << message.toStdString();
        // The current thread gets its context before anything is run in it.
        manager->createThreadContext(QThread::currentThread(), false);
        manager->runInContext([] {});
    }
    void TearDown() override
    {
        // The window goes first because it is the parent of the viewers, then the core that
        // created them, and the OpenGL manager last, so that both can still release what they hold
        // on the card.
        window.reset();
        core.reset();
        manager.reset();
        // A test's factory captures one of its local variables by reference, so it must not be
        // left installed for the next test.
        SVT::setSVTPoolFactory({});
        GuiFixture::TearDown();
    }

    // Builds the core over the test's own settings and drop filters. The services are shared by
    // the whole process, so they are replaced only while the constructor runs and put back
    // afterwards.
    void makeCore()
    {
        PaintViewerCoreServices& services = PaintViewerCoreServices::installed();
        const PaintViewerCoreServices saved = services;
        // The handle pairs the shared object, which keeps the settings alive, with the interface
        // pointer the core works through.
        services.createViewerSettings = [this] { return ViewerSettingsHandle { settings, settings.get() }; };
        services.createDropFilters = [] { return std::make_shared<UsageDropFilters>(); };
        core = std::make_unique<PaintViewerCore>(world);
        services = saved;
    }

    // Shows a 3D viewer on the left and a texture viewer on the right. Being a helper with
    // assertions, it can only return early itself; the callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void showViewers(bool withTextureView = true)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view3D = core->createViewer(false);
        view2D = core->createViewer(true);
        // Adding a viewer to the layout makes the window its parent, so the window deletes it.
        layout->addWidget(view3D);
        layout->addWidget(view2D);
        // Set before the window is shown, so a hidden texture view does not render a first frame.
        view2D->setVisible(withTextureView);
        window->resize(640, 320);
        window->show();
        // Shortcuts react only in the active window, hence the activation and the wait for it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<QGLManager_> manager;
    // Declared before the core, which is built on it, and so destroyed after it.
    ecs::World world;
    std::shared_ptr<DataViewerSettings> settings = std::make_shared<DataViewerSettings>();
    std::unique_ptr<PaintViewerCore> core;
    std::unique_ptr<QWidget> window;
    // Not owned here; both pointers dangle once the window is gone.
    PaintViewer* view3D = nullptr;
    PaintViewer* view2D = nullptr;
};

TEST(PaintViewerFootprintTest, OnePixelStepsThroughTheInverseViewProjection)
{
    struct Case
    {
        std::array<float, 16> viewProjection;
        int width, height;
        float lodBias, fu, fv;
    };
    const std::array<float, 16> identity { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    // Zoomed in twice along u and four times along v, moved: translation does not change a step.
    const std::array<float, 16> zoomed { 2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, -1, 3, 0, 1 };
    // Clip space is 2 wide, so one of 100 pixels is 0.02 and one of 50 is 0.04; the identity
    // passes these on as u and v. A bias of -1 doubles both. The zoom divides u by 2 and v by 4,
    // so both become 0.01. A viewer without width gives zero for both steps, not only for u,
    // instead of dividing by zero.
    const Case cases[] = {
        { identity, 100, 50, 0.0f, 0.02f, 0.04f },
        { identity, 100, 50, -1.0f, 0.04f, 0.08f },
        { zoomed, 100, 50, 0.0f, 0.01f, 0.01f },
        { identity, 0, 50, 0.0f, 0.0f, 0.0f },
    };
    for (const Case& c : cases) {
        const auto [fu, fv] = PaintViewer::uvPixelFootprint(c.viewProjection, c.width, c.height, c.lodBias);
        EXPECT_FLOAT_EQ(fu, c.fu) << c.width << " " << c.lodBias;
        EXPECT_FLOAT_EQ(fv, c.fv) << c.width << " " << c.lodBias;
    }
}

// Runs through the display commands by keys sent to the 3D viewer, and reads the result from the
// settings and from the message shown on the viewers.
TEST_F(ViewerCoreCommands, MShowsTheMaterialOnEveryViewerOnlyInTheEditionMode)
{
    makeCore();
    ASSERT_NO_FATAL_FAILURE(showViewers());
    for (PaintViewer* viewer : { view3D, view2D })
        EXPECT_TRUE(viewer->actions().contains(core->action(QStringLiteral("DISPLAY_MATERIAL"))));
    EXPECT_FALSE(view3D->actions().contains(core->action(QStringLiteral("SELECT_NEXT_CAMERA"))));
    // The Viewport menu: the display commands and "Show entire mesh" before the quick-mask commands.
    QStringList viewport;
    // Separators have no text, so they are written as "|" and the grouping can be compared
    // together with the order.
    for (const QAction* action : gui()->menu(K7GuiApplication_::VIEWPORT_MENU)->actions())
        viewport << (action->isSeparator() ? QStringLiteral("|") : action->text());
    const QStringList ours { QStringLiteral("Display material"), QStringLiteral("Display next channel"),
        QStringLiteral("Display previous channel"), QStringLiteral("Display next mesh map"),
        QStringLiteral("Display previous mesh map"), QStringLiteral("|"), QStringLiteral("Show entire mesh"),
        QStringLiteral("|"), QStringLiteral("Enable quick mask"), QStringLiteral("Edit quick mask"),
        QStringLiteral("Invert quick mask") };
    // The menu may hold other entries before and after; only the run starting at "Display
    // material" has to match.
    const int start = viewport.indexOf(ours.first());
    ASSERT_GE(start, 0) << viewport.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(viewport.mid(start, ours.size()), ours) << viewport.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(gui()
                    ->menu(K7GuiApplication_::FILE_MENU)
                    ->actions()
                    .contains(core->action(QStringLiteral("EXPORT_ALL_CHANNELS"))));

    // Mode 1 is set so that M would have something to change: were it already 2, an ignored key
    // would look the same as a working one.
    settings->setMode(1);
    gui()->switchToUIMode(K7MainWindow::VISUALISATION_MODE);
    ASSERT_EQ(gui()->uiMode(), K7MainWindow::VISUALISATION_MODE);
    // The switch of the UI mode can take the activation from the test's window, and without it the
    // key would not trigger the shortcut for the wrong reason.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(view3D, Qt::Key_M);
    // Gives a delayed reaction the chance to happen before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->currentMode(), 1);
    EXPECT_TRUE(view3D->messageFrame()->key().isEmpty());

    gui()->switchToUIMode(K7MainWindow::EDITION_MODE);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(view3D, Qt::Key_M);
    // The key went to the 3D viewer, yet both viewers have to show the message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->currentMode() == 2; }, 2000));
    for (PaintViewer* viewer : { view3D, view2D })
        EXPECT_EQ(viewer->messageFrame()->key(), QStringLiteral("Show material"));

    // B shows the mesh maps, then steps through the seven of them; C shows a channel.
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int mode;
        int usage;
        const char* message;
    };
    // The steps build on each other, starting from mode 2. The first B only switches to the mesh
    // maps and keeps usage 0; the second steps to 1. Shift+B returns to 0 and then wraps to 6, the
    // last of the seven. C and M change the mode alone, so the usage stays at 6.
    const Step steps[] = {
        { Qt::Key_B, Qt::NoModifier, 1, 0, "Show next mesh map" },
        { Qt::Key_B, Qt::NoModifier, 1, 1, "Show next mesh map" },
        { Qt::Key_B, Qt::ShiftModifier, 1, 0, "Show previous mesh map" },
        { Qt::Key_B, Qt::ShiftModifier, 1, 6, "Show previous mesh map" },
        { Qt::Key_C, Qt::ShiftModifier, 0, 6, "Show previous channel" },
        { Qt::Key_M, Qt::NoModifier, 2, 6, "Show material" },
        { Qt::Key_C, Qt::NoModifier, 0, 6, "Show next channel" },
    };
    for (const Step& step : steps) {
        QTest::keyClick(view3D, step.key, step.modifiers);
        EXPECT_EQ(settings->currentMode(), step.mode) << step.message;
        EXPECT_EQ(settings->meshMapUsage(), step.usage) << step.message;
        // Read on the texture view although the key went to the 3D view, which shows that the
        // command speaks to all viewers.
        EXPECT_EQ(view2D->messageFrame()->key(), QLatin1String(step.message));
    }
    // Without the settings' data nothing changes.
    settings->withData = false;
    // The last step left a message on display; it is hidden so that any new one would be noticed.
    view2D->messageFrame()->hideMessage();
    QTest::keyClick(view3D, Qt::Key_M);
    // Still 0 from the last C. The mode is read from the root, so a change would show even with
    // the data switched off.
    EXPECT_EQ(settings->currentMode(), 0);
    EXPECT_TRUE(view2D->messageFrame()->key().isEmpty());
}

TEST_F(ViewerCoreCommands, FFramesTheSceneInEveryShownViewerAgain)
{
    makeCore();
    ASSERT_NO_FATAL_FAILURE(showViewers());
    std::vector<qglviewer::Vec> framed;
    for (PaintViewer* viewer : { view3D, view2D }) {
        // resetCamera gives the reference position of each viewer, which is then disturbed by a
        // known offset.
        viewer->resetCamera();
        framed.push_back(viewer->camera()->position());
        viewer->camera()->setPosition(viewer->camera()->position() + qglviewer::Vec(0.3, -0.2, 2.0));
    }
    // One key on the 3D viewer has to bring back both cameras.
    QTest::keyClick(view3D, Qt::Key_F);
    for (int i = 0; i < 2; ++i) {
        PaintViewer* viewer = i == 0 ? view3D : view2D;
        EXPECT_LT((viewer->camera()->position() - framed[size_t(i)]).norm(), 1e-6) << i;
    }
    // A hidden viewer keeps its camera.
    view2D->hide();
    // The position is moved again after hiding, so a framing that wrongly included the hidden
    // viewer would undo the offset.
    const qglviewer::Vec moved = view2D->camera()->position() + qglviewer::Vec(0.5, 0.0, 0.0);
    view2D->camera()->setPosition(moved);
    QTest::keyClick(view3D, Qt::Key_F);
    EXPECT_LT((view2D->camera()->position() - moved).norm(), 1e-9);

    // Space pauses only a running stroke animation: without a project there is none, and no message.
    view3D->messageFrame()->hideMessage();
    QTest::keyClick(view3D, Qt::Key_Space);
    EXPECT_TRUE(view3D->messageFrame()->key().isEmpty());
}

TEST_F(ViewerCoreCommands, SavedCamerasAreLibQGLViewerDocumentsThatRestoreTheView)
{
    makeCore();
    ASSERT_NO_FATAL_FAILURE(showViewers());
    view3D->camera()->setPosition(qglviewer::Vec(3.0, -2.0, 7.5));
    view3D->camera()->lookAt(qglviewer::Vec(0.0, 0.0, 0.0));
    view2D->camera()->setPosition(qglviewer::Vec(0.25, 0.75, 1.0));
    // Taken from the camera itself, so the comparison after restoring uses what was really in
    // force when the state was saved.
    const qglviewer::Vec saved3D = view3D->camera()->position();

    MemorySettings store;
    core->saveViewersState(store);
    // Each viewer has one entry, named after its kind; the list comes sorted, so the texture view
    // is first.
    EXPECT_EQ(store.allKeys(),
        QStringList({ QStringLiteral("QGLViewer/TextureViewer/domDocument"),
            QStringLiteral("QGLViewer/Viewer3D/domDocument") }));
    const QString text = store.value(QStringLiteral("QGLViewer/Viewer3D/domDocument")).toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE QGLVIEWER>"))) << text.left(60).toStdString();
    // The window geometry is left out of the document. Restoring it would resize or move a viewer
    // that sits in a layout; the size comparison further down checks the same from the other side.
    EXPECT_FALSE(text.contains(QStringLiteral("<Geometry"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n <"))); // indent 1
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("viewer3d.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // Closing writes the buffered text out, so that xmllint reads the complete file.
    file.close();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), { QStringLiteral("--noout"), file.fileName() });
    ASSERT_TRUE(xmllint.waitForFinished(30000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();

    const QSize size = view3D->size();
    // Moves the camera away first; otherwise a restore that did nothing would pass.
    view3D->camera()->setPosition(qglviewer::Vec(-9.0, 9.0, 9.0));
    core->restoreViewersState(store);
    // The tolerance leaves room for the numbers having gone through text.
    EXPECT_LT((view3D->camera()->position() - saved3D).norm(), 1e-4);
    EXPECT_LT((view2D->camera()->position() - qglviewer::Vec(0.25, 0.75, 1.0)).norm(), 1e-4);
    // The texture view must come back orthographic: its zoom and UV rectangle depend on it.
    EXPECT_EQ(view2D->camera()->type(), qglviewer::Camera::ORTHOGRAPHIC);
    EXPECT_EQ(view3D->size(), size);

    // No saved group, or text that is no XML: the default cameras, with the sensitivities applied again.
    for (const QString& stored : { QString(), QStringLiteral("<QGLViewer><not closed") }) {
        MemorySettings other;
        // The null string stores nothing at all, which plays a project without saved cameras; the
        // other value is present but cannot be parsed. Both must end in the same defaults.
        if (!stored.isEmpty())
            other.setValue(QStringLiteral("QGLViewer/Viewer3D/domDocument"), stored);
        view3D->camera()->setPosition(qglviewer::Vec(-9.0, 9.0, 9.0));
        // A value unlike the expected 1.0, so that the check below proves the sensitivities were
        // applied again after the camera was reset.
        view3D->camera()->frame()->setRotationSensitivity(4.0);
        core->restoreViewersState(other);
        EXPECT_LT((view3D->camera()->position() - qglviewer::Vec(0, 0, 1)).norm(), 1e-6);
        EXPECT_EQ(view3D->camera()->frame()->rotationSensitivity(), 1.0);
    }
}

TEST_F(ViewerCoreCommands, TheSparsePoolSeesThrottledResetsOneCommitPerTurnAndTheTextureViewAtOnce)
{
    ScriptedPool* pool = nullptr;
    // Installed before the core is made, because the core obtains its pool during construction.
    // The lambda writes the address into the local variable while the ownership goes to the
    // caller, so the pointer is good only as long as the core lives.
    SVT::setSVTPoolFactory([&pool](OglUtils::OglContextData&) {
        auto made = std::make_unique<ScriptedPool>();
        pool = made.get();
        return made;
    });
    makeCore();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(core->graphicsScene()->svtPool(), pool);
    // Clear times are recorded from here on.
    pool->clock.start();

    // A pool without textures: nothing to reset.
    core->requestSvtVisibilityReset();
    // The request is dropped at once: it is not kept for the time when textures arrive.
    EXPECT_FALSE(core->isSvtResetPending());
    EXPECT_FALSE(pool->isResetting());

    // Only the 3D view shows: the texture view's index is cleared, nothing is committed until the pool's
    // visibility pass reports back.
    pool->textures = 1;
    ASSERT_NO_FATAL_FAILURE(showViewers(false));
    QCoreApplication::processEvents();
    // Showing the viewers may already have caused resets; they are removed from the record so that
    // only the request below counts.
    pool->cleared.clear();
    const int commitsBefore = pool->commits;
    core->requestSvtVisibilityReset();
    // The request marks the pool as resetting immediately, while the reset itself waits for a
    // later turn of the event loop.
    EXPECT_TRUE(core->isSvtResetPending());
    EXPECT_TRUE(pool->isResetting());
    ASSERT_TRUE(waitFor([&] { return !core->isSvtResetPending(); }));
    // Index 1 belongs to the texture view. It is hidden and can report nothing, so its old marks
    // have to be cleared; index 0 is left for the 3D view's pass.
    EXPECT_EQ(pool->cleared, QList<int> { 1 });
    EXPECT_EQ(pool->commits, commitsBefore);
    // The reset has been performed but is not over: the pool stays in the resetting state until
    // visibility has come back.
    EXPECT_TRUE(pool->isResetting());
    // Plays the end of the visibility pass. Only then does the core commit, and the resetting
    // state ends with that commit.
    emit pool->visibilityChanged();
    ASSERT_TRUE(waitFor([&] { return pool->commits > commitsBefore; }));
    EXPECT_FALSE(pool->isResetting());

    // The texture view shows too: its footprint is set and committed within the reset.
    view2D->show();
    // A frame must have been rendered, since the footprint is computed from the view projection of
    // the last one.
    ASSERT_TRUE(waitFor([&] { return view2D->isVisible() && view2D->framesRendered() > 0; }));
    // Showing the view may have queued work of its own; it has to be finished before the marks are
    // emptied and the commits counted.
    ASSERT_TRUE(waitFor([&] { return !core->isSvtResetPending() && !core->isSvtCommitPending(); }));
    pool->marked.clear();
    const int commitsBeforeTexture = pool->commits;
    core->requestSvtVisibilityReset();
    ASSERT_TRUE(waitFor([&] { return !core->isSvtResetPending(); }));
    ASSERT_FALSE(pool->marked.empty());
    // The default texture view shows the whole square: one rectangle of the texture, at the footprint of one
    // of its pixels.
    EXPECT_EQ(pool->marked.front().first, 1);
    ASSERT_EQ(pool->marked.front().second.size(), 1u);
    const SVT::SVTUVRect rect = pool->marked.front().second.front();
    EXPECT_EQ(rect.textureKey, ScriptedPool::kTexture);
    EXPECT_NEAR(rect.uMin, 0.0f, 1e-5f);
    EXPECT_NEAR(rect.vMin, 0.0f, 1e-5f);
    EXPECT_NEAR(rect.uMax, 1.0f, 1e-5f);
    EXPECT_NEAR(rect.vMax, 1.0f, 1e-5f);
    const auto [fu, fv]
        = PaintViewer::uvPixelFootprint(view2D->lastViewProjection(), view2D->width(), view2D->height(), 0.0f);
    // Checked first, because two zero footprints would also compare equal.
    EXPECT_GT(fu, 0.0f);
    EXPECT_FLOAT_EQ(rect.footprintU, fu);
    EXPECT_FLOAT_EQ(rect.footprintV, fv);
    EXPECT_GT(pool->commits, commitsBeforeTexture);

    // Pushes of both viewers in one turn share one queued commit; a push that changes nothing queues none.
    ASSERT_TRUE(waitFor([&] { return !core->isSvtCommitPending(); }));
    // The pool stamps tiles 0 and 5 with the new generation, so these are the tiles that both
    // viewers find touched below.
    core->advanceSvtGeneration();
    // Without any visibility bits both pushes really change something; otherwise the second half
    // of the rule would apply and no commit would be queued.
    for (SVT::SVTTileVisibility& tile : pool->tiles)
        tile.visibility = 0;
    const int commitsBeforePush = pool->commits;
    core->pushViewerSvtVisibility(view3D);
    core->pushViewerSvtVisibility(view2D);
    EXPECT_TRUE(core->isSvtCommitPending());
    // The pushes have set the keys in the pool already, but the commit waits for the event loop,
    // where one call serves both viewers.
    EXPECT_EQ(pool->commits, commitsBeforePush);
    EXPECT_EQ(pool->lastSet[0], (std::vector<uint64_t> { 0, 5 }));
    EXPECT_EQ(pool->lastSet[1], (std::vector<uint64_t> { 0, 5 }));
    QCoreApplication::processEvents();
    EXPECT_EQ(pool->commits, commitsBeforePush + 1);
    // The 3D view's set is still {0, 5}, the same as committed, so nothing is queued.
    core->pushViewerSvtVisibility(view3D);
    EXPECT_FALSE(core->isSvtCommitPending());

    // While a camera is dragged the resets (each clears the hidden texture view's index) come at least 350 ms
    // apart; without a drag each request is performed in the next turn.
    view2D->hide();
    view3D->setManipulationKind(PaintViewer::CameraManipulation);
    // A reset still waiting would record a clear that does not belong to the drag.
    ASSERT_TRUE(waitFor([&] { return !core->isSvtResetPending(); }));
    pool->clearTimes.clear();
    QElapsedTimer drag;
    drag.start();
    // Requests arrive about every 25 ms, some 48 in 1200 ms. At 350 ms apart at most about four
    // can be performed, near 0, 350, 700 and 1050; at least two are needed to measure a gap.
    while (drag.elapsed() < 1200) {
        core->requestSvtVisibilityReset();
        // Limited to 5 ms, so that a busy queue does not hold up the next request.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(20);
    }
    view3D->setManipulationKind(PaintViewer::NoManipulation);
    ASSERT_GE(pool->clearTimes.size(), 2);
    for (int i = 1; i < pool->clearTimes.size(); ++i)
        EXPECT_GE(pool->clearTimes[i] - pool->clearTimes[i - 1], 350) << i;
    // The last request of the drag may still be waiting for its time; it is let through before the
    // clears are counted anew.
    ASSERT_TRUE(waitFor([&] { return !core->isSvtResetPending(); }));
    pool->clearTimes.clear();
    // Without a drag, three requests in three turns give three clears, none delayed and none
    // merged.
    for (int i = 0; i < 3; ++i) {
        core->requestSvtVisibilityReset();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(pool->clearTimes.size(), 3);
}

TEST_F(ViewerCoreCommands, AnEnvironmentDropSetsTheCubemapAndEndsWithTheSavedDisplay)
{
    makeCore();
    ASSERT_NO_FATAL_FAILURE(showViewers());
    ResourcesManager_* resources = ResourcesManager_::instance();
    ASSERT_NE(resources, nullptr);
    ResourceContext* shelf = resources->createContext(QStringLiteral("dropshelf"), nullptr, 1);
    auto environment = shelfResource(QStringLiteral("sky.hdr"), shelf, AbstractResource::ENVIRONMENT);
    auto brush = shelfResource(QStringLiteral("brush"), shelf, AbstractResource::PRESET_BRUSH);

    // Builds the data a drag from the shelf carries: the absolute URL of the resource. The caller
    // owns the result; a drag event only points to it, so it must outlive the events.
    const auto dragOf = [](AbstractResource* resource) {
        auto* data = new QMimeData;
        data->setUrls({ resource->resourceUrl().absolute() });
        return data;
    };
    const QPoint at(100, 100);
    std::unique_ptr<QMimeData> refused(dragOf(brush.get()));
    QDragEnterEvent refusedEnter(at, Qt::CopyAction, refused.get(), Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the acceptance can be read at once.
    QCoreApplication::sendEvent(view3D, &refusedEnter);
    // The brush is neither a material nor an environment for the filters, so the handler refuses
    // it and keeps no trace of the drag.
    EXPECT_FALSE(refusedEnter.isAccepted());
    EXPECT_EQ(view3D->dropHandler().kind(), ViewerDropHandler::NoDrag);

    // The user shows a mesh map; the environment drop leaves it and sets the display saved at the last
    // material drag (2 and 0 before any) at its end.
    settings->context->root().setPrimitive("currentMode", Primitive(uint32_t(1)));
    std::unique_ptr<QMimeData> sky(dragOf(environment.get()));
    QDragEnterEvent enter(at, Qt::CopyAction, sky.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view3D, &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(view3D->dropHandler().kind(), ViewerDropHandler::EnvironmentDrag);
    // Control matters only for a material drag; here the move is accepted with it all the same.
    QDragMoveEvent move(at, Qt::CopyAction, sky.get(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(view3D, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, sky.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view3D, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The environment belongs to the record of mode 2, although a mesh map was shown while
    // dropping.
    const Object material = settings->settingsData(2);
    EXPECT_EQ(QString::fromStdString(material.getPrimitive("cubemapUrl").stringValue()),
        environment->resourceUrl().absolute().toString());
    // Was 1 before the drop.
    EXPECT_EQ(settings->currentMode(), 2);
    EXPECT_EQ(view3D->dropHandler().kind(), ViewerDropHandler::NoDrag);
}

// Drives the handler through a target made of lambdas, so that every call it makes can be recorded
// and no viewer has to draw or pick.
TEST_F(ViewerCoreCommands, AMaterialDragShowsTheIdMapWhileControlIsHeldAndDropsALayerOrALayerWithMask)
{
    ResourceContext* shelf = ResourcesManager_::instance()->createContext(QStringLiteral("dropshelf"), nullptr, 1);
    auto material = shelfResource(QStringLiteral("steel"), shelf, AbstractResource::MATERIAL);
    DataContext data;
    registerViewerSettingsClasses();
    // Only the identity of this object matters: the handler passes it from the pick to the layer
    // commands, which compare it.
    const Object textureSet = data.createObject("SettingsSolo");
    const std::array<float, 3> idColour { 0.25f, 0.5f, 1.f };

    // The viewer settings and the core as the handler reaches them, recorded.
    int mode = 2;
    int usage = 3;
    QStringList seen;
    UsageDropFilters filters;
    ViewerDropHandler::Target target;
    target.filters = [&] { return &filters; };
    target.pickMaterial
        = [&](const QPoint& at, const std::function<bool(const ViewerDropHandler::MaterialPick&)>& then) {
              // Points left of x = 200 hit the mesh and the others give an empty pick. The
              // callback is called at once and its answer returned, since the handler decides from
              // it whether the event is accepted.
              return then(at.x() < 200 ? ViewerDropHandler::MaterialPick(textureSet) : std::nullopt);
          };
    target.pickMaterialPortion = [&](const QPoint& at,
                                     const std::function<bool(const ViewerDropHandler::PortionPick&)>& then) {
        return then(at.x() < 200 ? ViewerDropHandler::PortionPick(std::make_pair(textureSet, idColour)) : std::nullopt);
    };
    // An empty pick means that the highlight is removed. The return value tells whether something
    // was hit, which becomes the acceptance of the move.
    target.highlightMaterial = [&](const ViewerDropHandler::MaterialPick& pick) {
        seen << (pick ? QStringLiteral("highlight") : QStringLiteral("clear"));
        return pick.has_value();
    };
    target.highlightMaterialPortion = [&](const ViewerDropHandler::PortionPick& pick) {
        seen << (pick ? QStringLiteral("highlight portion") : QStringLiteral("clear"));
        return pick.has_value();
    };
    target.displayMode = [&] { return mode; };
    target.setDisplayMode = [&](int value) { mode = value; };
    target.meshMapUsage = [&] { return usage; };
    target.setMeshMapUsage = [&](int value) { usage = value; };
    // Called by a drop without Control; it has to receive the dragged resource and the picked
    // texture set.
    target.newLayer = [&](AbstractResource* resource, const Object& set) {
        EXPECT_EQ(resource, material.get());
        EXPECT_EQ(set, textureSet);
        seen << QStringLiteral("new layer");
    };
    target.newLayerAndMask = [&](AbstractResource* resource, const Object& set, const std::array<float, 3>& colour) {
        EXPECT_EQ(resource, material.get());
        EXPECT_EQ(set, textureSet);
        EXPECT_EQ(colour, idColour);
        seen << QStringLiteral("new layer and mask");
    };
    // The lambdas refer to the locals above, so the handler is declared after them and destroyed
    // before them.
    ViewerDropHandler handler(target);
    std::unique_ptr<QMimeData> mime(new QMimeData);
    mime->setUrls({ material->resourceUrl().absolute() });

    // Both rounds use the same handler, so the second also shows that a drop leaves nothing behind
    // that would disturb the next drag.
    for (const bool control : { false, true }) {
        seen.clear();
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        handler.dragEnter(&enter);
        ASSERT_TRUE(enter.isAccepted());
        EXPECT_EQ(handler.kind(), ViewerDropHandler::MaterialDrag);
        // Control shows the ID map and releasing it the user's display again; off the mesh nothing is taken.
        QDragMoveEvent withControl(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::ControlModifier);
        handler.dragMove(&withControl);
        EXPECT_TRUE(withControl.isAccepted());
        // While Control is held the display is mode 1 with usage 0, the ID map, so the user sees
        // which portions can be hit.
        EXPECT_EQ(std::make_pair(mode, usage), std::make_pair(1, 0));
        // At x = 300 the pick is empty, so the move is refused; the display returns all the same,
        // because that depends on the key and not on the hit.
        QDragMoveEvent without(QPoint(300, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        handler.dragMove(&without);
        EXPECT_FALSE(without.isAccepted());
        EXPECT_EQ(std::make_pair(mode, usage), std::make_pair(2, 3));
        QDropEvent drop(
            QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, control ? Qt::ControlModifier : Qt::NoModifier);
        handler.drop(&drop);
        // The order of events: the move with Control highlights a portion, the move off the mesh
        // clears it, the drop creates the layer and the final clear removes any highlight.
        // Entering records nothing. Whether a mask is added depends on the keys at the drop alone,
        // not on those of the earlier move.
        EXPECT_EQ(seen,
            QStringList({ QStringLiteral("highlight portion"), QStringLiteral("clear"),
                control ? QStringLiteral("new layer and mask") : QStringLiteral("new layer"),
                QStringLiteral("clear") }));
        // Holds for the round with Control as well: a drop made over the ID map still ends with
        // the user's display.
        EXPECT_EQ(std::make_pair(mode, usage), std::make_pair(2, 3));
        EXPECT_EQ(handler.kind(), ViewerDropHandler::NoDrag);
        EXPECT_EQ(handler.resource(), nullptr);
    }

    // The help box: the two gestures, 50 pixels high.
    const QFont font = QApplication::font();
    const QSize box = ViewerDropHandler::helpSize(font);
    const QFontMetrics metrics(font);
    EXPECT_EQ(box.height(), 50);
    // Both text widths plus 30 pixels of room, measured with the font that is also used for
    // painting.
    EXPECT_EQ(box.width(),
        metrics.horizontalAdvance(ViewerDropHandler::keyPrefix() + QStringLiteral("Drag&Drop"))
            + metrics.horizontalAdvance(QStringLiteral("Material on a portion of a mesh")) + 30);
    EXPECT_EQ(ViewerDropHandler::keyPrefix(), QStringLiteral("Ctrl+"));
}

TEST_F(ViewerCoreCommands, TheCoreRegistersTheShaderFetcherOverTheDisplaySettingsDock)
{
    PaintViewerCoreServices& services = PaintViewerCoreServices::installed();
    const PaintViewerCoreServices saved = services;
    // Installs the real factory this time, in place of the fixture's settings, so the core brings
    // its own dock. The saved services are put back once the core has been built.
    installViewerSettingsFactory();
    core = std::make_unique<PaintViewerCore>(world);
    services = saved;
    ResourceShaderFetcher* fetcher = K7AppState::instance()->resourceShaderFetcher();
    ASSERT_NE(fetcher, nullptr);
    // Before a project the dock shows its own default settings: the fetcher reads the same instances.
    ViewerSettings* dock = nullptr;
    // The core makes the dock itself and hands out no pointer, so it is looked up among the
    // application's widgets.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* found = qobject_cast<ViewerSettings*>(widget))
            dock = found;
    ASSERT_NE(dock, nullptr);
    const QStringList names = dock->shaderInstanceNames();
    // The count includes instances that share a name, while the definitions are a map and hold
    // each name once. For the names b, a, a the count is 3 and the keys are a and b.
    EXPECT_EQ(fetcher->shaderCount(), uint64_t(names.size()));
    const QVariantMap definitions = fetcher->definitions().toMap();
    EXPECT_EQ(definitions.value(QStringLiteral("format")).toMap().value(QStringLiteral("version")).toString(),
        QStringLiteral("1.0"));
    QStringList defined = definitions.value(QStringLiteral("shaders")).toMap().keys();
    QStringList distinct = names;
    distinct.removeDuplicates();
    // A QVariantMap returns its keys in ascending order, so the names are sorted to match.
    distinct.sort();
    EXPECT_EQ(defined, distinct);
    EXPECT_EQ(fetcher->environmentUrl(), dock->cubemapUrl());
    // Destroying the core has to take the fetcher back out of the application state, which would
    // otherwise point to an object that is gone.
    core.reset();
    EXPECT_EQ(K7AppState::instance()->resourceShaderFetcher(), nullptr);
}

TEST_F(ViewerCoreCommands, TheQuickMaskLabelAndTheDropHelpAreTranslucentBoxesOfLightText)
{
    // The label: the text's bounds grown by 40 x 20, centred at the top of the viewer.
    for (const int state : { 0, 1 })
        EXPECT_TRUE(PaintViewerCore::quickMaskLabel(state).isEmpty());
    EXPECT_EQ(PaintViewerCore::quickMaskLabel(2), QStringLiteral("Editing quick mask"));
    const QString label = PaintViewerCore::quickMaskLabel(3);
    EXPECT_EQ(label, QStringLiteral("Using quick mask"));
    const QRect text = QFontMetrics(PaintViewerCore::quickMaskFont()).boundingRect(label);
    const QRect box = PaintViewerCore::quickMaskBox(label, 600);
    // The box depends on the text and font only; the viewer's width of 600 merely places it.
    EXPECT_EQ(box.size(), text.size() + QSize(40, 20));
    EXPECT_EQ(box.top(), 0);
    // Integer halves: a box 200 wide would start at 200, and an odd remainder leaves the extra
    // pixel on the right.
    EXPECT_EQ(box.left(), (600 - box.width()) / 2);
    EXPECT_NEAR(PaintViewerCore::quickMaskFont().pointSizeF(), QApplication::font().pointSizeF() * 1.4, 1e-6);

    QTemporaryDir dir;
    // The image has exactly the size of the box, so the painted text can be measured from its
    // edges.
    QImage labelImage(box.size(), QImage::Format_RGBA8888);
    PaintViewerCore::paintQuickMaskLabel(labelImage, label, 1);
    const QFont font = QApplication::font();
    QImage help(ViewerDropHandler::helpSize(font), QImage::Format_RGBA8888);
    ViewerDropHandler::paintHelp(help, font);
    const QString labelPath = dir.filePath(QStringLiteral("label.png"));
    const QString helpPath = dir.filePath(QStringLiteral("help.png"));
    ASSERT_TRUE(labelImage.save(labelPath));
    ASSERT_TRUE(help.save(helpPath));
    // PIL: the corner is the box colour; the light pixels of the text and where their bounds lie.
    QProcess python;
    // An independent reader examines the saved files. A pixel counts as text when its red value is
    // at least 200, well above the 40 of the box.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import json, sys\n"
                           "from PIL import Image\n"
                           "out = []\n"
                           "for path in sys.argv[1:]:\n"
                           "    im = Image.open(path).convert('RGBA')\n"
                           "    w, h = im.size\n"
                           "    px = im.load()\n"
                           "    light = [(x, y) for y in range(h) for x in range(w) if px[x, y][0] >= 200]\n"
                           "    xs = [p[0] for p in light]; ys = [p[1] for p in light]\n"
                           "    out.append([list(px[0, 0]), [w, h], len(light), min(xs), max(xs), min(ys), max(ys)])\n"
                           "print(json.dumps(out))"),
            labelPath, helpPath });
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Each row holds, in order, the corner pixel, the size, the number of light pixels, and then
    // the smallest and largest x and the smallest and largest y of those pixels. The indices 0 to
    // 6 below follow this order.
    const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(read.size(), 2);
    for (const QJsonValue& each : read) {
        const QJsonArray row = each.toArray();
        // The same for both images: dark gray at an alpha of 150, so the view still shows through.
        // PNG keeps the alpha and the colour apart, so the values come back unchanged.
        EXPECT_EQ(row.at(0).toArray(), (QJsonArray { 40, 40, 40, 150 }));
        EXPECT_GT(row.at(2).toInt(), 20); // some text was drawn
    }
    // The label's text is centred: its light pixels leave about as much room left as right.
    const QJsonArray labelRow = read.at(0).toArray();
    // The label was painted for a pixel ratio of 1, so image and box have the same size.
    EXPECT_EQ(labelRow.at(1).toArray(), (QJsonArray { box.width(), box.height() }));
    const int leftRoom = labelRow.at(3).toInt();
    // Columns count from 0, so the last one is width - 1. In a box 200 wide with light pixels from
    // 20 to 179, 20 columns are free on either side.
    const int rightRoom = box.width() - 1 - labelRow.at(4).toInt();
    // A few pixels are allowed because the ink does not fill the text's bounds evenly.
    EXPECT_LE(std::abs(leftRoom - rightRoom), 4) << leftRoom << " " << rightRoom;
    // Half of the 40 added to the width is 20; two pixels are allowed for glyph edges.
    EXPECT_GE(leftRoom, 18);
    // The help box: 50 high, its two lines between the baselines 20 and 40, starting 10 from the left.
    const QJsonArray helpRow = read.at(1).toArray();
    EXPECT_EQ(helpRow.at(1).toArray().at(1).toInt(), 50);
    // Text drawn from x = 10 may show its first light pixel a little later because of the glyph's
    // bearing, hence up to 12.
    EXPECT_GE(helpRow.at(3).toInt(), 10);
    EXPECT_LE(helpRow.at(3).toInt(), 12);
    // The second baseline is at 40, and only descenders reach below it, so the lowest light pixel
    // lies within the font's descent.
    EXPECT_LE(helpRow.at(6).toInt(), 40 + QFontMetrics(font).descent());
}

} // namespace
} // namespace Qvx::test

#include "ViewerCoreCommandsTest.moc"
