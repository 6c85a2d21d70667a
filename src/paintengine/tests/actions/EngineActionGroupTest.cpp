// Layer groups in a layer stack, and action groups, anchors and separators in a paint layer's content stack, through
// the factory and member tables as the back end builds and edits them: what each bridge and blend input reads, named,
// for every blending of the group, its enabled flag, its channels and its sub-stack; and that the anchor and the
// separator hand their input through in every state.

#include "paintengine/src/actions/EngineActionGroup.h"

#include "paintengine/src/actions/EngineActionAnchor.h"
#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/mirrors/EngineLayerGroup.h"
#include "paintengine/src/mirrors/EngineStackLayers.h"
#include "paintengine/tests/support/StrokeMirrorFixture.h"

#include <string>

namespace Qvx::PaintEngine::Test {
namespace {

// Checks how structural actions and layer folders are linked, mostly by giving graph nodes
// readable names and comparing those with expected ones. The first fixture puts the action under
// test between two test actions and can be rebuilt within a test; the second nests a folder inside
// a folder. Asking a stack for a channel's pin makes the branches of that channel, so this comes
// before its links are read. Edits go into the document data first and are then committed by field
// id through the class that owns the field. Two further tests pin the size and base of the member
// tables.
constexpr uint32_t kBase = DataChannelType_BaseColor;
constexpr uint32_t kRough = DataChannelType_Roughness;

// A channel mask of ~0u makes one entry serve every channel, and a mask of 0 matches no channel
// except channel 0, which takes the first entry whatever its mask.
DataBlending blending(uint32_t channels, DataBlendingMode mode, float opacity)
{
    DataBlending b;
    b.channelTypes = channels;
    b.blendingMode = mode;
    b.opacity = opacity;
    return b;
}

template <typename D> std::unique_ptr<D> makeActionOf(uint64_t uid, bool enabled = true, uint32_t channels = ~0u)
{
    auto action = std::make_unique<D>();
    action->uid = uid;
    action->enabled = enabled;
    action->channelTypes = channels;
    return action;
}

// For the group in a channel: what its output, blend inputs 0 and 1, content and the sub-stack's first
// action read, and the blend's mode and opacity.
struct GroupLinks
{
    // subInput tells the two ways of feeding a sub-stack apart: none when it starts from nothing,
    // below when it works on the group's input.
    std::string output, blendInput, blendContent, content, subInput;
    uint32_t mode;
    float opacity;
    bool operator==(const GroupLinks& o) const
    {
        return output == o.output && blendInput == o.blendInput && blendContent == o.blendContent
            && content == o.content && subInput == o.subInput && mode == o.mode && opacity == o.opacity;
    }
};

// A layer whose content stack is: a test action ("below"), the action under test, a test action ("above").
class StructureActionsTest : public ::testing::Test
{
protected:
    StructureActionsTest()
        : doc({ DataChannelType_BaseColor, DataChannelType_Roughness })
        , engine(registerPaintLayerRows)
    {
    }
    // Replaces the whole content stack and sets the document again, so one test may call it
    // repeatedly. The positions are fixed: 0 is below, 1 the action under test, 2 is above, and
    // the accessors rely on them.
    void build(std::unique_ptr<DataActionBase> middle)
    {
        doc.layer().enabled = true;
        auto stack = std::make_unique<DataStackActions>();
        stack->uid = doc.uid++;
        stack->items.pushBack(makeAction(doc.uid++));
        middleUid = middle->uid;
        stack->items.pushBack(std::move(middle));
        stack->items.pushBack(makeAction(doc.uid++));
        doc.layer().actions.reset(std::move(stack));
        engine.setDocument(*doc.source);
    }
    // A group with a sub-stack of `subActions` test actions (-1: no sub-stack) and the blending entries.
    std::unique_ptr<DataActionGroup> group(
        int subActions, std::vector<DataBlending> entries, bool enabled = true, uint32_t channels = ~0u)
    {
        auto g = makeActionOf<DataActionGroup>(doc.uid++, enabled, channels);
        // -1 leaves the pointer null while 0 makes a stack with no items. A Passthru group treats
        // the two differently: the empty stack hands the input on, the missing one gives nothing.
        if (subActions >= 0)
            g->subStack.reset(makeActionStack(doc.uid, subActions));
        for (const DataBlending& b : entries)
            g->perChannelBlending.push_back(b);
        return g;
    }
    // Looked up by uid at each call, so a rebuild or an edit that replaces mirrors leaves no stale
    // pointer in the fixture.
    EngineStackActions* content() const { return engine.mirror<EngineLayerColor>(doc.layer().uid)->contentStack(); }
    DataStackActions& contentData() const { return *doc.layer().actions; }
    TestAction* below() const { return engine.mirror<TestAction>(contentData().items[0]->uid); }
    TestAction* above() const { return engine.mirror<TestAction>(contentData().items[2]->uid); }
    EngineActionGroup* groupMirror() const { return engine.mirror<EngineActionGroup>(middleUid); }
    DataActionGroup& groupData() const { return static_cast<DataActionGroup&>(*contentData().items[1]); }

