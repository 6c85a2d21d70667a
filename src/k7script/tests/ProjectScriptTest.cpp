// `qvx.project` and its native `qvx_.coreAppExt`, driven from a plug-in engine as scripts drive them: every
// function in every project state, the checks of project creation, and the saves.
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7script/src/CoreAppWrapper.h"
#include "k7script/src/ProjectService.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/src/ScriptServices.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "testsupport/src/GlTestContext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qvx;
using App = K7CoreApplication_;

namespace {

// The numeric values matter: tests pass int(state) to stateName(), whose table is indexed 0
// closed, 1 loaded, 2 locked. Reordering the enumerators would mislabel failure messages.
enum class Start
{
    Closed, // a saved project exists at "$dir/p.tlp", none is open
    Loaded, // that project, open
    Locked, // open and locked
};

// Shared by Start values, the core's own state numbers and the "after" column of the state table.
// Anything outside 0 to 2 becomes "?", which differs from every name a row can expect, so an
// unforeseen core state fails the comparison instead of reading past the array.
const char* stateName(int state)
{
    static const char* const names[] = { "closed", "loaded", "locked" };
    return state >= 0 && state < 3 ? names[state] : "?";
}

// GoogleTest builds a fresh fixture for each TEST_F, so each test gets its own folder, registry,
// core and engine. The destructor body tears down the services and the core while the members
// still exist; the members then go in reverse order, the folder last.
class ProjectScriptTest : public ::testing::Test
{
public:
    ProjectScriptTest()
    {
        // The registry member is already built when this body runs. EXPECT is used because the
        // ASSERT macros contain a return statement, which a constructor does not allow.
        EXPECT_EQ(ResourcesManager_::instance(), &registry)
            << "a core application left by an earlier test holds the process's resources";
        PaintEngine::initEngineConfiguration(SystemInfo::OpenGlInfo {}, {}, 8 * PaintEngine::kGiB);
        ScriptServices::create();
        ScriptServices::registerService(std::make_unique<ProjectService>());
        engine.setupModules(QUrl::fromLocalFile(dir.filePath("main.qml")), QStringLiteral("projects"));
        // Scripts get the folder twice: "dir" as a plain path and "dirUrl" as a file URL. The rows
        // use the pair to show which form a function takes, for example saveAsCopy(dir + '/c.tlp')
        // is refused where a dirUrl path is accepted.
        engine.qmlEngine()->globalObject().setProperty("dir", dir.path());
        engine.qmlEngine()->globalObject().setProperty("dirUrl", QUrl::fromLocalFile(dir.path()).toString());
        // One byte of content is enough, as the creation checks are exercised on existence and
        // extension. notatemplate.tlt has the right extension but no valid content. Names such as
        // missing.obj, gone.png and none.tlt must not be added here, because rows rely on their
        // absence.
        for (const char* name : { "mesh.obj", "MESH.FBX", "mesh.stl", "mesh.abc", "map.png", "notatemplate.tlt" })
            touch(name);
    }
    ~ProjectScriptTest() override
    {
        // The project has to be closed first, while the services and the core it belongs to still
        // exist.
        closeAny();
        ScriptServices::destroy();
        App::destroyInstance();
    }
    void touch(const QString& name)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
    // Does nothing without a project, so it can be called in any state, including from teardown
    // and twice in a row.
    void closeAny()
    {
        if (!core->project())
            return;
        // Closing is done from the locked state, so a loaded project is locked first; one that is
        // already locked goes straight to the close.
        if (core->state() == App::PROJECT_LOADED)
            core->doAction(App::LOCK_PROJECT);
        core->doAction(App::CLOSE_PROJECT);
    }
    // Brings the core to the wanted state from any other by building a new project and saving it
    // as p.tlp, so a loaded project is named "p" and has nothing to save. A failed ASSERT here
    // returns from this helper only; the calling test carries on and reports its own mismatches.
    void start(Start state)
    {
        closeAny();
        ASSERT_TRUE(core->createProject(QString()));
        // The lock must come before the save, since the core refuses to save an unlocked project.
        ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
        ASSERT_TRUE(core->saveProject(dir.filePath("p.tlp")));
        if (state == Start::Closed) {
            ASSERT_TRUE(core->doAction(App::CLOSE_PROJECT));
            return;
        }
        // Locked needs no step of its own: the project is still locked from the save above.
        if (state == Start::Loaded) {
            ASSERT_TRUE(core->doAction(App::UNLOCK_PROJECT));
        }
    }
    // The value or the thrown "name: message", with $dir standing for the test's folder.
    QString run(const QString& program)
    {
        // A script exception does not reach C++ as one; evaluate() returns it as an error value,
        // which isError() detects. A function that returns nothing yields the text "undefined",
        // which is what the tests expect for success.
        const QJSValue value = engine.qmlEngine()->evaluate(program);
        const QString text = value.isError()
            ? value.property("name").toString() + ": " + value.property("message").toString()
            : value.toString();
        return QString(text).replace(dir.path(), QStringLiteral("$dir"));
    }

