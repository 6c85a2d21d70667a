// Opening the paint document of a project: every kind of stored "paint/document.bin", with and without the
// project's automatic update.

#include "PaintEditorTestSupport.h"
#include "data/src/DataContext.h"
#include "data/src/IDataSerializer.h"
#include "data/src/TranslatedValue.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/PaintDataSerializer.h"
#include "painteditor/src/PaintDocument.h"

#include <sstream>

namespace Qvx::test {
namespace {

// A document as version 0 stored it: one texture set's channels and stack straight on the document.
std::string versionZeroDocument()
{
    // A primitive is written as its type name followed by its components, a list as an object with
    // "@items". The channels' uids run 2, 4, 3, so list order and uid order differ.
    return R"({"@type": "DataDocument", "uid": ["UInt64", 1], "resolutionLog2": ["Int2", 11, 11],
        "channels": {"@items": [
            {"@type": "DataChannel", "uid": ["UInt64", 2], "type": ["Enum", 1], "format": ["Enum", 0]},
            {"@type": "DataChannel", "uid": ["UInt64", 4], "type": ["Enum", 4194304]},
            {"@type": "DataChannel", "uid": ["UInt64", 3], "type": ["Enum", 16384],
             "userName": ["ByteArray", "User0"]}]},
        "selections": {"@items": []},
        "stack": {"@type": "DataStackLayers", "uid": ["UInt64", 10], "items": {"@items": [
            {"@type": "DataLayerColor", "uid": ["UInt64", 20], "label": ["ByteArray", "Layer 1"],
             "actions": {"@type": "DataStackActions", "uid": ["UInt64", 21], "items": {"@items": [
                {"@type": "DataActionPaint", "uid": ["UInt64", 30],
                 "brush": {"@type": "DataBrush", "uid": ["UInt64", 41], "opacity": ["Float", 0.5],
                           "alignment": ["Enum", 0],
                           "stampsEmitter": {"@type": "DataEmitterStroke", "uid": ["UInt64", 42],
                                             "rotation": ["Float", 30]}},
                 "strokes": {"@items": [{"@type": "DataStroke", "uid": ["UInt64", 40], "randomSeed": ["UInt", 3]}]},
                 "sourceColor": {"@items": [{"@type": "DataSourceUniform", "uid": ["UInt64", 31],
                                             "color": ["Float3", 1, 0, 0]}]}},
                {"@type": "DataActionFilterLevels", "uid": ["UInt64", 32], "gamma": ["Float3", 1, 1, 1]}]}}},
            {"@type": "DataLayerGroup", "uid": ["UInt64", 22], "label": ["ByteArray", "Folder"],
             "subStack": {"@type": "DataStackLayers", "uid": ["UInt64", 23], "items": {"@items": []}}}]}}})";
}

// A document of the current version with a left-handed normal map, written by our own encoder.
QByteArray currentDocument()
{
    // The context lives only for this call; what leaves it is the encoded bytes, so each case
    // starts from a document of its own.
    DataContext context;
    Object document = context.createObject("DataDocument");
    context.setRoot(document);
    document.setPrimitive("normalMapSyscoord", PaintData::EnumBase { 1 });
    std::ostringstream out;
    PaintDataSerializer::instance().binaryEncode(out, TranslatedValue(document));
    // The encoding is binary and may hold zero bytes; fromStdString goes by the string's length
    // and keeps them.
    return QByteArray::fromStdString(out.str());
}

// What the project's archive holds under the document entry before the document is constructed.
// The switch in the test turns each value into archive content.
enum class Stored
{
    // There is no entry at all. This counts as a new project: a valid root, no box and nothing
    // logged.
    Absent,
    Current,
    Old,
    // One version above the current 51, with an otherwise current payload.
    Newer,
    // The stored bytes are good, but the archive is told to refuse opening the entry. This is
    // logged without a box.
    Unopenable,
    // A current document cut off after its first 40 bytes.
    Damaged,
    // The data has a valid header but decodes to no root object, which is logged without a box.
    NullRoot,
    // Old data whose migration starts and then throws, so the load fails after the document has
    // already been reported as updated.
    ThrowingStep,
};

