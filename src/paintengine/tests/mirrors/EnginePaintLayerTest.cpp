/*
 * Checks how the mirror of a paint layer links its graph nodes, one branch per channel, without
 * rendering a pixel. A scene pairs a document holding one paint layer with an engine harness, and
 * start() hands over the document and asks for two channels so that there are branches to inspect.
 * Fields set before start() are part of the initial graph, while later changes are made in the
 * document and then committed by field. Results are compared either as a PaintLayerLinks summary
 * from describeLinks() or by the identity of pins, nodes and stacks.
 */
#include "paintengine/tests/support/PaintLayerLinks.h"
#include "paintengine/tests/support/StrokeMirrorFixture.h"

#include <boost/optional.hpp>
#include <boost/optional/optional_io.hpp>

namespace Qvx::PaintEngine::Test {
namespace {

// Held as plain uint32_t so that channel flags can be combined with | into one entry and modes can
// go straight into PaintLayerLinks::mode. blending() casts the mode back to its enum.
constexpr uint32_t kBase = DataChannelType_BaseColor;
constexpr uint32_t kRough = DataChannelType_Roughness;
constexpr uint32_t kNormalMode = DataBlendingMode_Normal;
constexpr uint32_t kMultiply = DataBlendingMode_Multiply;
constexpr uint32_t kPassthru = DataBlendingMode_Passthru;

DataBlending blending(uint32_t channels, uint32_t mode, float opacity)
{
    DataBlending b;
    b.channelTypes = channels;
    b.blendingMode = DataBlendingMode(mode);
    b.opacity = opacity;
    return b;
}

// The links of a blending, enabled layer with content and no mask, in a clean graph.
PaintLayerLinks blended(uint32_t mode, float opacity)
{
    // The baseline that table rows alter through with(). Only Passthru links the actions input to
    // the layer's input, so that the content starts from the background; any other mode starts it
    // from nothing. The dirty flags are left alone here, so a row that expects a node to be redone
    // has to say so.
    PaintLayerLinks l;
    l.output = "blend";
    l.actionsInput = mode == kPassthru ? "input" : "none";
    l.content = "stack";
    l.stackInput = "actions input";
    l.mask = "none";
    l.maskStackInput = "none";
    l.mode = mode;
    l.opacity = opacity;
    l.maskDefault = 1.0f;
    return l;
}

// Takes the links by value, so the change is applied to a copy and one baseline can serve several
// rows.
PaintLayerLinks with(PaintLayerLinks l, const std::function<void(PaintLayerLinks&)>& change)
{
    change(l);
    return l;
}

// One paint layer in a document with base colour and roughness, plus the engine that mirrors it.
// Construction only fills in the document, which leaves a test free to change fields before
// start().
struct PaintLayerScene
{
    PaintLayerScene()
        : doc({ DataChannelType_BaseColor, DataChannelType_Roughness })
        , engine(registerPaintLayerRows)
    {
        DataLayerColor& l = doc.layer();
        l.enabled = true;
        l.maskInitial = DataMaskInitial_All;
        // Both entries cover base colour and only the second covers roughness. With the first
        // match winning, base colour gets Normal at 0.5 and roughness gets Multiply at 0.25, so a
        // wrong lookup order shows up in the base colour links.
        l.perChannelBlending.push_back(blending(kBase, kNormalMode, 0.5f));
        l.perChannelBlending.push_back(blending(kRough | kBase, kMultiply, 0.25f));
        l.actions.reset(makeActionStack(doc.uid, 1));
    }
    // Looks the mirror up by uid on each call, so it is only meaningful once start() has given the
    // document to the engine.
    EngineLayerColor* layer() const { return engine.mirror<EngineLayerColor>(doc.layer().uid); }
    void start()
    {
        engine.setDocument(*doc.source);
        // Asking for a pin is what gives the layer a branch for that channel. Settling comes last,
        // so that the dirty flags seen after a later commit come from that edit and not from the
        // first build.
        for (uint32_t c : { kBase, kRough })
            layer()->channelPin(c);
        engine.settle();
    }