    QTemporaryDir dir { testTempDir() + "/project-XXXXXX" };
    ResourcesManager_ registry; // before the core application, which would make its own
    // Not owned through this pointer: the fixture's destructor ends the instance with
    // destroyInstance().
    App* core = App::instance();
    ScriptEngine engine;
};

} // namespace

// Each row is one script call made from a freshly prepared state, checked for its result and for
// the state it leaves. Core state does not carry over between rows, but saved files stay in the
// folder, and the checks after the loop depend on that.
TEST_F(ProjectScriptTest, EveryFunctionInEveryState)
{
    const struct
    {
        const char* call;
        Start state;
        const char* result;
        // State number expected after the call: close() from Loaded gives 0, while from Locked it
        // throws and leaves 2.
        int after;
    } rows[] = {
        { "qvx.project.isOpen()", Start::Closed, "false", 0 },
        { "qvx.project.isOpen()", Start::Loaded, "true", 1 },
        { "qvx.project.isOpen()", Start::Locked, "true", 2 },
        { "qvx.project.close()", Start::Closed, "ProjectError: can't close, no project loaded", 0 },
        { "qvx.project.close()", Start::Loaded, "undefined", 0 },
        { "qvx.project.close()", Start::Locked, "ProjectError: can't close, no project loaded", 2 },
        { "qvx.project.saveAndClose()", Start::Closed, "ProjectError: can't save and close, no project loaded", 0 },
        { "qvx.project.saveAndClose(qvx.project.SaveMode.Full)", Start::Loaded, "undefined", 0 },
        { "qvx.project.saveAndClose()", Start::Locked, "ProjectError: can't save and close, no project loaded", 2 },
        { "qvx.project.open(dirUrl + '/p.tlp')", Start::Closed, "undefined", 1 },
        { "qvx.project.open(dirUrl + '/missing.tlp')", Start::Closed,
            "ProjectError: failed to open file://$dir/missing.tlp", 0 },
        { "qvx.project.open(dirUrl + '/missing.tlp')", Start::Loaded, "undefined", 1 },
        { "qvx.project.open(dirUrl + '/missing.tlp')", Start::Locked, "undefined", 2 },
        { "qvx.project.url()", Start::Closed, "ProjectError: failed to retrieve project url", 0 },
        { "qvx.project.url()", Start::Loaded, "file://$dir/p.tlp", 1 },
        { "qvx.project.url()", Start::Locked, "file://$dir/p.tlp", 2 },
        { "qvx.project.name()", Start::Closed, "ProjectError: no project opened", 0 },
        { "qvx.project.name()", Start::Loaded, "p", 1 },
        { "qvx.project.needSaving()", Start::Closed, "ProjectError: no project opened", 0 },
        { "qvx.project.needSaving()", Start::Loaded, "false", 1 },
        { "qvx.project.save()", Start::Closed, "ProjectError: can't save, no project loaded", 0 },
        { "qvx.project.save()", Start::Loaded, "undefined", 1 },
        { "qvx.project.save('', qvx.project.SaveMode.Full)", Start::Loaded, "undefined", 1 },
        { "qvx.project.save(dirUrl + '/new/deeper/q.tlp')", Start::Loaded, "undefined", 1 },
        // A plain path is not a file URL: refused rather than saved in place.
        { "qvx.project.save(dir + '/plain.tlp')", Start::Loaded, "ProjectError: Failed to save $dir/plain.tlp", 1 },
        { "qvx.project.save()", Start::Locked, "ProjectError: can't save, no project loaded", 2 },
        { "qvx.project.saveAsCopy(dirUrl + '/c.tlp')", Start::Closed, "ProjectError: Can't save, no project loaded",
            0 },
        { "qvx.project.saveAsCopy(dirUrl + '/one/two/c.tlp')", Start::Loaded, "undefined", 1 },
        { "qvx.project.saveAsCopy(dir + '/c.tlp')", Start::Loaded, "ProjectError: Failed to save copy $dir/c.tlp", 1 },
        { "qvx.project.saveAsTemplate(dirUrl + '/t.tlt')", Start::Closed, "ProjectError: Can't save, no project loaded",
            0 },
        { "qvx.project.saveAsTemplate(dirUrl + '/t.TLT')", Start::Loaded,
            "ProjectError: Invalid file extension, the template url 'file://$dir/t.TLT' must have 'tlt' as "
            "extension\nFailed to save template file://$dir/t.TLT",
            1 },
        { "qvx.project.saveAsTemplate(dirUrl + '/t.tlt')", Start::Loaded,
            "ProjectError: Invalid data path, the texture set '' can't be found in the document\nFailed to save "
            "template file://$dir/t.tlt",
            1 },
        { "qvx.project.saveAsTemplate(dirUrl + '/t.tlt', 'Body')", Start::Loaded,
            "ProjectError: Invalid data path, the texture set 'Body' can't be found in the document\nFailed to save "
            "template file://$dir/t.tlt",
            1 },
        { "qvx.project.lastImportedMeshUrl()", Start::Closed,
            "ProjectError: Can't retrieve mesh url. No project loaded", 0 },
        { "qvx.project.lastImportedMeshUrl()", Start::Loaded, "ProjectError: Can't retrieve mesh url", 1 },
        { "qvx.project.exportMesh(dirUrl + '/m.obj')", Start::Closed, "ProjectError: A project must be opened", 0 },
        { "qvx.project.exportMesh(dir + '/m.obj')", Start::Loaded,
            "ProjectError: Invalid URL parameter: it must be a local file URL.\n$dir/m.obj", 1 },
        { "qvx.project.create(dirUrl + '/mesh.obj')", Start::Loaded,
            "ProjectError: Can't create a new project because one is already opened", 1 },
        { "qvx.project.create(dirUrl + '/mesh.obj')", Start::Locked,
            "ProjectError: Can't create a new project because one is already opened", 2 },
        { "qvx.project.settings.keys()", Start::Closed, "ProjectError: A project must be opened", 0 },
        { "qvx.project.settings.setValue('k', 3); qvx.project.settings.value('k', 0)", Start::Loaded, "3", 1 },
    };
    for (const auto& row : rows) {
        // Also closes whatever the previous row left open, for example after an open() that
        // succeeded.
        start(row.state);
        EXPECT_EQ(run(row.call).toStdString(), row.result) << row.call << " from " << stateName(int(row.state));
        // Compares names rather than numbers so that a failure prints "loaded" instead of 1.
        EXPECT_STREQ(stateName(core->state()), stateName(row.after))
            << row.call << " from " << stateName(int(row.state));
    }
    // Neither parent folder existed before, so these two files show that save and saveAsCopy
    // create the missing folders. The two checks after them show that a refused plain path, or a
    // copy without a project, leaves no file behind.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("new/deeper/q.tlp")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("one/two/c.tlp")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("plain.tlp")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("c.tlp")));
}

