// The camera document: stored versions lifted to the current cameras (fixtures written by the display settings'
// codec script, not by our encoder), how a project without cameras starts, saving read back by the independent
// reader, the modified state and the template form.

#include "camera/src/CameraSettingsDocument.h"

#include "archive/src/MemoryArchive.h"
#include "camera/src/CameraSettingsData.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectSettings.h"
#include "log/tests/RecordingDelegate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace Qvx {
namespace {

// Stored entries are encoded by an outside script, placed in a memory archive under a project, and
// opened by the camera document; the tests then look at its state, its own camera, its modified
// count and what was logged. Saving goes the other way, into a second archive that an independent
// script or the document's own loader reads. Log texts arrive by two routes, Qt's message handler
// and the recording delegate, and the fixture joins them. This list is global because the handler
// is a plain function pointer and its lambda cannot capture the fixture.
QStringList g_messages;

// Runs a script to its end, at most 20 seconds, and parses its standard output as one JSON object.
// Output that is not JSON gives an empty object. The checks are EXPECT because gtest's fatal
// ASSERT cannot be used in a function that returns a value.
QJsonObject runPython(const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    EXPECT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Wraps the root as {"version": 1, "root": ...}, lets the codec script turn that file into the
// binary form, and returns the bytes. The temporary folder goes with the function, so the result
// is read into memory first.
QByteArray encodeStored(unsigned version, const std::string& rootJson)
{
    QTemporaryDir dir;
    const QString jsonPath = dir.filePath(QStringLiteral("stored.json"));
    const QString binPath = dir.filePath(QStringLiteral("stored.bin"));
    QFile json(jsonPath);
    EXPECT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QByteArray("{\"version\": ") + QByteArray::number(version)
        + ", \"root\": " + QByteArray::fromStdString(rootJson) + "}");
    // Closed before the script starts, so that the buffered text is on disk when it reads the
    // file.
    json.close();
    runPython({ QStringLiteral(CAMERA_SETTINGS_CODEC), QStringLiteral("encode"), jsonPath, binPath });
    QFile bin(binPath);
    EXPECT_TRUE(bin.open(QIODevice::ReadOnly));
    return bin.readAll();
}

// A stored root whose own camera has the members given (uid 5, selected) beside the ones every version has.
std::string storedRoot(const std::string& cameraMembers)
{
    // The extra members are pasted right after the aperture, so a non-empty argument has to begin
    // with a comma. The two braces added at the end close the camera and then the root.
    return R"({"@type": "CameraSettingsData", "selectedCamera": ["WeakRef", 5], "sceneCameras": {"@items": []},
        "defaultCamera": {"@type": "CameraTransformationData", "uid": ["UInt64", 5], "label": ["ByteArray", "own"],
            "type": ["Enum", 0], "position": ["Float3", 1, 2, 3], "rotation": ["Float4", 0, 0, 0, 1],
            "focalLength": ["Float", 35], "focusDistance": ["Float", 4], "aperture": ["Float", 0.5])"
        + cameraMembers + "}}";
}

// The pointer leads into the document's own data, so it is used only while that document is alive.
const CameraTransformationData* ownCamera(const CameraSettingsDocument& document)
{
    return document.dataContext()->root().getObject("defaultCamera").as<CameraTransformationData>();
}

// Catches messages for the length of a test and builds projects over memory archives. The project
// is declared after the settings it points to and is therefore destroyed before them.
class CameraSettingsDocumentTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The list outlives the fixture, so texts left by an earlier test have to go first.
        g_messages.clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { g_messages << text; });
    }
    // Puts the earlier handler back before the fixture's members are destroyed, so what they write
    // then no longer lands in the list.
    void TearDown() override { qInstallMessageHandler(previous); }

    // A project over a memory archive holding `entries`.
    K7PaintProject* makeProject(const QMap<QString, QByteArray>& entries = {})
    {
        // Numbers the archives across tests, so each project in this run gets its own name:
        // camera-document-0, camera-document-1 and so on.
        static std::atomic<int> counter { 0 };
        auto archive = std::make_unique<MemoryArchive>(QStringLiteral("camera-document-%1").arg(counter++));
        EXPECT_TRUE(archive->mount());
        for (auto it = entries.begin(); it != entries.end(); ++it)
            archive->setData(it.key(), it.value());
        // The fixture owns one project at a time. A further call destroys the one before, and the
        // returned pointer is valid only until then.
        project = std::make_unique<K7PaintProject>(std::move(archive), &settings);
        return project.get();
    }

    // Returns Qt's messages followed by the recorder's, and empties the Qt list. Tests call it
    // once just to drop what came before the step they look at.
    QStringList messages()
    {
        QStringList all = g_messages;
        all << recorder.recorder->messages();
        g_messages.clear();
        return all;
    }

    QtMessageHandler previous = nullptr;
    GlobalRecorder recorder;
    ProjectSettings settings;
    std::unique_ptr<K7PaintProject> project;
};