// One row of the table at the end of the file: what is stored, the project's setting, and
// everything that can be observed after the load.
struct LoadCase
{
    const char* name;
    Stored stored;
    bool autoUpdate;
    // The object names of the boxes shown, in order.
    QStringList boxes;
    // Beginnings of the expected log lines, in order. Each starts with a level letter and a space,
    // "I " or "E ", which the test strips when it looks for the same message in a box.
    QStringList log;
    // Expected on both the application state and the document. A migration sets it even if a step
    // fails later.
    bool modified;
    // Whether the document's context has a valid root afterwards; false for each load that failed.
    bool root;
};

// Lets the test framework name the case in a failure message instead of dumping the bytes of the
// struct.
void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.name;
}

const QString kOldBox = QStringLiteral("painteditor_old_version_message_box");
const QString kErrorBox = QStringLiteral("painteditor_error_message_box");
// Expected by both cases that store version 0; 51 is the version the migration ends at.
const QString kUpdated = QStringLiteral("I The project has been updated from version 0 to version 51.");

// WithParamInterface adds only GetParam, so DocumentFixture has to bring the test base class
// itself.
class PaintDocumentLoad : public DocumentFixture, public ::testing::WithParamInterface<LoadCase>
{
};

// The archive is filled first, then the project is opened on it, and constructing the
// PaintDocument does the load. The fixture collects the boxes and log lines meanwhile, and the
// rest of the test compares them with the row.
TEST_P(PaintDocumentLoad, BoxesLogAndStateFollowWhatIsStored)
{
    const LoadCase& c = GetParam();
    QMap<QString, QByteArray> entries;
    QStringList unopenable;
    switch (c.stored) {
    case Stored::Absent:
        break;
    case Stored::Current:
        entries[PaintDocument::DocumentEntry] = currentDocument();
        break;
    case Stored::Old:
        entries[PaintDocument::DocumentEntry] = encodeStored(0, versionZeroDocument());
        break;
    case Stored::Newer:
        // The first 12 bytes of the current encoding are replaced by a header that says version
        // 52, so the version alone makes this document unacceptable.
        entries[PaintDocument::DocumentEntry] = codecHeader(52) + currentDocument().mid(12);
        break;
    case Stored::Unopenable:
        entries[PaintDocument::DocumentEntry] = currentDocument();
        unopenable << PaintDocument::DocumentEntry;
        break;
    case Stored::Damaged:
        // The cut keeps the start of the encoding, so the case ends in "Cannot decode data" and
        // not in a version error.
        entries[PaintDocument::DocumentEntry] = currentDocument().left(40);
        break;
    case Stored::NullRoot:
        // An object record whose null flag is set.
        entries[PaintDocument::DocumentEntry] = codecHeader(51) + QByteArray::fromHex("12ff");
        break;
    // The tweak below has a uid and a value but no identifier. The row expects step 4 to fail with
    // "map::at key not found", and the error to end up in the log and a box instead of leaving the
    // constructor.
    case Stored::ThrowingStep:
        // Version 4 added the engine's parameters to procedurals, matching stored tweaks by identifier.
        entries[PaintDocument::DocumentEntry] = encodeStored(4, R"({"@type": "DataDocument", "uid": ["UInt64", 1],
            "procedural": {"@type": "DataProcedural", "uid": ["UInt64", 2], "tweaks": {"@items": [
                {"@type": "DataTweakFloat", "uid": ["UInt64", 3], "value": ["Float", 1]}]}}})");
        break;
    }
    // Set before the project is opened and the document constructed, because the load decides
    // there whether to show the old-version box.
    if (c.autoUpdate)
        settings.autoUpdate = true;
    openProject(entries, unopenable);
    // The load is over when the constructor returns, so boxes and log are complete from here on.
    PaintDocument document(project.get());

    QStringList shown;
    for (const ShownBox& box : boxes) {
        shown << box.objectName;
        EXPECT_EQ(box.parent, nullptr) << "no main window in these tests";
        EXPECT_EQ(box.title, QStringLiteral("Tavrel Limnex"));
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(box.defaultButton, QMessageBox::NoButton);
        // Two kinds of box can appear: the notice about an old version, with a fixed text, and the
        // error, whose text repeats the logged message.
        if (box.objectName == kOldBox) {
            EXPECT_EQ(box.kind, MessageBoxKind::Information);
            EXPECT_EQ(box.text,
                QStringLiteral("You created this project with an old version of Tavrel Limnex.\n"
                               "The software will now update your project.\n\n"
                               "If you save your changes, you will no longer be able to work on this project "
                               "with an old version."));
        } else {
            EXPECT_EQ(box.kind, MessageBoxKind::Critical);
            // Calling last() on an empty list is not allowed, so a row that shows an error box
            // must also expect a log line.
            ASSERT_FALSE(c.log.isEmpty());
            // mid(2) drops the level prefix: "E Cannot decode data" is looked for as "Cannot
            // decode data" after the fixed introduction. The error has to be the row's last log
            // line, as in ThrowingStep, where the update line comes before it.
            EXPECT_TRUE(box.text.startsWith(
                QStringLiteral("Cannot load this project with this software version: ") + c.log.last().mid(2)))
                << box.text.toStdString();
        }
    }
    // Compares number and order as well: in ThrowingStep the old-version box comes before the
    // error box.
    EXPECT_EQ(shown, c.boxes);
    const QStringList lines = logged(QStringLiteral("Paint Document"));
    // Stops the test when the counts differ, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(lines.size(), c.log.size()) << lines.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(c.log[i])) << lines[i].toStdString();
    EXPECT_EQ(K7AppState::instance()->isModified(), c.modified);
    // isModified on the document is compared as a number, 1 or 0, while the application state
    // gives a bool.
    EXPECT_EQ(document.isModified(), c.modified ? 1 : 0);
    EXPECT_EQ(document.dataContext()->root().isValid(), c.root);
    // A default material is there whatever happened to the document.
    EXPECT_EQ(document.defaultMaterial().typeName(), "DataMaterial");
}

