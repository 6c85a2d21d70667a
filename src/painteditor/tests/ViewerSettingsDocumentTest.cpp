// The viewer settings document: where a project's display settings come from, what it logs, when it counts
// as modified, and what it writes.

#include "painteditor/src/ViewerSettingsDocument.h"

#include "GuiFixture.h"
#include "PaintEditorTestSupport.h"
#include "archive/src/MemoryArchive.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/TranslatedValue.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "painteditor/src/ViewerSettingsData.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "painteditor/src/ViewerSettingsSerializer.h"
#include "painteditor/src/ViewerSettingsSerializerContext.h"
#include "utils/src/MemorySettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>
#include <sstream>

namespace Qvx::test {
namespace {

// The path inside the project's archive under which the document stores its settings. The tests
// use it both to plant an entry before opening and to fetch the written bytes after a save, so the
// two must stay the same.
const QString kEntry = QStringLiteral("editor/viewersettings.ini");

// Whole default settings showing `mode`, stored under the data version `version` (older versions are lifted
// by every step from there).
QByteArray rootShowing(unsigned mode, uint32_t version = 17)
{
    // The load cases call this function while the parameters are being built, before a fixture's
    // SetUp has run, so the classes have to be registered here.
    registerViewerSettingsClasses();
    const std::unique_ptr<DataContext> settings(createDefaultViewerSettings());
    // The member holds an unsigned 32-bit value, hence the explicit conversion.
    settings->root().setPrimitive("currentMode", Primitive(uint32_t(mode)));
    std::ostringstream out;
    ViewerSettingsSerializer::instance().binaryEncode(out, TranslatedValue(settings->root()));
    // Only bytes 8 to 11 are overwritten, lowest byte first: version 16 becomes 10 00 00 00 in
    // hex. The tree behind the header keeps the layout the serializer just wrote, so an older
    // number changes the label and not the content.
    QByteArray bytes = QByteArray::fromStdString(out.str());
    // The header: magic, format, data version, little-endian.
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = char((version >> (8 * i)) & 0xFF);
    return bytes;
}

// Bytes that are no stored settings at all.
QByteArray garbage()
{
    // The text does not begin with a codec header, so decoding fails at the start rather than
    // inside the tree.
    return QByteArray("not a settings file, only text");
}

struct LoadCase
{
    const char* name;
    // Without a value the archive has no entry at all, which is a different case from an entry
    // whose bytes cannot be decoded.
    std::optional<QByteArray> entry;
    // The bytes under "viewer/data" in the application settings. A null QByteArray counts as
    // present here, so the key exists but holds nothing to decode.
    std::optional<QByteArray> legacy;
    // When true, the entry is listed in the archive but opening it fails.
    bool unopenable;
    // The default settings show mode 2 and the stored ones in the table show 0 or 1, so this
    // number also tells which source was used.
    unsigned expectedMode;
    QStringList expectedLines; // without the debug lines
};

// Google Test finds this overload through the namespace of LoadCase and prints the case name in
// messages instead of the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.name;
}

class ViewerSettingsLoad : public DocumentFixture, public ::testing::WithParamInterface<LoadCase>
{
};

QStringList withoutDebug(const QStringList& lines)
{
    // A log line starts with its level letter and a space, such as "W " or "E ". Dropping just the
    // "D " lines lets a case with an empty list assert that nothing of a higher level was logged.
    QStringList kept;
    for (const QString& line : lines)
        if (!line.startsWith(QLatin1String("D ")))
            kept << line;
    return kept;
}

// Each case sets up the two possible sources, builds the document and checks four things: the log,
// the resulting tree, the unmodified state and the registration with the project.
TEST_P(ViewerSettingsLoad, TakesTheEntryThenTheLegacyKeyThenTheDefaults)
{
    const LoadCase& c = GetParam();
    QMap<QString, QByteArray> entries;
    if (c.entry)
        entries.insert(kEntry, *c.entry);
    // The second argument names the entries that exist but refuse to open. The project has to be
    // open before the document is built, because the constructor does the loading.
    openProject(entries, c.unopenable ? QStringList { kEntry } : QStringList());
    MemorySettings state;
    if (c.legacy)
        state.setValue(QStringLiteral("viewer/data"), *c.legacy);

    // The settings object is declared earlier and so outlives the document that holds a pointer to
    // it.
    ViewerSettingsDocument document(project.get(), &state);

    const QStringList lines = logged(QStringLiteral("Viewer settings"));
    // The comparison leaves out the debug lines, but a failure prints them too, since they carry
    // the reason of a failed decode.
    EXPECT_EQ(withoutDebug(lines), c.expectedLines) << lines.join(QLatin1Char('\n')).toStdString();
    const Object root = document.root();
    // This is an assertion that ends the test, because the member reads below make no sense on
    // another class.
    ASSERT_EQ(root.typeName(), "ViewerSettingsData");
    EXPECT_EQ(root.getPrimitive("currentMode").uint32Value(), c.expectedMode);
    // A default tree is whole: three mode records and the four sub-records.
    if (c.expectedMode == 2) {
        EXPECT_EQ(root.arraySize("perModeData"), 3u);
        EXPECT_TRUE(root.getObject("samplingSettings").isValid());
    }
    // Whatever the source, a freshly built document counts as unmodified, even when defaults stood
    // in for unreadable data or an old version was lifted.
    EXPECT_EQ(document.isModified(), 0);
    EXPECT_TRUE(project->documents().contains(&document));
    EXPECT_TRUE(project->dataContexts().contains(document.dataContext()));
    // Reading never writes the legacy key.
    EXPECT_EQ(state.contains(QStringLiteral("viewer/data")), c.legacy.has_value());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores. The three kinds of failure have different messages: bytes that cannot be read as
// version 17 or older, a decoded stream without a root object, and an entry that does not open. In
// all of them the defaults with mode 2 take over.
INSTANTIATE_TEST_SUITE_P(Sources, ViewerSettingsLoad,
    ::testing::Values(LoadCase { "entry", rootShowing(1), std::nullopt, false, 1, {} },
        LoadCase { "legacyKey", std::nullopt, rootShowing(0), false, 0, {} },
        LoadCase { "bothTheEntryWins", rootShowing(1), rootShowing(0), false, 1, {} },
        LoadCase { "none", std::nullopt, std::nullopt, false, 2, {} },
        LoadCase { "nullLegacyValue", std::nullopt, QByteArray(), false, 2, {} },
        LoadCase { "old", rootShowing(1, 16), std::nullopt, false, 1,
            { "I Viewer settings have been updated from version 16 to version 17." } },
        LoadCase { "undecodable", garbage(), std::nullopt, false, 2, { "W Cannot reload viewer settings" } },
        LoadCase { "newerVersion", codecHeader(18), std::nullopt, false, 2, { "W Cannot reload viewer settings" } },
        LoadCase {
            "noRootObject", encodeStored(17, "null"), std::nullopt, false, 2, { "W Cannot decode viewer settings" } },
        LoadCase { "unopenable", rootShowing(1), std::nullopt, true, 2, { "E Could not load viewer settings" } }),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

class ViewerSettingsDocumentTest : public DocumentFixture
{
protected:
    void TearDown() override
    {
        // The callback is static and outlives the test, while the lambda that one test installs
        // refers to its local variables. Clearing it here keeps later documents from calling into
        // a finished test.
        ViewerSettingsDocument::setCameraDocumentReset({});
        DocumentFixture::TearDown();
    }

    static Object material(const ViewerSettingsDocument& document)
    {
        // The returned object is a handle into the document's own tree, so writing through it
        // changes the document.
        return document.root().getObjectAt("perModeData", Material);
    }

    static void addInstance(const ViewerSettingsDocument& document, const char* name)
    {
        // The records are created in the document's data context, the one that holds the tree they
        // are added to.
        Object shader = document.dataContext()->createObject("ShaderData");
        shader.setPrimitive("name", Primitive(name));
        shader.setObject("dispTess", document.dataContext()->createObject("DisplacementTessellationData"));
        material(document).appendObject("shaders", shader);
    }
};

// Shows that the modified state follows the content: it goes back to 0 when a value returns to
// what it was.
TEST_F(ViewerSettingsDocumentTest, ModifiedByAnyChangeButUids)
{
    // With no entry and no application settings the document starts from the defaults, whose
    // exposure is 1.
    openProject({});
    ViewerSettingsDocument document(project.get(), nullptr);
    ASSERT_EQ(document.isModified(), 0);

    // A uid alone is not content.
    material(document).setPrimitive("uid", Primitive(uint64_t(999)));
    EXPECT_EQ(document.isModified(), 0);

    material(document).setPrimitive("exposure", Primitive(2.f));
    EXPECT_EQ(document.isModified(), 1);
    // Two edits have been made by now, but the content equals the loaded one again, so edits are
    // not simply counted.
    material(document).setPrimitive("exposure", Primitive(1.f));
    EXPECT_EQ(document.isModified(), 0);

    addInstance(document, "Main shader");
    EXPECT_EQ(document.isModified(), 1);
    QStringList names;
    // The project collects the display names of its modified documents, and this one has to appear
    // under the name users see.
    EXPECT_TRUE(project->modifiedDocuments(&names));
    EXPECT_TRUE(names.contains(QStringLiteral("Viewer settings")));
}

TEST_F(ViewerSettingsDocumentTest, SavesTheEntryWhichTheIndependentReaderReads)
{
    MemorySettings state;
    // Starting from the legacy key with mode 0 shows that settings taken from there are written to
    // the archive entry on the next save.
    state.setValue(QStringLiteral("viewer/data"), rootShowing(0));
    openProject({});
    ViewerSettingsDocument document(project.get(), &state);
    ASSERT_EQ(document.root().getPrimitive("currentMode").uint32Value(), 0u);
    addInstance(document, "Main shader");
    addInstance(document, "Main shader (Copy)");
    ASSERT_EQ(document.isModified(), 1);

    MemoryArchive target(QStringLiteral("viewer-settings-save"));
    ASSERT_TRUE(target.mount());
    // Writes the entry into the target archive, which is separate from the one the project was
    // opened from.
    document.save(nullptr, &target);
    // Saving alone records nothing: the project marks the documents once the file stands.
    EXPECT_EQ(document.isModified(), 1);
    // Takes the content now in the target as the saved state, which is what brings the modified
    // state back to 0.
    document.markSaved(&target);
    EXPECT_EQ(document.isModified(), 0);
    // Saving to the archive leaves the legacy key in place, so it is neither moved nor removed.
    EXPECT_TRUE(state.contains(QStringLiteral("viewer/data")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("viewersettings.ini"));
    {
        // The inner block closes the file, and with that flushes it, before the other process
        // reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(target.data(kEntry));
    }
    QProcess python;
    // The reader is a separate Python program. A mistake made alike in the C++ encoder and decoder
    // would cancel out in a round trip, but it shows up here.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/../../../data/tests/codec/read_codec.py"), path });
    // Also false when the interpreter could not be started, so a machine without it fails here
    // instead of at the JSON checks.
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject stored = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonObject root = stored.value(QStringLiteral("root")).toObject();
    EXPECT_EQ(root.value(QStringLiteral("class")).toString(), QStringLiteral("ViewerSettingsData"));
    const QJsonArray perMode
        = root.value(QStringLiteral("members")).toObject().value(QStringLiteral("perModeData")).toArray();
    ASSERT_EQ(perMode.size(), 3);
    // Index 2 is the material record, the one addInstance appended to. Each object in the JSON has
    // its fields under "members".
    const QJsonArray shaders
        = perMode[2].toObject().value(QStringLiteral("members")).toObject().value(QStringLiteral("shaders")).toArray();
    QStringList names;
    for (const QJsonValue& shader : shaders)
        names << shader.toObject().value(QStringLiteral("members")).toObject().value(QStringLiteral("name")).toString();
    EXPECT_EQ(names, (QStringList { "Main shader", "Main shader (Copy)" }));

    // The next project opens the entry.
    openProject({ { kEntry, target.data(kEntry) } });
    ViewerSettingsDocument reopened(project.get(), nullptr);
    // No application settings are passed this time, so the two instances can have come only from
    // the saved entry.
    EXPECT_EQ(reopened.root().getObjectAt("perModeData", Material).arraySize("shaders"), 2u);
}

TEST_F(ViewerSettingsDocumentTest, AFailedDecodeLeavesItsReasonInTheDebugLog)
{
    openProject({ { kEntry, garbage() } });
    // Capturing starts after the project is open, so the single expected line belongs to the
    // construction of the document.
    QtMessageCapture debug;
    ViewerSettingsDocument document(project.get(), nullptr);
    const QStringList lines = debug.taken();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QLatin1String("[Viewer settings]"))) << lines[0].toStdString();
    // The message names the source file where the failure was caught, which the warning in the
    // user's log does not need to do.
    EXPECT_TRUE(lines[0].contains(QLatin1String("ViewerSettingsDocument.cpp"))) << lines[0].toStdString();
}

TEST_F(ViewerSettingsDocumentTest, MarkSavedNeedsTheEntry)
{
    openProject({});
    ViewerSettingsDocument document(project.get(), nullptr);
    MemoryArchive empty(QStringLiteral("viewer-settings-empty"));
    ASSERT_TRUE(empty.mount());
    // The archive is mounted but holds no entry, so there is no saved state to take over and the
    // call throws instead of marking the document as saved.
    EXPECT_THROW(document.markSaved(&empty), relocate_document_error);
}

TEST_F(ViewerSettingsDocumentTest, TheCameraDocumentGetsTheLegacyCameraOnlyWhenTheSettingsHeldOne)
{
    std::vector<bool> initializers;
    // Must be installed before the first document is built, since it is called during a document's
    // lifetime.
    ViewerSettingsDocument::setCameraDocumentReset(
        [&](K7PaintProject* made, const ViewerSettingsDocument::CameraInitializer& initializer) {
            EXPECT_EQ(made, project.get());
            // An initializer converts to false when it is empty, which is how the callback learns
            // that there was no legacy camera.
            initializers.push_back(bool(initializer));
        });
    // The camera values sit inside the tool preview record, where data version 8 kept them.
    // Loading lifts them out into the serializer context.
    const std::string withCamera = R"({"@type": "ViewerSettingsData", "uid": ["UInt64", 1],
        "toolPreview": {"@type": "SettingsToolPreview", "uid": ["UInt64", 2], "stencilOpacity": ["Float", 0.3],
            "cameraFOV": ["Float", 40], "cameraFocus": ["Float", 3], "cameraAperture": ["Float", 0.125]}})";
    openProject({ { kEntry, encodeStored(8, withCamera) } });
    {
        ViewerSettingsDocument document(project.get(), nullptr);
    }
    openProject({});
    {
        ViewerSettingsDocument document(project.get(), nullptr);
    }
    // One call per document, in order: the first project held a camera, the second had no entry
    // and started from defaults.
    EXPECT_EQ(initializers, (std::vector<bool> { true, false }));

    // The initializer needs the camera root's default camera.
    ViewerSettingsSerializerContext context;
    // With this flag set the function returns a callable initializer, so the exception below comes
    // from running it on the wrong kind of root.
    context.hasLegacyCamera = true;
    context.cameraFOV = 40;
    const std::unique_ptr<DataContext> settings(new DataContext());
    const Object notACameraRoot = settings->createObject("ViewerSettingsData");
    EXPECT_THROW(ViewerSettingsDocument::legacyCameraInitializer(context)(notACameraRoot), DataException);
}

} // namespace
} // namespace Qvx::test
