// Shader instances of the display settings and the texture-set controller that creates, copies and removes
// them: names, the indexes the texture sets keep, the path-tracer materials at the same indexes, the
// per-instance histories, the import of shader definitions.

#include "FakeIRayService.h"
#include "GuiFixture.h"
#include "PaintEditorTestSupport.h"
#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveSchemes.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "painteditor/src/DisplaySettingsServices.h"
#include "painteditor/src/TextureSetsController.h"
#include "painteditor/src/ViewerSettings.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDocument.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>
#include <QVariantMap>
#include <vector>

namespace Qvx::test {
namespace {

// Sets up two separate data trees. Texture sets live in `document` and refer to shader instances
// by index through shaderId; the instances themselves are in the Material settings of `dock`. The
// tests check that the two stay in step.
class ShaderInstancesTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Mounted only if nothing serves the scheme yet. qtScheme_ then holds this fixture's own
        // mount, and stays empty otherwise, so the teardown leaves a foreign one alone.
        if (!AbstractArchive::mountedArchiveAt(QUrl(QStringLiteral("qt:///"))))
            qtScheme_ = createQtScheme();
        paint = std::make_unique<DataContext>();
        document = paint->createObject("DataDocument");
        paint->setRoot(document);
        // The document is in the application state before the dock is made and the project opened.
        K7AppState::instance()->setDocument(document);
        dock = std::make_unique<ViewerSettings>();
        openProject({});
        dock->onProjectOpened(project.get(), nullptr);
        // The result is dropped on purpose: the import tests compare the whole list of logged
        // lines, and those of the setup must not be among them.
        logged(QStringLiteral("Viewer settings"));
    }
    void TearDown() override
    {
        // The dock goes first, while the document still exists. The application state and the
        // local handle then let go of the document before the context that holds it is destroyed.
        dock.reset();
        K7AppState::instance()->setDocument(Object());
        document = Object();
        paint.reset();
        qtScheme_.reset();
        DocumentFixture::TearDown();
    }

    // Texture sets "t0", "t1", ... using these instances.
    void addTextureSets(const std::vector<uint64_t>& shaderIds, bool used = true)
    {
        // The name comes from the current number of sets, so a second call carries on the
        // numbering instead of starting at "t0" again.
        for (uint64_t id : shaderIds) {
            Object textureSet = paint->createObject("DataMaterial");
            textureSet.setPrimitive(
                "sceneMaterialName", Primitive("t" + std::to_string(document.arraySize("materials"))));
            textureSet.setPrimitive("shaderId", Primitive(id));
            document.appendObject("materials", textureSet);
            MaterialPresenter(textureSet).setUsed(used);
        }
    }
    // Reads the ids in document order, one for each texture set.
    std::vector<uint64_t> shaderIds() const
    {
        std::vector<uint64_t> ids;
        for (size_t i = 0, n = document.arraySize("materials"); i < n; ++i)
            ids.push_back(MaterialPresenter(document.getObjectAt("materials", int32_t(i))).shaderId());
        return ids;
    }
    // The instances renamed "s0", "s1", ... up to `count` of them.
    void makeInstances(int count)
    {
        Object material = dock->settingsData(Material);
        // Copies the first instance until there are enough. Instances beyond `count` are neither
        // removed nor renamed.
        while (int(material.arraySize("shaders")) < count)
            dock->copyShaderInstance(0);
        for (int i = 0; i < count; ++i)
            material.getObjectAt("shaders", i).setPrimitive("name", Primitive("s" + std::to_string(i)));
    }
    QStringList names() const { return dock->shaderInstanceNames(); }

    std::unique_ptr<DataContext> paint;
    Object document;
    std::unique_ptr<ViewerSettings> dock;

private:
    std::unique_ptr<AbstractArchive> qtScheme_;
};

