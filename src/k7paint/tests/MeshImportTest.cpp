// A project made from a mesh: imported, saved into the container, closed and reopened.
#include "k7paint/src/MeshImport.h"

#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "archive/src/MemoryArchive.h"
#include "data/src/DataContext.h"
#include "datautils/src/DocumentPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ResourcesDoc.h"
#include "k7paint/src/DebugMenu.h"
#include "k7paint/src/SceneDoc.h"
#include "k7paint/tests/CubeObjFixture.h"
#include "k7paint/tests/ModalAnswers.h"
#include "log/src/LogManager.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/PaintDocument.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesLoader.h"
#include "resources/src/ResourcesManager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;

// Gives each test a temporary folder with a cube mesh, its material file and one image map, a new
// application core, and a MeshImport that reacts to that core's projects. The fixture stands in
// for the viewport by loading the scene whose URL the application state announces, and notes it in
// loadedScenes. Tests then drive the core through its settings and actions and look at the outcome
// through scene(), errors() and the saved file.
class MeshImportTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Called for its effect: TearDown destroys the core, so this makes a new one before
        // MeshImport is built.
        App::instance();
        K7AppState::resetInstance();
        // Another test may have ended the process-wide log manager.
        LogManager_::createInstance();
        // Comes after the log manager is sure to exist, and before anything in the test can log an
        // error.
        recorder = std::make_unique<GlobalRecorder>();
        // Read-only, yet tests add files later: write() goes through QFile and not through this
        // archive.
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path() + "/"), AbstractArchive::ReadOnly);
        ASSERT_TRUE(folder->mount());
        write("cube.obj", kCubeObj);
        write("cube.mtl", kCubeMtl);
        QImage map(8, 8, QImage::Format_RGB32);
        map.fill(qRgb(10, 200, 30));
        ASSERT_TRUE(map.save(dir.filePath("cube_ao.png")));
        meshImport = std::make_unique<MeshImport>();
        // The listener of the scene URL that the viewport would be: it loads the scene.
        QObject::connect(K7AppState::instance(), &K7AppState::sceneUrlChanged, [this](const QString& url) {
            // Closing a project empties the URL; there is nothing to load then.
            if (url.isEmpty())
                return;
            AbstractResource* scene = findResourceByUrl(ResourceUrl(QUrl(url), nullptr));
            // Loading needs the write lock. If it cannot be had, the scene stays unloaded and its
            // URL is not noted, so loadedScenes lists just the scenes on which load() was called
            // here.
            if (scene && scene->tryLockForWrite()) {
                scene->load();
                scene->unlock();
                loadedScenes << url;
            }
        });
    }
    // Closes the project while MeshImport and the application state still exist to react to it,
    // and takes the parts down afterwards, the core last. Resetting the application state also
    // ends the connection whose lambda holds this fixture.
    void TearDown() override
    {
        // existingInstance() rather than instance(), which would make a core only to destroy it.
        App* core = App::existingInstance();
        if (core && core->project()) {
            // A project is locked before it is closed, and before it is saved in the tests below.
            core->doAction(App::LOCK_PROJECT);
            core->doAction(App::CLOSE_PROJECT);
        }
        meshImport.reset();
        K7AppState::resetInstance();
        folder.reset();
        recorder.reset();
        App::destroyInstance();
    }
    // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Null in two cases: no project document for the scene, or a document that holds no scene.
    // Tests that care about the difference check sceneDocument() themselves.
    ResourceScene* scene() const
    {
        return meshImport->sceneDocument() ? meshImport->sceneDocument()->scene() : nullptr;
    }
    // What `assimp info` tells of the scene stored in the project file `file`.
    QString storedSceneReport(const QString& file)
    {
        // The checks in this method are EXPECTs because gtest's ASSERT macros need a function that
        // returns void. On failure the report is empty or partial, and assimpCount then gives -1.
        QByteArray assbin;
        {
            // The block closes the device first and the container after it, so the project file is
            // no longer held open when the outside tool starts.
            Hdf5Archive container(QUrl::fromLocalFile(file), AbstractArchive::ReadOnly);
            EXPECT_TRUE(container.mount());
            ArchiveDevice device(&container, QUrl(SceneDoc::entryName()), QIODevice::ReadOnly);
            EXPECT_TRUE(device.isOpen());
            if (device.isOpen())
                assbin = device.device()->readAll();
        }
        write("extracted.assbin", assbin);
        QProcess info;
        // Needs the assimp command line tool on the search path; if it cannot be started,
        // waitForFinished returns false and the check below fails.
        info.start("assimp", { "info", dir.filePath("extracted.assbin"), "--raw" });
        EXPECT_TRUE(info.waitForFinished(20000));
        return QString::fromUtf8(info.readAllStandardOutput());
    }
    // Takes the number after the first "what:" in the report, so "Meshes:   2" gives 2. A missing
    // entry gives -1, which no real count can equal.
    static int assimpCount(const QString& report, const QString& what)
    {
        const QRegularExpressionMatch match = QRegularExpression(what + R"(:\s+(\d+))").match(report);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    // Keeps the order of logging. Other severities and channels are left out, so a test can
    // compare the whole list without noise from elsewhere.
    QStringList errors(const QString& channel)
    {
        QStringList found;
        for (const Recorded& line : recorder->recorder->taken())
            if (line.channel == channel && line.severity == LogSeverity::Error)
                found << line.message;
        return found;
    }

    // Declared first and so destroyed last: the folder is removed from disk after the other
    // members are gone.
    QTemporaryDir dir;
    std::unique_ptr<GlobalRecorder> recorder;
    std::unique_ptr<FileSystemArchive> folder;
    std::unique_ptr<MeshImport> meshImport;
    QStringList loadedScenes;
};