// One row per stored layout: the own camera after the load and the message it wrote.
TEST_F(CameraSettingsDocumentTest, EachStoredVersionLoadsAsTheCurrentCameras)
{
    // The default film height, expected wherever a stored version gives no usable height.
    const float h = 15.5448f;
    // The state and message columns are compared by the loop, and check looks at the lifted lens.
    // An empty message means that the load must log nothing.
    const struct
    {
        const char* name;
        unsigned version;
        std::string camera;
        CameraSettingsDocument::State state;
        QString message;
        std::function<void(const CameraTransformationData&)> check;
    } table[] = {
        { "version 0", 0, R"(, "sensorWidth": ["Float", 36], "orthographicWidth": ["Float", 2])",
            CameraSettingsDocument::State::Loaded, "Camera settings have been updated from version 0 to version 2.",
            [h](const CameraTransformationData& c) {
                // Version 0 stores no features, so the film gate stays off and only the width
                // comes from the file.
                EXPECT_EQ(c.features, 0u);
                EXPECT_EQ(c.filmSize, PaintData::Float2(36.f, h));
                // The stored orthographic width becomes a height through the film's proportions: 2
                // × 15.5448 / 36 = 0.8636.
                EXPECT_FLOAT_EQ(c.orthographicHeight, h * 2.f / 36.f);
                EXPECT_NEAR(c.orthographicHeight, 0.8636, 1e-4);
            } },
        { "version 1 with a film gate", 1,
            R"(, "features": ["UInt", 1], "sensorWidth": ["Float", 36], "aspectRatio": ["Float", 1.5],
                "orthographicWidth": ["Float", 3])",
            CameraSettingsDocument::State::Loaded, "Camera settings have been updated from version 1 to version 2.",
            [](const CameraTransformationData& c) {
                EXPECT_EQ(c.features, kCameraHasFilmGate);
                // With the film gate on, the stored ratio sets the height: 36 / 1.5 = 24. The next
                // line follows from it: 3 × 24 / 36 = 2. Without the gate, as in the row after
                // this, the ratio is ignored and the default height stays.
                EXPECT_EQ(c.filmSize, PaintData::Float2(36.f, 24.f));
                EXPECT_FLOAT_EQ(c.orthographicHeight, 2.f);
            } },
        { "version 1 without a film gate", 1,
            R"(, "features": ["UInt", 0], "sensorWidth": ["Float", 36], "aspectRatio": ["Float", 1.5],
                "orthographicWidth": ["Float", 3])",
            CameraSettingsDocument::State::Loaded, "Camera settings have been updated from version 1 to version 2.",
            [h](const CameraTransformationData& c) { EXPECT_EQ(c.filmSize, PaintData::Float2(36.f, h)); } },
        // Zero ratio and zero width would divide by zero: the default film stands in.
        { "version 1 with zeros", 1,
            R"(, "features": ["UInt", 1], "sensorWidth": ["Float", 0], "aspectRatio": ["Float", 0],
                "orthographicWidth": ["Float", 3])",
            CameraSettingsDocument::State::Loaded, "Camera settings have been updated from version 1 to version 2.",
            [h](const CameraTransformationData& c) {
                // The stored width of zero is kept in the film size; the default width is used
                // only as the divisor. The height becomes 15.5448 × 3 / 20.7264 = 2.25.
                EXPECT_EQ(c.filmSize, PaintData::Float2(0.f, h));
                EXPECT_FLOAT_EQ(c.orthographicHeight, h * 3.f / 20.7264f);
                EXPECT_TRUE(std::isfinite(c.orthographicHeight));
            } },
        { "version 2", 2,
            R"(, "features": ["UInt", 1], "filmSize": ["Float2", 24, 36], "orthographicHeight": ["Float", 7])",
            CameraSettingsDocument::State::Loaded, QString(),
            [](const CameraTransformationData& c) {
                // The current version is taken as stored. The height of 7 does not follow from the
                // film size, so a conversion applied by mistake would show.
                EXPECT_EQ(c.filmSize, PaintData::Float2(24.f, 36.f));
                EXPECT_EQ(c.orthographicHeight, 7.f);
            } },
        { "version 3", 3,
            R"(, "features": ["UInt", 1], "filmSize": ["Float2", 24, 36], "orthographicHeight": ["Float", 7])",
            CameraSettingsDocument::State::Default, "Data too recent for this software version",
            [](const CameraTransformationData& c) {
                // A version above 2 is refused as a whole: the stored label "own" and position do
                // not appear, and the default camera is there instead.
                EXPECT_EQ(c.label, "Default camera");
                EXPECT_EQ(c.position, PaintData::Float3(0.f, 0.f, 2.f));
            } },
        { "a member of another kind", 1,
            R"(, "features": ["UInt", 1], "sensorWidth": ["Int", 36], "aspectRatio": ["Float", 1.5],
                "orthographicWidth": ["Float", 3])",
            CameraSettingsDocument::State::Default, "DataPrimitive: type mismatch",
            [](const CameraTransformationData& c) { EXPECT_EQ(c.label, "Default camera"); } },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        K7PaintProject* p
            = makeProject({ { CameraSettingsDocument::Entry, encodeStored(row.version, storedRoot(row.camera)) } });
        // Drops what making the project may have logged, so that only the document's own messages
        // are counted.
        messages();
        // The constructor does the loading. The document lives for one row and is gone before the
        // next row's project replaces this one.
        CameraSettingsDocument document(p);
        const QStringList logged = messages();
        EXPECT_EQ(document.state(), row.state);
        if (row.message.isEmpty())
            EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
        else
            EXPECT_EQ(logged.filter(row.message).size(), 1) << logged.join('\n').toStdString();
        // Dereferenced for both outcomes, since a refused entry still leaves a document with an
        // own camera.
        const CameraTransformationData& camera = *ownCamera(document);
        if (row.state == CameraSettingsDocument::State::Loaded) {
            EXPECT_EQ(camera.label, "own");
            EXPECT_EQ(camera.focalLength, 35.f);
            EXPECT_EQ(camera.position, PaintData::Float3(1.f, 2.f, 3.f));
            // The stored selection is uid 5, the own camera's. It resolves only if the load keeps
            // the uid.
            EXPECT_EQ(document.dataContext()->root().getObject("selectedCamera").uid(), 5u);
            // A lifted version 0 or 1 also counts as unmodified, so opening an old project does
            // not ask for a save by itself.
            EXPECT_EQ(document.isModified(), 0);
        } else {
            // Default content has no counterpart in the archive, so it counts as one modification
            // from the start.
            EXPECT_EQ(document.isModified(), 1);
        }
        row.check(camera);
    }
}

