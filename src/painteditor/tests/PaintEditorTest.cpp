// The paint editor on the real main window: its central widget and progress bar, its plug-ins, the viewers'
// layouts (the F1 to F4 commands, the stored layout and order read back by crudini, the visualisation mode, the
// keys held back during a drag), the texture-set docks' titles and the per-stack edition target kept in the
// project's layers-stack state, the viewers' state entry of the project, and the edition events the viewport
// editors hear from the editor's world.
#include "painteditor/src/PaintEditor.h"

#include "PaintEditorTestSupport.h"
#include "PanelsFixture.h"
#include "TestEngineThread.h"
#include "WaitFor.h"
#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/Primitive.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/tests/NamedResources.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7MainWindow.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectSettings.h"
#include "k7paint/src/LayersStackPanelAdapter.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/tests/CubeObjFixture.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/QGLManager_.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataClasses.h"
#include "painteditor/src/ActionEditor.h"
#include "painteditor/src/CameraOptions.h"
#include "painteditor/src/DocumentEditor.h"
#include "painteditor/src/EditionEvents.h"
#include "painteditor/src/EditionTargetProperties.h"
#include "painteditor/src/LayersStackStateDocument.h"
#include "painteditor/src/LazyModifier.h"
#include "painteditor/src/MaterialPreview.h"
#include "painteditor/src/PaintDocument.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "painteditor/src/PaintEditorEntities.h"
#include "painteditor/src/PaintEditorSettings.h"
#include "painteditor/src/PaintEditorToolBar.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/StrokePreview.h"
#include "painteditor/src/TextureSetsView.h"
#include "painteditor/src/ToolEditor.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsFactory.h"
#include "painteditor/src/ViewersLayoutManager.h"
#include "renderer/src/World.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/ShaderResources.h"
#include "views/src/ILayerResources.h"
#include "views/src/PanelFactories.h"
#include "views/src/ViewRegistrations.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QBuffer>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUndoStack>
#include <functional>

namespace Qvx::test {
namespace {

const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);

// The stored value of a top-level key of the application's settings, read by crudini.
QString storedSetting(const QString& key)
{
    QSettings().sync();
    QProcess crudini;
    crudini.start(
        QStringLiteral("crudini"), { QStringLiteral("--get"), QSettings().fileName(), QStringLiteral("General"), key });
    crudini.waitForFinished(10000);
    return crudini.exitCode() == 0 ? QString::fromUtf8(crudini.readAllStandardOutput()).trimmed() : QString();
}

class PaintEditorTest : public PanelsFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kDefaultFormatSet);
        PanelsFixture::SetUp();
        manager = std::make_unique<QGLManager_>();
        QString message;
        if (!manager->isInitialized(&message))
            GTEST_SKIP() << message.toStdString();
        manager->createThreadContext(QThread::currentThread(), false);
        QSettings settings;
        settings.remove(QLatin1String(ViewersLayoutManager::kSwappedKey));
        settings.remove(QLatin1String(ViewersLayoutManager::kLastLayoutKey));
        makeShortcuts();
    }
    void TearDown() override
    {
        layouts.reset();
        splitter.reset();
        core.reset();
        // The shared screen quad made in this manager's context must not outlive it: the next test's
        // context would draw with names it does not own.
        if (manager)
            manager->runInContext([] { OGLHelpers::releaseScreenQuad(); });
        manager.reset();
        QSettings settings;
        settings.remove(QLatin1String(ViewersLayoutManager::kSwappedKey));
        settings.remove(QLatin1String(ViewersLayoutManager::kLastLayoutKey));
        PanelsFixture::TearDown();
    }

    void makeLayouts()
    {
        if (!core)
            core = std::make_unique<PaintViewerCore>(world);
        splitter = std::make_unique<QSplitter>();
        layouts = std::make_unique<ViewersLayoutManager>(splitter.get(), core.get());
    }
    QAction* action(const char* name) const
    {
        for (QAction* each : layouts->actions())
            if (each->objectName() == QLatin1String(name))
                return each;
        return nullptr;
    }
    // Which views show ("3D", "2D", "3D 2D", "2D 3D"), in the splitter's order.
    QString shown() const
    {
        QStringList names;
        for (int i = 0; i < splitter->count(); ++i) {
            QWidget* widget = splitter->widget(i);
            if (!widget->isHidden())
                names << (widget == layouts->viewer3D() ? QStringLiteral("3D") : QStringLiteral("2D"));
        }
        return names.join(QLatin1Char(' '));
    }

    std::unique_ptr<QGLManager_> manager;
    ecs::World world;
    std::unique_ptr<PaintViewerCore> core;
    std::unique_ptr<QSplitter> splitter;
    std::unique_ptr<ViewersLayoutManager> layouts;
};