    // Declared before the engine, so it is built first and destroyed last; the document outlives
    // the harness that was given it.
    PaintLayerDocument doc;
    MirrorHarness engine;
};

// The scene is a base class, so every test gets a new one and can use doc, engine and layer()
// directly. It is not started yet: each test calls start() itself, after any setup of its own.
class PaintLayerTest : public ::testing::Test, public PaintLayerScene
{
};

// Each row: a document before the graph is built, an optional committed edit, and the links of both channels.
TEST_F(PaintLayerTest, BranchesFollowTheLayerFieldsAsATable)
{
    struct Row
    {
        const char* name;
        std::function<void(DataLayerColor&, uint64_t& uid)> setup;
        // Empty means the row checks the graph as first built, and edit is then not called.
        boost::optional<uint32_t> editedField;
        std::function<void(DataLayerColor&, uint64_t& uid)> edit;
        PaintLayerLinks base;
        PaintLayerLinks rough;
        bool editsContent = false; // the field is the paint layer's own (actions), not the layer base's
    };
    auto none = [](DataLayerColor&, uint64_t&) {};
    // What a channel without a blending entry should give: mode 0, opacity 1 and the input passed
    // to the output. The content stack is still expected to be linked, as in blended().
    const PaintLayerLinks passing = with(blended(0, 1.0f), [](PaintLayerLinks& l) { l.output = "input"; });
    const Row rows[] = {
        { "first matching entry wins", none, boost::none, none, blended(kNormalMode, 0.5f), blended(kMultiply, 0.25f) },
        { "no entries: disabled everywhere, background through",
            [](DataLayerColor& l, uint64_t&) { l.perChannelBlending.clear(); }, boost::none, none, passing, passing },
        { "passthru: the content starts from the background",
            [](DataLayerColor& l, uint64_t&) { l.perChannelBlending[0].blendingMode = DataBlendingMode_Passthru; },
            boost::none, none, blended(kPassthru, 0.5f), blended(kMultiply, 0.25f) },
        { "disabled layer: background out, content still wired", none, EngineLayerBase::Enabled,
            [](DataLayerColor& l, uint64_t&) { l.enabled = false; },
            with(blended(kNormalMode, 0.5f), [](PaintLayerLinks& l) { l.output = "input"; }),
            with(blended(kMultiply, 0.25f), [](PaintLayerLinks& l) { l.output = "input"; }) },
        { "mask enabled without mask actions: no mask, no mask source", none, EngineLayerBase::MaskEnabled,
            [](DataLayerColor& l, uint64_t&) { l.maskEnabled = true; }, blended(kNormalMode, 0.5f),
            blended(kMultiply, 0.25f) },
        { "an empty enabled mask stack reads the mask source",
            [](DataLayerColor& l, uint64_t& uid) {
                l.maskEnabled = true;
                l.maskActions.reset(makeActionStack(uid, 0));
            },
            boost::none, none,
            with(blended(kNormalMode, 0.5f),
                [](PaintLayerLinks& l) {
                    // An enabled mask stack with no actions still counts as a mask: the blend
                    // reads the stack, and the stack reads the uniform source. The row above has
                    // the mask enabled but no stack at all, and there both links stay "none".
                    l.mask = "mask stack";
                    l.maskStackInput = "mask source";
                }),
            with(blended(kMultiply, 0.25f),
                [](PaintLayerLinks& l) {
                    l.mask = "mask stack";
                    l.maskStackInput = "mask source";
                }) },
        { "mask initial None to All: mask source and every blend redone",
            [](DataLayerColor& l, uint64_t& uid) {
                l.maskInitial = DataMaskInitial_None;
                l.maskEnabled = true;
                l.maskActions.reset(makeActionStack(uid, 1));
            },
            EngineLayerBase::MaskInitial, [](DataLayerColor& l, uint64_t&) { l.maskInitial = DataMaskInitial_All; },
            with(blended(kNormalMode, 0.5f),
                [](PaintLayerLinks& l) {
                    // The mask is linked in the same way before and after the edit, so only the
                    // dirty flags show that the new initial value arrived. Both channels expect
                    // them because they share one mask source. The mask default stays at the 1.0
                    // from blended(), which matches All.
                    l.mask = "mask stack";
                    l.maskStackInput = "mask source";
                    l.blendDirty = true;
                    l.maskSourceDirty = true;
                }),
            with(blended(kMultiply, 0.25f),
                [](PaintLayerLinks& l) {
                    l.mask = "mask stack";
                    l.maskStackInput = "mask source";
                    l.blendDirty = true;
                    l.maskSourceDirty = true;
                }) },
        { "blending edit: only the channel whose entry changed is redone", none, EngineLayerBase::PerChannelBlending,
            [](DataLayerColor& l, uint64_t&) {
                l.perChannelBlending[1].opacity = 0.75f; // base colour still takes entry 0
            },
            blended(kNormalMode, 0.5f),
            with(blended(kMultiply, 0.75f), [](PaintLayerLinks& l) { l.blendDirty = true; }) },
        { "blending edit to Disable: the background passes, the blend is redone", none,
            EngineLayerBase::PerChannelBlending,
            [](DataLayerColor& l, uint64_t&) { l.perChannelBlending[0].blendingMode = DataBlendingMode_Disable; },
            with(blended(0, 0.5f),
                [](PaintLayerLinks& l) {
                    // Entry 0 still matches base colour although its mode is now Disable, so the
                    // lookup does not fall through to the Multiply entry. The links therefore show
                    // mode 0 with entry 0's opacity of 0.5, and roughness, served by entry 1, is
                    // not redone.
                    l.output = "input";
                    l.blendDirty = true;
                }),
            blended(kMultiply, 0.25f) },
        { "label edit: nothing", none, EngineLayerBase::Label,
            [](DataLayerColor& l, uint64_t&) { l.label = ByteArray("renamed"); }, blended(kNormalMode, 0.5f),
            blended(kMultiply, 0.25f) },
        { "colour tag and tile edits: nothing", none, EngineLayerBase::ColorTag,
            [](DataLayerColor& l, uint64_t&) {
                // Two fields change here but a row can name only one, so the loop commits the tile
                // field separately when it sees ColorTag.
                l.colorTag = DataLayerColorTag(3);
                l.enabledUVTileDefault = !l.enabledUVTileDefault;
            },
            blended(kNormalMode, 0.5f), blended(kMultiply, 0.25f) },
        { "actions removed: no content", none, EngineLayerPaintBase::Actions,
            [](DataLayerColor& l, uint64_t&) { l.actions.reset(); },
            with(blended(kNormalMode, 0.5f),
                [](PaintLayerLinks& l) {
                    // With no stack there is nothing whose input could be linked, so both names
                    // become "none". The output remains the blend, which has lost an input and
                    // must be redone in both channels.
                    l.content = "none";
                    l.stackInput = "none";
                    l.blendDirty = true;
                }),
            with(blended(kMultiply, 0.25f),
                [](PaintLayerLinks& l) {
                    l.content = "none";
                    l.stackInput = "none";
                    l.blendDirty = true;
                }),
            true },
    };
    // Each row gets a scene of its own, so edits and dirty flags cannot leak into the next one.
    // The scene inherited by the fixture is not started in this test.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PaintLayerScene fresh;
        row.setup(fresh.doc.layer(), fresh.doc.uid);
        fresh.start();
        if (row.editedField) {
            row.edit(fresh.doc.layer(), fresh.doc.uid);
            const uint32_t field = *row.editedField;
            // Field numbers belong to the class that declares them, so the cast has to pick the
            // matching data base: DataLayerPaintBase for Actions, DataLayerBase for the rest. A
            // number sent with the wrong base would be read as a different field.
            if (row.editsContent)
                fresh.engine.commit(static_cast<const DataLayerPaintBase&>(fresh.doc.layer()), field);
            else
                fresh.engine.commit(static_cast<const DataLayerBase&>(fresh.doc.layer()), field);
            if (field == EngineLayerBase::ColorTag)
                fresh.engine.commit(
                    static_cast<const DataLayerBase&>(fresh.doc.layer()), EngineLayerBase::EnabledUVTileDefault);
        }
        EXPECT_EQ(describeLinks(*fresh.layer(), kBase), row.base) << "base colour";
        EXPECT_EQ(describeLinks(*fresh.layer(), kRough), row.rough) << "roughness";
    }
}

TEST_F(PaintLayerTest, OneMaskStackBranchAndOneMaskSourceServeEveryChannel)
{
    doc.layer().maskEnabled = true;
    doc.layer().maskActions.reset(makeActionStack(doc.uid, 0));
    doc.layer().maskInitial = DataMaskInitial_None;
    start();
    EngineLayerColor& l = *layer();
    ASSERT_NE(l.maskSource(), nullptr);
    // None gives black with alpha still 1, not a fully zero colour. The source sits on channel 0,
    // since a mask does not belong to any one material channel.
    EXPECT_EQ(l.maskSource()->value, (std::array<float, 4> { 0.0f, 0.0f, 0.0f, 1.0f }));
    EXPECT_EQ(l.maskSource()->channel(), 0u);
    EXPECT_EQ(l.maskStack()->branches().size(), 1u);
    // Input 2 of the blend is the mask. Equal pins mean that both channels read the same mask
    // branch, in line with the single branch counted above.
    EXPECT_EQ(l.layerBranch(kBase)->blendNode.existingInput(2)->pin(),
        l.layerBranch(kRough)->blendNode.existingInput(2)->pin());
    EXPECT_EQ(l.layerBranch(kBase)->blendNode.maskMatte(), 0.0f);
    // The mask stack is told apart from everything else by comparing stacks: it gives 1, while the
    // content stack and even a null pointer give 2.
    EXPECT_EQ(l.channelMode(l.maskStack()), 1);
    EXPECT_EQ(l.channelMode(l.contentStack()), 2);
    EXPECT_EQ(l.channelMode(nullptr), 2);

    // Mask off and on again: the same source, rewired.
    EngineDagNodeUniform* source = l.maskSource();
    doc.layer().maskEnabled = false;
    engine.commit(static_cast<const DataLayerBase&>(doc.layer()), EngineLayerBase::MaskEnabled);
    EXPECT_EQ(describeLinks(l, kBase).mask, "none");
    doc.layer().maskEnabled = true;
    engine.commit(static_cast<const DataLayerBase&>(doc.layer()), EngineLayerBase::MaskEnabled);
    EXPECT_EQ(describeLinks(l, kBase).mask, "mask stack");
    EXPECT_EQ(l.maskSource(), source);
}

TEST_F(PaintLayerTest, ChannelZeroIsTheBackgroundAndDepthCountsEnclosingLayers)
{
    start();
    EngineLayerColor& l = *layer();
    // No blending entry covers channel 0, so its branch passes the input through with mode 0, just
    // like a channel without entries.
    l.channelPin(0);
    EXPECT_EQ(describeLinks(l, 0).output, "input");
    EXPECT_EQ(describeLinks(l, 0).mode, 0u);
    EXPECT_EQ(l.layerDepth(), 0);
    EXPECT_EQ(l.layerBranch(kBase)->blendNode.groupKey(), boost::optional<int32_t>(0));
    // A layer made below this one (as a group's content would be) is one deeper.
    DataLayerColor inner;
    // A uid well away from those the document hands out, so the extra mirror does not collide with
    // an existing one.
    inner.uid = 9999;
    EngineLayerColor nested(&l, &inner);
    EXPECT_EQ(nested.layerDepth(), 1);
}

TEST_F(PaintLayerTest, AReplacedContentStackIsRewiredIntoEveryBranch)
{
    start();
    // The uid is copied out before the commit because the old stack is gone afterwards; the
    // registry lookup below confirms that it no longer knows this uid.
    const uint64_t first = layer()->contentStack()->uid();
    doc.layer().actions.reset(makeActionStack(doc.uid, 2));
    engine.commit(static_cast<const DataLayerPaintBase&>(doc.layer()), EngineLayerPaintBase::Actions);
    EXPECT_NE(layer()->contentStack()->uid(), first);
    EXPECT_EQ(engine.registry.find(first), nullptr);
    EXPECT_EQ(layer()->contentStack()->items().size(), 2u);
    for (uint32_t c : { kBase, kRough }) {
        EXPECT_EQ(describeLinks(*layer(), c).content, "stack");
        EXPECT_EQ(describeLinks(*layer(), c).stackInput, "actions input");
    }
}

// A group-like layer kind for the depth walk: a layer whose branches hold no content.
class TestGroupLayer : public EngineLayerBase
{
public:
    using EngineLayerBase::EngineLayerBase;
    // A plain base branch is enough, as the depth test only follows parents and never asks this
    // layer for a channel.
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override { return new DagBranch(*this, channel); }
};

TEST_F(PaintLayerTest, ALayerInAGroupInAGroupIsTwoDeep)
{
    start();
    // The outer group gets the same parent as the real layer, so it starts at depth 0 too. Each
    // mirror is declared after its parent and is therefore destroyed before it.
    EngineObjectBase* stack = layer()->parent();
    DataLayerColor outerCopy, innerCopy, leafCopy;
    outerCopy.uid = 9001;
    innerCopy.uid = 9002;
    leafCopy.uid = 9003;
    TestGroupLayer outer(stack, &outerCopy);
    TestGroupLayer inner(&outer, &innerCopy);
    EngineLayerColor leaf(&inner, &leafCopy);
    EXPECT_EQ(outer.layerDepth(), 0);
    EXPECT_EQ(inner.layerDepth(), 1);
    EXPECT_EQ(leaf.layerDepth(), 2);
}

// Off and on again: the branch keeps its blend node, bridges and content stack; only the links move.
TEST_F(PaintLayerTest, TogglingEnabledRelinksTheSameNodes)
{
    start();
    EngineLayerColor& l = *layer();
    EngineLayerBase::DagBranch* branch = l.layerBranch(kBase);
    EngineDagNodeBlend* blend = &branch->blendNode;
    EngineStackActions* stack = l.contentStack();
    EngineDagPinBase* stackOutput = branch->contentBridge.pin();
    ASSERT_EQ(branch->outputBridge.pin(), blend);
    // The scene starts enabled, so beginning with false makes every step a real change, and the
    // second round shows that relinking can be repeated.
    for (bool enabled : { false, true, false, true }) {
        SCOPED_TRACE(enabled);
        doc.layer().enabled = enabled;
        engine.commit(static_cast<const DataLayerBase&>(doc.layer()), EngineLayerBase::Enabled);
        EXPECT_EQ(l.layerBranch(kBase), branch);
        EXPECT_EQ(&l.layerBranch(kBase)->blendNode, blend);
        EXPECT_EQ(l.contentStack(), stack);
        EXPECT_EQ(branch->contentBridge.pin(), stackOutput);
        // Disabled, the output bridge points at the branch's own input bridge and so skips the
        // blend; enabled, it points at the blend node again. The content bridge keeps its pin in
        // both states.
        EXPECT_EQ(branch->outputBridge.pin(), enabled ? static_cast<EngineDagPinBase*>(blend) : &branch->inputBridge);
    }
}

// The new stack's outputs feed every branch and read the branch's actions input; nothing reads the old one.
TEST_F(PaintLayerTest, AReplacedContentStackLeavesNoLinkIntoTheOldOne)
{
    start();
    EngineLayerColor& l = *layer();
    std::vector<const EngineDagPinBase*> oldOutputs;
    for (const auto& entry : l.contentStack()->branches())
        oldOutputs.push_back(&entry.second->outputBridge);
    doc.layer().actions.reset(makeActionStack(doc.uid, 2));
    engine.commit(static_cast<const DataLayerPaintBase&>(doc.layer()), EngineLayerPaintBase::Actions);
    for (uint32_t c : { kBase, kRough }) {
        SCOPED_TRACE(c);
        // The chain checked for each channel runs from the branch's actions input into the new
        // stack's branch, and from that branch's output into the layer's content bridge. Both ends
        // must move to the new stack, otherwise a branch would still point into the replaced one.
        EngineLayerBase::DagBranch* branch = l.layerBranch(c);
        const auto it = l.contentStack()->branches().find(c);
        ASSERT_NE(it, l.contentStack()->branches().end());
        EXPECT_EQ(branch->contentBridge.pin(), &it->second->outputBridge);
        EXPECT_EQ(it->second->inputBridge.pin(), &branch->actionsInputBridge);
        EXPECT_EQ(&l.contentBridgeOf(c), &branch->contentBridge);
    }
    // Removing the stack altogether leaves every content bridge empty.
    doc.layer().actions.reset();
    engine.commit(static_cast<const DataLayerPaintBase&>(doc.layer()), EngineLayerPaintBase::Actions);
    for (uint32_t c : { kBase, kRough })
        EXPECT_EQ(l.layerBranch(c)->contentBridge.pin(), nullptr);
}

// Other layers read this one through its bridges; asking for a channel the layer has no branch of yet makes it.
TEST_F(PaintLayerTest, BridgesOfAChannelAreThoseOfItsBranchMadeOnDemand)
{
    start();
    EngineLayerColor& l = *layer();
    constexpr uint32_t kMetal = DataChannelType_Metallic;
    // layerBranch() only looks up and returns null for an unknown channel, whereas
    // contentBridgeOf() creates the branch. The order matters: the null check has to come before
    // the first request for a bridge.
    ASSERT_EQ(l.layerBranch(kMetal), nullptr);
    EngineDagBridge& content = l.contentBridgeOf(kMetal);
    ASSERT_NE(l.layerBranch(kMetal), nullptr);
    EXPECT_EQ(&content, &l.layerBranch(kMetal)->contentBridge);
    EXPECT_EQ(&l.inputBridgeOf(kMetal), &l.layerBranch(kMetal)->inputBridge);
    EXPECT_EQ(&l.inputBridgeOf(kBase), &l.layerBranch(kBase)->inputBridge);
    // Base colour and roughness from start() plus metallic. Repeated requests and requests for
    // existing channels must not add branches.
    EXPECT_EQ(l.branches().size(), 3u);
}

TEST_F(PaintLayerTest, TheMaskOutputIsTheMaskStackFedByTheMaskSource)
{
    start();
    EngineLayerColor& l = *layer();
    EXPECT_EQ(l.maskOutput(), nullptr); // no mask stack
    EXPECT_EQ(l.maskSource(), nullptr);
    EXPECT_EQ(l.maskMatte(), 1.0f);

    doc.layer().maskActions.reset(makeActionStack(doc.uid, 0));
    doc.layer().maskInitial = DataMaskInitial_None;
    // Both fields were changed, and each needs a commit of its own. maskEnabled is left off, which
    // is why the blend still shows no mask.
    engine.commit(static_cast<const DataLayerBase&>(doc.layer()), EngineLayerBase::MaskActions);
    engine.commit(static_cast<const DataLayerBase&>(doc.layer()), EngineLayerBase::MaskInitial);
    // The mask stays off: the stack exists but no blend reads it, and no source is made until asked.
    EXPECT_EQ(describeLinks(l, kBase).mask, "none");
    // The call itself creates the source and links it into the mask stack's channel 0 branch, even
    // with the mask off. That makes the mask readable by others without the layer's own blend
    // using it.
    EngineDagPinBase* out = l.maskOutput();
    ASSERT_NE(out, nullptr);
    const auto it = l.maskStack()->branches().find(0);
    ASSERT_NE(it, l.maskStack()->branches().end());
    EXPECT_EQ(out, &it->second->outputBridge);
    ASSERT_NE(l.maskSource(), nullptr);
    EXPECT_EQ(it->second->inputBridge.pin(), l.maskSource());
    EXPECT_EQ(l.maskSource()->value, (std::array<float, 4> { 0.0f, 0.0f, 0.0f, 1.0f }));
    EXPECT_EQ(l.maskOutput(), out); // asked again: the same pin and source
    EXPECT_EQ(l.maskStack()->branches().size(), 1u);

    // The source already exists by now, so the edit has to reach its value: from black with alpha
    // 1 to 1 in all four components.
    doc.layer().maskInitial = DataMaskInitial_All;
    engine.commit(static_cast<const DataLayerBase&>(doc.layer()), EngineLayerBase::MaskInitial);
    EXPECT_EQ(l.maskSource()->value, (std::array<float, 4> { 1.0f, 1.0f, 1.0f, 1.0f }));
}

} // namespace
} // namespace Qvx::PaintEngine::Test