TEST_F(MeshImportTest, ANewProjectFromAMeshIsSavedAndReopened)
{
    App* core = App::instance();
    ProjectSettings settings;
    settings.meshUrl = QUrl::fromLocalFile(dir.filePath("cube.obj"));
    // One map that does not exist and one that does: the first must cost an error line but neither
    // the project nor the second map.
    settings.meshMaps = QList<QUrl> { QUrl::fromLocalFile(dir.filePath("missing_normal.png")),
        QUrl::fromLocalFile(dir.filePath("cube_ao.png")) };
    core->setProjectSettings(settings);
    ASSERT_TRUE(core->createProject(QString()));

    ASSERT_NE(scene(), nullptr);
    EXPECT_EQ(loadedScenes.size(), 1);
    EXPECT_TRUE(scene()->isLoaded());
    // The application state names the scene by its absolute URL, the same one the listener loaded.
    EXPECT_EQ(K7AppState::instance()->sceneUrl(), scene()->resourceUrl().absolute().toString());
    EXPECT_EQ(scene()->metaData(SceneKeys::importCameras()).toBool(), false);
    // A scene just imported is in no file yet, so it counts as modified until the save below.
    EXPECT_EQ(meshImport->sceneDocument()->isModified(), IProjectDocument::Modified);
    const QSet<uint64_t> uids = scene()->materialUids();
    EXPECT_EQ(uids.size(), 2);
    EXPECT_EQ(errors("Mesh import"),
        QStringList({ QStringLiteral("The loading of the mesh map %1 failed!")
                          .arg(QUrl::fromLocalFile(dir.filePath("missing_normal.png")).toString()) }));
    const QList<AbstractResource*> held = core->project()->resourcesDocument()->resources();
    // One resource for two given maps: the missing one leaves no empty entry behind.
    ASSERT_EQ(held.size(), 1);
    ResourceImage* map = qobject_cast<ResourceImage*>(held[0]);
    ASSERT_NE(map, nullptr);
    // The name is the file name without its suffix.
    EXPECT_EQ(map->name(), QStringLiteral("cube_ao"));
    EXPECT_EQ(map->usage(), AbstractResource::Usages(AbstractResource::TEXTURE));

    // Kept from before the save, as it is needed twice: the container stores the map under
    // "resources/" plus this version, and the reopened map must have the same one.
    const QByteArray mapVersion = map->version();
    const QString file = dir.filePath("made.tlp");
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core->saveProject(file));
    EXPECT_EQ(meshImport->sceneDocument()->state(), SceneDoc::Saved);
    EXPECT_EQ(meshImport->sceneDocument()->isModified(), IProjectDocument::NotModified);
    ASSERT_TRUE(core->doAction(App::CLOSE_PROJECT));
    // Closing drops the scene document and clears the URL, so whatever the reload shows further
    // down comes from the file.
    EXPECT_EQ(meshImport->sceneDocument(), nullptr);
    EXPECT_TRUE(K7AppState::instance()->sceneUrl().isEmpty());

    // What an outside reader finds in the file.
    QProcess inspect;
    // The reader is a separate Python script and not the application's archive code, which would
    // hide an error made alike in writing and reading.
    inspect.start(
        "/usr/bin/python3", { LIMNEX_SOURCE_DIR "/src/archive/tests/data/read_container.py", "inspect", file });
    ASSERT_TRUE(inspect.waitForFinished(20000));
    const QJsonObject datasets
        = QJsonDocument::fromJson(inspect.readAllStandardOutput()).object().value("datasets").toObject();
    EXPECT_TRUE(datasets.contains("resources.toc"));
    EXPECT_TRUE(datasets.contains("paint/scene.assbin"));
    EXPECT_TRUE(datasets.contains(QStringLiteral("resources/%1").arg(QString::fromLatin1(mapVersion))))
        << QJsonDocument(datasets).toJson().left(2000).toStdString();
    for (auto it = datasets.begin(); it != datasets.end(); ++it)
        EXPECT_TRUE(it.value().toObject().value("checksum_ok").toBool()) << it.key().toStdString();

    // The stored scene, read by Assimp's own tool.
    const QString report = storedSceneReport(file);
    const auto count = [&report](const QString& what) { return assimpCount(report, what); };
    // The cube file holds two quads with a material each. Every material becomes its own mesh, so
    // 2 meshes; two triangles per quad make 4 faces, and 4 corners per quad make 8 vertices.
    EXPECT_EQ(count("Meshes"), 2) << report.toStdString();
    EXPECT_EQ(count("Faces"), 4) << "each quad as two triangles";
    EXPECT_EQ(count("Vertices"), 8) << "four corners per quad";
    EXPECT_EQ(count("Materials"), 2);

    // With the mesh URL gone from the settings, the scene can only come from the project file.
    core->setProjectSettings(ProjectSettings());
    ASSERT_TRUE(core->loadProject(file));
    ASSERT_NE(scene(), nullptr);
    // The stored scene is read back as it is and not imported anew, which is how the material uids
    // stay the same.
    EXPECT_EQ(scene()->loadMode(), ResourceScene::LOAD_AS_STORED);
    EXPECT_TRUE(scene()->isLoaded());
    EXPECT_EQ(scene()->materialUids(), uids) << "the same material uids";
    EXPECT_EQ(meshImport->sceneDocument()->isModified(), IProjectDocument::NotModified);
    EXPECT_TRUE(core->project()->hasFile());
    const QList<AbstractResource*> reopened = core->project()->resourcesDocument()->resources();
    ASSERT_EQ(reopened.size(), 1) << "the map comes back from the file";
    EXPECT_EQ(reopened[0]->version(), mapVersion);
    EXPECT_EQ(reopened[0]->usage(), AbstractResource::Usages(AbstractResource::TEXTURE));
    // Reading the map back is no edit, so an untouched project does not ask to be saved.
    EXPECT_EQ(core->project()->resourcesDocument()->isModified(), IProjectDocument::NotModified);
}