// Copies are appended at the end, and the path tracer's list grows along with the instances so
// that the same index means the same shader in both.
TEST_F(ShaderInstancesTest, CopiesAreNamedAfterTheirOriginalAndTheirPathTracerMaterialFollows)
{
    FakeIRayService iray(1);
    // A null history: the controller's changes make no undo steps.
    TextureSetsController controller(nullptr);
    addTextureSets({ 0 });
    ASSERT_EQ(names(), QStringList { "Main shader" });

    controller.on_copy_shader_requested(dock.get(), &iray, 0);
    controller.on_copy_shader_requested(dock.get(), &iray, 0);
    // Index 2 is itself a copy, so its copy carries the suffix twice. Equal names, like those of
    // the first two copies, are left as they are.
    controller.on_copy_shader_requested(dock.get(), &iray, 2);
    EXPECT_EQ(names(),
        (QStringList { "Main shader", "Main shader (Copy)", "Main shader (Copy)", "Main shader (Copy) (Copy)" }));
    // Every entry descends from the single material "m0", so the four names are equal; it is the
    // count that shows the lists kept pace.
    EXPECT_EQ(iray.mdlNames(), (QStringList { "m0", "m0", "m0", "m0" }));
    const Object material = dock->settingsData(Material);
    // A copy is an object of its own that refers to the same shader.
    EXPECT_NE(material.getObjectAt("shaders", 1).uid(), material.getObjectAt("shaders", 0).uid());
    EXPECT_EQ(material.getObjectAt("shaders", 1).getByteArray("shaderUrl"),
        material.getObjectAt("shaders", 0).getByteArray("shaderUrl"));
    // Copying appends, so the index kept by the texture set still means the original.
    EXPECT_EQ(shaderIds(), std::vector<uint64_t> { 0 });
    // There are four instances, so index 9 is refused with an exception rather than ignored.
    EXPECT_THROW(dock->copyShaderInstance(9), DataException);
}

// One removal: the shader index of each texture set before and after, and the index of the
// instance taken out.
struct RemoveCase
{
    const char* name;
    std::vector<uint64_t> before;
    uint64_t removed;
    std::vector<uint64_t> after;
};

// Found by GoogleTest through argument-dependent lookup; a failing case prints its name instead of
// raw bytes.
void PrintTo(const RemoveCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShaderRemoval : public ShaderInstancesTest, public ::testing::WithParamInterface<RemoveCase>
{
};

// An id above the removed index falls by one to follow its instance. An id equal to it falls by
// one as well, to the instance before, except that 0 stays 0.
TEST_P(ShaderRemoval, TextureSetsFollowTheirInstanceAndOneUndoPutsEverythingBack)
{
    const RemoveCase& c = GetParam();
    // Four materials, "m0" to "m3", one for each of the four instances made next.
    FakeIRayService iray(4);
    makeInstances(4);
    addTextureSets(c.before);
    QUndoStack* history = K7AppState::instance()->undoStack();
    TextureSetsController controller(history);
    const QStringList allNames { "s0", "s1", "s2", "s3" };
    const QStringList allMdls { "m0", "m1", "m2", "m3" };

    controller.on_remove_shader_requested(dock.get(), &iray, c.removed);
    // The expected names and materials come from taking the same index out of both lists, which is
    // the rule being tested.
    QStringList shortNames = allNames;
    shortNames.removeAt(int(c.removed));
    QStringList shortMdls = allMdls;
    shortMdls.removeAt(int(c.removed));
    EXPECT_EQ(shaderIds(), c.after);
    EXPECT_EQ(names(), shortNames);
    EXPECT_EQ(iray.mdlNames(), shortMdls);
    // The removal, the new indexes and the path tracer's change are a single step. It also shows
    // that the preparation above left nothing in this history.
    ASSERT_EQ(history->count(), 1);
    EXPECT_EQ(history->text(0), QStringLiteral("Remove shader instance"));

    // One undo has to bring back the instance at its old index together with the ids, or the
    // texture sets would point at the wrong shader.
    history->undo();
    EXPECT_EQ(shaderIds(), c.before);
    EXPECT_EQ(names(), allNames);
    EXPECT_EQ(iray.mdlNames(), allMdls);
    history->redo();
    EXPECT_EQ(shaderIds(), c.after);
    EXPECT_EQ(names(), shortNames);
}

// In "middle" instance 2 goes: the sets using 0 and 1 are unaffected, the one using 2 falls back
// to 1 and the one using 3 follows its instance to 2. In "first" the set using 0 stays at 0, which
// now means the former instance 1. In "unused" no set loses its shader, but the ids 2 and 3 still
// move down.
INSTANTIATE_TEST_SUITE_P(Indexes, ShaderRemoval,
    ::testing::Values(RemoveCase { "middle", { 0, 1, 2, 3 }, 2, { 0, 1, 1, 2 } },
        RemoveCase { "first", { 0, 1, 2, 3 }, 0, { 0, 0, 1, 2 } },
        RemoveCase { "last", { 3, 2, 1, 0 }, 3, { 2, 2, 1, 0 } },
        RemoveCase { "unused", { 0, 2, 3, 3 }, 1, { 0, 1, 2, 2 } }),
    [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.name); });

