// A project made from a mesh, painted, saved in full and incrementally, reopened and saved as a template: the
// paint document and the layer-stack state document as the paint editor will hold them.

#include "PaintEntries.h"
#include "ProjectDocumentsFollower.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "data/src/DataContext.h"
#include "data/src/HashVisitor.h"
#include "data/src/Struct.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/UniformValue.h"
#include "dataviews/src/DataController.h"
#include "dataviews/src/DataMaterialController.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/src/SceneDoc.h"
#include "k7paint/tests/CubeObjFixture.h"
#include "k7script/src/DocumentTrees.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/SizeWidget.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/LayersStackStateDocument.h"
#include "painteditor/src/PaintDocument.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "utils/src/SignalConnections.h"
#include "views/src/MaterialModeParametersView.h"
#include "views/src/MaterialParametersView.h"
#include "views/src/MaterialView.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/SourceSelector.h"
#include "views/src/ViewRegistrations.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;

// Drives the application core through a project made from a cube mesh in a temporary folder, and
// compares the objects in memory with what reaches the disk. Application signals create and drop
// the two documents as projects open and close, so a test uses paint and state only between those
// events and fetches its objects again after a reload. Tests that save lock the project first,
// then have Python scripts read the file, so the check does not rest on the code that wrote it.
// The core and its state are process-wide, so they are set up and torn down around each test.
class PaintProjectEndToEnd : public ::testing::Test
{
protected:
    // The application instance must exist before the connections below are made to it, and those
    // must be in place before a test opens a project, or no document would be created for it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PaintData::registerPaintDataClasses();
        App::instance();
        K7AppState::resetInstance();
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path() + "/"), AbstractArchive::ReadOnly);
        ASSERT_TRUE(folder->mount());
        write("cube.obj", kCubeObj);
        write("cube.mtl", kCubeMtl);
        meshImport = std::make_unique<MeshImport>();
        // What the paint editor will do: its documents live from the opening of a project to its closing.
        followProjectDocuments(paint);
        // The document needs the open project, so it can be built only once this signal arrives.
        // The connection has no receiver object and captures the fixture, so it relies on TearDown
        // destroying the application before the fixture goes.
        QObject::connect(App::instance(), &App::projectOpened, [this](const ProjectOpenedFlags&) {
            state = std::make_unique<LayersStackStateDocument>(App::instance()->project());
        });
        // Dropped while the project still exists, since the document was built on it.
        QObject::connect(App::instance(), &App::projectAboutToClose, [this] { state.reset(); });
    }
    // Runs after a failed assertion too, so a project may still be open here. It is closed first,
    // while the mesh import and the documents can still react; the application goes last because
    // the steps before it may still use it.
    void TearDown() override
    {
        // The instance is tested for null because tear-down also follows a set-up that stopped
        // early.
        App* core = App::existingInstance();
        if (core && core->project()) {
            core->doAction(App::LOCK_PROJECT);
            core->doAction(App::CLOSE_PROJECT);
        }
        meshImport.reset();
        K7AppState::resetInstance();
        folder.reset();
        App::destroyInstance();
    }
    // A new project of the cube mesh, with its paint and layer-stack state documents.
    void createProjectFromCube()
    {
        ProjectSettings settings;
        settings.meshUrl = QUrl::fromLocalFile(dir.filePath("cube.obj"));
        App::instance()->setProjectSettings(settings);
        // A fatal assertion in this helper returns only from the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(App::instance()->createProject(QString()));
        // Both pointers are filled by the projectOpened handlers during the call above, so this
        // proves the signal reached them.
        ASSERT_TRUE(paint && state);
    }
    // The file is flushed and closed when the local QFile goes out of scope, so its content is
    // complete on return.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Index 0 of the default stack's items; the stack must already hold a layer.
    Object firstLayer(const Object& material) const
    {
        return MaterialPresenter(material).defaultStack().getObject("stack").getObjectAt("items", 0);
    }
    // Goes through DataModifier and the application's undo stack instead of setting the label
    // directly, so the edit leaves an undo step and makes the undo stack unclean.
    void renameLayer(const Object& material, const char* label)
    {
        DataModifier modifier(K7AppState::instance()->undoStack());
        modifier.setPrimitive(firstLayer(material), QStringLiteral("label"), Primitive(std::string(label)));
    }

    // Declared first, so it is destroyed last: the folder is removed after the members that may
    // still use files in it.
    QTemporaryDir dir;
    // Read-only view of dir. Files written there with QFile become reachable as archive paths,
    // which is how the curvature image is turned into a resource.
    std::unique_ptr<FileSystemArchive> folder;
    // Supplies the scene whose material names the tests turn into texture sets.
    std::unique_ptr<MeshImport> meshImport;
    // Null whenever no project is open, including after a load that was refused.
    std::unique_ptr<PaintDocument> paint;
    std::unique_ptr<LayersStackStateDocument> state;
};

