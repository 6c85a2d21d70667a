// The layer-stack state document: stored versions, failed loads, the per-stack states, saving.

#include "painteditor/src/LayersStackStateDocument.h"

#include "PaintEditorTestSupport.h"
#include "archive/src/MemoryArchive.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace Qvx::test {
namespace {

// Both the stored input and the saved output are looked up under this path in the archive.
const QString kEntry = QStringLiteral("editor/layersstackstate.bin");

// A fragment without outer braces that takes the place of %1 in each stored root below. The two
// layers differ in uid and in flag, so a swapped order or a lost flag would show.
const char* const kLayers = R"("layersState": {"@structs": [
        {"@type": "DataLayerState", "layerUid": ["UInt64", 7], "maskSelected": ["Bool", true]},
        {"@type": "DataLayerState", "layerUid": ["UInt64", 8], "maskSelected": ["Bool", false]}]})";

// One stored form of the same state: the version it is encoded with, its JSON root and the edition
// target expected once loaded.
struct StoredState
{
    const char* name;
    unsigned version;
    const char* root;
    // Version 0 stores no edition target, so 0 is expected there; the other two store 9.
    uint64_t editionTargetUid;
};

// Prints a case by its name in test output instead of its bytes.
void PrintTo(const StoredState& c, std::ostream* out)
{
    *out << c.name;
}

class StoredStates : public DocumentFixture, public ::testing::WithParamInterface<StoredState>
{
};

// Each version has to end up in the same current members. The document reads the entry while it is
// constructed, so the project is opened with it beforehand.
TEST_P(StoredStates, LoadAsTheCurrentShape)
{
    const StoredState& c = GetParam();
    openProject({ { kEntry, encodeStored(c.version, QString::fromLatin1(c.root).arg(kLayers).toStdString()) } });
    LayersStackStateDocument document(project.get());

    EXPECT_TRUE(logged(QStringLiteral("Layer utils")).isEmpty());
    // Converting an older version does not count as a modification.
    EXPECT_EQ(document.isModified(), 0);
    const Object root = document.dataContext()->root();
    ASSERT_EQ(root.typeName(), "DataStackStates");
    ASSERT_EQ(root.arraySize("states"), 1u);
    const Object state = root.getObjectAt("states", 0);
    EXPECT_EQ(state.uid(), 5u);
    // The value 42 is stored as "materialUid" in versions 0 and 1 and as "stackUid" in version 2;
    // after loading it is found under "stackUid" in each case.
    EXPECT_EQ(state.getPrimitive("stackUid").uint64Value(), 42u);
    EXPECT_EQ(state.getPrimitive("editionTargetUid").uint64Value(), c.editionTargetUid);
    // The old member must be gone and not merely copied to the new name.
    EXPECT_EQ(state.findMember("materialUid"), nullptr);
    ASSERT_EQ(state.arraySize("layersState"), 2u);
    EXPECT_EQ(state.getStructAt("layersState", 0).getPrimitive("layerUid").uint64Value(), 7u);
    EXPECT_TRUE(state.getStructAt("layersState", 0).getPrimitive("maskSelected").boolValue());
    EXPECT_EQ(state.getStructAt("layersState", 1).getPrimitive("layerUid").uint64Value(), 8u);
    EXPECT_FALSE(state.getStructAt("layersState", 1).getPrimitive("maskSelected").boolValue());
}

// The three roots share the uids 1, 5 and 42, so one set of expectations serves them all, with the
// edition target as the only value that varies.
INSTANTIATE_TEST_SUITE_P(Versions, StoredStates,
    ::testing::Values(StoredState { "Version0", 0,
                          R"({"@type": "DataStackStates", "uid": ["UInt64", 1], "states": {"@items": [
                {"@type": "DataStackState", "uid": ["UInt64", 5], "materialUid": ["UInt64", 42], %1}]}})",
                          0 },
        StoredState { "Version1", 1,
            R"({"@type": "DataStackStates", "uid": ["UInt64", 1], "states": {"@items": [
                {"@type": "DataStackState", "uid": ["UInt64", 5], "materialUid": ["UInt64", 42],
                 "editionTargetUid": ["UInt64", 9], %1}]}})",
            9 },
        StoredState { "Version2", 2,
            R"({"@type": "DataStackStates", "uid": ["UInt64", 1], "states": {"@items": [
                {"@type": "DataStackState", "uid": ["UInt64", 5], "stackUid": ["UInt64", 42],
                 "editionTargetUid": ["UInt64", 9], %1}]}})",
            9 }),
    [](const ::testing::TestParamInfo<StoredState>& info) { return std::string(info.param.name); });

// One way for the stored entry to fail, with the exact log line it must leave.
struct FailedLoad
{
    const char* name;
    QByteArray bytes;
    // When set, the project is opened with the entry listed as one that cannot be opened, so its
    // bytes play no part.
    bool unopenable;
    QString line;
};