TEST_F(MeshImportTest, WithoutASceneTheStoredEntryIsKept)
{
    App* core = App::instance();
    ASSERT_TRUE(core->createProject(QString()));
    // The scene document exists even without a mesh; it is the scene inside it that is null.
    ASSERT_NE(meshImport->sceneDocument(), nullptr);
    EXPECT_EQ(scene(), nullptr) << "no mesh given";
    EXPECT_TRUE(K7AppState::instance()->sceneUrl().isEmpty());
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core->saveProject(dir.filePath("empty.tlp"))) << "an empty scene saves nothing and fails nothing";
}

TEST_F(MeshImportTest, ConfigurationFollowsTheEditedStackAndTheDialogRemembersItsFolder)
{
    EXPECT_FALSE(meshImport->configureAction()->isEnabled());
    EXPECT_EQ(meshImport->configureAction()->text(), QStringLiteral("Project Configuration..."));
    // A null stack means nothing is being edited, and the action stays disabled.
    meshImport->onEditedStackChanged(Object());
    EXPECT_FALSE(meshImport->configureAction()->isEnabled());

    // Settings outlive the test run, so a folder remembered earlier has to go first.
    QSettings().remove("resource_import/files_location");
    QString askedFolder;
    // Replaces the file dialog, which would otherwise wait for a user. An empty folder is answered
    // like a cancel, so the file comes back only if the folder was passed on.
    detail::setOpenFileDialog(
        [&askedFolder, this](QWidget*, const QString& caption, const QString& folder, const QString& filter) {
            EXPECT_EQ(caption, QStringLiteral("Open File"));
            EXPECT_EQ(filter, QStringLiteral("Mesh Files (*.fbx *.abc *.obj *.dae *.ply *.gltf)"));
            askedFolder = folder;
            return askedFolder.isEmpty() ? QString() : dir.filePath("cube.obj");
        });
    EXPECT_EQ(selectMeshFile(nullptr, dir.path()), dir.filePath("cube.obj"));
    EXPECT_EQ(QSettings().value("resource_import/files_location").toString(), dir.path());
    // An empty name is what the real dialog returns on cancel.
    detail::setOpenFileDialog([](QWidget*, const QString&, const QString&, const QString&) { return QString(); });
    EXPECT_TRUE(selectMeshFile(nullptr, QString()).isEmpty());
    EXPECT_EQ(QSettings().value("resource_import/files_location").toString(), dir.path()) << "a cancel keeps it";
    // The replacement is not tied to this test's lifetime, so the real dialog is put back for
    // whoever asks next.
    detail::setOpenFileDialog(
        [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
            return QFileDialog::getOpenFileName(parent, caption, folder, filter);
        });
}

