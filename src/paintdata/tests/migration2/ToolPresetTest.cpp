// Tool-preset documents: their own chain, then the embedded action through the paint-data chain and the
// corrections for older tool actions.

#include "StoredTrees.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/TranslatedValue.h"
#include "paintdata/src/DataToolPreset.h"
#include "paintdata/src/DataToolsLibrarySerializer.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataSerializer.h"

#include <set>
#include <sstream>

using namespace StoredTrees;
using Qvx::DataToolsLibrarySerializer;

namespace {

// A paint action of a tool as older versions stored it, with values that the corrections and the paint-data
// steps touch.
DynamicValue toolAction(std::int32_t alignment)
{
    // The filtering 7 and the wrap 9 differ from the values that the table in
    // CorrectionsFollowTheSavedActionVersion names for the steps and corrections, so finding them
    // afterwards shows that nothing wrote there. The alignment is a parameter because only zero is
    // corrected.
    return dict("DataActionPaint",
        { { "projDuplicates", b(false) }, { "projSamplingWrap", e(9) },
            { "brush", dict("DataBrush", { { "alignment", e(alignment) }, { "filtering", e(7) } }) } });
}

DynamicValue presetDocument(DynamicValue action, DynamicValue savedVersion)
{
    DynamicValue root = dict(
        "DataToolPreset", { { "preset", action }, { "type", u(4) }, { "uid", u64(1) }, { "uuid", bytes("{1234}") } });
    // An empty savedVersion leaves the member out altogether instead of storing an empty value.
    // PresetWithoutSavedVersionIsActionDataOfVersionZero depends on this.
    if (!savedVersion.isEmpty())
        root.member("preset_dataversion") = savedVersion;
    return root;
}

// Returns what updateData() reports, which the tests read as "something was updated". The default
// of 22 is the current version of the library chain, so no library step starts there and only the
// embedded action is brought up to date.
bool lift(DynamicValue& root, std::uint32_t storedVersion = 22)
{
    return DataToolsLibrarySerializer::instance().updateData(root, storedVersion, nullptr);
}

// Gives the message of a refused document, or "no error" so that a failed comparison reads
// clearly. Only DataException is caught; another exception type leaves the helper and fails the
// test.
std::string errorOf(DynamicValue& root, std::uint32_t storedVersion = 22)
{
    try {
        lift(root, storedVersion);
    } catch (const Qvx::DataException& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(ToolPreset, TwentyTwoStepsOneForEachVersion)
{
    const DataToolsLibrarySerializer& serializer = DataToolsLibrarySerializer::instance();
    EXPECT_EQ(serializer.version(), 22u);
    // A multiset, so that two steps registered for one source version count as 2. A set would
    // merge them and hide the duplicate.
    std::multiset<std::uint32_t> sources;
    for (const auto& registered : serializer.updaters())
        sources.insert(registered->sourceVersion());
    for (std::uint32_t v = 0; v < 22; ++v)
        EXPECT_EQ(sources.count(v), 1u) << v;

    // A new preset says it holds action data of the current version.
    const Qvx::PaintData::DataToolPreset preset;
    // 51 is the version the other tests expect in "preset_dataversion" after a lift. The two have
    // to move together when a paint-data step is added, or new presets would be stored with an
    // outdated number.
    EXPECT_EQ(preset.preset_dataversion, 51u);
    EXPECT_EQ(preset.type, 4u);

    const Qvx::PaintData::ClassDescriptor* record = Qvx::PaintData::DataToolPreset::staticDescriptor();
    EXPECT_STREQ(record->name, "DataToolPreset");
    EXPECT_EQ(record->base, Qvx::PaintData::DataObjectBase::staticDescriptor());
    const struct
    {
        const char* name;
        Qvx::PaintData::DataType type;
    } fields[] = {
        { "preset", Qvx::PaintData::DataType_Pointer },
        { "preset_dataversion", Qvx::PaintData::DataType_UInt },
        { "uuid", Qvx::PaintData::DataType_ByteArray },
        { "type", Qvx::PaintData::DataType_UInt },
    };
    // ASSERT and not EXPECT, because the loop below indexes four fields and must not run on a
    // shorter table.
    ASSERT_EQ(record->fieldCount, 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Fields are matched by index, so their order in the descriptor is checked along with
        // their names and types.
        EXPECT_STREQ(record->fields[i].name, fields[i].name);
        EXPECT_EQ(record->fields[i].type, fields[i].type) << fields[i].name;
        EXPECT_EQ(record->fields[i].flags, 0u) << fields[i].name;
    }
    EXPECT_STREQ(record->fields[0].nested->name, "DataActionBase");
}

TEST(ToolPreset, CurrentPresetIsLeftAsStored)
{
    const DynamicValue stored = presetDocument(toolAction(0), u(51));
    DynamicValue root = stored;
    // Library version 22 and action version 51 are both current, so neither chain has a step to
    // run. The stored alignment is zero, which would become 4 in an older action, so the equality
    // below also shows that the corrections stayed out.
    EXPECT_FALSE(lift(root));
    EXPECT_TRUE(sameTree(root, stored));
}

TEST(ToolPreset, CorrectionsFollowTheSavedActionVersion)
{
    // The rows sit on both sides of each limit. For saved version 23, step 22 no longer runs and
    // filtering stays 7; 23 is below 25 and 26, so projDuplicates becomes true and alignment 4;
    // step 40 sets the wrap to 3 and the correction then sets 0. In row 22 the filtering goes from
    // 7 to 1 to 0, which fails if the corrections run before the steps.
    const struct
    {
        std::uint32_t saved;
        std::int32_t filtering; // step 22 sets 1, the correction up to 22 sets 0
        bool projDuplicates; // step 18 sets false, the correction below 25 sets true
        std::int32_t alignment; // a zero alignment becomes 4 below 26
        std::int32_t projSamplingWrap; // step 40 sets 3, the correction up to 40 sets 0
    } cases[] = {
        { 22, 0, true, 4, 0 },
        { 23, 7, true, 4, 0 },
        { 24, 7, true, 4, 0 },
        { 25, 7, false, 4, 0 },
        { 26, 7, false, 0, 0 },
        { 40, 7, false, 0, 0 },
        { 41, 7, false, 0, 9 },
        { 50, 7, false, 0, 9 },
    };
    for (const auto& c : cases) {
        // Adds the saved version to each failure message in the loop body, including those raised
        // inside at() and enumAt().
        SCOPED_TRACE(c.saved);
        DynamicValue root = presetDocument(toolAction(0), u(c.saved));
        // Each row is older than 51, so an update is reported even for 50, where the four checked
        // values stay as stored.
        EXPECT_TRUE(lift(root));
        EXPECT_TRUE(sameTree(at(root, "preset_dataversion"), u(51)));
        const DynamicValue& action = at(root, "preset");
        const DynamicValue& brush = at(action, "brush");
        EXPECT_EQ(enumAt(brush, "filtering"), c.filtering);
        EXPECT_TRUE(sameTree(at(action, "projDuplicates"), b(c.projDuplicates)));
        EXPECT_EQ(enumAt(brush, "alignment"), c.alignment);
        EXPECT_EQ(enumAt(action, "projSamplingWrap"), c.projSamplingWrap);
        // The paint-data steps ran too: step 30 gives the action an opacity of its own.
        EXPECT_EQ(action.hasMember("opacity"), c.saved <= 30);
    }

    // Only a zero alignment is corrected.
    DynamicValue aligned = presetDocument(toolAction(2), u(22));
    lift(aligned);
    // Version 22 lies in the range where a zero alignment becomes 4, so the 2 is kept because of
    // its value and not because of the version.
    EXPECT_EQ(enumAt(at(at(aligned, "preset"), "brush"), "alignment"), 2);
}

TEST(ToolPreset, PresetWithoutSavedVersionIsActionDataOfVersionZero)
{
    // empty() makes presetDocument() leave out "preset_dataversion", and the action chain then
    // starts from version 0.
    DynamicValue root = presetDocument(toolAction(0), empty());
    EXPECT_TRUE(lift(root));
    EXPECT_TRUE(sameTree(at(root, "preset_dataversion"), u(51)));
    const DynamicValue& action = at(root, "preset");
    // Step 0 enabled the action; the corrections of every age ran last.
    EXPECT_TRUE(sameTree(at(action, "enabled"), b(true)));
    EXPECT_EQ(enumAt(at(action, "brush"), "alignment"), 4);
    // Step 40 writes 3 here, so reading 0 shows that the correction came after it.
    EXPECT_EQ(enumAt(action, "projSamplingWrap"), 0);
}

TEST(ToolPreset, ActionNewerThanTheSoftwareIsRefused)
{
    // 52 is the first version above the current 51, so it catches a limit that is off by one.
    for (std::uint32_t saved : { 52u, 1000u }) {
        DynamicValue root = presetDocument(toolAction(0), u(saved));
        EXPECT_EQ(errorOf(root), "Preset data too recent for this software version");
    }
    // Here the action is current and only the document version, 23 against 22, is too new. The
    // different message tells which of the two version checks refused the data.
    DynamicValue root = presetDocument(toolAction(0), u(51));
    EXPECT_EQ(errorOf(root, 23), "Data too recent for this software version");
}

TEST(ToolPreset, VersionZeroDocumentLosesItsLibraryMembers)
{
    // The preset is empty and its saved version is current, so the changes checked below come from
    // the library steps and not from the action chain.
    DynamicValue root = dict("DataToolPreset",
        { { "name", bytes("Soft brush") }, { "preview", bytes("png") }, { "preset", empty() },
            { "preset_dataversion", u(51) }, { "type", u(2) }, { "uid", u64(7) }, { "obsolete", u(1) } });
    lift(root, 0);
    // sameTree() rejects missing and unexpected members alike, so this fixes the whole member set:
    // "name", "preview" and "obsolete" are gone, "uuid" is added, and the type 2 and uid 7 are
    // kept.
    EXPECT_TRUE(sameTree(root,
        dict("DataToolPreset",
            { { "preset", empty() }, { "preset_dataversion", u(51) }, { "type", u(2) }, { "uid", u64(7) },
                { "uuid", bytes("") } })));

    // The library layout of version 0 passes unchanged into the binding, which knows no such class.
    DynamicValue library = dict("DataToolsLibrary", { { "presets", list() }, { "uid", u64(3) } });
    lift(library, 0);
    EXPECT_EQ(library.typeName(), "DataToolsLibrary");
    EXPECT_TRUE(sameTree(at(library, "presets"), list()));
}

TEST(ToolPreset, SourceModesOfVersionEight)
{
    // The action is stored as version 51, so no paint-data step touches it and the change of mode
    // comes from the library steps that start at version 8. One source has a mode and the other
    // has none, to cover both cases.
    DynamicValue root = presetDocument(
        dict("DataActionPaint",
            { { "sourceColor",
                list({ dict("DataSourceProcedural", { { "mode", e(2) } }), dict("DataSourceUniform") }) } }),
        u(51));
    lift(root, 8);
    const DynamicValue& sources = at(at(root, "preset"), "sourceColor");
    EXPECT_TRUE(sameTree(at(sources.elementAt(0), "mode"), e(0)));
    // A source without a mode must not be given one. hasMember() is used because at() would record
    // a failure for the absent member.
    EXPECT_FALSE(sources.elementAt(1).hasMember("mode"));
}

// These tests go through real encoded files instead of hand-made trees, so the classes have to be
// registered before a context can create objects by name.
class ToolPresetFile : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so both registration functions have to accept being
    // called again in the same process.
    void SetUp() override
    {
        Qvx::PaintData::registerPaintDataClasses();
        Qvx::PaintData::registerToolPresetClasses();
    }

    // A preset file holding a default paint action saved at `actionVersion`, written as tools-library data of
    // `libraryVersion`.
    std::string presetFile(std::uint32_t actionVersion, std::uint32_t libraryVersion = 22)
    {
        // The objects belong to this context, so the encoding has to finish before it goes out of
        // scope. The returned string no longer depends on it.
        Qvx::DataContext context;
        Qvx::Object preset = context.createObject("DataToolPreset");
        // The action is built from the current classes whatever actionVersion says. Only the
        // recorded number is older or newer, which is enough to steer the version checks.
        preset.setObject("preset", context.createObject("DataActionPaint"));
        preset.setPrimitive("preset_dataversion", Qvx::Primitive(actionVersion));
        preset.setPrimitive("uuid", Qvx::Primitive("{abcd}"));
        std::ostringstream out;
        Qvx::IDataSerializer::binaryEncode(out, Qvx::TranslatedValue(preset), libraryVersion);
        return out.str();
    }
};

TEST_F(ToolPresetFile, CurrentFileReadsBackUnchanged)
{
    std::istringstream in(presetFile(51));
    const DataToolsLibrarySerializer& serializer = DataToolsLibrarySerializer::instance();
    // The same stream is decoded next, so this also checks that isOutdated() leaves it ready to be
    // read from the beginning.
    EXPECT_FALSE(serializer.isOutdated(in));
    auto read = serializer.binaryDecode(in, nullptr);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->updated);
    const Qvx::Object root = read->context->root();
    EXPECT_EQ(root.typeName(), "DataToolPreset");
    EXPECT_EQ(root.getObject("preset").typeName(), "DataActionPaint");
    EXPECT_EQ(root.getPrimitive("uuid").stringValue(), "{abcd}");
}

TEST_F(ToolPresetFile, OlderActionIsLiftedAndRecordedAsCurrent)
{
    // A default paint action holds no member that steps 41 to 50 rewrite.
    std::istringstream in(presetFile(41));
    auto read = DataToolsLibrarySerializer::instance().binaryDecode(in, nullptr);
    ASSERT_TRUE(read);
    // An update is reported although the steps change no member of the action, because the
    // recorded version itself goes from 41 to 51.
    EXPECT_TRUE(read->updated);
    EXPECT_EQ(read->context->root().getPrimitive("preset_dataversion").uint32Value(), 51u);
}

TEST_F(ToolPresetFile, NewerFilesAreRefused)
{
    // The first file has a current library version and an action one too new, the second the
    // reverse, so each version check is reached on its own.
    const struct
    {
        std::string bytes;
        const char* message;
    } cases[] = {
        { presetFile(52), "Preset data too recent for this software version" },
        { presetFile(51, 23), "Data too recent for this software version" },
    };
    for (const auto& c : cases) {
        std::istringstream in(c.bytes);
        try {
            DataToolsLibrarySerializer::instance().binaryDecode(in, nullptr);
            // Reached only when the decoding did not throw. It records the failure without leaving
            // the loop, so the other file is still tried.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const Qvx::DataException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(DecodeFailures, AStepsStandardExceptionBecomesADataExceptionNamingTheStep)
{
    // A parameter without identifier makes step 4's lookup throw std::out_of_range.
    const auto procedural = [] { return dict("DataProcedural", { { "tweaks", list({ dict("DataTweakInt") }) } }); };
    // Only the beginning of the message is fixed. What follows is the text of the standard
    // exception, which differs between standard libraries.
    const std::string expected = "Migration step 4 (data version 4 to 5) failed: ";

    DynamicValue paintData = procedural();
    try {
        Qvx::PaintDataSerializer::instance().updateData(paintData, 4, nullptr);
        ADD_FAILURE() << "lifted";
    } catch (const Qvx::DataException& error) {
        // rfind() with position 0 can match only at the start, so a result of 0 means the message
        // begins with the expected text, and npos means it does not.
        EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
    }

    // The same action inside a tool preset is lifted by the preset's hook, with the same report.
    DynamicValue preset = presetDocument(dict("DataActionFill", { { "procedural", procedural() } }), u(4));
    // The saved action version is 4, so the preset's hook enters the paint-data chain at the same
    // step as the direct call above.
    const std::string error = errorOf(preset);
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;

    // A step's own DataException keeps its text.
    DynamicValue notAList = dict("DataActionFill", { { "perChannelBlending", u(3) } });
    // The chain starts at version 10 with a number where a list belongs.
    EXPECT_THROW(Qvx::PaintDataSerializer::instance().updateData(notAList, 10, nullptr), Qvx::DataException);
}