void PrintTo(const FailedLoad& c, std::ostream* out)
{
    *out << c.name;
}

class FailedStateLoads : public DocumentFixture, public ::testing::WithParamInterface<FailedLoad>
{
};

// Whatever went wrong, the document starts again from an empty tree that can be asked and saved.
TEST_P(FailedStateLoads, LogOnceAndStartFromAnEmptyRoot)
{
    const FailedLoad& c = GetParam();
    openProject({ { kEntry, c.bytes } }, c.unopenable ? QStringList { kEntry } : QStringList {});
    LayersStackStateDocument document(project.get());

    // Comparing with a list of one line checks both the text and that nothing else was logged
    // under this category.
    EXPECT_EQ(logged(QStringLiteral("Layer utils")), QStringList { c.line });
    EXPECT_TRUE(boxes.empty());
    // Starting again from an empty root is not a modification, so a failed load alone does not
    // mark the document for saving.
    EXPECT_EQ(document.isModified(), 0);
    ASSERT_EQ(document.dataContext()->root().typeName(), "DataStackStates");
    EXPECT_EQ(document.dataContext()->root().arraySize("states"), 0u);

    // A context of its own plays the paint document. The state refers to a stack by uid and needs
    // no link between the two contexts.
    DataContext paint;
    const Object stack = paint.createObject("DataMaterialStack");
    EXPECT_EQ(document.stackState(stack).getPrimitive("stackUid").uint64Value(), stack.uid());
    MemoryArchive target(QStringLiteral("state-failed-load-target"));
    ASSERT_TRUE(target.mount());
    // Saving must work even though the source archive still holds the entry that failed to load.
    document.save(project->archive(), &target);
    EXPECT_TRUE(target.exists(QUrl(kEntry)));
}

// "NullRoot" and "Newer" carry the same body and differ only in the header's version, 2 against 3.
// That shows the version check alone decides which of the two messages appears.
INSTANTIATE_TEST_SUITE_P(Entries, FailedStateLoads,
    ::testing::Values(
        FailedLoad { "Unopenable", codecHeader(2), true, QStringLiteral("E Could not load the layers stack state") },
        FailedLoad { "NullRoot", codecHeader(2) + QByteArray::fromHex("12ff"), false,
            QStringLiteral("E Could not decode the layers stack state") },
        FailedLoad { "Newer", codecHeader(3) + QByteArray::fromHex("12ff"), false,
            QStringLiteral("E Data too recent for this software version") },
        FailedLoad { "Damaged", codecHeader(2) + QByteArray::fromHex("1200ffff"), false,
            QStringLiteral("E Cannot decode data") }),
    [](const ::testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

using LayersStackState = DocumentFixture;

// The first request for a stack creates its state and marks the document modified; later requests
// return that same object.
TEST_F(LayersStackState, AStackGetsOneStateOnFirstRequest)
{
    openProject({});
    LayersStackStateDocument document(project.get());
    EXPECT_EQ(document.isModified(), 0);
    EXPECT_EQ(document.documentName(), QStringLiteral("Layers stack state"));
    // A project without the entry is an ordinary start and not a failed load, so nothing is
    // logged.
    EXPECT_TRUE(logged(QStringLiteral("Layer utils")).isEmpty());

    DataContext paint;
    const Object first = paint.createObject("DataMaterialStack");
    const Object second = paint.createObject("DataMaterialStack");
    const Object state = document.stackState(first);
    EXPECT_EQ(document.isModified(), 1);
    EXPECT_EQ(document.stackState(first), state);
    const Object other = document.stackState(second);
    EXPECT_NE(other, state);
    // Asked again after the second stack has its state, to show that adding one does not disturb
    // the lookup of the other.
    EXPECT_EQ(document.stackState(first), state);

    const Object root = document.dataContext()->root();
    ASSERT_EQ(root.arraySize("states"), 2u);
    // States are appended in the order in which their stacks were first asked for.
    EXPECT_EQ(root.getObjectAt("states", 0), state);
    EXPECT_EQ(root.getObjectAt("states", 1), other);
    EXPECT_EQ(state.getPrimitive("stackUid").uint64Value(), first.uid());
    EXPECT_EQ(state.getPrimitive("editionTargetUid").uint64Value(), 0u);
}

// Constructing the document adds it to the project's list and destroying it takes it out, so the
// count goes from n to n + 1 and back to n.
TEST_F(LayersStackState, ADeletedDocumentLeavesTheProject)
{
    openProject({});
    const int documents = project->documents().size();
    {
        LayersStackStateDocument document(project.get());
        EXPECT_EQ(project->documents().size(), documents + 1);
    }
    EXPECT_EQ(project->documents().size(), documents);
    auto outliving = std::make_unique<LayersStackStateDocument>(project.get());
    // Now the project goes first, so the document is destroyed when its project no longer exists.
    // No expectation follows; the destructor just has to get through.
    project.reset();
    outliving.reset();
}

// The two stored roots are the same except for the state's own uid, 5 in one and 6 in the other,
// so a difference between the hashes can only come from there.
TEST_F(LayersStackState, UidsTakePartInTheHash)
{
    const char* stored = R"({"@type": "DataStackStates", "uid": ["UInt64", 1], "states": {"@items": [
        {"@type": "DataStackState", "uid": ["UInt64", %1], "stackUid": ["UInt64", 42],
         "editionTargetUid": ["UInt64", 0], "layersState": {"@structs": []}}]}})";
    openProject({ { kEntry, encodeStored(2, QString::fromLatin1(stored).arg(5).toStdString()) } });
    const LayersStackStateDocument five(project.get());
    // The hash is taken before openProject is called again, which opens another project for the
    // second document.
    const uint64_t hashFive = five.contentHash();
    openProject({ { kEntry, encodeStored(2, QString::fromLatin1(stored).arg(6).toStdString()) } });
    const LayersStackStateDocument six(project.get());
    EXPECT_NE(hashFive, six.contentHash());
}