TEST_F(PaintEditorTest, TheStoredLayoutComesBackAsThreeDOnlyOrAsBothViewsInTheStoredOrder)
{
    struct Case
    {
        QVariant last;
        bool swapped;
        QString shown;
        int layout;
        QString splitText;
    };
    for (const Case& c : { Case { QVariant(), false, "3D 2D", 2, "3D/2D" }, Case { 0, false, "3D", 0, "3D/2D" },
             Case { 1, false, "3D 2D", 2, "3D/2D" }, Case { 2, true, "2D 3D", 2, "2D/3D" },
             Case { 7, true, "2D 3D", 2, "2D/3D" } }) {
        QSettings settings;
        settings.setValue(QLatin1String(ViewersLayoutManager::kSwappedKey), c.swapped);
        if (c.last.isValid())
            settings.setValue(QLatin1String(ViewersLayoutManager::kLastLayoutKey), c.last);
        else
            settings.remove(QLatin1String(ViewersLayoutManager::kLastLayoutKey));
        makeLayouts();
        EXPECT_EQ(shown(), c.shown) << c.last.toInt();
        EXPECT_EQ(layouts->currentLayout(), c.layout);
        EXPECT_EQ(action("LayoutSplit")->text(), c.splitText);
        EXPECT_EQ(layouts->viewer3D()->objectName(), QStringLiteral("Viewer3D"));
        EXPECT_EQ(layouts->textureViewer()->objectName(), QStringLiteral("TextureViewer"));
        layouts.reset();
        EXPECT_EQ(storedSetting(QLatin1String(ViewersLayoutManager::kLastLayoutKey)), QString::number(c.layout));
    }
}

// One table of commands from the split layout: what shows afterwards, the layout remembered and the stored order.
TEST_F(PaintEditorTest, TheLayoutCommandsFollowOneStateMachine)
{
    makeLayouts();
    struct Step
    {
        const char* command;
        QString shown;
        int layout;
        QString swapped;
    };
    const Step steps[] = {
        { "Layout3DOnly", "3D", 0, "" },
        { "LayoutSwap", "2D", 1, "" },
        { "LayoutSwap", "3D", 0, "" },
        { "Layout2DOnly", "2D", 1, "" },
        { "LayoutSplit", "3D 2D", 2, "" },
        { "LayoutSwap", "2D 3D", 2, "true" },
        { "LayoutSwap", "3D 2D", 2, "false" },
    };
    for (const Step& step : steps) {
        action(step.command)->trigger();
        EXPECT_EQ(shown(), step.shown) << step.command;
        EXPECT_EQ(layouts->currentLayout(), step.layout) << step.command;
        EXPECT_EQ(storedSetting(QLatin1String(ViewersLayoutManager::kSwappedKey)), step.swapped) << step.command;
    }
    EXPECT_EQ(action("LayoutSwap")->text(), QStringLiteral("Swap 3D/2D"));
    EXPECT_EQ(action("LayoutSplit")->shortcut(), QKeySequence(QStringLiteral("F1")));
    EXPECT_EQ(action("LayoutSwap")->shortcut(), QKeySequence(QStringLiteral("F4")));
}

TEST_F(PaintEditorTest, FunctionKeysChangeTheLayoutButNotDuringADrag)
{
    makeLayouts();
    // Deleted by the fixture first, it leaves the window.
    window()->setCentralWidget(splitter.get());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    QTest::keyClick(window(), Qt::Key_F2);
    EXPECT_EQ(shown(), QStringLiteral("3D"));
    emit core->userManipulationChanged(true);
    QTest::keyClick(window(), Qt::Key_F1);
    EXPECT_EQ(shown(), QStringLiteral("3D"));
    emit core->userManipulationChanged(false);
    QTest::keyClick(window(), Qt::Key_F1);
    EXPECT_EQ(shown(), QStringLiteral("3D 2D"));
}

TEST_F(PaintEditorTest, VisualisationShowsTheThreeDViewAloneRenderedOnceAndEditionRestoresTheLayout)
{
    makeLayouts();
    action("Layout2DOnly")->trigger();
    gui()->switchToUIMode(K7MainWindow::VISUALISATION_MODE);
    EXPECT_EQ(shown(), QStringLiteral("3D"));
    EXPECT_FALSE(action("LayoutSplit")->isEnabled());
    EXPECT_EQ(layouts->viewer3D()->displayMode(), 1) << "no computation runs: rendered once";
    EXPECT_EQ(layouts->currentLayout(), 1);
    gui()->switchToUIMode(K7MainWindow::EDITION_MODE);
    EXPECT_EQ(shown(), QStringLiteral("2D"));
    EXPECT_TRUE(action("LayoutSplit")->isEnabled());
    EXPECT_EQ(layouts->viewer3D()->displayMode(), 0);
}