// A re-import from "Project Configuration...": the project and its paint document, with the dialog answered
// as the user would.
class MeshReimportTest : public MeshImportTest
{
public:
    // Order matters: the paint classes are registered before a paint document is made, the base
    // fixture creates the core to connect to, and both connections stand before createProject
    // opens the project. Connected later, they would miss projectOpened and the application state
    // would have no document.
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        MeshImportTest::SetUp();
        QObject::connect(App::instance(), &App::projectOpened, [this](const ProjectOpenedFlags&) {
            paint = std::make_unique<PaintDocument>(App::instance()->project());
            K7AppState::instance()->setDocument(paint->dataContext()->root());
        });
        QObject::connect(App::instance(), &App::projectAboutToClose, [this] {
            // The application state lets go of the document before the paint document that owns it
            // is destroyed.
            K7AppState::instance()->setDocument(Object());
            paint.reset();
        });
        ProjectSettings settings;
        settings.meshUrl = QUrl::fromLocalFile(dir.filePath("cube.obj"));
        App::instance()->setProjectSettings(settings);
        ASSERT_TRUE(App::instance()->createProject(QString()));
        ASSERT_NE(scene(), nullptr);
        ASSERT_TRUE(scene()->isLoaded());
    }
    // The base closes the project, whose signal already drops the paint document. The reset after
    // it matters only if no close took place.
    void TearDown() override
    {
        MeshImportTest::TearDown();
        paint.reset();
    }
    // Runs the configuration with `proposed`, choosing `normalFormat` in the dialog and accepting it.
    void configure(const QUrl& proposed, int normalFormat)
    {
        // The answer is prepared before the call, because the dialog opens and is answered while
        // onEditMeshSettings runs.
        ModalAnswers answers;
        answers.then("ProjectSettingsDialog", [normalFormat](QWidget* dialog) {
            auto* box = dialog->findChild<QComboBox*>("normalMapFormat");
            // Chosen by its data and not by position, so the order of the entries in the box does
            // not matter.
            box->setCurrentIndex(box->findData(normalFormat));
            qobject_cast<QDialog*>(dialog)->accept();
        });
        meshImport->onEditMeshSettings(proposed);
        answers.finish();
        EXPECT_TRUE(answers.done());
        EXPECT_TRUE(answers.unexpected.isEmpty()) << answers.unexpected.join(',').toStdString();
    }
    // Read from the application state's current document at each call, so it shows what was
    // applied and not what was picked in the dialog.
    int normalFormat() const { return DocumentPresenter(K7AppState::instance()->document()).normalMapSyscoord(); }

    std::unique_ptr<PaintDocument> paint;
};

