/*
 * Covers the state that remembers what the engine was last given, and the deltas that bring it up
 * to date. A delta is built by comparing the state with the instance, then applied to the state,
 * so the next comparison starts from the values just sent. Images and texts are held in lists, and
 * the records refer to them by index, with -1 for none. The merge tests combine deltas in three
 * modes, first with plain float pairs and then with images, whose indices must stay valid in the
 * merged delta.
 */
#include "tavrelair/src/GraphState.h"

#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputImage.h"
#include "tavrelair/src/InputInstanceImage.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/InputInstanceString.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/PackageDesc.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <tuple>

using namespace TavrelAir;
using namespace TavrelAir::Details;

namespace {

// amount (float, 0.25), $outputsize (integer2), img (image), $outputsize again but an integer, label (text).
const char* const graphXml = R"(<tvsdescription asmuid="1"><graphs><graph pkgurl="pkg://g">
  <outputs>
    <output uid="10" identifier="a" width="256" height="256"/>
    <output uid="20" identifier="value" type="1"/>
  </outputs>
  <inputs>
    <input type="0" identifier="amount" uid="1" default="0.25" alteroutputs="10"/>
    <input type="8" identifier="$outputsize" uid="2" default="8,8" alteroutputs="10,20"/>
    <input type="5" identifier="img" uid="3" alteroutputs="10"/>
    <input type="4" identifier="$outputsize" uid="4" default="3" alteroutputs="10"/>
    <input type="6" identifier="label" uid="5" default="x" alteroutputs="10"/>
  </inputs>
</graph></graphs></tvsdescription>)";

// Positions in the instance's input list, which follow the order of the inputs in graphXml. Moving
// an input there means moving it here too.
enum Input : std::size_t
{
    Amount,
    OutputSize,
    Img,
    IntegerNamedOutputSize,
    Label,
};

// The payload holds raw 32-bit words, so the float's bits are copied out rather than converted.
float floatOf(const ValueRecord& value)
{
    float f;
    std::memcpy(&f, value.payload.data(), 4);
    return f;
}

struct GraphStateTest : testing::Test
{
    GraphStateTest()
        : package(nullptr, 0, graphXml, FormatOptions())
        , instance(GraphInstance::create(&package.graphs[0]))
        , state(GraphState::create(*instance))
    {
        // The text input reports itself changed once, at its first question.
        label().isModified(nullptr);
    }
    InputInstanceNumerical<float>& amount()
    {
        // These accessors cast without a check, so each template type has to match the input's
        // type in graphXml.
        return *static_cast<InputInstanceNumerical<float>*>(instance->inputs[Amount]);
    }
    InputInstanceNumerical<Math::Vector2<std::int32_t>>& outputSize()
    {
        return *static_cast<InputInstanceNumerical<Math::Vector2<std::int32_t>>*>(instance->inputs[OutputSize]);
    }
    InputInstanceImage& img() { return *static_cast<InputInstanceImage*>(instance->inputs[Img]); }
    InputInstanceString& label() { return *static_cast<InputInstanceString*>(instance->inputs[Label]); }

    // The delta has to be built before it is applied, since it takes its previous values from the
    // state. Without the apply step, each push would send the same changes again.
    StateDelta push()
    {
        StateDelta delta;
        buildDelta(delta, *state, *instance);
        apply(*state, delta);
        return delta;
    }
    static std::vector<std::uint64_t> indices(const StateDelta& delta)
    {
        std::vector<std::uint64_t> out;
        for (const auto& change : delta.inputChanges)
            out.push_back(change.index);
        return out;
    }
    // All images share the fixture's pixel buffer and differ only as objects, so the tests compare
    // pointers, not content.
    InputImage::SPtr newImage()
    {
        TavrelTexture t {};
        t.buffer = pixels;
        t.width = t.height = 2;
        t.pixelFormat = 3;
        return InputImage::create(t, 0);
    }

    // The order of these three matters: each is built from the one before it, and they are
    // destroyed in reverse.
    PackageDesc package;
    GraphInstance::SPtr instance;
    GraphState::SPtr state;
    std::uint8_t pixels[64] {};
};

TEST_F(GraphStateTest, UidsAndTheInitialRecords)
{
    const GraphState::SPtr other = GraphState::create(*instance);
    EXPECT_EQ(other->uid, state->uid + 1);
    EXPECT_NE(state->uid & 0x80000000u, 0u);
    ASSERT_EQ(state->values.size(), 5u);
    EXPECT_FLOAT_EQ(floatOf(state->values[Amount]), 0.25f);
    // Only an integer2 named "$outputsize" starts at (-1, -1); the integer of that name keeps its default.
    EXPECT_EQ(state->values[OutputSize].payload[0], 0xFFFFFFFFu);
    EXPECT_EQ(state->values[OutputSize].payload[1], 0xFFFFFFFFu);
    EXPECT_EQ(state->values[IntegerNamedOutputSize].payload[0], 3u);
    EXPECT_EQ(state->values[Img].index(), -1);
    EXPECT_EQ(state->values[Label].index(), -1);
    EXPECT_EQ(state->formats.size(), 2u);
    EXPECT_FALSE(state->formats[0].set);
    EXPECT_EQ(state->linkData(), package.linkData.get());
}