    // The name of the node a pin leads to: "below", "above", "sub N" (the sub-stack's N-th action), "blend"
    // (the group's blend node), or "none".
    std::string nameOf(EngineDagPinBase* pin, uint32_t channel) const
    {
        // Bridges relay a pin, so the walk goes through them to the node that feeds them; two pins
        // get the same name when they lead to the same node.
        EngineDagNodeBase* node = upstreamNode(pin);
        if (!node)
            return "none";
        if (below() && node == &below()->branch(channel)->node)
            return "below";
        if (above() && node == &above()->branch(channel)->node)
            return "above";
        if (EngineActionGroup* g = groupMirror()) {
            if (g->groupBranch(channel) && node == &g->groupBranch(channel)->blendNode)
                return "blend";
            if (g->subStack()) {
                for (std::size_t i = 0; i < g->subStack()->items().size(); ++i) {
                    auto* a = dynamic_cast<TestAction*>(g->subStack()->items()[i].get());
                    if (a && a->branch(channel) && node == &a->branch(channel)->node)
                        return "sub " + std::to_string(i);
                }
            }
        }
        // No row expects this name, so a link to an unforeseen node shows up as a mismatch.
        return "other";
    }

    GroupLinks linksOf(uint32_t channel)
    {
        // Makes the channel's branches throughout the content stack; without it the branch read
        // next could be missing.
        content()->channelPin(channel);
        EngineActionGroup::DagBranch* b = groupMirror()->groupBranch(channel);
        EXPECT_NE(b, nullptr);
        GroupLinks l;
        l.output = nameOf(&b->outputBridge, channel);
        l.blendInput = nameOf(b->blendNode.input(0).pin(), channel);
        l.blendContent = nameOf(b->blendNode.input(1).pin(), channel);
        l.content = nameOf(&b->contentBridge, channel);
        // Stays in place for an empty sub-stack too, which has no first action to read.
        l.subInput = "no sub-stack";
        if (EngineStackActions* sub = groupMirror()->subStack(); sub && !sub->items().empty()) {
            auto* first = static_cast<TestAction*>(sub->items()[0].get());
            l.subInput = nameOf(first->branch(channel)->node.input(0).pin(), channel);
        }
        l.mode = b->blendNode.blending().mode;
        l.opacity = b->blendNode.blending().opacity;
        return l;
    }