// Two saves to one path, a reload and a template export run in sequence on the same project, so
// later steps depend on the edits made earlier.
TEST_F(PaintProjectEndToEnd, APaintedProjectIsSavedReopenedAndMadeATemplate)
{
    App* core = App::instance();
    ASSERT_NO_FATAL_FAILURE(createProjectFromCube());
    ASSERT_NE(meshImport->sceneDocument(), nullptr);
    const ResourceScene* scene = meshImport->sceneDocument()->scene();
    ASSERT_NE(scene, nullptr);
    // A QMap iterates in ascending key order, so the texture sets below are appended in key order,
    // and index 0 is the material with the lowest key.
    const QMap<uint64_t, QString> names = scene->materialNames();
    ASSERT_EQ(names.size(), 2);

    // One texture set per mesh material, as the paint editor makes them.
    Object root = paint->dataContext()->root();
    for (auto it = names.begin(); it != names.end(); ++it)
        root.appendObject("materials", paint->createMaterialFromDefault(it.key(), it.value().toUtf8()));
    const Object body = root.getObjectAt("materials", 0);
    renameLayer(body, "Edited");
    EXPECT_FALSE(K7AppState::instance()->undoStack()->isClean());
    EXPECT_EQ(paint->isModified(), 1);
    const Object bodyStack = MaterialPresenter(body).defaultStack();
    // Stores the uid of a layer in the other document. After reloading, the same lookup must still
    // match, which holds only if uids survive in both entries.
    state->stackState(bodyStack).setPrimitive("editionTargetUid", firstLayer(body).uid());

    const QString file = dir.filePath("painted.tlp");
    // One lock covers both saves and the close further down.
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core->saveProject(file));
    EXPECT_EQ(paint->isModified(), 0);
    EXPECT_EQ(state->isModified(), 0);

    // Another edit, saved incrementally into the same file.
    renameLayer(root.getObjectAt("materials", 1), "Second");
    ASSERT_TRUE(core->saveProject(file));
    EXPECT_EQ(paint->isModified(), 0);
    // Taken after the second save, so it covers both renamed layers and can be compared with the
    // reloaded tree.
    const uint64_t hash = contentHash(root, QStringList(), 0);

    const QJsonObject entries = paintEntries(file);
    const QJsonObject document = entries.value("paint/document.bin").toObject();
    const QJsonObject defaults = entries.value("paint/default_material.bin").toObject();
    const QJsonObject states = entries.value("editor/layersstackstate.bin").toObject();
    for (const QJsonObject& entry : { document, defaults, states }) {
        // An entry missing from the file reads as an empty object with magic 0, so this check also
        // proves that the entry exists; the format check alone would accept it, as 0 is expected
        // there.
        EXPECT_EQ(entry.value("magic").toDouble(), double(0x1B7C2FDD)) << QJsonDocument(entries).toJson().toStdString();
        EXPECT_EQ(entry.value("format").toInt(), 0);
    }
    EXPECT_EQ(document.value("version").toInt(), 51);
    EXPECT_EQ(defaults.value("version").toInt(), 51);
    EXPECT_EQ(states.value("version").toInt(), 2);
    EXPECT_EQ(document.value("materials").toInt(), 2);
    EXPECT_EQ(defaults.value("resolutionLog2").toArray(), (QJsonArray { 10, 10 }));
    // Only the stack whose state was asked for is listed; the second texture set has none although
    // its layer was renamed.
    EXPECT_EQ(states.value("states").toArray(), QJsonArray { double(bodyStack.uid()) });

    ASSERT_TRUE(core->doAction(App::CLOSE_PROJECT));
    // Closing released the document, so root, body and bodyStack are not used from here on; only
    // the saved hash is carried over.
    EXPECT_FALSE(paint);
    // Replaces the settings that still carry the cube's mesh URL from the creation step.
    core->setProjectSettings(ProjectSettings());
    ASSERT_TRUE(core->loadProject(file));
    ASSERT_TRUE(paint && state);
    EXPECT_EQ(contentHash(paint->dataContext()->root(), QStringList(), 0), hash);
    // Loading must not itself count as an edit, in either document.
    EXPECT_EQ(paint->isModified(), 0);
    EXPECT_EQ(state->isModified(), 0);
    const Object reopened = paint->dataContext()->root().getObjectAt("materials", 0);
    EXPECT_EQ(firstLayer(reopened).getPrimitive("label").stringValue(), "Edited");
    EXPECT_EQ(
        state->stackState(MaterialPresenter(reopened).defaultStack()).getPrimitive("editionTargetUid").uint64Value(),
        firstLayer(reopened).uid());

    // The template keeps the edited texture set's channels and resolution, and no layer-stack state.
    Object edited = paint->dataContext()->root().getObjectAt("materials", 1);
    // The resolution moves from the default 10 to 11 and one channel is removed, so the template's
    // values cannot be mistaken for untouched defaults.
    edited.setPrimitive("resolutionLog2", PaintData::Int2(11, 11));
    Object editedStack = MaterialPresenter(edited).defaultStack();
    editedStack.removeAt("channels", 0);
    // Collected after the removal, in stack order, because the template's channel array is
    // compared element by element.
    QJsonArray editedChannels;
    for (std::size_t i = 0; i < editedStack.arraySize("channels"); ++i)
        editedChannels.append(editedStack.getObjectAt("channels", int32_t(i)).getPrimitive("type").enumValue().value);
    const QString templ = dir.filePath("painted.tlt");
    // The earlier lock belonged to the project closed above; this one is for the reopened project.
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core->saveTemplate(templ, edited));
    const QJsonObject templateEntries = paintEntries(templ);
    EXPECT_FALSE(templateEntries.contains("editor/layersstackstate.bin"));
    EXPECT_EQ(templateEntries.value("paint/document.bin").toObject().value("materials").toInt(), 0);
    const QJsonObject templateDefaults = templateEntries.value("paint/default_material.bin").toObject();
    EXPECT_EQ(templateDefaults.value("channels").toArray(), editedChannels);
    EXPECT_EQ(templateDefaults.value("resolutionLog2").toArray(), (QJsonArray { 11, 11 }));

    // Reads the settings straight from the mounted archive, without opening a project. The stored
    // pair 11, 11 comes back as the single value 11.
    Hdf5Archive archive(QUrl::fromLocalFile(templ), AbstractArchive::ReadOnly);
    ASSERT_TRUE(archive.mount());
    ProjectSettings read;
    PaintDocument::loadProjectSettings(archive, &read);
    EXPECT_EQ(read.defaultTextureResolution, 11);
}