TEST_F(GraphStateTest, DeltasSendOnlyWhatTheEngineDoesNotHave)
{
    // At the defaults only the output size goes, and it is not hinted: it is a system input.
    StateDelta first = push();
    ASSERT_EQ(indices(first), std::vector<std::uint64_t> { OutputSize });
    // Equality with the bare type also proves that no flag bit, such as the hint, is set.
    EXPECT_EQ(first.inputChanges[0].next.typeWord, std::uint32_t(Integer2));
    EXPECT_EQ(first.inputChanges[0].next.payload[0], 8u);
    EXPECT_TRUE(push().empty()) << "a second push of the same values sends nothing";

    // A change undone before the push sends nothing.
    amount().setValue(0.75f);
    // Values are compared with the state, not edits counted: 0.25 to 0.75 and back equals what the
    // state holds.
    amount().setValue(0.25f);
    EXPECT_TRUE(push().empty());

    // A push-always input goes unchanged, with its hint.
    amount().forceInclude = true;
    StateDelta forced = push();
    ASSERT_EQ(indices(forced), std::vector<std::uint64_t> { Amount });
    EXPECT_EQ(forced.inputChanges[0].next.typeWord, ValueRecord::Unchanged | ValueRecord::Hint | Float);
    // Left on, the flag would put this input into each later delta and upset the index checks.
    amount().forceInclude = false;

    // A real change is hinted, carries both values, and the state records it.
    amount().setValue(0.5f);
    StateDelta changed = push();
    ASSERT_EQ(indices(changed), std::vector<std::uint64_t> { Amount });
    EXPECT_EQ(changed.inputChanges[0].next.typeWord, ValueRecord::Hint | Float);
    EXPECT_FLOAT_EQ(floatOf(changed.inputChanges[0].previous), 0.25f);
    EXPECT_FLOAT_EQ(floatOf(changed.inputChanges[0].next), 0.5f);
    EXPECT_FLOAT_EQ(floatOf(state->values[Amount]), 0.5f);

    // Text goes as zero-terminated code units.
    label().setString("é!");
    StateDelta text = push();
    ASSERT_EQ(indices(text), std::vector<std::uint64_t> { Label });
    const String32Ptr& units = text.stringOf(text.inputChanges[0].next);
    ASSERT_NE(units, nullptr);
    // One unit per code point: the accented letter is 0xE9 although it takes two bytes in UTF-8.
    EXPECT_EQ(*units, (String32 { 0xE9, '!', 0 }));
    // State and delta share one string object, while the state files it under an index of its own.
    EXPECT_EQ(state->strings.at(std::uint64_t(state->values[Label].index())), units);
}

TEST_F(GraphStateTest, ImageSlotsAreFreedAndReused)
{
    // Gets the output size out of the way, so the deltas below hold only the image change.
    push();
    const InputImage::SPtr a = newImage(), b = newImage();
    img().setImage(a);
    StateDelta set = push();
    ASSERT_EQ(indices(set), std::vector<std::uint64_t> { Img });
    EXPECT_EQ(set.imageOf(set.inputChanges[0].previous), nullptr);
    EXPECT_EQ(set.imageOf(set.inputChanges[0].next), a);
    EXPECT_EQ(state->values[Img].index(), 0);

    img().setImage(nullptr);
    StateDelta cleared = push();
    // The state has let go of the image by now, so the delta must hold it itself for the change to
    // be undone later.
    EXPECT_EQ(cleared.imageOf(cleared.inputChanges[0].previous), a);
    EXPECT_EQ(cleared.inputChanges[0].next.index(), -1);
    EXPECT_EQ(state->values[Img].index(), -1);
    EXPECT_EQ(state->images.liveCount(), 0u);

    img().setImage(b);
    push();
    EXPECT_EQ(state->values[Img].index(), 0) << "the freed slot is taken again";
    // The list did not grow: clearing freed slot 0, and the new image took it instead of a second
    // slot.
    EXPECT_EQ(state->images.size(), 1u);
}