TEST_F(PaintEditorTest, TheCentralWidgetHoldsTheToolBarTheViewersAndABusyOrRoundedProgress)
{
    PaintEditor editor;
    EXPECT_EQ(window()->centralWidget(), editor.mainWidget());
    EXPECT_EQ(editor.mainWidget()->objectName(), QStringLiteral("MainWidget"));
    EXPECT_EQ(editor.toolBar()->parentWidget(), editor.mainWidget());
    EXPECT_EQ(editor.progressBar()->maximumHeight(), 8);
    EXPECT_FALSE(editor.progressBar()->isTextVisible());

    // The tool bar owns the widget a plug-in hands out; the plug-in keeps a guarded pointer.
    struct Plugin : PaintEditorPlugin
    {
        QPointer<QLabel> label;
        std::unique_ptr<QWidget> createToolBarWidget() override
        {
            auto made = std::make_unique<QLabel>(QStringLiteral("plug-in"));
            label = made.get();
            return made;
        }
    };
    EXPECT_THROW(editor.addPlugin(PaintEditor::PluginFactory()), std::bad_function_call);
    Plugin* plugin = nullptr;
    PaintEditorPlugin* added = editor.addPlugin([&plugin](ecs::World&) {
        auto made = std::make_unique<Plugin>();
        plugin = made.get();
        return made;
    });
    EXPECT_EQ(added, plugin);
    ASSERT_TRUE(plugin->label);
    EXPECT_TRUE(editor.toolBar()->sectionWidgets(PaintEditorToolBar::PluginsSection).contains(plugin->label));
    EXPECT_EQ(plugin->label->objectName(), QStringLiteral("paint_editor_toolbar_plugins"));
    EXPECT_EQ(editor.addPlugin([](ecs::World&) { return std::unique_ptr<PaintEditorPlugin>(); }), nullptr)
        << "an empty plug-in is kept and gets no place";

    // The application's entity is there from the start, with no project entities before a scene is shown.
    ASSERT_NE(editor.applicationEntity(), nullptr);
    EXPECT_EQ(editor.applicationEntity()->world, &editor.world());
    EXPECT_EQ(editor.applicationEntity()->project, nullptr);

    editor.onApplicationStarted();
    ASSERT_NE(editor.viewerCore(), nullptr);
    EXPECT_EQ(editor.splitter()->count(), 2);
    EXPECT_EQ(editor.layoutManager()->selector()->objectName(), QStringLiteral("layout-selector"));
    // The viewport options: the layout selector, then the camera options, in one frame.
    const QList<QWidget*> options = editor.toolBar()->sectionWidgets(PaintEditorToolBar::ViewportOptionsSection);
    ASSERT_EQ(options.size(), 1);
    auto* optionsLayout = qobject_cast<QHBoxLayout*>(options.first()->layout());
    ASSERT_NE(optionsLayout, nullptr);
    ASSERT_EQ(optionsLayout->count(), 2);
    EXPECT_EQ(optionsLayout->itemAt(0)->widget(), editor.layoutManager()->selectorFrame());
    EXPECT_EQ(optionsLayout->itemAt(1)->widget(), editor.viewerCore()->cameraOptions().widget());
    struct Case
    {
        float progress;
        int maximum;
        int value;
    };
    for (const Case& c : { Case { 0.996f, 100, 100 }, Case { 0.504f, 100, 50 }, Case { 0.f, 100, 0 } }) {
        emit editor.viewerCore()->computationProgress(c.progress);
        EXPECT_EQ(editor.progressBar()->maximum(), c.maximum);
        EXPECT_EQ(editor.progressBar()->value(), c.value) << c.progress;
    }
    emit editor.viewerCore()->computationProgress(-1.f);
    EXPECT_EQ(editor.progressBar()->maximum(), 0) << "busy";
}

// The engine's progress only asks for a repaint of its bar: nothing is painted inside the status change (a
// synchronous repaint composes the whole window, GL views included), the bar paints afterwards; and it lies under
// the views, not over them.
TEST_F(PaintEditorTest, TheProgressBarRepaintsLaterAndLiesUnderTheViews)
{
    PaintEditor editor;
    editor.onApplicationStarted();
    window()->resize(1600, 1000);
    window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    QProgressBar* bar = editor.progressBar();
    ASSERT_TRUE(waitFor([bar] { return bar->isVisible(); }));
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    bar->installEventFilter(&counter);
    QCoreApplication::processEvents();
    for (const float progress : { 0.25f, -1.f, 0.5f }) {
        counter.paints = 0;
        emit editor.viewerCore()->computationProgress(progress);
        EXPECT_EQ(counter.paints, 0) << progress << ": no paint inside the status change";
        EXPECT_TRUE(waitFor([&counter] { return counter.paints > 0; })) << progress << ": painted afterwards";
    }
    EXPECT_EQ(bar->value(), 50);
    bar->removeEventFilter(&counter);

    const QRect barRect(bar->mapTo(window(), QPoint()), bar->size());
    for (PaintViewer* viewer : { editor.layoutManager()->viewer3D(), editor.layoutManager()->textureViewer() }) {
        ASSERT_NE(viewer, nullptr);
        if (!viewer->isVisible())
            continue;
        const QRect viewRect(viewer->mapTo(window(), QPoint()), viewer->size());
        EXPECT_FALSE(barRect.intersects(viewRect)) << "the bar over a view";
        EXPECT_GE(barRect.top(), viewRect.bottom()) << "the bar under the views";
    }
}

// The texture-set list start-up installs meets a controller whose every request slot has its signal: the
// start logs no unmatched slot.
TEST_F(PaintEditorTest, TheTextureSetListAnswersEverySlotOfItsController)
{
    installTextureSetListPanel();
    auto editor = std::make_unique<PaintEditor>();
    if (debug_)
        debug_->taken();
    editor->onApplicationStarted();
    const QStringList unmatched = debug_ ? debug_->taken().filter(QStringLiteral("No matching signal")) : QStringList();
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    editor.reset();
    PaintEditorPanels::installed().createTextureSetList = nullptr;
    PaintEditorPanels::installed().createTextureSetController = nullptr;
}

// With the application's engine thread, as at start-up.
class PaintEditorEngineTest : public PaintEditorTest
{
protected:
    void SetUp() override
    {
        PaintEditorTest::SetUp();
        if (!IsSkipped())
            engineThread.start(*manager);
    }
    void TearDown() override
    {
        engineThread.stop();
        PaintEditorTest::TearDown();
    }