TEST_F(CameraSettingsDocumentTest, AProjectWithoutCamerasStartsFromTheDefaultOrTheMigratedCamera)
{
    K7PaintProject* p = makeProject();
    // Taken as a baseline, since the project may already hold documents and contexts of its own.
    const int documents = p->documents().size();
    const int contexts = p->dataContexts().size();
    {
        // The inner scope ends the document's life. It adds itself and its context to the project
        // when built, and the counts after the scope show that it takes both out again.
        CameraSettingsDocument document(p);
        EXPECT_EQ(document.state(), CameraSettingsDocument::State::Default);
        EXPECT_EQ(ownCamera(document)->label, "Default camera");
        EXPECT_EQ(document.isModified(), 1);
        EXPECT_EQ(document.documentName(), QStringLiteral("Camera document"));
        EXPECT_TRUE(p->documents().contains(&document));
        EXPECT_TRUE(p->dataContexts().contains(document.dataContext()));
    }
    EXPECT_EQ(p->documents().size(), documents);
    EXPECT_EQ(p->dataContexts().size(), contexts);

    int calls = 0;
    // The callback stands for a migration from older project data. It receives a root that already
    // has an own camera, so it can write to it directly.
    CameraSettingsDocument migrated(p, [&calls](const Object& root) {
        ++calls;
        root.getObject("defaultCamera").setPrimitive("aperture", Primitive(0.25f));
    });
    EXPECT_EQ(migrated.state(), CameraSettingsDocument::State::Migrated);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ownCamera(migrated)->aperture, 0.25f);
    // Nothing was dropped before, so this covers the project, the first document and the migrated
    // one: a missing entry is no reason for a message.
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(CameraSettingsDocumentTest, AnEntryThatDoesNotDecodeKeepsTheDefaultContent)
{
    K7PaintProject* p = makeProject({ { CameraSettingsDocument::Entry, QByteArray("not a camera entry") } });
    // Emptied here so that the last check can only be met by the failed decoding.
    messages();
    CameraSettingsDocument document(p);
    EXPECT_EQ(document.state(), CameraSettingsDocument::State::Default);
    EXPECT_EQ(ownCamera(document)->label, "Default camera");
    EXPECT_FALSE(messages().isEmpty());
}