TEST_F(MeshReimportTest, ANormalFormatChangeAloneIsOneUndoableEdit)
{
    QUndoStack* undo = K7AppState::instance()->undoStack();
    const int before = undo->count();
    ASSERT_EQ(normalFormat(), 0);
    // Compared by address below: the very same scene object must still be in place.
    ResourceScene* kept = scene();
    configure(QUrl(), 1);
    EXPECT_EQ(normalFormat(), 1);
    EXPECT_EQ(undo->count(), before + 1);
    EXPECT_EQ(scene(), kept) << "no mesh chosen, no re-import";
    undo->undo();
    EXPECT_EQ(normalFormat(), 0);
}

TEST_F(MeshReimportTest, ANewMeshReplacesTheSceneAndKeepsTheMaterialUids)
{
    const QSet<uint64_t> uids = scene()->materialUids();
    ResourceScene* old = scene();
    // One vertex moves from z = 1 to z = 2. The material names stay the same, and the uids are
    // carried over by name.
    write("moved.obj", QByteArray(kCubeObj).replace("v 0 0 1", "v 0 0 2"));
    configure(QUrl::fromLocalFile(dir.filePath("moved.obj")), 1);
    ASSERT_NE(scene(), nullptr);
    EXPECT_NE(scene(), old);
    EXPECT_EQ(scene()->name(), "imported_scene_2");
    EXPECT_EQ(scene()->materialUids(), uids) << "materials of the same names keep their uids";
    EXPECT_EQ(scene()->context(), App::instance()->project()->resourceContext());
    EXPECT_EQ(K7AppState::instance()->sceneUrl(), scene()->resourceUrl().absolute().toString());
    EXPECT_EQ(meshImport->sceneDocument()->state(), SceneDoc::NewOrReplaced);
    // The format picked in the dialog goes with the new mesh, so it takes effect only after the
    // import succeeded.
    EXPECT_EQ(normalFormat(), 1) << "applied once the scene replaced the old one";
    EXPECT_TRUE(errors("Mesh import").isEmpty());
    // The first URL noted by the fixture is that of the replaced scene, and it must no longer lead
    // to a resource.
    EXPECT_EQ(findResourceByUrl(ResourceUrl(QUrl(loadedScenes.first()), nullptr)), nullptr) << "the old scene is gone";

    // The next one counts up.
    configure(QUrl::fromLocalFile(dir.filePath("moved.obj")), 1);
    EXPECT_EQ(scene()->name(), "imported_scene_3");
    // The number is read as a whole and the trailing space is ignored, so 9 becomes 10. A name
    // without a number counts as the first, and the next gets "_2".
    EXPECT_EQ(nextSceneName("imported_scene_9 "), "imported_scene_10");
    EXPECT_EQ(nextSceneName("scene"), "scene_2");
}

TEST_F(MeshReimportTest, AMeshWithoutUvsIsRefusedAndItsNormalFormatDiscarded)
{
    ResourceScene* old = scene();
    // A single triangle whose corners name no texture coordinates.
    write("flat.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
    configure(QUrl::fromLocalFile(dir.filePath("flat.obj")), 1);
    EXPECT_EQ(scene(), old) << "the project keeps its scene";
    const QStringList logged = errors("Mesh import");
    // Two lines in a fixed order: first the reason, then the message that the previous mesh is
    // kept.
    ASSERT_EQ(logged.size(), 2) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[0].contains("has no UV coordinates")) << logged[0].toStdString();
    EXPECT_EQ(logged[1], "File import failed, reverting back to previous one");
    EXPECT_EQ(normalFormat(), 0) << "the format chosen with the mesh is not applied";
    // The discarded format leaves no undo step behind either.
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), 0);
}