    TestEngineThread engineThread;
};

// The previews render on engines of their own.
class PaintEditorPreviewsTest : public PaintEditorEngineTest
{
protected:
    // Start-up fills the view registry once per process: the paint tool's panel with its preview zone.
    static void SetUpTestSuite() { registerDataViews(); }
};

TEST_F(PaintEditorPreviewsTest, ThePropertiesHeaderShowsTheEditedPaintToolsStrokeAndMaterialOnTheirOwnEngines)
{
    GlobalRecorder log;
    auto editor = std::make_unique<PaintEditor>();
    editor->onApplicationStarted();
    openDocument();
    showWindow();
    // A paint tool with a uniform base colour.
    Object tool = context->create<PaintData::DataActionPaint>();
    initializePaintAction(tool);
    Object colour = createUniformSource(*context, 0.8f, 0.3f, 0.1f);
    colour.setPrimitive("channelTypes", Primitive(uint32_t(1)));
    tool.appendObject("sourceColor", colour);
    // The layer's action group is edited with the tool, as in a project.
    K7AppState::instance()->setEditionTarget(group);
    K7AppState::instance()->setEditedAction(tool);

    // The stroke preview first, then the material one, both in the tool panel's preview zone of the dock.
    QDockWidget* dock = editor->editionTargetProperties()->dock();
    ASSERT_NE(dock, nullptr);
    dock->raise();
    auto* actions = dock->findChild<ActionEditor*>();
    ASSERT_NE(actions, nullptr);
    auto* zone
        = qobject_cast<QBoxLayout*>(actions->currentView()->findChild<QBoxLayout*>(QStringLiteral("previewZone")));
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->count(), 2);
    auto* stroke = qobject_cast<StrokePreview*>(zone->itemAt(0)->widget());
    auto* material = qobject_cast<MaterialPreview*>(zone->itemAt(1)->widget());
    ASSERT_NE(stroke, nullptr);
    ASSERT_NE(material, nullptr);
    for (QWidget* preview : { static_cast<QWidget*>(stroke), static_cast<QWidget*>(material) }) {
        EXPECT_TRUE(waitFor([&] { return preview->isVisible(); })) << preview->metaObject()->className();
        EXPECT_EQ(preview->height(), ActionEditor::kPreviewHeight);
    }

    // Both follow the edited tool, each computed by its own engine into its own picture.
    EXPECT_TRUE(material->hasMaterial());
    EXPECT_EQ(stroke->previewGroup().getObject("subStack").arraySize("items"), 1u);
    ASSERT_NE(stroke->engineIntegration(), nullptr);
    ASSERT_NE(material->engineIntegration(), nullptr);
    EXPECT_TRUE(waitFor([&] { return !stroke->engineIntegration()->publishedResults().empty(); }, 20000));
    EXPECT_TRUE(waitFor([&] { return !material->engineIntegration()->publishedResults().empty(); }, 20000));
    EXPECT_TRUE(waitFor([&] { return material->framesRendered() > 0; }));

    K7AppState::instance()->setEditedActionAndTarget(Object());
    editor.reset();
    // Neither the previews nor their engines' scene lookups logged an error. (The default brush shape of the
    // editor's own tools fails to decode here: the procedural engine's library is the application's.)
    const QStringList watched { PaintEditorChannel::MaterialPreview, PaintEditorChannel::StrokePreview,
        QStringLiteral("DataPreviewUtils"), QStringLiteral("EngineRenderMaterialArgs"), QStringLiteral("Scene 3D") };
    QStringList errors;
    for (const Recorded& entry : log.recorder->taken())
        if (entry.severity == LogSeverity::Error && watched.contains(entry.channel))
            errors << entry.channel + QStringLiteral(": ") + entry.message;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PaintEditorTest, TheTextureSetDockIsTitledByTheSelectionCount)
{
    DocumentEditor editor;
    EXPECT_EQ(editor.textureSetSettings()->objectName(), QStringLiteral("textureSetSettings"));
    EXPECT_EQ(editor.layersDockContent()->windowTitle(), QStringLiteral("Layers"));
    struct Case
    {
        int count;
        int page;
        QString title;
    };
    for (const Case& c : { Case { 0, 0, "Texture Set Settings" }, Case { 1, 0, "Texture Set Settings" },
             Case { 3, 1, "Texture Set Settings (3)" } }) {
        K7AppState::MaterialHandles selection;
        for (int i = 0; i < c.count; ++i)
            selection.append(K7AppState::materialHandle(material));
        editor.onSelectedMaterialsChanged(selection);
        EXPECT_EQ(editor.textureSetSettings()->currentIndex(), c.page);
        EXPECT_EQ(editor.textureSetSettings()->windowTitle(), c.title);
    }
}