TEST_F(ShaderInstancesTest, ARemovalWithoutHistoryMarksTheProjectAndRefusesABadIndex)
{
    makeInstances(2);
    addTextureSets({ 1 });
    // Clears the modified mark left by the preparation, so the check below answers for the removal
    // alone.
    K7AppState::instance()->markSaved();
    TextureSetsController controller(nullptr);
    // No path tracer: only the instances and the indexes change.
    controller.on_remove_shader_requested(dock.get(), nullptr, 0);
    EXPECT_EQ(names(), QStringList { "s1" });
    // The set used instance 1, which is at index 0 now.
    EXPECT_EQ(shaderIds(), std::vector<uint64_t> { 0 });
    EXPECT_TRUE(K7AppState::instance()->isModified());
    // The controller was given no history, and it must not turn to the application's own stack
    // instead.
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), 0);

    // The bad index is refused before anything changes, as the unchanged names confirm.
    EXPECT_THROW(controller.on_remove_shader_requested(dock.get(), nullptr, 5), DataException);
    EXPECT_EQ(names(), QStringList { "s1" });
}

// Whoever keeps something per index has to reload the indexes whose instance changed. Removing 1
// of four moves the old 2 and 3 to 1 and 2; index 0 is untouched and not announced.
TEST_F(ShaderInstancesTest, RemovingAnInstanceAnnouncesTheOnesThatMovedDown)
{
    makeInstances(4);
    // Made after the instances, so the signals of making them are not counted.
    QSignalSpy changed(dock.get(), &ViewerSettings::shaderChanged);
    dock->removeShaderInstance(1);
    std::vector<QVXUInt64> announced;
    for (const QList<QVariant>& arguments : changed)
        announced.push_back(arguments.at(0).value<QVXUInt64>());
    EXPECT_EQ(announced, (std::vector<QVXUInt64> { 1, 2 }));
    EXPECT_EQ(names(), (QStringList { "s0", "s2", "s3" }));
    // Three instances are left, so 3 is just past the end.
    EXPECT_THROW(dock->removeShaderInstance(3), DataException);
}

// Histories belong to instances, not to indexes, so the same stack has to be found again wherever
// its instance moves.
TEST_F(ShaderInstancesTest, EachInstanceKeepsItsOwnHistoryWhileOthersComeAndGo)
{
    makeInstances(3);
    // Kept as a pointer and used for its identity in the checks that follow.
    QUndoStack* second = dock->shaderUndoStack(1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(dock->shaderUndoStack(0), second);
    // Asking for the history of an index past the end gives null, where copying or removing there
    // throws.
    EXPECT_EQ(dock->shaderUndoStack(3), nullptr);

    dock->removeShaderInstance(0);
    // The former instance 1 has moved to index 0 and brought its history along.
    EXPECT_EQ(dock->shaderUndoStack(0), second);
    // The copy is appended at index 2 with a history of its own, and the others keep theirs.
    dock->copyShaderInstance(1);
    EXPECT_EQ(dock->shaderUndoStack(0), second);
    EXPECT_NE(dock->shaderUndoStack(2), nullptr);

    dock->onProjectAboutToClose();
    // Closing the project drops the histories and the instances together.
    EXPECT_EQ(dock->shaderUndoStack(0), nullptr);
    EXPECT_TRUE(names().isEmpty());
}

// The shader controller writes to the history of the instance used by the edited texture set. The
// dock has to follow when another stack is edited, when the set changes its instance and when an
// instance is removed.
TEST_F(ShaderInstancesTest, TheEditedTextureSetsInstanceGetsTheControllersHistory)
{
    makeInstances(2);
    addTextureSets({ 1 });
    Object stack = paint->createObject("DataMaterialStack");
    document.getObjectAt("materials", 0).appendObject("stacks", stack);
    K7AppState::instance()->setEditedStack(stack);
    QSignalSpy shown(dock.get(), &ViewerSettings::settingsChanged);
    // Called directly; the stack leads to its texture set, whose shaderId of 1 picks the second
    // instance.
    dock->onEditedStackChanged(stack);
    EXPECT_EQ(dock->shaderController()->undoStack(), dock->shaderUndoStack(1));
    // At least one signal is needed; how often the settings are refreshed is left open.
    EXPECT_GE(shown.count(), 1);

    // The texture set takes the other instance: the controller follows.
    document.getObjectAt("materials", 0).setPrimitive("shaderId", Primitive(uint64_t(0)));
    EXPECT_EQ(dock->shaderController()->undoStack(), dock->shaderUndoStack(0));

    // An index beyond the list keeps what was shown and logs the data exception.
    QtMessageCapture debug;
    // There are two instances, so 7 has no history to switch to. The exception is caught and
    // logged, and the controller stays on instance 0.
    document.getObjectAt("materials", 0).setPrimitive("shaderId", Primitive(uint64_t(7)));
    EXPECT_EQ(dock->shaderController()->undoStack(), dock->shaderUndoStack(0));
    const QStringList lines = debug.taken();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QLatin1String("Out of bounds"))) << lines[0].toStdString();

    // A removed instance's history leaves the controller.
    document.getObjectAt("materials", 0).setPrimitive("shaderId", Primitive(uint64_t(0)));
    dock->removeShaderInstance(0);
    // Checked separately, since two null pointers would pass the comparison that follows.
    EXPECT_NE(dock->shaderController()->undoStack(), nullptr);
    EXPECT_EQ(dock->shaderController()->undoStack(), dock->shaderUndoStack(0));
}