TEST_F(GraphStateTest, FormatOverridesAreComparedAndRecorded)
{
    push();
    OutputFormat format;
    format.format = 12;
    instance->outputs[0]->applyFormatOverride(format);
    StateDelta delta = push();
    ASSERT_EQ(delta.formatChanges.size(), 1u);
    EXPECT_EQ(delta.formatChanges[0].index, 0u);
    EXPECT_FALSE(delta.formatChanges[0].previous.set);
    EXPECT_TRUE(delta.formatChanges[0].next.set);
    EXPECT_EQ(delta.formatChanges[0].next.format.format, 12);
    EXPECT_TRUE(state->formats[0].set);
    EXPECT_TRUE(push().formatChanges.empty());

    // Equality: set flags first, fields only when set; a NaN range is no difference.
    FormatRecord x, y;
    x.format.format = 1;
    EXPECT_EQ(x, y) << "unset records are equal whatever they hold";
    x.set = y.set = true;
    EXPECT_NE(x, y);
    y.format.format = 1;
    // NaN does not equal itself under ==, so a plain field comparison would see a difference in
    // each push and keep sending the same override.
    x.format.components[2].rangeHigh = y.format.components[2].rangeHigh = std::nanf("");
    EXPECT_EQ(x, y);
}

// Deltas over one float input, written as (previous, next) pairs per index.
struct MergeCase
{
    const char* name;
    int mode;
    std::vector<std::tuple<std::uint64_t, float, float>> target, other, expected;
};

// Both sides carry the bare float type without a hint, so the merge results depend on the values
// alone.
StateDelta floatDelta(const std::vector<std::tuple<std::uint64_t, float, float>>& changes)
{
    StateDelta delta;
    for (const auto& [index, from, to] : changes) {
        StateDelta::InputChange change;
        change.index = index;
        change.previous.typeWord = change.next.typeWord = Float;
        std::memcpy(change.previous.payload.data(), &from, 4);
        std::memcpy(change.next.payload.data(), &to, 4);
        delta.inputChanges.push_back(change);
    }
    return delta;
}

TEST(GraphStateMergeTest, TheThreeModes)
{
    // Traced for index 0: folding 2 to 1 with 1 to 2 gives 2 to 2, which is dropped; folding 2 to
    // 1 with 1 to 3 gives 2 to 3; undoing 2 to 3 under a target of 2 to 1 gives 3 to 1. Entries
    // present on one side only are kept, and in undo mode those of the other delta are reversed,
    // so 4 to 5 becomes 5 to 4.
    const std::vector<MergeCase> cases = {
        { "keep keeps the target's entry", MergeKeep, { { 0, 1, 2 } }, { { 0, 5, 6 }, { 1, 3, 4 } },
            { { 0, 1, 2 }, { 1, 3, 4 } } },
        { "fold: a change into its undo leaves nothing", MergeFold, { { 0, 2, 1 } }, { { 0, 1, 2 } }, {} },
        { "fold: otherwise the target's previous and the other's new", MergeFold, { { 0, 2, 1 } }, { { 0, 1, 3 } },
            { { 0, 2, 3 } } },
        { "undo: the other reversed, pairs from the other's new to the target's new", MergeUndo,
            { { 0, 2, 1 }, { 2, 7, 8 } }, { { 0, 2, 3 }, { 1, 4, 5 } }, { { 0, 3, 1 }, { 1, 5, 4 }, { 2, 7, 8 } } },
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        StateDelta target = floatDelta(c.target);
        merge(target, floatDelta(c.other), c.mode);
        std::vector<std::tuple<std::uint64_t, float, float>> got;
        for (const auto& change : target.inputChanges)
            got.emplace_back(change.index, floatOf(change.previous), floatOf(change.next));
        // Exact float comparison is fine here, as merging copies the values and computes none.
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(GraphStateTest, MergedImagesPointIntoTheTargetsOwnList)
{
    push();
    const InputImage::SPtr a = newImage(), b = newImage();
    img().setImage(a);
    StateDelta first = push();
    img().setImage(b);
    StateDelta second = push();
    // Gather the undo of both pushes: from b back to none.
    StateDelta undo;
    // The first push went from none to a, so its undo is a to none. Adding the second, a to b,
    // stretches that to b to none. The pushes have to be merged oldest first for the pairs to
    // chain this way.
    merge(undo, first, MergeUndo);
    merge(undo, second, MergeUndo);
    ASSERT_EQ(undo.inputChanges.size(), 1u);
    EXPECT_EQ(undo.imageOf(undo.inputChanges[0].previous), b);
    EXPECT_EQ(undo.imageOf(undo.inputChanges[0].next), nullptr);
    // Folding the second push back in: b -> a remains, with both images held by the result.
    merge(undo, first, MergeFold);
    ASSERT_EQ(undo.inputChanges.size(), 1u);
    EXPECT_EQ(undo.imageOf(undo.inputChanges[0].previous), b);
    EXPECT_EQ(undo.imageOf(undo.inputChanges[0].next), a);
}

} // namespace