TEST_F(PaintEditorTest, EachStackGetsBackItsEditionTargetOrTheTopLayersFirstAction)
{
    DocumentEditor editor;
    K7AppState* state = K7AppState::instance();
    // Edited before any project: the restore waits for the state document.
    openDocument();
    EXPECT_TRUE(editor.isRestorePending());
    EXPECT_EQ(DocumentEditor::defaultEditionTarget(stack), otherGroup) << "the top-most layer's first action";

    ProjectSettings settings;
    auto project = std::make_unique<K7PaintProject>(makeMemoryArchive({}), &settings);
    editor.setStateDocument(std::make_unique<LayersStackStateDocument>(project.get()));
    editor.restoreState(stack);
    EXPECT_FALSE(editor.isRestorePending());
    EXPECT_EQ(state->editionTarget(), otherGroup);

    // A stored target comes back; one that is gone falls back to the default.
    state->setEditionTarget(maskGroup);
    editor.saveState();
    state->setEditionTarget(group);
    editor.restoreState(stack);
    EXPECT_EQ(state->editionTarget(), maskGroup);
    editor.stateDocument()->stackState(stack).setPrimitive("editionTargetUid", Primitive(uint64_t(987654)));
    editor.restoreState(stack);
    EXPECT_EQ(state->editionTarget(), otherGroup);

    // A layer as stored target changes nothing.
    editor.stateDocument()->stackState(stack).setPrimitive("editionTargetUid", Primitive(uint64_t(layer.uid())));
    state->setEditionTarget(group);
    editor.restoreState(stack);
    EXPECT_EQ(state->editionTarget(), group);
    editor.setStateDocument(nullptr);
}

TEST_F(PaintEditorTest, TheViewersStateIsWrittenBySavesWithoutCountingAsAChange)
{
    core = std::make_unique<PaintViewerCore>(world);
    PaintEditorSettings viewers(core.get());
    EXPECT_EQ(viewers.documentName(), QStringLiteral("Viewers state"));
    EXPECT_EQ(viewers.isModified(), 2);
    viewers.setHooks([](MemorySettings& state) { state.setValue(QStringLiteral("camera/fov"), 0.75); },
        [](const MemorySettings&) {});

    std::unique_ptr<AbstractArchive> archive = makeMemoryArchive({});
    viewers.save(nullptr, archive.get());
    ASSERT_TRUE(archive->exists(QUrl(PaintEditorSettings::Entry)));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("state.ini"));
    {
        ArchiveDevice device(archive.get(), QUrl(PaintEditorSettings::Entry), QIODevice::ReadOnly);
        ASSERT_TRUE(device.isOpen());
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(device.device()->readAll());
    }
    // PyQt5's data stream reads the map back.
    QProcess reader;
    reader.start(
        QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_viewer_state.py"), copy });
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(reader.readAllStandardOutput().trimmed(), QByteArray(R"({"camera/fov": 0.75})"));

    // Reopened from it, the viewers get the stored map; a project without the entry clears it.
    MemorySettings restored;
    viewers.setHooks({}, [&restored](const MemorySettings& state) { restored = state; });
    ProjectSettings settings;
    K7PaintProject withEntry(std::move(archive), &settings);
    viewers.load(&withEntry);
    EXPECT_EQ(restored.value(QStringLiteral("camera/fov")).toDouble(), 0.75);
    EXPECT_TRUE(withEntry.documents().contains(&viewers));
    QStringList modified;
    withEntry.modifiedDocuments(&modified);
    EXPECT_FALSE(modified.contains(QStringLiteral("Viewers state")));
    K7PaintProject withoutEntry(makeMemoryArchive({}), &settings);
    viewers.load(&withoutEntry);
    EXPECT_TRUE(restored.allKeys().isEmpty());
    withEntry.removeDocument(&viewers);
    withoutEntry.removeDocument(&viewers);
}

// The started editor over a project made from a cube of two materials, as `--mesh` makes it.
class PaintEditorProjectTest : public PaintEditorEngineTest
{
protected:
    void TearDown() override
    {
        K7CoreApplication_* app = K7CoreApplication_::instance();
        if (app->project()) {
            app->doAction(K7CoreApplication_::LOCK_PROJECT);
            app->doAction(K7CoreApplication_::CLOSE_PROJECT);
        }
        meshImport.reset();
        editor.reset();
        folder.reset();
        PaintEditorEngineTest::TearDown();
    }

    void openCubeProject()
    {
        ASSERT_TRUE(dir.isValid());
        for (const auto& [name, text] : { std::pair { "cube.obj", kCubeObj }, std::pair { "cube.mtl", kCubeMtl } }) {
            QFile file(dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path() + "/"), AbstractArchive::ReadOnly);
        ASSERT_TRUE(folder->mount());
        initShaderResources();
        OGLHelpers::forgetScreenQuad();
        manager->runInContext([] {});
        editor = std::make_unique<PaintEditor>();
        editor->onApplicationStarted();
        meshImport = std::make_unique<MeshImport>();
        ProjectSettings settings;
        settings.meshUrl = QUrl::fromLocalFile(dir.filePath(QStringLiteral("cube.obj")));
        K7CoreApplication_* app = K7CoreApplication_::instance();
        app->setProjectSettings(settings);
        ASSERT_TRUE(app->createProject(QString()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->applicationEntity()->project != nullptr; }, 20000));
    }

    QTemporaryDir dir;
    std::unique_ptr<FileSystemArchive> folder;
    std::unique_ptr<PaintEditor> editor;
    std::unique_ptr<MeshImport> meshImport;
};