    PaintLayerDocument doc;
    MirrorHarness engine;
    uint64_t middleUid = 0;
};

// Lets a failed comparison print the links by name; without it the test library would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const GroupLinks& l)
{
    return os << "{out " << l.output << ", blend " << l.blendInput << " / " << l.blendContent << ", content "
              << l.content << ", sub input " << l.subInput << ", mode " << l.mode << ", opacity " << l.opacity << "}";
}

TEST_F(StructureActionsTest, AGroupBlendsItsSubStackOverItsInputOrHandsItThrough)
{
    using L = GroupLinks;
    const uint32_t normal = DataBlendingMode_Normal, passthru = DataBlendingMode_Passthru;
    struct Row
    {
        const char* name;
        int subActions;
        std::vector<DataBlending> entries;
        bool enabled;
        uint32_t channels;
        L base; // in the base colour channel
    };
    // In all rows the blend node keeps its links, input 0 to the background and input 1 to the
    // same node as the content, even where the output goes round it. With two sub-actions at
    // Normal 0.5, sub 0 reads nothing, sub 1 is the top and so the content, and the output is the
    // blend. At Passthru 1.0, sub 0 reads below and already holds the final result, so the output
    // takes it directly. A missing entry gives mode 0 at opacity 1.0 and still goes through the
    // blend.
    const Row rows[] = {
        { "Normal 0.5", 2, { blending(kBase, DataBlendingMode_Normal, 0.5f) }, true, ~0u,
            { "blend", "below", "sub 1", "sub 1", "none", normal, 0.5f } },
        { "Passthru 1.0: the sub-stack's result, computed on the input", 1,
            { blending(kBase, DataBlendingMode_Passthru, 1.0f) }, true, ~0u,
            { "sub 0", "below", "sub 0", "sub 0", "below", passthru, 1.0f } },
        { "Passthru 0.5: through the blend, the sub-stack on the input", 1,
            { blending(kBase, DataBlendingMode_Passthru, 0.5f) }, true, ~0u,
            { "blend", "below", "sub 0", "sub 0", "below", passthru, 0.5f } },
        { "no entry: Disable", 1, {}, true, ~0u, { "blend", "below", "sub 0", "sub 0", "none", 0, 1.0f } },
        { "an entry of other channels only", 1, { blending(kRough, DataBlendingMode_Normal, 0.5f) }, true, ~0u,
            { "blend", "below", "sub 0", "sub 0", "none", 0, 1.0f } },
        { "disabled: its input, the sub-stack still wired", 1, { blending(kBase, DataBlendingMode_Normal, 0.5f) },
            false, ~0u, { "below", "below", "sub 0", "sub 0", "none", normal, 0.5f } },
        { "not acting on the channel", 1, { blending(kBase, DataBlendingMode_Normal, 0.5f) }, true, kRough,
            { "below", "below", "sub 0", "sub 0", "none", normal, 0.5f } },
        { "without a sub-stack", -1, { blending(kBase, DataBlendingMode_Normal, 0.5f) }, true, ~0u,
            { "blend", "below", "none", "none", "no sub-stack", normal, 0.5f } },
        { "an empty sub-stack in Passthru 1.0 hands the input through", 0,
            { blending(kBase, DataBlendingMode_Passthru, 1.0f) }, true, ~0u,
            { "below", "below", "below", "below", "no sub-stack", passthru, 1.0f } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        build(group(row.subActions, row.entries, row.enabled, row.channels));
        ASSERT_NE(groupMirror(), nullptr);
        EXPECT_EQ(linksOf(kBase), row.base);
        // The action above always reads the group's output.
        EXPECT_EQ(nameOf(above()->branch(kBase)->node.input(0).pin(), kBase), row.base.output);
    }
}

TEST_F(StructureActionsTest, ChannelZeroTakesTheFirstEntryWhateverItsChannels)
{
    // The second entry names no channel and might look like the match for channel 0, but position
    // decides: the first entry gives Multiply at 0.25.
    build(group(1, { blending(kRough, DataBlendingMode_Multiply, 0.25f), blending(0, DataBlendingMode_Normal, 0.5f) }));
    groupMirror()->channelPin(0);
    EXPECT_EQ(groupMirror()->groupBranch(0)->blendNode.blending().mode, uint32_t(DataBlendingMode_Multiply));
    EXPECT_EQ(groupMirror()->groupBranch(0)->blendNode.blending().opacity, 0.25f);
    // An entry of no channel serves channel 0 only.
    build(group(1, { blending(0, DataBlendingMode_Normal, 0.5f) }));
    groupMirror()->channelPin(0);
    EXPECT_EQ(groupMirror()->groupBranch(0)->blendNode.blending().mode, uint32_t(DataBlendingMode_Normal));
    EXPECT_EQ(linksOf(kBase).mode, uint32_t(DataBlendingMode_Disable));
    EXPECT_EQ(linksOf(kRough).mode, uint32_t(DataBlendingMode_Disable));
}

// Edits through the member table: blending, sub-stack, label.
TEST_F(StructureActionsTest, EditsRewireTheGroupAndALabelChangesNothing)
{
    using L = GroupLinks;
    const uint32_t normal = DataBlendingMode_Normal, passthru = DataBlendingMode_Passthru;
    build(group(1, { blending(kBase, DataBlendingMode_Normal, 0.5f) }));
    ASSERT_EQ(linksOf(kBase), (L { "blend", "below", "sub 0", "sub 0", "none", normal, 0.5f }));
    engine.settle();

    // From Normal 0.5 to Passthru 1.0 two links move: the sub-stack's first action now reads below
    // instead of nothing, and the output goes from the blend to sub 0.
    groupData().perChannelBlending[0].blendingMode = DataBlendingMode_Passthru;
    groupData().perChannelBlending[0].opacity = 1.0f;
    engine.commit(groupData(), EngineActionGroup::PerChannelBlending);
    EXPECT_EQ(linksOf(kBase), (L { "sub 0", "below", "sub 0", "sub 0", "below", passthru, 1.0f }));

    // Lowering the opacity brings the output back to the blend, while the sub-stack stays on the
    // input because the mode is still Passthru.
    groupData().perChannelBlending[0].opacity = 0.5f;
    engine.commit(groupData(), EngineActionGroup::PerChannelBlending);
    EXPECT_EQ(linksOf(kBase), (L { "blend", "below", "sub 0", "sub 0", "below", passthru, 0.5f }));
    // Clears the mark of the last edit, so that a mark seen after the next commit can come from
    // that commit alone.
    engine.settle();
    ASSERT_EQ(groupMirror()->groupBranch(kBase)->blendNode.invalidation(), -1);
    groupData().perChannelBlending[0].opacity = 0.5f; // the same values: the clean blend stays clean
    engine.commit(groupData(), EngineActionGroup::PerChannelBlending);
    EXPECT_EQ(groupMirror()->groupBranch(kBase)->blendNode.invalidation(), -1);

    // A new sub-stack of two actions: the old mirrors go, the content reads the new top.
    const uint64_t oldSub = groupData().subStack->uid;
    groupData().subStack.reset(makeActionStack(doc.uid, 2));
    engine.commit(groupData(), EngineActionGroup::SubStack);
    EXPECT_EQ(engine.registry.find(oldSub), nullptr);
    EXPECT_EQ(linksOf(kBase), (L { "blend", "below", "sub 1", "sub 1", "below", passthru, 0.5f }));
    // With the sub-stack gone the content is nothing, even in Passthru, where an empty sub-stack
    // would hand on the input.
    groupData().subStack.reset();
    engine.commit(groupData(), EngineActionGroup::SubStack);
    EXPECT_EQ(linksOf(kBase).content, "none");

    engine.settle();
    const L before = linksOf(kBase);
    groupData().label = "renamed";
    // The label is committed through the separator base; the cast makes the field index count in
    // that class and not among the group's own two fields.
    engine.commit(static_cast<DataActionSeparator&>(groupData()), 0);
    EXPECT_EQ(linksOf(kBase), before);
}

// Anchor and separator: whatever reads them reads what enters them, in every state of the action's fields.
TEST_F(StructureActionsTest, AnchorsAndSeparatorsHandTheirInputThrough)
{
    struct Row
    {
        const char* name;
        bool enabled;
        uint32_t channels;
        uint64_t selection;
    };
    const Row states[] = {
        { "enabled, every channel", true, ~0u, 0 },
        { "disabled", false, ~0u, 0 },
        { "other channels only", true, kRough, 0 },
        { "with a selection", true, ~0u, 999 },
    };
    for (const bool anchor : { true, false }) {
        for (const Row& row : states) {
            SCOPED_TRACE(std::string(anchor ? "anchor, " : "separator, ") + row.name);
            std::unique_ptr<DataActionBase> data;
            if (anchor)
                data = makeActionOf<DataActionAnchor>(doc.uid++, row.enabled, row.channels);
            else
                data = makeActionOf<DataActionSeparator>(doc.uid++, row.enabled, row.channels);
            data->selection.uid = row.selection;
            build(std::move(data));
            auto* mirror = engine.mirror<EngineActionBase>(middleUid);
            ASSERT_NE(mirror, nullptr);
            EXPECT_EQ(anchor, dynamic_cast<EngineActionAnchor*>(mirror) != nullptr);
            EXPECT_EQ(!anchor, dynamic_cast<EngineActionSeparator*>(mirror) != nullptr);
            // Neither kind brings a member table of its own; both answer with the one of the
            // action base.
            EXPECT_EQ(mirror->members(), &EngineActionBase::Members::instance());
            for (uint32_t channel : { kBase, kRough }) {
                content()->channelPin(channel);
                EXPECT_EQ(nameOf(above()->branch(channel)->node.input(0).pin(), channel), "below") << channel;
                EXPECT_EQ(nameOf(mirror->channelPin(channel).second, channel), "below") << channel;
            }
            // Toggled through the table, the picture stays.
            static_cast<DataActionBase&>(*contentData().items[1]).enabled = !row.enabled;
            // The cast to the base class matches the commit to the table that owns Enabled.
            // Flipping the flag tries both directions, as the second state starts disabled.
            engine.commit(static_cast<DataActionBase&>(*contentData().items[1]), EngineActionBase::Enabled);
            EXPECT_EQ(nameOf(above()->branch(kBase)->node.input(0).pin(), kBase), "below");
        }
    }
}

TEST_F(StructureActionsTest, ReadingAnAnchorOnANewChannelMakesItsBranchAndTheStacks)
{
    // Disabled and set to roughness alone, yet read on base colour below: neither setting keeps
    // the branch from being made.
    build(makeActionOf<DataActionAnchor>(doc.uid++, false, kRough));
    auto* anchor = engine.mirror<EngineActionAnchor>(middleUid);
    ASSERT_NE(anchor, nullptr);
    // Setting the document makes no branches here; they come with the first request for a pin.
    EXPECT_TRUE(anchor->branches().empty());
    EXPECT_TRUE(content()->branches().empty());
    // Asked of the anchor, not of the stack: the request reaches the stack as well, which gets its
    // own branch for the channel.
    const EngineCompositingBase::BridgePair pins = anchor->channelPin(kBase);
    EXPECT_EQ(anchor->branches().count(kBase), 1u);
    EXPECT_EQ(content()->branches().count(kBase), 1u);
    EXPECT_EQ(nameOf(pins.second, kBase), "below");

    auto& separator = static_cast<DataActionSeparator&>(*contentData().items[1]);
    separator.label = "top";
    engine.commit(separator, 0);
    EXPECT_EQ(nameOf(anchor->channelPin(kBase).second, kBase), "below");
}

TEST(EngineStructureActionTables, TheGroupFollowsItsTwoFieldsAndChainsToTheActionTable)
{
    const auto& table = EngineActionGroup::Members::instance();
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.base(), &EngineActionBase::Members::instance());
    EXPECT_STREQ(table.documentClass()->name, "DataActionGroup");
    // The field count of the document class has to agree with the table size above, so a field
    // added on one side alone fails here.
    EXPECT_EQ(table.documentClass()->fieldCount, 2u);
}

} // namespace
} // namespace Qvx::PaintEngine::Test