// Covers the native object beneath the module. Where the module throws a ProjectError, the native
// calls answer with undefined, false or a message string. The first checks run before start(), so
// no project exists yet.
TEST_F(ProjectScriptTest, TheNativeObjectWithoutAProjectAndUnlocked)
{
    EXPECT_EQ(run("qvx_.coreAppExt.INCREMENTAL + ',' + qvx_.coreAppExt.FULL"), "0,1");
    // The module's SaveMode values must equal the native constants.
    EXPECT_EQ(run("qvx.project.SaveMode.Incremental + ',' + qvx.project.SaveMode.Full"), "0,1");
    EXPECT_EQ(run("String(qvx_.coreAppExt.needSaving())"), "undefined");
    EXPECT_EQ(run("String(qvx_.coreAppExt.projectArchiveUrl()) + String(qvx_.coreAppExt.projectArchiveName())"),
        "undefinedundefined");
    // The brackets tell an empty string from undefined, which would read "[undefined]".
    EXPECT_EQ(run("'[' + qvx_.coreAppExt.originalMeshUrl() + ']'"), "[]");
    // Saves need the lock the module takes.
    start(Start::Loaded);
    const QDateTime before = QFileInfo(dir.filePath("p.tlp")).lastModified();
    EXPECT_EQ(run("qvx_.coreAppExt.save(0)"), "false");
    EXPECT_EQ(QFileInfo(dir.filePath("p.tlp")).lastModified(), before);
    // Neither opening nor creating replaces an open project.
    EXPECT_EQ(run("qvx_.coreAppExt.loadProject(dirUrl + '/p.tlp')"), "false");
    // The native call returns its error as a string instead of throwing, and returns undefined on
    // success.
    EXPECT_EQ(run("qvx_.coreAppExt.createProject(dirUrl + '/mesh.obj', [], '', undefined)"),
        "Can't create a new project because one is already opened");
    // The script engine picks the overload by its arguments.
    EXPECT_EQ(run("qvx_.coreAppExt.save('', 0)"), "false");

    // A failed save-and-close keeps the project open, unlocked: nothing is lost.
    ASSERT_TRUE(QFile::remove(dir.filePath("p.tlp")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("p.tlp"))); // a folder where the file goes: the save fails
    EXPECT_EQ(run("qvx.project.saveAndClose()"), "ProjectError: Save failed");
    EXPECT_EQ(core->state(), App::PROJECT_LOADED);
}