TEST_F(PaintEditorProjectTest, AReloadedSceneMatchesTheDocumentsTextureSetsAndMarksTheUnmatchedUnused)
{
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    PaintEditor& editor = *this->editor;

    // One texture set per scene material, used, with the scene's uids.
    Object root = editor.paintDocument()->dataContext()->root();
    auto textureSets = [&root] {
        std::vector<std::tuple<std::string, uint64_t, bool>> sets;
        for (auto [it, end] = root.objects("materials"); it != end; ++it)
            sets.emplace_back(it->getPrimitive("sceneMaterialName").stringValue(),
                it->getPrimitive("sceneMaterialUID").uint64Value(), MaterialPresenter(*it).isUsed());
        return sets;
    };
    const auto made = textureSets();
    ASSERT_EQ(made.size(), 2u);
    for (const auto& [name, uid, used] : made)
        EXPECT_TRUE(used) << name;
    EXPECT_EQ(editor.applicationEntity()->project->textureSets.size(), 2u);

    // The mesh's uids change and a texture set of a material the mesh lost is in the document: the next set-up
    // finds the first by its name and marks the stale one unused, without making new texture sets.
    Object front = root.getObjectAt("materials", 0);
    const uint64_t frontUid = front.getPrimitive("sceneMaterialUID").uint64Value();
    front.setPrimitive("sceneMaterialUID", Primitive(uint64_t(frontUid + 1000)));
    Object stale = editor.paintDocument()->createMaterialFromDefault(987654, "Lost");
    root.appendObject("materials", stale);
    const QString url = K7AppState::instance()->sceneUrl();
    ASSERT_FALSE(url.isEmpty());
    // The viewers are let go at the release: the engine finishes its first computation before.
    EngineIntegration* engine = editor.viewerCore()->engineIntegration();
    ASSERT_TRUE(QTest::qWaitFor([engine] { return !engine || !engine->isEngineBusy(); }, 20000));
    editor.onSceneUrlChanged(url);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.applicationEntity()->project != nullptr; }, 20000));
    const auto matched = textureSets();
    ASSERT_EQ(matched.size(), 3u);
    EXPECT_EQ(matched[0], std::make_tuple(std::get<0>(made[0]), frontUid, true));
    EXPECT_EQ(matched[1], made[1]);
    EXPECT_EQ(matched[2], std::make_tuple(std::string("Lost"), uint64_t(987654), false));
    EXPECT_EQ(editor.applicationEntity()->project->textureSets.size(), 2u) << "an unused texture set has no entity";

    K7CoreApplication_* app = K7CoreApplication_::instance();
    app->doAction(K7CoreApplication_::LOCK_PROJECT);
    app->doAction(K7CoreApplication_::CLOSE_PROJECT);
    EXPECT_EQ(editor.applicationEntity()->project, nullptr);
}

// What the viewport editors hear of the edition, one entry per event.
struct EditionListener
{
    void onTarget(const EditionTargetChangedEvent& event) { targets.emplace_back(event.target, event.undoStack); }
    void onMaterial(const EditedMaterialChanged& event) { materials.push_back(event.material); }

    std::vector<std::pair<Object, QUndoStack*>> targets;
    std::vector<DataHandle<PaintData::DataMaterial>> materials;
};

TEST_F(PaintEditorProjectTest, AnEditionTargetReachesTheViewportEditorsOnceWithTheUndoStackOfItsEdits)
{
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    K7AppState* state = K7AppState::instance();
    EditionListener listener;
    editor->world().dispatcher.sink<EditionTargetChangedEvent>().connect<&EditionListener::onTarget>(&listener);
    const Object root = editor->paintDocument()->dataContext()->root();
    const Object inDocument = MaterialPresenter(root.getObjectAt("materials", 1)).usedStack();
    ASSERT_TRUE(inDocument.isValid());
    // Made in the document's context but never inserted: its edits go to no stack of the project.
    const Object loose = editor->paintDocument()->createMaterialFromDefault(4242, "Loose");

    const struct
    {
        const char* name;
        Object target;
        QUndoStack* undoStack;
    } cases[] = {
        { "in the document", inDocument, state->undoStack() },
        { "outside the document", loose, nullptr },
        { "none", Object(), nullptr },
    };
    for (const auto& c : cases) {
        listener.targets.clear();
        state->setEditionTarget(c.target);
        ASSERT_EQ(listener.targets.size(), 1u) << c.name;
        EXPECT_EQ(listener.targets[0].first, c.target) << c.name;
        EXPECT_EQ(listener.targets[0].second, c.undoStack) << c.name;
    }
    editor->world().dispatcher.sink<EditionTargetChangedEvent>().disconnect<&EditionListener::onTarget>(&listener);
}

TEST_F(PaintEditorProjectTest, TheTextureSetOfTheEditedStackReachesTheViewportEditorsOnceAndNoneWithoutAStack)
{
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    K7AppState* state = K7AppState::instance();
    EditionListener listener;
    editor->world().dispatcher.sink<EditedMaterialChanged>().connect<&EditionListener::onMaterial>(&listener);
    const Object root = editor->paintDocument()->dataContext()->root();
    const Object first = root.getObjectAt("materials", 0);
    const Object second = root.getObjectAt("materials", 1);
    ASSERT_NE(state->editedMaterial(), second);

    const struct
    {
        const char* name;
        Object stack;
        Object material;
    } cases[] = {
        { "the second set's stack", MaterialPresenter(second).usedStack(), second },
        { "no stack", Object(), Object() },
        { "the first set's stack", MaterialPresenter(first).usedStack(), first },
    };
    for (const auto& c : cases) {
        listener.materials.clear();
        state->setEditedStack(c.stack);
        ASSERT_EQ(listener.materials.size(), 1u) << c.name;
        EXPECT_EQ(listener.materials[0].handle(), c.material) << c.name;
        EXPECT_EQ(listener.materials[0].get() == nullptr, c.material.isNull()) << c.name;
        if (!c.material.isNull()) {
            EXPECT_EQ(listener.materials[0].get(), c.material.as<PaintData::DataMaterial>()) << c.name;
        }
    }
    editor->world().dispatcher.sink<EditedMaterialChanged>().disconnect<&EditionListener::onMaterial>(&listener);
}