TEST_F(CameraSettingsDocumentTest, ASavedEntryReadsBackAndMarksTheDocumentUnmodified)
{
    K7PaintProject* p = makeProject();
    CameraSettingsDocument document(p);
    Object root = document.dataContext()->root();
    Object own = root.getObject("defaultCamera");
    own.setPrimitive("focusDistance", Primitive(3.f));

    MemoryArchive target(QStringLiteral("camera-document-save"));
    ASSERT_TRUE(target.mount());
    // Writing alone does not settle the modified state. The document stays at one modification
    // until markSaved is called.
    document.save(nullptr, &target);
    EXPECT_EQ(document.isModified(), 1);
    document.markSaved(&target);
    EXPECT_EQ(document.isModified(), 0);
    own.setPrimitive("focusDistance", Primitive(4.f));
    EXPECT_EQ(document.isModified(), 1);
    // Going back to the saved value makes the document unmodified again, so the state comes from
    // comparing content with the saved one and not from a flag raised by an edit.
    own.setPrimitive("focusDistance", Primitive(3.f));
    EXPECT_EQ(document.isModified(), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camera.ini"));
    {
        // The file's scope closes it, which flushes the bytes before the script opens the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(target.data(CameraSettingsDocument::Entry));
    }
    const QJsonObject stored = runPython({ QStringLiteral(CAMERA_READ_CODEC), path });
    EXPECT_EQ(stored.value(QStringLiteral("version")).toInt(), 2);
    const QJsonObject storedRoot = stored.value(QStringLiteral("root")).toObject();
    EXPECT_EQ(storedRoot.value(QStringLiteral("class")).toString(), QStringLiteral("CameraSettingsData"));
    const QJsonObject camera
        = storedRoot.value(QStringLiteral("members")).toObject().value(QStringLiteral("defaultCamera")).toObject();
    EXPECT_EQ(camera.value(QStringLiteral("class")).toString(), QStringLiteral("CameraTransformationData"));
    // QJsonObject returns its keys sorted, hence the alphabetical list: the record's ten members
    // and the uid. The older sensorWidth, aspectRatio and orthographicWidth must not be written.
    EXPECT_EQ(camera.value(QStringLiteral("members")).toObject().keys(),
        (QStringList { "aperture", "features", "filmSize", "focalLength", "focusDistance", "label",
            "orthographicHeight", "position", "rotation", "type", "uid" }));

    // A project over the saved entry loads it unmodified.
    K7PaintProject* reopened
        = makeProject({ { CameraSettingsDocument::Entry, target.data(CameraSettingsDocument::Entry) } });
    CameraSettingsDocument again(reopened);
    EXPECT_EQ(again.state(), CameraSettingsDocument::State::Loaded);
    EXPECT_EQ(again.isModified(), 0);
    // The value at the time of the save, after the edit to 4 had been taken back.
    EXPECT_EQ(ownCamera(again)->focusDistance, 3.f);
}

TEST_F(CameraSettingsDocumentTest, ATemplateKeepsTheOwnCameraDropsTheSceneCamerasAndSelectsTheOwn)
{
    CameraSettingsDocument document(makeProject());
    Object root = document.dataContext()->root();
    // Created in the document's own context and then both listed and selected, so the template has
    // something to drop and a selection to move.
    Object scene = document.dataContext()->create<CameraTransformationData>();
    scene.setPrimitive("label", Primitive(PaintData::ByteArray("left")));
    root.appendObject("sceneCameras", scene);
    root.setObject("selectedCamera", scene);
    root.getObject("defaultCamera").setPrimitive("aperture", Primitive(0.5f));

    MemoryArchive target(QStringLiteral("camera-document-template"));
    ASSERT_TRUE(target.mount());
    document.saveAsTemplate(&target, nullptr, Object());
    EXPECT_EQ(root.arraySize("sceneCameras"), 1u); // the project's own content is untouched

    std::istringstream in(target.data(CameraSettingsDocument::Entry).toStdString());
    // Loads from a plain stream, without a project or a document around it.
    const std::unique_ptr<DataContext> loaded = CameraSettingsDocument::load(in);
    ASSERT_TRUE(loaded);
    const Object templateRoot = loaded->root();
    EXPECT_EQ(templateRoot.arraySize("sceneCameras"), 0u);
    const Object own = templateRoot.getObject("defaultCamera");
    EXPECT_EQ(own.as<CameraTransformationData>()->aperture, 0.5f);
    // The selected scene camera is not in the template, so the selection has to move to the own
    // camera instead of keeping a uid with no target.
    EXPECT_EQ(templateRoot.getObject("selectedCamera").uid(), own.uid());
}

} // namespace
} // namespace Qvx