namespace Qvx::PaintEngine::Test {
namespace {

// A texture set whose layer stack holds a paint layer, then a folder holding a paint layer and a nested folder
// of one paint layer.
class LayerGroupTest : public ::testing::Test
{
protected:
    // Fills the document but does not hand it to the engine, so a test can still change the
    // folders before the first build. The inner folder is complete before it is moved into the
    // outer one, and both uids are copied before their pointers are moved away.
    LayerGroupTest()
        : doc({ DataChannelType_BaseColor, DataChannelType_Roughness })
        , engine(registerPaintLayerRows)
    {
        DataStackLayers& layers = doc.layers();
        layers.items.clear();
        layers.items.pushBack(paintLayer());
        auto inner = folder(DataBlendingMode_Normal);
        inner->subStack->items.pushBack(paintLayer());
        auto outer = folder(DataBlendingMode_Normal);
        outer->subStack->items.pushBack(paintLayer());
        innerUid = inner->uid;
        outer->subStack->items.pushBack(std::move(inner));
        outerUid = outer->uid;
        layers.items.pushBack(std::move(outer));
    }
    std::unique_ptr<DataLayerColor> paintLayer()
    {
        auto l = std::make_unique<DataLayerColor>();
        l->uid = doc.uid++;
        l->enabled = true;
        l->perChannelBlending.push_back(blending(~0u, DataBlendingMode_Normal, 1.0f));
        l->actions.reset(makeActionStack(doc.uid, 1));
        return l;
    }
    std::unique_ptr<DataLayerGroup> folder(DataBlendingMode mode)
    {
        auto g = std::make_unique<DataLayerGroup>();
        g->uid = doc.uid++;
        g->enabled = true;
        g->perChannelBlending.push_back(blending(~0u, mode, 0.5f));
        g->subStack.reset(std::make_unique<DataStackLayers>());
        g->subStack->uid = doc.uid++;
        return g;
    }
    DataLayerGroup& outerData() const { return static_cast<DataLayerGroup&>(*doc.layers().items[1]); }
    EngineLayerGroup* outer() const { return engine.mirror<EngineLayerGroup>(outerUid); }
    EngineLayerGroup* inner() const { return engine.mirror<EngineLayerGroup>(innerUid); }
    EngineLayerColor* layerIn(const EngineLayerGroup& g, std::size_t i) const
    {
        return dynamic_cast<EngineLayerColor*>(g.subStack()->items()[i].get());
    }
    EngineStackLayers* topStack() const { return engine.mirror<EngineStackLayers>(doc.layers().uid); }