TEST_F(ProjectScriptTest, OpeningSetsAutoUpdateAndKeepsTheOtherSettings)
{
    start(Start::Closed);
    // Set while no project is open. Opening must merge autoUpdate into these settings; if it
    // replaced them, exportUrl would be lost and the last check would fail.
    ProjectSettings pending;
    pending.exportUrl = QUrl::fromLocalFile(dir.filePath("exports"));
    core->setProjectSettings(pending);
    ASSERT_EQ(run("qvx.project.open(dirUrl + '/p.tlp')"), "undefined");
    EXPECT_EQ(core->projectSettings()->autoUpdate, std::optional<bool>(true));
    EXPECT_EQ(core->projectSettings()->exportUrl, pending.exportUrl);
}

// Rows follow the argument order: mesh, mesh maps, template, settings object. Arguments before the
// one under test are valid, so the message comes from that one. In the map row, map.png passes and
// gone.png stops the check before the third entry is reported.
TEST_F(ProjectScriptTest, CreationChecksInOrder)
{
    const struct
    {
        // The resolution rows separate three refusals: '2k' and true are not numbers, 1000 is not
        // a power of two, and 8192 is one (2^13) but exceeds 4096. Zero gets the range message,
        // not the power-of-two one.
        const char* call;
        const char* result;
    } rows[] = {
        { "create(dirUrl + '/missing.obj')", "meshFile file://$dir/missing.obj isn't a valid url on an existing file" },
        { "create(dir + '/mesh.obj')", "meshFile $dir/mesh.obj isn't a valid url on an existing file" },
        { "create(dirUrl + '/mesh.stl')",
            "meshFile file://$dir/mesh.stl use an unsupported file format. Supported formats are *.fbx *.abc "
            "*.obj *.dae *.ply and *.gltf." },
        { "create(dirUrl + '/mesh.obj', [dirUrl + '/map.png', dirUrl + '/gone.png', 'never tested'])",
            "mesh map file://$dir/gone.png isn't a valid url on an existing file" },
        { "create(dirUrl + '/mesh.obj', [], dirUrl + '/none.tlt')",
            "the file file://$dir/none.tlt isn't a valid template" },
        { "create(dirUrl + '/mesh.obj', [], dirUrl + '/notatemplate.tlt')",
            "the file file://$dir/notatemplate.tlt isn't a valid template" },
        { "create(dirUrl + '/mesh.obj', [], '', 3)", "The project settings must be an object" },
        { "create(dirUrl + '/mesh.obj', [], '', { normalMapFormat: 'opengl' })",
            "Invalid normalMapFormat: must be a string within ['DirectX','OpenGL']" },
        { "create(dirUrl + '/mesh.obj', [], '', { tangentSpaceMode: 1 })",
            "Invalid tangentSpaceMode: must be a string within ['perFragment','perVertex']" },
        { "create(dirUrl + '/mesh.obj', [], '', { resolution: '2k' })", "Invalid resolution: must be a number" },
        { "create(dirUrl + '/mesh.obj', [], '', { resolution: true })", "Invalid resolution: must be a number" },
        { "create(dirUrl + '/mesh.obj', [], '', { resolution: 1000 })", "Invalid resolution: must be power of two" },
        { "create(dirUrl + '/mesh.obj', [], '', { resolution: 8192 })",
            "Invalid resolution: must be a power of two between [128,4096]" },
        { "create(dirUrl + '/mesh.obj', [], '', { resolution: 0 })",
            "Invalid resolution: must be a power of two between [128,4096]" },
        { "create(dirUrl + '/mesh.obj', [], '', { splitMaterialsByUDIM: 'true' })",
            "Invalid splitMaterialsByUDIM: must be a boolean" },
        { "create(dirUrl + '/mesh.obj', [], '', { exportUrl: dir })", "Invalid exportUrl: must be an url" },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(run(QStringLiteral("qvx.project.%1").arg(row.call)).toStdString(),
            std::string("ProjectError: ") + row.result);
        // A refused creation must leave no project, which is also why these rows need no start()
        // between them.
        EXPECT_EQ(core->state(), App::PROJECT_CLOSED) << row.call;
    }
}