// A fill's material edited through its panels is what the saved project holds: an output moved to another
// channel by the mapping panel, then "Clear material" giving a uniform source per channel of the stack.
// A byte flipped inside the stored paint document: the open is refused with an error naming the entry, the
// file is left as it was, and the application opens the intact copy next.
TEST_F(PaintProjectEndToEnd, ADamagedPaintDocumentIsRefusedAndTheFileKept)
{
    App* core = App::instance();
    ASSERT_NO_FATAL_FAILURE(createProjectFromCube());
    const QString intact = dir.filePath("intact.tlp");
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core->saveProject(intact));
    ASSERT_TRUE(core->doAction(App::CLOSE_PROJECT));

    const QString damaged = dir.filePath("damaged.tlp");
    // The copy is taken once the project is closed, and the original stays untouched for the final
    // load.
    ASSERT_TRUE(QFile::copy(intact, damaged));
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/archive/tests/data/read_container.py"), QStringLiteral("offset"),
            damaged, PaintDocument::DocumentEntry });
    ASSERT_TRUE(reader.waitForFinished(20000));
    // Failed or unparsable script output ends up as 0 through the empty JSON object, which the
    // next assertion rejects before any byte is changed.
    const qint64 offset
        = QJsonDocument::fromJson(reader.readAllStandardOutput()).object().value("offset").toVariant().toLongLong();
    ASSERT_GT(offset, 0);
    QByteArray bytes;
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        bytes = file.readAll();
        // XOR with a non-zero mask is certain to change the byte, for example 0x41 becomes 0x61,
        // while the file keeps its length.
        bytes[int(offset) + 40] = char(bytes[int(offset) + 40] ^ 0x20);
        // Reading left the position at the end; without the seek the content would be appended
        // instead of overwritten.
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Created before the load so that messages logged during it are recorded.
    GlobalRecorder global;
    core->setProjectSettings(ProjectSettings());
    EXPECT_FALSE(core->loadProject(damaged));
    EXPECT_EQ(core->state(), App::PROJECT_CLOSED);
    EXPECT_EQ(core->project(), nullptr);
    EXPECT_FALSE(paint) << "the documents went with the refused project";
    QStringList errors;
    for (const Recorded& line : global.recorder->taken())
        if (line.severity == LogSeverity::Error)
            errors << line.message;
    // Other errors may be logged as well, but exactly one must contain this text.
    EXPECT_TRUE(errors.filter(QStringLiteral("damaged and was not opened: 'paint/document.bin'")).size() == 1)
        << errors.join('\n').toStdString();
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Compared with the bytes after the flip, so even a repair of the file would fail here.
        EXPECT_EQ(file.readAll(), bytes) << "the damaged file is not written";
    }

    // Run in the same application instance, to show that the refusal left it able to open a
    // project.
    ASSERT_TRUE(core->loadProject(intact));
    ASSERT_TRUE(paint);
    EXPECT_TRUE(paint->dataContext()->root().isValid());
}