    PaintLayerDocument doc;
    MirrorHarness engine;
    uint64_t outerUid = 0, innerUid = 0;
};

TEST_F(LayerGroupTest, EachLevelIsOneLayerDeeperAndBlendsItsSubStackAsOne)
{
    engine.setDocument(*doc.source);
    ASSERT_NE(outer(), nullptr);
    ASSERT_NE(inner(), nullptr);
    // Asking the top stack for the channel makes the branches down through both folders, which the
    // checks below read at each level.
    topStack()->channelPin(kBase);
    // Depth counts enclosing folders: the outer one is at 0, its paint layer and the inner folder
    // at 1, and the paint layer inside the inner folder at 2.
    EXPECT_EQ(outer()->layerDepth(), 0);
    EXPECT_EQ(layerIn(*outer(), 0)->layerDepth(), 1);
    EXPECT_EQ(inner()->layerDepth(), 1);
    EXPECT_EQ(layerIn(*inner(), 0)->layerDepth(), 2);

    // Normal: the sub-stack starts from nothing and its output is the blend's content.
    EngineLayerBase::DagBranch* b = outer()->layerBranch(kBase);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->outputBridge.pin(), &b->blendNode);
    EXPECT_EQ(b->actionsInputBridge.pin(), nullptr);
    // The inner folder lies on top of the outer sub-stack, so its blend node is the sub-stack's
    // result.
    EXPECT_EQ(upstreamNode(&b->contentBridge), &inner()->layerBranch(kBase)->blendNode);
    EXPECT_EQ(b->blendNode.input(0).pin(), &b->inputBridge);
    EXPECT_EQ(upstreamNode(&b->inputBridge),
        &static_cast<EngineLayerBase*>(topStack()->items()[0].get())->layerBranch(kBase)->blendNode);