// A definition may name its shader in several ways, and they must lead to the same resource. What
// can't be found gives null and creates nothing.
TEST_F(ShaderInstancesTest, DefinitionsNameTheirShaderByNameLabelOrUrl)
{
    TextureSetsController controller(nullptr);
    ResourceShader* shader = dock->defaultShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(TextureSetsController::findShaderResource(QStringLiteral("pbr-metal-rough")), shader);
    EXPECT_EQ(TextureSetsController::findShaderResource(shader->label()), shader);
    EXPECT_EQ(TextureSetsController::findShaderResource(ViewerSettings::DefaultShaderUrl), shader);
    EXPECT_EQ(
        TextureSetsController::findShaderResource(QString::fromStdString(shader->resourceUrl().toStdString())), shader);
    // An unknown URL and an unknown name both give null rather than the default shader.
    EXPECT_EQ(TextureSetsController::findShaderResource(QStringLiteral("resource://viewer/none")), nullptr);
    EXPECT_EQ(TextureSetsController::findShaderResource(QStringLiteral("none")), nullptr);

    // An outdated match is taken only when nothing else matches.
    shader->setOutdated(true);
    EXPECT_EQ(TextureSetsController::findShaderResource(QStringLiteral("pbr-metal-rough")), shader);
    // Put back so that the rest of the test works with a current shader.
    shader->setOutdated(false);

    // The instance's name is taken from "shaderInstance", not from the shader.
    controller.on_create_shader_requested(
        dock.get(), nullptr, QVariantMap { { "shader", "pbr-metal-rough" }, { "shaderInstance", "Made" } });
    // An unknown shader and, below, an empty definition are passed over without an exception. Just
    // "Made" is added.
    controller.on_create_shader_requested(dock.get(), nullptr, QVariantMap { { "shader", "none" } });
    controller.on_create_shader_requested(dock.get(), nullptr, QVariantMap {});
    EXPECT_EQ(names(), (QStringList { "Main shader", "Made" }));
    const Object made = dock->settingsData(Material).getObjectAt("shaders", 1);
    EXPECT_EQ(made.getByteArray("shaderUrl"), shader->resourceUrl().toStdString());
    // A created instance has its display and tessellation object at once, like one that comes with
    // the project.
    EXPECT_TRUE(made.getObject("dispTess").isValid());
    EXPECT_EQ(dock->shaderResource(1), shader);
}

// A shader panel's controller: records the shaders it is asked to apply and writes their URL.
class RecordingShaderController : public DataController
{
    Q_OBJECT

public:
    using DataController::DataController;
    // One pair per request in order of arrival: the shader's data, then the path-tracer
    // material's, which may be null.
    std::vector<std::pair<Object, Object>> applied;

public slots:
    // Noting the request is not enough: the URL has to be written, because the dock finds an
    // instance's shader resource through its data.
    void on_set_shader_requested(Object shaderData, Object mdlData, ResourceShader* resourceShader)
    {
        applied.emplace_back(shaderData, mdlData);
        modifier()->setPrimitive(
            shaderData, QStringLiteral("shaderUrl"), Primitive(resourceShader->resourceUrl().toStdString()));
    }
};