TEST_F(PaintProjectEndToEnd, AFillsMaterialEditedThroughItsPanelsIsSaved)
{
    App* core = App::instance();
    ASSERT_NO_FATAL_FAILURE(createProjectFromCube());
    Object root = paint->dataContext()->root();
    const QMap<uint64_t, QString> names = meshImport->sceneDocument()->scene()->materialNames();
    root.appendObject("materials", paint->createMaterialFromDefault(names.firstKey(), names.first().toUtf8()));
    const Object material = root.getObjectAt("materials", 0);
    // Its stack keeps base colour, roughness and normal.
    Object stack = MaterialPresenter(material).defaultStack();
    // Captures the stack by reference and reads it on each call, so it stays correct while
    // channels are being removed.
    const auto channelType = [&stack](std::size_t i) {
        return stack.getObjectAt("channels", int32_t(i)).getPrimitive("type").enumValue().value;
    };
    // Counts down so that a removal shifts only channels already visited. With three channels it
    // visits 2, 1, 0; with none the unsigned index never wraps into the body.
    for (std::size_t i = stack.arraySize("channels"); i-- > 0;)
        if (channelType(i) != 0x1 && channelType(i) != 0x80 && channelType(i) != 0x400000)
            stack.removeAt("channels", int32_t(i));
    K7AppState::instance()->setEditedStack(stack);
    QJsonArray channels;
    for (std::size_t i = 0; i < stack.arraySize("channels"); ++i)
        channels.append(channelType(i));
    // Fixes the order as well as the set, since the uniform sources are later matched to these
    // channels by index.
    ASSERT_EQ(channels, (QJsonArray { 0x1, 0x80, 0x400000 }));

    // A fill whose material is a procedural of three outputs.
    DataContext* context = paint->dataContext();
    Object fill = context->createObject("DataActionFill");
    firstLayer(material).getObject("actions").appendObject("items", fill);
    Object source = context->createObject("DataSourceProcedural");
    Object procedural = context->createObject("DataProcedural");
    source.setObject("procedural", procedural);
    // The second output starts with two channels, 0x80 | 0x400000 = 0x400080, and the third with
    // none. Moving 0x400000 to "detail" should therefore leave 0x1, 0x80 and 0x400000, one channel
    // per output.
    for (const auto& [identifier, types] :
        { std::pair<const char*, uint32_t> { "basecolor", 0x1 }, { "roughness", 0x80 | 0x400000 }, { "detail", 0 } }) {
        Struct output = context->createStruct("DataProceduralOutput");
        output.setPrimitive("identifier", Primitive(std::string(identifier)));
        output.setPrimitive("channelTypes", Primitive(types));
        procedural.appendStruct("outputs", output);
    }
    fill.appendObject("sources", source);

    installPanelFactories();
    DataController controller(nullptr);
    // The controller shares the application's undo stack, so panel edits can be counted there.
    controller.setUndoStack(K7AppState::instance()->undoStack());
    MaterialModeParametersView mapping;
    MaterialParametersView panel;
    connectSlotsByName(&mapping, &controller);
    connectSlotsByName(&panel, &controller);
    mapping.setData(fill);
    panel.setData(fill);
    // Steps are counted relative to this value, so the test does not depend on what is already on
    // the stack.
    const int before = K7AppState::instance()->undoStack()->count();
    ComboBox* normal = nullptr;
    // The combo boxes are told apart by their dynamic properties; the one wanted has type 0 and
    // channel 0x400000.
    for (auto* combo : mapping.findChildren<ComboBox*>())
        if (combo->property("type").toInt() == 0 && combo->property("channel").toUInt() == 0x400000)
            normal = combo;
    ASSERT_NE(normal, nullptr);
    normal->setCurrentIndex(normal->findText(QStringLiteral("detail")));
    ASSERT_EQ(K7AppState::instance()->undoStack()->count(), before + 1);
    // Undo texts are indexed from zero, so the step just pushed sits at the old count.
    EXPECT_EQ(K7AppState::instance()->undoStack()->text(before), QStringLiteral("Change output"));

    const QString file = dir.filePath("material.tlp");
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core->saveProject(file));
    // The script gives one array per fill, each holding that fill's sources.
    const QJsonArray mapped = paintEntries(file).value("paint/document.bin").toObject().value("fills").toArray();
    ASSERT_EQ(mapped.size(), 1) << QJsonDocument(mapped).toJson().toStdString();
    const QJsonArray sources = mapped.at(0).toArray();
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources.at(0).toObject().value("class").toString(), "DataSourceProcedural");
    EXPECT_EQ(sources.at(0).toObject().value("outputs").toArray(), (QJsonArray { 0x1, 0x80, 0x400000 }));

    // Emits the selector's signal directly in place of a user action; the panel and controller
    // then handle it as one undo step.
    emit panel.findChild<SourceSelector*>(QStringLiteral("sourceSelector"))->clearRequested();
    ASSERT_EQ(K7AppState::instance()->undoStack()->count(), before + 2);
    EXPECT_EQ(K7AppState::instance()->undoStack()->text(before + 1), QStringLiteral("Clear material"));
    // Overwrites the same project file under the lock taken earlier, so the second reading shows
    // the cleared material.
    ASSERT_TRUE(core->saveProject(file));
    const QJsonArray cleared = paintEntries(file).value("paint/document.bin").toObject().value("fills").toArray();
    ASSERT_EQ(cleared.size(), 1);
    const QJsonArray uniforms = cleared.at(0).toArray();
    ASSERT_EQ(uniforms.size(), 3) << QJsonDocument(cleared).toJson().toStdString();
    for (int i = 0; i < 3; ++i) {
        const QJsonObject uniform = uniforms.at(i).toObject();
        EXPECT_EQ(uniform.value("class").toString(), "DataSourceUniform");
        EXPECT_EQ(uniform.value("channelTypes"), channels.at(i));
        // The expected colour is computed from the channel's default with the library's own
        // helpers, so the test holds no colour numbers of its own.
        const PaintData::Float3 expected = defaultUniformColor(UniformValue::channelDefault(channels.at(i).toInt()));
        EXPECT_EQ(uniform.value("color").toArray(),
            (QJsonArray { double(expected.x()), double(expected.y()), double(expected.z()) }))
            << "the channel's default";
    }
}