    // Passthru: the sub-stack's first layer sits on the background.
    engine.settle();
    // The pointer b stays in use across the commits below: the edits relink the bridges of the
    // existing branch.
    outerData().perChannelBlending[0].blendingMode = DataBlendingMode_Passthru;
    engine.commit(static_cast<DataLayerBase&>(outerData()), EngineLayerBase::PerChannelBlending);
    EXPECT_EQ(b->actionsInputBridge.pin(), &b->inputBridge);
    EXPECT_EQ(upstreamNode(layerIn(*outer(), 0)->layerBranch(kBase)->blendNode.input(0).pin()),
        upstreamNode(&b->inputBridge));

    // The folder's open state in the interface touches nothing.
    engine.settle();
    outerData().GUIcollapsedState = !outerData().GUIcollapsedState;
    // No cast here, as the collapsed state is a field of the folder's own table, unlike the
    // blending above.
    engine.commit(outerData(), EngineLayerGroup::GUICollapsedState);
    EXPECT_EQ(b->blendNode.invalidation(), -1);
    EXPECT_EQ(b->actionsInputBridge.pin(), &b->inputBridge);

    // Without a sub-stack the content is nothing, Passthru included; the nested mirrors are gone.
    outerData().subStack.reset();
    engine.commit(outerData(), EngineLayerGroup::SubStack);
    EXPECT_EQ(outer()->subStack(), nullptr);
    // Null although the mode is still Passthru: with no sub-stack there is nothing to carry the
    // background to the content.
    EXPECT_EQ(b->contentBridge.pin(), nullptr);
    EXPECT_EQ(engine.registry.find(innerUid), nullptr);
}

TEST_F(LayerGroupTest, AnEmptyPassthruFolderHandsTheBackgroundToItsContent)
{
    // Emptied before the document is set, so the folder is built in this state and not edited into
    // it.
    outerData().subStack->items.clear();
    outerData().perChannelBlending[0].blendingMode = DataBlendingMode_Passthru;
    engine.setDocument(*doc.source);
    topStack()->channelPin(kRough);
    EngineLayerBase::DagBranch* b = outer()->layerBranch(kRough);
    ASSERT_NE(b, nullptr);
    // Guards the next comparison, which would also hold if both walks found nothing.
    EXPECT_NE(upstreamNode(&b->inputBridge), nullptr);
    EXPECT_EQ(upstreamNode(&b->contentBridge), upstreamNode(&b->inputBridge));
    // An empty sub-stack still gets its branch for the channel, although it has no layer to link.
    EXPECT_EQ(outer()->subStack()->branches().count(kRough), 1u);
}

TEST(EngineStructureActionTables, TheLayerGroupFollowsItsTwoFieldsAndChainsToTheLayerTable)
{
    const auto& table = EngineLayerGroup::Members::instance();
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.base(), &EngineLayerBase::Members::instance());
    EXPECT_STREQ(table.documentClass()->name, "DataLayerGroup");
    EXPECT_EQ(table.documentClass()->fieldCount, 2u);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