// A shader instance that takes another shader: its texture sets' stacks follow the shader's declarations again
// and the edited stack stays one in use.
TEST_F(PaintEditorProjectTest, AShaderChangeOfTheDisplaySettingsRedeclaresTheTextureSetsStacks)
{
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    const Object root = editor->paintDocument()->dataContext()->root();
    const Object material = root.getObjectAt("materials", 0);
    const Object stack = MaterialPresenter(material).usedStack();
    ASSERT_TRUE(stack.isValid());
    K7AppState::instance()->setEditedStack(stack);
    MaterialStackPresenter(stack).setUsed(false);
    ASSERT_FALSE(MaterialStackPresenter(stack).isUsed());
    ViewerSettings* dock = viewerSettingsDock();
    ASSERT_NE(dock, nullptr);
    const quint64 shaderId = MaterialPresenter(material).shaderId();
    ResourceShader* shader = dock->shaderResource(int(shaderId));
    ASSERT_NE(shader, nullptr);
    emit dock->shaderChanged(QVXUInt64(shaderId), shader);
    EXPECT_TRUE(MaterialStackPresenter(K7AppState::instance()->editedStack()).isUsed());
    EXPECT_EQ(K7AppState::instance()->editedStack(), stack) << "the declared stack is in use again";
}

// The lazy mouse of the started editor over a project: its widget sits in the context tool bar, its action on
// both viewers, usable with a brush tool, toggled by D in a viewer; the project then closes cleanly, even with
// the lazy mouse left on, and leaves it unusable.
TEST_F(PaintEditorProjectTest, DInAViewerTogglesTheLazyMouseAndTheProjectThenClosesCleanly)
{
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    PaintViewerCore* core = editor->viewerCore();
    LazyModifier* lazy = core->lazyModifier();
    ASSERT_NE(lazy, nullptr);
    EXPECT_TRUE(editor->toolBar()->sectionWidgets(PaintEditorToolBar::LazyMouseSection).contains(lazy->widget()));
    for (PaintViewer* each : core->viewers())
        EXPECT_TRUE(each->actions().contains(lazy->action())) << each->objectName().toStdString();

    editor->toolEditor()->selectTool(ToolPresenter::Paint);
    ASSERT_TRUE(waitFor([&] { return lazy->action()->isEnabled(); })) << "a brush tool in the edition";
    EXPECT_TRUE(waitFor([&] { return lazy->widget()->isVisible(); }));
    EXPECT_FALSE(lazy->isActive());
    PaintViewer* viewer = editor->layoutManager()->viewer3D();
    viewer->setFocus();
    QTest::keyClick(viewer, Qt::Key_D);
    EXPECT_TRUE(lazy->isActive()) << "D toggles the lazy mouse on";
    EXPECT_GT(lazy->lazyDistance(), 0.f);
    QTest::keyClick(viewer, Qt::Key_D);
    EXPECT_FALSE(lazy->isActive()) << "and off";
    QTest::keyClick(viewer, Qt::Key_D);
    ASSERT_TRUE(lazy->isActive());
    QCoreApplication::processEvents();

    GlobalRecorder log;
    K7CoreApplication_* app = K7CoreApplication_::instance();
    app->doAction(K7CoreApplication_::LOCK_PROJECT);
    app->doAction(K7CoreApplication_::CLOSE_PROJECT);
    ASSERT_TRUE(waitFor([&] { return app->project() == nullptr; })) << "the project closes";
    QCoreApplication::processEvents();
    EXPECT_FALSE(lazy->action()->isEnabled()) << "no edition without a project";
    EXPECT_FALSE(lazy->isActive());
    const QStringList nullAccess = log.recorder->messages().filter(QStringLiteral("Null object access"));
    EXPECT_TRUE(nullAccess.isEmpty()) << nullAccess.join(QLatin1Char('\n')).toStdString();
}