// The document structure scripts receive of a new project made from the cube, held as the paint editor will
// hold it: the tree the application's remote-scripting test expects (python3 compares).
TEST_F(PaintProjectEndToEnd, ScriptsSeeTheStructureOfANewProjectFromAMesh)
{
    ASSERT_NO_FATAL_FAILURE(createProjectFromCube());
    const QMap<uint64_t, QString> names = meshImport->sceneDocument()->scene()->materialNames();
    Object root = paint->dataContext()->root();
    for (auto it = names.begin(); it != names.end(); ++it)
        root.appendObject("materials", paint->createMaterialFromDefault(it.key(), it.value().toUtf8()));
    // Must come before the tree is built: the tree marks the texture set of the edited stack as
    // selected, which is checked at the end.
    K7AppState::instance()->setEditedStack(MaterialPresenter(root.getObjectAt("materials", 0)).defaultStack());

    // The answer of "/run.json" to JSON.stringify(...): a string holding the tree's JSON text.
    const QByteArray tree = QJsonDocument::fromVariant(documentStructureTree(K7AppState::instance()->document()))
                                .toJson(QJsonDocument::Compact);
    // QJsonDocument is given an array here because it holds only an object or array at top level.
    // Cutting the first and last character leaves the quoted, escaped string: ["x"] becomes "x".
    const QByteArray answer = QJsonDocument(QJsonArray { QString::fromUtf8(tree) }).toJson(QJsonDocument::Compact);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/tests/data/document_structure.py") });
    python.write(answer.mid(1, answer.size() - 2));
    // Signals end of input; a script that reads its input to the end would otherwise wait until
    // the timeout.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAll().toStdString() << tree.toStdString();
    // Matches the compact form, with no spaces and "selected" directly after "name". The name is
    // inserted as it is, so it must not need JSON escaping.
    const QByteArray edited = QByteArrayLiteral("\"name\":\"")
        + MaterialPresenter(root.getObjectAt("materials", 0)).sceneMaterialName().toUtf8() + "\",\"selected\":true";
    EXPECT_TRUE(tree.contains(edited)) << tree.toStdString();
}