// Logged after the update line: the log first says that the project goes from 4 to 51, then that
// the step failed.
const QString kStepFailed = QStringLiteral("E Migration step 4 (data version 4 to 5) failed: map::at key not found");
const QString kUpdatedFrom4 = QStringLiteral("I The project has been updated from version 4 to version 51.");

// Each stored kind comes twice, without and with automatic update. Within a pair only the
// old-version box may differ: Old goes from one box to none, ThrowingStep from two to one. Error
// boxes, log lines, the modified flag and the root stay the same. The last argument names the
// tests after the rows, so row names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Stored, PaintDocumentLoad,
    ::testing::Values(LoadCase { "Absent", Stored::Absent, false, {}, {}, false, true },
        LoadCase { "AbsentAutoUpdate", Stored::Absent, true, {}, {}, false, true },
        LoadCase { "Current", Stored::Current, false, {}, {}, false, true },
        LoadCase { "CurrentAutoUpdate", Stored::Current, true, {}, {}, false, true },
        LoadCase { "Old", Stored::Old, false, { kOldBox }, { kUpdated }, true, true },
        LoadCase { "OldAutoUpdate", Stored::Old, true, {}, { kUpdated }, true, true },
        LoadCase { "Newer", Stored::Newer, false, { kErrorBox },
            { QStringLiteral("E Data too recent for this software version") }, false, false },
        LoadCase { "NewerAutoUpdate", Stored::Newer, true, { kErrorBox },
            { QStringLiteral("E Data too recent for this software version") }, false, false },
        LoadCase { "Unopenable", Stored::Unopenable, false, {}, { QStringLiteral("E Could not load the document") },
            false, false },
        LoadCase { "UnopenableAutoUpdate", Stored::Unopenable, true, {},
            { QStringLiteral("E Could not load the document") }, false, false },
        LoadCase { "Damaged", Stored::Damaged, false, { kErrorBox }, { QStringLiteral("E Cannot decode data") }, false,
            false },
        LoadCase { "DamagedAutoUpdate", Stored::Damaged, true, { kErrorBox },
            { QStringLiteral("E Cannot decode data") }, false, false },
        LoadCase { "NullRoot", Stored::NullRoot, false, {}, { QStringLiteral("E Cannot decode paint document.") },
            false, false },
        LoadCase { "NullRootAutoUpdate", Stored::NullRoot, true, {},
            { QStringLiteral("E Cannot decode paint document.") }, false, false },
        LoadCase { "ThrowingStep", Stored::ThrowingStep, false, { kOldBox, kErrorBox }, { kUpdatedFrom4, kStepFailed },
            true, false },
        LoadCase { "ThrowingStepAutoUpdate", Stored::ThrowingStep, true, { kErrorBox }, { kUpdatedFrom4, kStepFailed },
            true, false }),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Qvx::test