// The viewers' view-mode combo boxes of the started editor: enabled with a project, filled with the display
// settings' entries; a channel picked from the 3D viewer's list shows that channel alone in the viewers, and
// the 2D viewer's list shows the same choice.
TEST_F(PaintEditorProjectTest, AChannelPickedInAViewersModeComboShowsThatChannelAlone)
{
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ViewerSettings* settings = viewerSettingsDock();
    ASSERT_NE(settings, nullptr);
    QComboBox* combo3D = editor->layoutManager()->viewer3D()->viewModeComboBox();
    QComboBox* combo2D = editor->layoutManager()->textureViewer()->viewModeComboBox();
    ASSERT_NE(combo3D, nullptr);
    ASSERT_NE(combo2D, nullptr);
    for (QComboBox* combo : { combo3D, combo2D }) {
        EXPECT_TRUE(waitFor([combo] { return combo->isEnabled(); })) << "usable with a project";
        EXPECT_TRUE(waitFor([combo] { return combo->count() > 1; })) << "filled";
    }
    EXPECT_EQ(combo3D->model(), combo2D->model());
    ASSERT_TRUE(waitFor([&] { return combo3D->isVisible(); }));
    EXPECT_EQ(settings->currentMode(), 2u) << "the lit material first";

    // The first entry under "Single channel" is the edited stack's first channel.
    int row = -1;
    for (int header = 0; header + 1 < combo3D->count() && row < 0; ++header)
        if (combo3D->itemText(header) == QLatin1String("Single channel"))
            row = header + 1;
    ASSERT_GE(row, 0);
    const uint channel = combo3D->itemData(row, Qt::UserRole).toUInt();
    const QString label = combo3D->itemText(row);

    combo3D->showPopup();
    QAbstractItemView* list = combo3D->view();
    ASSERT_TRUE(waitFor([list] { return list->isVisible(); }));
    const QRect entry = list->visualRect(list->model()->index(row, 0));
    ASSERT_FALSE(entry.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
    ASSERT_TRUE(waitFor([&] { return settings->currentMode() == 0u; })) << "a channel alone";
    EXPECT_EQ(settings->soloChannel(), channel) << label.toStdString();
    EXPECT_EQ(editor->viewerCore()->currentDisplayMode(), 0);
    EXPECT_EQ(combo3D->currentText(), label);
    EXPECT_TRUE(waitFor([&] { return combo2D->currentIndex() == row; })) << "the other viewer's list follows";
}

// Resources by name: "presets/..." stand for a fill layer, "masks/..." are smart masks.
class NamedLayerResources : public ILayerResources
{
public:
    Kind kindOf(const AbstractResource* resource) const override
    {
        return resource->name().startsWith(QLatin1String("presets/")) ? MaterialPreset : None;
    }
    Object createLayer(const AbstractResource* resource, DataContext& context, const Object&) override
    {
        Object layer = createPaintLayer(context);
        layer.setPrimitive("label", Primitive(resource->label().toStdString()));
        return layer;
    }
    GenericAction applySmartMask(const AbstractResource*, const Object&, int) override { return {}; }
};

// The editor's "Layers" dock as start-up makes it, with a resource service for dropped resources.
class PaintEditorDropTest : public PaintEditorProjectTest
{
protected:
    static void SetUpTestSuite() { registerDataViews(); }
    void SetUp() override
    {
        PaintEditorProjectTest::SetUp();
        if (IsSkipped())
            return;
        installPanelFactories();
        installLayersStackPanel();
        PanelFactories::instance().layerResources = std::make_shared<NamedLayerResources>();
    }
    void TearDown() override
    {
        PaintEditorProjectTest::TearDown();
        PanelFactories::instance().layerResources.reset();
        PanelFactories::instance().layersStackPanel = nullptr;
        setLayersStackPanelFactory(nullptr);
    }
};

TEST_F(PaintEditorDropTest, AResourceDroppedOnATextureSetBecomesALayerOfItsStackInOneStep)
{
    ASSERT_NO_FATAL_FAILURE(openCubeProject());
    K7AppState* state = K7AppState::instance();
    const Object root = editor->paintDocument()->dataContext()->root();
    const Object first = root.getObjectAt("materials", 0);
    const Object second = root.getObjectAt("materials", 1);
    state->setEditedStack(MaterialPresenter(first).usedStack());
    DataUtilsTest::NamedResource preset(QStringLiteral("presets/rust"), nullptr, QStringLiteral("rust"));
    QUndoStack* history = state->undoStack();
    ASSERT_NE(history, nullptr);
    const int steps = history->count();
    const auto topLabel = [](const Object& stack) {
        const Object layers = stack.getObject("stack");
        const size_t count = layers.arraySize("items");
        return count ? layers.getObjectAt("items", int(count) - 1).getPrimitive("label").stringValue() : std::string();
    };

    // Dropped on the second texture set: its stack is edited and takes the layer on top.
    emit editor->viewerCore()->requestNewLayerWithResource(&preset, second);
    EXPECT_EQ(state->editedStack(), MaterialPresenter(second).usedStack());
    EXPECT_EQ(topLabel(MaterialPresenter(second).usedStack()), "rust");
    ASSERT_EQ(history->count(), steps + 1);
    EXPECT_EQ(history->text(steps), QStringLiteral("Drag&Drop resource"));

    // On a part of the first one's identifier map: the layer with a mask of that colour, one step.
    emit editor->viewerCore()->requestNewLayerAndMaskWithResource(&preset, first, { 1.f, 0.f, 0.f });
    EXPECT_EQ(state->editedStack(), MaterialPresenter(first).usedStack());
    EXPECT_EQ(topLabel(MaterialPresenter(first).usedStack()), "rust");
    ASSERT_EQ(history->count(), steps + 2);
    EXPECT_EQ(history->text(steps + 1), QStringLiteral("Drag&Drop resource with mask"));
    history->undo();
    history->undo();
    EXPECT_NE(topLabel(MaterialPresenter(second).usedStack()), "rust");

    // A resource of no layer kind changes nothing.
    DataUtilsTest::NamedResource image(QStringLiteral("images/photo.png"), nullptr, QStringLiteral("photo"));
    emit editor->viewerCore()->requestNewLayerWithResource(&image, first);
    EXPECT_EQ(history->index(), steps);
}

} // namespace
} // namespace Qvx::test