// The texture-set settings panel over the cube's first texture set: a size picked on the panel and a curvature
// map set in its slot are one step each that undo takes back to the document's hash; once redone and saved,
// h5py reads both from the project file.
TEST_F(PaintProjectEndToEnd, TheTextureSetPanelsEditsAreWhatTheSavedProjectHolds)
{
    App* core = App::instance();
    ASSERT_NO_FATAL_FAILURE(createProjectFromCube());
    Object root = paint->dataContext()->root();
    const QMap<uint64_t, QString> names = meshImport->sceneDocument()->scene()->materialNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        root.appendObject("materials", paint->createMaterialFromDefault(it.key(), it.value().toUtf8()));
    const Object body = root.getObjectAt("materials", 0);
    const Object bodyStack = MaterialPresenter(body).defaultStack();
    K7AppState* appState = K7AppState::instance();
    appState->setEditedStack(bodyStack);
    // The controller works on the undo stack that belongs to this layer stack, so the counts and
    // texts below refer to the panel's edits.
    QUndoStack* undo = appState->undoStackFor(bodyStack);
    ASSERT_NE(undo, nullptr);
    DataMaterialController controller(undo);
    auto view = std::make_unique<MaterialView>();
    connectSlotsByName(view.get(), &controller);
    view->setData(bodyStack);

    // Written into the folder that the archive covers, so the path /curvature.png in the resource
    // context below leads to this image.
    QImage pixels(4, 4, QImage::Format_RGB32);
    pixels.fill(Qt::gray);
    ASSERT_TRUE(pixels.save(dir.filePath("curvature.png")));
    ResourceContext* maps = ResourcesManager_::instance()->createContext(QStringLiteral("maps"), folder.get());
    Owner<ResourceImage> curvature
        = ResourceImage::create(QStringLiteral("curvature"), QUrl(QStringLiteral("/curvature.png")), maps, "v1");
    ASSERT_TRUE(curvature);
    // Kept as text because the project file is expected to hold the map as its absolute URL.
    const QString curvatureUrl = curvature->resourceUrl().absolute().toString();
    const QList<ResourceDropZone*> zones = view->findChildren<ResourceDropZone*>();
    // The drop zones are picked by position further down, so a changed number of slots must stop
    // the test here.
    ASSERT_EQ(zones.size(), 7);

    const uint64_t before = contentHash(root, QStringList(), 0);
    auto* width = view->findChild<SizeWidget*>(QStringLiteral("size"))->findChild<QComboBox*>(QStringLiteral("width"));
    // Down selects the next width in the list, and this single step takes both stored values from
    // 10 to 11.
    QTest::keyClick(width, Qt::Key_Down);
    // The position of the zone is not the stored key: the zone at index 4 is saved under "2".
    emit zones.at(4)->resourceSelected(curvature.get());
    ASSERT_EQ(undo->count(), 2);
    EXPECT_EQ(undo->text(0), QStringLiteral("Change texture set resolution"));
    EXPECT_EQ(undo->text(1), QStringLiteral("Set curvature map"));
    // Without a parent, the action belongs to the unique_ptr. Triggering it takes effect only
    // while it is enabled, which follows whether the stack can undo.
    std::unique_ptr<QAction> undoAction(undo->createUndoAction(nullptr));
    undoAction->trigger();
    undoAction->trigger();
    EXPECT_EQ(contentHash(root, QStringList(), 0), before);
    // Both edits are put back so that the save below contains them.
    undo->redo();
    undo->redo();

    const QString file = dir.filePath("settings.tlp");
    ASSERT_TRUE(core->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core->saveProject(file));
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/texture_set_settings.py"), file });
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray sets = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(sets.size(), 2);
    // The script lists sets in document order, so index 0 is the edited one and index 1 must still
    // have the default resolution.
    const QJsonObject saved = sets.at(0).toObject();
    EXPECT_EQ(saved.value("resolutionLog2").toArray(), (QJsonArray { 11, 11 }));
    EXPECT_EQ(saved.value("additionalMaps").toObject().value("2").toString(), curvatureUrl);
    EXPECT_EQ(sets.at(1).toObject().value("resolutionLog2").toArray(), (QJsonArray { 10, 10 }));
    // Destroys the view while the curvature resource it was given still exists. Left to the end of
    // the scope, the resource would go first, being declared later.
    view.reset();
}

} // namespace
} // namespace Qvx::test