// The Debug menu's dump writes the open document as XML beside the project file, which an XML reader takes.
TEST_F(MeshReimportTest, DumpProjectWritesTheDocumentBesideTheProjectFile)
{
    App* core = App::instance();
    const QString file = dir.filePath("dumped.tlp");
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core->saveProject(file));
    // The save was made under the project lock; the dump is taken from the project in its normal,
    // unlocked state.
    ASSERT_TRUE(core->doAction(App::UNLOCK_PROJECT));
    DebugMenu debug;
    debug.onDumpProject();
    const QString dump = file + ".dump.xml";
    ASSERT_TRUE(QFileInfo::exists(dump));
    QProcess lint;
    // With --noout xmllint only parses, and its exit code is 0 if the file is well-formed.
    lint.start("xmllint", { "--noout", dump });
    ASSERT_TRUE(lint.waitForFinished(20000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    // An empty root element would be well-formed too; the size rules out a dump with next to
    // nothing in it.
    EXPECT_GT(QFileInfo(dump).size(), 100);
}

// The loader on a loading thread of its own, as start-up sets it up, that starts no load until `release`: a
// re-import as slow as the test needs.
class HeldLoadingThread
{
public:
    // Moves the loader to the new thread and queues a call there that blocks on the gate. Loads
    // queued to the loader afterwards wait behind that call. The move has to be made from the
    // thread the loader lives in at that moment, which Qt demands of moveToThread.
    HeldLoadingThread()
    {
        thread_.setObjectName(QStringLiteral("Loading Thread"));
        thread_.start();
        loader()->moveToThread(&thread_);
        QMetaObject::invokeMethod(
            loader(), [this] { gate_.acquire(); }, Qt::QueuedConnection);
    }
    // The gate opens first, or the wait for pending loads would never end.
    ~HeldLoadingThread()
    {
        release();
        loader()->waitForPendingLoads();
        // Only the loader's own thread may move it away, so the call runs there. It blocks until
        // the loader is back on the application's thread; after that the loading thread can end
        // without leaving the loader on a dead one.
        QMetaObject::invokeMethod(
            loader(), [this] { loader()->moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    HeldLoadingThread(const HeldLoadingThread&) = delete;
    HeldLoadingThread& operator=(const HeldLoadingThread&) = delete;
    // May be called repeatedly, as the watch timer does and the destructor once more. The one
    // blocked acquire needs one permit, so later calls add none.
    void release()
    {
        if (!released_)
            gate_.release();
        released_ = true;
    }
    static ResourcesLoader* loader() { return ResourcesManager_::instance()->loader(); }

private:
    QThread thread_;
    QSemaphore gate_;
    bool released_ = false;
};

// Returns the first visible top-level widget of type T, or null. With an empty name the type alone
// decides; hidden windows do not count, so null also tells that a dialog was closed.
template <typename T> T* visibleTopLevel(const QString& name = QString())
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget))
            if (found->isVisible() && (name.isEmpty() || found->objectName() == name))
                return found;
    return nullptr;
}

// A save that comes while the new mesh still loads waits behind the box, which the user cannot close, and
// goes on with the new scene once it has replaced the old one.
TEST_F(MeshReimportTest, ASaveDuringASlowLoadWaitsBehindTheBoxAndStoresTheNewScene)
{
    App* core = App::instance();
    const QSet<uint64_t> uids = scene()->materialUids();
    ResourceScene* old = scene();
    // The new mesh has a third material.
    write("wider.obj",
        QByteArray(kCubeObj).replace("mtllib cube.mtl", "mtllib wider.mtl")
            + "usemtl Top\nf 4/1/1 3/2/1 6/3/1 5/4/1\n");
    write("wider.mtl", QByteArray(kCubeMtl) + "newmtl Top\nKd 0 0 1\n");
    // Made after SetUp has loaded the first scene, so only the re-import is held. As a local it
    // gives the loader back before TearDown runs.
    HeldLoadingThread loading;
    // Returns with the load still waiting at the gate, which is why the old scene and format are
    // expected next.
    configure(QUrl::fromLocalFile(dir.filePath("wider.obj")), 1);
    EXPECT_EQ(scene(), old) << "still loading";
    EXPECT_EQ(normalFormat(), 0) << "the format waits for the new mesh";

    // What the user meets while the save waits: the box, which neither Escape nor a close request ends, and
    // after a second the progress dialog. The load goes on once both were seen.
    bool boxSeen = false;
    bool boxStayed = false;
    bool lockedMeanwhile = false;
    bool progressSeen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    watch.setInterval(20);
    // doAction below blocks this function, so these checks run from the event loop that turns
    // while the save waits.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = visibleTopLevel<QMessageBox>("k7paint_mesh_import_watcher_message_box");
        // Escape and close are tried once, at the first sight of the box; later ticks only look
        // for the progress dialog.
        if (box && !boxSeen) {
            boxSeen = true;
            EXPECT_EQ(box->text(), "File import not complete");
            EXPECT_EQ(box->informativeText(), "Please wait");
            EXPECT_TRUE(box->isModal());
            QTest::keyClick(box, Qt::Key_Escape);
            box->close();
            boxStayed = box->isVisible();
            // Any state but PROJECT_LOADED would mean that the lock was taken while the new mesh
            // was still loading.
            lockedMeanwhile = core->state() != App::PROJECT_LOADED;
        }
        // Once seen, it stays noted, even if the dialog is gone at a later tick.
        progressSeen = progressSeen || visibleTopLevel<QProgressDialog>();
        // Released after a while without the progress dialog too: its absence fails below, not by a hang.
        if (boxSeen && (progressSeen || clock.hasExpired(30000)))
            loading.release();
    });
    watch.start();
    // Returns only after the load has ended and the project is locked.
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    watch.stop();
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(boxStayed) << "the box stays until the load ends";
    EXPECT_FALSE(lockedMeanwhile) << "the save waited";
    EXPECT_TRUE(progressSeen) << "a load longer than a second shows its progress";
    // Both windows must be gone by the time the action returns, with no further events run.
    EXPECT_EQ(visibleTopLevel<QMessageBox>(), nullptr);
    EXPECT_EQ(visibleTopLevel<QProgressDialog>(), nullptr);

    ASSERT_NE(scene(), old);
    EXPECT_EQ(scene()->name(), "imported_scene_2");
    EXPECT_EQ(scene()->materialUids().size(), 3);
    // The two earlier uids are a subset of the three: the added Top material got a uid of its own
    // and displaced none.
    EXPECT_TRUE(scene()->materialUids().contains(uids)) << "Front and Side keep their uids";
    EXPECT_EQ(normalFormat(), 1);
    const QString file = dir.filePath("reimported.tlp");
    ASSERT_TRUE(core->saveProject(file));
    // One mesh per material, so the third mesh shows that the file holds the new scene and not the
    // old one with its two.
    EXPECT_EQ(assimpCount(storedSceneReport(file), "Meshes"), 3) << "the new scene is the one saved";
}

} // namespace
} // namespace Qvx::test