TEST_F(ProjectScriptTest, CreationHandsTheSettingsToTheCore)
{
    ProjectSettings seen;
    // The slot copies the settings each time a project opens, so "seen" describes the latest one.
    // It refers to a local variable, so no project may be opened after the test body ends;
    // teardown only closes.
    QObject::connect(core, &App::projectOpened, [this, &seen] { seen = *core->projectSettings(); });
    // Shows what creation tolerates: an upper-case mesh extension, a resolution given as a numeric
    // string, an export folder that does not exist yet, and an unknown key.
    EXPECT_EQ(run("String(qvx_.coreAppExt.createProject(dirUrl + '/MESH.FBX', [dirUrl + '/map.png'], '', {"
                  " normalMapFormat: 'DirectX', tangentSpaceMode: 'perFragment', resolution: '2048',"
                  " splitMaterialsByUDIM: true, exportUrl: dirUrl + '/out', other: 1 }))"),
        "undefined");
    EXPECT_EQ(core->state(), App::PROJECT_LOADED);
    EXPECT_TRUE(core->projectArchiveUrl().toString().contains("new_project_")) << "a new project, no template";
    EXPECT_EQ(run("qvx.project.name()"), "Untitled");
    EXPECT_EQ(seen.meshUrl, QUrl::fromLocalFile(dir.filePath("MESH.FBX")));
    EXPECT_EQ(seen.meshMaps, QList<QUrl>({ QUrl::fromLocalFile(dir.filePath("map.png")) }));
    EXPECT_EQ(seen.normalMapFormat, std::optional<int>(1));
    EXPECT_EQ(seen.tangentSpaceMode, std::optional<int>(1));
    // The resolution is kept as its base-2 logarithm: 2048 is 2^11.
    EXPECT_EQ(seen.defaultTextureResolution, std::optional<int>(11));
    EXPECT_EQ(seen.splitMaterialsPerUDIM, std::optional<bool>(true));
    EXPECT_EQ(seen.exportUrl, QUrl::fromLocalFile(dir.filePath("out")));
    EXPECT_EQ(seen.autoUpdate, std::optional<bool>(true));

    // A string or number of mesh maps is no list: none.
    closeAny();
    // An undefined template and null settings count as not given, so creation succeeds and
    // normalMapFormat stays unset.
    EXPECT_EQ(run("qvx.project.create(dirUrl + '/mesh.obj', 'map.png', undefined, null)"), "undefined");
    EXPECT_EQ(seen.meshMaps, QList<QUrl>());
    EXPECT_FALSE(seen.normalMapFormat.has_value());

    // A project template is read first, read-only, and the object applied last.
    closeAny();
    start(Start::Closed);
    // Supplies the settings read from the template. It is connected after start() has written
    // p.tlp, so it plays no part in making that file.
    QObject::connect(core, &App::loadProjectSettings, [](const AbstractArchive& archive, ProjectSettings* out) {
        EXPECT_TRUE(archive.isReadOnly());
        out->normalMapFormat = 0;
        out->tangentSpaceMode = 0;
        out->meshMaps = QList<QUrl>({ QUrl("file:///from/template.png") });
    });
    // The lambda's QFile closes on return, so the template is not held open while the project is
    // created from it.
    const QByteArray before = [this] {
        QFile file(dir.filePath("p.tlp"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    EXPECT_EQ(run("String(qvx_.coreAppExt.createProject(dirUrl + '/mesh.obj', [], dirUrl + '/p.tlp',"
                  " { tangentSpaceMode: 'perFragment' }))"),
        "undefined");
    // The template's 0 survives because the script object does not name this setting.
    // tangentSpaceMode goes from the template's 0 to the object's 1, and the empty list argument
    // replaces the template's mesh map.
    EXPECT_EQ(seen.normalMapFormat, std::optional<int>(0));
    EXPECT_EQ(seen.tangentSpaceMode, std::optional<int>(1));
    EXPECT_EQ(seen.meshMaps, QList<QUrl>());
    // Closing first means the comparison also covers anything written to the template during
    // close.
    closeAny();
    QFile file(dir.filePath("p.tlp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the template file is untouched";
    file.close();

    // A core that cannot create the project is reported, not answered as success.
    const QString doomed = dir.filePath("doomed.tlp");
    ASSERT_TRUE(QFile::copy(dir.filePath("p.tlp"), doomed));
    // Deletes the template while its settings are being read: it still exists when the arguments
    // are checked, so the call gets past "isn't a valid template" and fails in the creation
    // itself.
    QObject::connect(core, &App::loadProjectSettings, [doomed] { QFile::remove(doomed); });
    EXPECT_EQ(run("qvx.project.create(dirUrl + '/mesh.obj', [], dirUrl + '/doomed.tlp')"),
        "ProjectError: Failed to create the project.");
    EXPECT_EQ(core->state(), App::PROJECT_CLOSED);
}

TEST_F(ProjectScriptTest, TheProjectsMeshItsSourceAndItsExport)
{
    QFile obj(dir.filePath("quad.obj"));
    ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
    // Four vertices and two triangles sharing the edge 1-3; OBJ indices start at 1.
    obj.write("v 1 2 3\nv 3 2 3\nv 3 6 3\nv 1 6 7\nf 1 2 3\nf 1 3 4\n");
    obj.close();
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    ResourceContext* meshes = registry.createContext(QStringLiteral("meshes"), &folder);
    Owner<ResourceScene> scene
        = ownResource(new ResourceScene(QStringLiteral("quad.obj"), QUrl::fromLocalFile(obj.fileName()), meshes));
    // This file does not exist. The test expects this recorded address back, not the path of
    // quad.obj, so the answer must come from the metadata.
    const QUrl origin = QUrl::fromLocalFile(dir.filePath("imported/from/here.obj"));
    scene->setMetaData(MetaDataKeys::originUrl(), origin);
    K7AppState::instance()->setSceneUrl(QStringLiteral("resource://meshes/quad.obj"));

    start(Start::Loaded);
    EXPECT_EQ(run("qvx.project.lastImportedMeshUrl()").toStdString(), "file://$dir/imported/from/here.obj");
    // The "out" folder is not created beforehand, so the export has to make it.
    for (const char* name : { "out/quad.obj", "out/quad.dae", "out/quad.ply" }) {
        EXPECT_EQ(run(QStringLiteral("qvx.project.exportMesh(dirUrl + '/%1')").arg(name)), "undefined") << name;
        QProcess assimp;
        // Reads the export back with the assimp command-line tool, which must be on the PATH. If
        // it cannot start or takes over 20 seconds, waitForFinished() returns false and the test
        // stops.
        assimp.start(QStringLiteral("assimp"), { QStringLiteral("info"), dir.filePath(name) });
        ASSERT_TRUE(assimp.waitForFinished(20000));
        EXPECT_EQ(assimp.exitCode(), 0) << name;
        EXPECT_TRUE(assimp.readAllStandardOutput().contains("Meshes:")) << name;
    }
    EXPECT_EQ(run("qvx.project.exportMesh(dirUrl + '/out/quad.stl')"),
        "ProjectError: Couldn't find an exporter for stl format.");
    // With the scene address cleared and the project still open, the call fails just as it does
    // for a loaded project that has no mesh.
    K7AppState::instance()->setSceneUrl(QString());
    EXPECT_EQ(run("qvx.project.lastImportedMeshUrl()"), "ProjectError: Can't retrieve mesh url");
}