TEST_F(ShaderInstancesTest, AnInstalledShaderControllerAppliesTheShaders)
{
    RecordingShaderController* recording = nullptr;
    // The factory captures a local variable by reference, so it must not stay installed after this
    // test.
    DisplaySettingsServices::installed().createShaderController = [&recording](QObject* parent) {
        recording = new RecordingShaderController(nullptr, parent);
        return recording;
    };
    // The fixture's dock was made without the factory, so it is destroyed and a new one built
    // while the factory is installed.
    dock.reset();
    dock = std::make_unique<ViewerSettings>();
    // The dock asked for its controller while it was constructed, so the factory can go already.
    // Left in place it would write to a dead variable in a later test.
    DisplaySettingsServices::installed().createShaderController = {};
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(dock->shaderController(), recording);
    // The default settings' main shader.
    ASSERT_EQ(recording->applied.size(), 1u);
    // The default settings have no path-tracer material to go with the shader.
    EXPECT_TRUE(recording->applied[0].second.isNull());

    dock->onProjectOpened(project.get(), nullptr);
    FakeIRayService iray(1);
    // Returns the index of the new instance, used below to find its data.
    const int made = dock->createShaderInstance(dock->defaultShader(), iray.root.getObjectAt("mdls", 0));
    // One request came from the constructor and the rest from opening the project and creating the
    // instance. The last entry, at index 2, is the new instance's.
    ASSERT_EQ(recording->applied.size(), 3u);
    EXPECT_EQ(recording->applied[2].first, dock->settingsData(Material).getObjectAt("shaders", made));
    EXPECT_EQ(recording->applied[2].second, iray.root.getObjectAt("mdls", 0));
    EXPECT_EQ(dock->shaderResource(made), dock->defaultShader());
}

// Two versions of the shader "toon" live in one resource context. Marking the old one outdated has
// to move the instances that use it to the newer one and leave the others alone.
TEST_F(ShaderInstancesTest, ANewVersionOfAShaderSwitchesEveryInstanceOfTheOldOneInOneStep)
{
    QTemporaryDir dir;
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    ResourceContext* shelf = ResourcesManager_::instance()->createContext(QStringLiteral("shelf"), &folder);
    // Writes a small shader that differs from its sibling by one constant. The open is checked
    // with EXPECT because ASSERT returns without a value, which a lambda returning a URL doesn't
    // allow.
    const auto shaderFile = [&dir](const char* name, const char* gain) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("void shade(V2F inputs)\n{\n  albedoOutput(vec3(") + gain + "));\n}\n");
        return QUrl::fromLocalFile(file.fileName());
    };
    Owner<ResourceShader> old
        = ownShader(QStringLiteral("toon"), shaderFile("toon1.glsl", "0.5"), shelf, AbstractResource::SHADER);
    ASSERT_TRUE(old);
    makeInstances(3);
    // Instances 0 and 2 use the old version; 1 keeps the default shader and serves as the control.
    dock->setShaderResource(0, old.get());
    dock->setShaderResource(2, old.get());
    Owner<ResourceShader> current
        = ownShader(QStringLiteral("toon"), shaderFile("toon2.glsl", "0.75"), shelf, AbstractResource::SHADER);
    ASSERT_TRUE(current);
    // The checks below tell the versions apart by URL, so they would prove nothing if both were
    // equal.
    ASSERT_NE(current->resourceUrl().toStdString(), old->resourceUrl().toStdString());
    // The texture set uses instance 1, so the history in use belongs to an instance that is not
    // switched itself.
    addTextureSets({ 1 });
    Object stack = paint->createObject("DataMaterialStack");
    document.getObjectAt("materials", 0).appendObject("stacks", stack);
    K7AppState::instance()->setEditedStack(stack);
    dock->onEditedStackChanged(stack);
    QUndoStack* shown = dock->shaderUndoStack(1);
    ASSERT_EQ(dock->shaderController()->undoStack(), shown);
    const std::string other = dock->settingsData(Material).getObjectAt("shaders", 1).getByteArray("shaderUrl");

    // This call alone sets off the switch; nothing else is asked of the dock.
    old->setOutdated(true);
    const Object material = dock->settingsData(Material);
    EXPECT_EQ(material.getObjectAt("shaders", 0).getByteArray("shaderUrl"), current->resourceUrl().toStdString());
    EXPECT_EQ(material.getObjectAt("shaders", 1).getByteArray("shaderUrl"), other);
    EXPECT_EQ(material.getObjectAt("shaders", 2).getByteArray("shaderUrl"), current->resourceUrl().toStdString());
    // Both switches are one step in the history in use, not one step in the history of each
    // switched instance.
    ASSERT_EQ(shown->count(), 1);
    shown->undo();
    EXPECT_EQ(material.getObjectAt("shaders", 2).getByteArray("shaderUrl"), old->resourceUrl().toStdString());

    // The shaders belong to the shelf context, and that reads from the local archive. They are
    // released first, then the context is removed, before the archive and its folder go out of
    // scope.
    current.reset();
    old.reset();
    ResourcesManager_::instance()->removeContext(shelf);
}