namespace Qvx::test {
namespace {

TEST(SceneDocTest, WithoutASceneTheStoredSceneIsCarriedOver)
{
    MemoryArchive source(QStringLiteral("scene_source"));
    MemoryArchive destination(QStringLiteral("scene_destination"));
    MemoryArchive empty(QStringLiteral("scene_empty"));
    ASSERT_TRUE(source.mount());
    ASSERT_TRUE(destination.mount());
    ASSERT_TRUE(empty.mount());
    source.setData(SceneDoc::entryName(), QByteArray("stored scene bytes"));

    // A null owner stands for a project without a scene.
    SceneDoc document { Owner<ResourceScene>() };
    EXPECT_EQ(document.isModified(), IProjectDocument::NotModified);
    // With no scene to write, save() copies the stored entry from the source archive to the
    // destination, so saving under a new file does not lose it.
    document.save(&source, &destination);
    EXPECT_EQ(destination.data(SceneDoc::entryName()), QByteArray("stored scene bytes"));
    // Marking as saved must cope with the missing scene.
    EXPECT_NO_THROW(document.markSaved(&destination));

    MemoryArchive nothing(QStringLiteral("scene_nothing"));
    ASSERT_TRUE(nothing.mount());
    document.save(&empty, &nothing);
    EXPECT_FALSE(nothing.exists(QUrl(SceneDoc::entryName()))) << "nothing stored, nothing written";
    // A null source is accepted and treated like one without the entry: nothing is written.
    document.save(nullptr, &nothing);
    EXPECT_FALSE(nothing.exists(QUrl(SceneDoc::entryName())));
}

} // namespace
} // namespace Qvx::test