// Takes a state through its whole round: requested during save, written, marked as saved and read
// back with the same hash.
TEST_F(LayersStackState, SaveAsksForTheShownStateFirstAndWritesVersionTwo)
{
    openProject({});
    LayersStackStateDocument document(project.get());
    MemoryArchive target(QStringLiteral("state-save-target"));
    ASSERT_TRUE(target.mount());
    DataContext paint;
    const Object stack = paint.createObject("DataMaterialStack");

    // The panel writes the shown stack's state when asked, before anything is written.
    bool entryBeforeRequest = true;
    // The flag starts as true, so the expectation also fails if the signal never comes. The state
    // is created in this slot, and its value 77 can reach the archive only if the signal comes
    // before the writing.
    QObject::connect(&document, &LayersStackStateDocument::requestedStateUptoDate, [&] {
        entryBeforeRequest = target.exists(QUrl(kEntry));
        Object state = document.stackState(stack);
        state.setPrimitive("editionTargetUid", uint64_t(77));
    });
    document.save(project->archive(), &target);
    EXPECT_FALSE(entryBeforeRequest);
    // Saving writes the entry but leaves the document modified; markSaved is what clears that.
    EXPECT_EQ(document.isModified(), 1);

    const QJsonObject read = QJsonDocument::fromJson(decodeStored(target.data(kEntry))).object();
    EXPECT_EQ(read.value(QStringLiteral("magic")).toDouble(), double(0x1B7C2FDD));
    EXPECT_EQ(read.value(QStringLiteral("format")).toInt(), 0);
    EXPECT_EQ(read.value(QStringLiteral("version")).toInt(), 2);
    // The root is turned back into text because the checks below need only the presence or absence
    // of a name at some depth.
    const QString root = QString::fromUtf8(QJsonDocument(read.value(QStringLiteral("root")).toObject()).toJson());
    EXPECT_TRUE(root.contains(QStringLiteral("DataStackStates"))) << root.toStdString();
    EXPECT_TRUE(root.contains(QStringLiteral("editionTargetUid"))) << root.toStdString();
    // The member name of versions 0 and 1 must not be written any more.
    EXPECT_FALSE(root.contains(QStringLiteral("materialUid"))) << root.toStdString();

    // Relocation needs the entry; without it the document stays modified.
    MemoryArchive empty(QStringLiteral("state-save-empty"));
    ASSERT_TRUE(empty.mount());
    // The archive has no such entry, so the call throws, and the next line checks that the failed
    // attempt did not clear the modified state.
    EXPECT_THROW(document.markSaved(&empty), relocate_document_error);
    EXPECT_EQ(document.isModified(), 1);
    document.markSaved(&target);
    EXPECT_EQ(document.isModified(), 0);

    // Reopened from what was written, the state is the same.
    openProject({ { kEntry, target.data(kEntry) } });
    LayersStackStateDocument reopened(project.get());
    // The first document still holds its tree in memory, so what was written can be compared with
    // what is read back.
    EXPECT_EQ(reopened.contentHash(), document.contentHash());
    EXPECT_EQ(reopened.stackState(stack).getPrimitive("editionTargetUid").uint64Value(), 77u);

    // Templates carry no state.
    MemoryArchive templ(QStringLiteral("state-template"));
    ASSERT_TRUE(templ.mount());
    // The archive must stay without the entry even though the document has a state at this point.
    document.saveAsTemplate(&templ, nullptr, Object());
    EXPECT_FALSE(templ.exists(QUrl(kEntry)));
}

} // namespace
} // namespace Qvx::test