// One import: the JSON, the texture sets before it, and the instances, indexes and log lines
// expected after it.
struct ImportCase
{
    const char* name;
    const char* definitions; // JSON
    std::vector<uint64_t> before;
    // Whether the scene uses the texture sets; unused ones give an import nothing to work for.
    bool used;
    QStringList expectedNames;
    std::vector<uint64_t> expectedIds;
    QStringList expectedLines;
};

void PrintTo(const ImportCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShaderImport : public ShaderInstancesTest, public ::testing::WithParamInterface<ImportCase>
{
};

// An import creates the instances, assigns them to the texture sets by name and then removes the
// created ones that no set took. The test compares the final state and the messages.
TEST_P(ShaderImport, CreatesAssignsAndDropsWhatNoTextureSetUses)
{
    const ImportCase& c = GetParam();
    addTextureSets(c.before, c.used);
    // Clears the modified mark, so the last check tells whether the import itself touched the
    // project.
    K7AppState::instance()->markSaved();
    // A JSON object becomes a map and an array a list; the last case uses the list to pass
    // something that is no description.
    const QVariant definitions = QJsonDocument::fromJson(c.definitions).toVariant();

    dock->importShaderDefinitions(definitions);
    EXPECT_EQ(names(), c.expectedNames);
    EXPECT_EQ(shaderIds(), c.expectedIds);
    EXPECT_EQ(logged(QStringLiteral("Viewer settings")), c.expectedLines);
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), 0);
    // Assignments went without history; the paint document is marked all the same.
    EXPECT_EQ(K7AppState::instance()->isModified(), c.expectedIds != c.before || c.expectedNames.size() > 1);
}

// In "unassignedImportsAreRemoved" A is created at 1 and B at 2, and "t0" takes 2. A has no user
// and goes, so B moves down to 1 and the id follows, giving 1 and 0; the log still names both. In
// "oneMissingShader" B can't be made, so "t1" stays on the main shader. Without a used texture
// set, or with an array, nothing is created or logged.
INSTANTIATE_TEST_SUITE_P(Definitions, ShaderImport,
    ::testing::Values(
        ImportCase { "oneMissingShader",
            R"({"shaders": {"A": {"shader": "pbr-metal-rough", "shaderInstance": "A"},
                            "B": {"shader": "missing", "shaderInstance": "B"}},
                "texturesets": {"t0": {"shader": "A"}, "t1": {"shader": "B"}}})",
            { 0, 0 }, true, { "Main shader", "A" }, { 1, 0 },
            { "E Error while importing the shader definition named 'B'. Check if the shader 'missing' is present in "
              "the shelf.",
                "I Shaders instances imported: 'A'" } },
        ImportCase { "unassignedImportsAreRemoved",
            R"({"shaders": {"A": {"shader": "pbr-metal-rough", "shaderInstance": "A"},
                            "B": {"shader": "pbr-metal-rough", "shaderInstance": "B"}},
                "texturesets": {"t0": {"shader": "B"}}})",
            { 0, 0 }, true, { "Main shader", "B" }, { 1, 0 }, { "I Shaders instances imported: 'A', 'B'" } },
        ImportCase { "unknownTextureSet",
            R"({"shaders": {"A": {"shader": "pbr-metal-rough", "shaderInstance": "A"}},
                "texturesets": {"nope": {"shader": "A"}}})",
            { 0 }, true, { "Main shader" }, { 0 },
            { "E The material 'nope' can't be found in the project", "I Shaders instances imported: 'A'" } },
        ImportCase { "noUsedTextureSet",
            R"({"shaders": {"A": {"shader": "pbr-metal-rough", "shaderInstance": "A"}},
                "texturesets": {"t0": {"shader": "A"}}})",
            { 0 }, false, { "Main shader" }, { 0 }, {} },
        ImportCase { "notADescription", R"([1, 2])", { 0 }, true, { "Main shader" }, { 0 }, {} }),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Qvx::test

#include "ShaderInstancesTest.moc"
