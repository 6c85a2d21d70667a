// The compare filter mirror in a paint layer: where each operand reads from (in the layer's content and in its
// mask stack), which blending each channel takes, and what an edit of the operands, the layer channel, the
// blending or the comparison re-renders.

#include "paintengine/src/mirrors/EngineActionFilterCompareOp.h"

#include "paintengine/src/mirrors/EngineLayerColor.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"
#include "paintengine/tests/support/StrokeMirrorFixture.h"

namespace Qvx::PaintEngine::Test {
namespace {

constexpr uint32_t kBase = DataChannelType_BaseColor;
constexpr uint32_t kRough = DataChannelType_Roughness;

// Takes the next uid from the caller's counter and advances it, so objects built in sequence never
// share one. All channel types are switched on, but only base colour gets a blending entry; the
// tests use roughness to see what a channel without an entry falls back to.
std::unique_ptr<DataActionFilterCompareOp> compareFilter(
    uint64_t& uid, DataCompareOperand left, DataCompareOperand right)
{
    auto c = std::make_unique<DataActionFilterCompareOp>();
    c->uid = uid++;
    c->enabled = true;
    c->channelTypes = ~0u;
    c->operandLeft = left;
    c->operandRight = right;
    c->operation = DataCompareOperation_Greater;
    c->layerChannel = DataChannelType_BaseColor;
    DataBlending b;
    b.channelTypes = kBase;
    b.blendingMode = DataBlendingMode_Normal;
    b.opacity = 1.0f;
    c->perChannelBlending.push_back(b);
    return c;
}

// One paint layer over base colour and roughness: its content holds a filter comparing the image below with
// the layers below, its mask stack one comparing the layer's own content with the image below in the mask.
struct CompareScene
{
    // The layer is filled in completely before setDocument hands it to the engine. Asking for the
    // pin of each channel comes next; the returned pins are dropped, since the call is made for
    // its effect on the mirrors. settle() comes last, so that an invalidation seen after a later
    // commit belongs to that commit and not to the setup.
    CompareScene()
        : doc({ DataChannelType_BaseColor, DataChannelType_Roughness })
        , engine([](EngineFactory& f) { f.registerType<DataLayerColor, EngineLayerColor>(); })
    {
        DataLayerColor& layer = doc.layer();
        layer.enabled = true;
        auto actions = std::make_unique<DataStackActions>();
        actions->uid = doc.uid++;
        actions->items.pushBack(
            compareFilter(doc.uid, DataCompareOperand_Destination, DataCompareOperand_LayerDestination));
        layer.actions.reset(std::move(actions));
        auto mask = std::make_unique<DataStackActions>();
        mask->uid = doc.uid++;
        mask->items.pushBack(compareFilter(doc.uid, DataCompareOperand_LayerSource, DataCompareOperand_Destination));
        layer.maskActions.reset(std::move(mask));
        layer.maskEnabled = true;
        engine.setDocument(*doc.source);
        for (uint32_t c : { kBase, kRough })
            layerMirror()->channelPin(c);
        engine.settle();
    }
    EngineLayerColor* layerMirror() const { return engine.mirror<EngineLayerColor>(doc.layer().uid); }
    // Returns the live data object, not a copy. A test writes to it first and then commits the
    // field, because the mirror is told of the change only by the commit. The cast is unchecked
    // and relies on the constructor having put the compare filter at index 0.
    DataActionFilterCompareOp& content() const
    {
        return static_cast<DataActionFilterCompareOp&>(*doc.layer().actions->items[0]);
    }
    DataActionFilterCompareOp& masking() const
    {
        return static_cast<DataActionFilterCompareOp&>(*doc.layer().maskActions->items[0]);
    }
    // Dereferences the result of compareBranch directly, so the channel must already have a
    // branch. The tests ask for base colour and roughness in the content, and for channel 0 in the
    // mask stack.
    EngineActionFilterCompareOp::DagBranch& branch(const DataActionFilterCompareOp& data, uint32_t channel) const
    {
        return *engine.mirror<EngineActionFilterCompareOp>(data.uid)->compareBranch(channel);
    }

    // Declared before the engine, so it is built first and destroyed last: the data outlives the
    // harness that was given it.
    PaintLayerDocument doc;
    MirrorHarness engine;
};

TEST(CompareFilterMirrorTest, OperandsReadTheEnclosingLayersBridgesOfTheLayerChannel)
{
    CompareScene s;
    EngineLayerColor& layer = *s.layerMirror();
    for (uint32_t c : { kBase, kRough }) {
        SCOPED_TRACE(c);
        EngineActionFilterCompareOp::DagBranch& b = s.branch(s.content(), c);
        // Destination on the left is the branch's own input, so this side differs per channel
        // while the right side does not.
        EXPECT_EQ(b.compareNode.input(0).pin(), &b.inputBridge);
        // Every channel compares the layer channel, base colour.
        EXPECT_EQ(b.compareNode.input(1).pin(), &layer.inputBridgeOf(kBase));
        EXPECT_EQ(b.compareNode.nodeCapabilities(), 0x800018u);
        // The comparison does not leave the branch directly. The blend node takes the image below,
        // the comparison and the mask as inputs 0, 1 and 2, and its output feeds the result
        // bridge.
        EXPECT_EQ(b.resultBridge.pin(), &b.blendNode);
        EXPECT_EQ(b.blendNode.input(0).pin(), &b.inputBridge);
        EXPECT_EQ(b.blendNode.input(1).pin(), &b.compareNode);
        EXPECT_EQ(b.blendNode.input(2).pin(), &b.maskBridge);
    }
    // Roughness has no blending entry: disabled at 1.0.
    EXPECT_EQ(s.branch(s.content(), kBase).blendNode.blending().mode, uint32_t(BlendNormal));
    EXPECT_EQ(s.branch(s.content(), kRough).blendNode.blending().mode, uint32_t(BlendDisable));
    EXPECT_EQ(s.branch(s.content(), kRough).blendNode.blending().opacity, 1.0f);

    // In the mask stack the layer's own content is an operand; in the content it is not.
    EngineActionFilterCompareOp::DagBranch& m = s.branch(s.masking(), 0);
    // The branch belongs to channel 0, yet the layer operand still resolves through layerChannel,
    // hence the base colour bridge.
    EXPECT_EQ(m.compareNode.input(0).pin(), &layer.contentBridgeOf(kBase));
    EXPECT_EQ(m.compareNode.input(1).pin(), &m.inputBridge);
    // The filter is itself part of the layer's content, so reading that content here would feed
    // its result back into its own input. The operand loses its pin instead of keeping the earlier
    // one.
    s.content().operandRight = DataCompareOperand_LayerSource;
    s.engine.commit(
        static_cast<const DataActionFilterCompareOp&>(s.content()), EngineActionFilterCompareOp::OperandRight);
    EXPECT_EQ(s.branch(s.content(), kBase).compareNode.input(1).pin(), nullptr);
}

TEST(CompareFilterMirrorTest, EditsReRenderOnlyWhatTheyChange)
{
    struct Row
    {
        const char* name;
        uint32_t field;
        void (*edit)(DataActionFilterCompareOp&);
        // -1 has every bit set, the value that remains when nothing was folded in; 0 has none
        // left.
        int32_t keep; // the filter's folded keep mask after the commit
        // For the three flags, true means the node's invalidation() reads 0 after the commit, and
        // false means it reads something else.
        bool compareInvalidated;
        bool baseBlendInvalidated;
        bool roughBlendInvalidated;
    };
    // Changing an operand or the layer channel rewires the compare node, while the blend nodes
    // reading from it are not marked themselves. The added roughness entry replaces the disabled
    // fallback with Normal at 0.5, so base colour's blend node stays untouched. Tolerance changes
    // no connection and marks none of the three nodes; it shows only in the filter's keep mask.
    const Row rows[] = {
        { "operand", EngineActionFilterCompareOp::OperandLeft,
            [](DataActionFilterCompareOp& d) { d.operandLeft = DataCompareOperand_Value; }, -1, true, false, false },
        { "layer channel", EngineActionFilterCompareOp::LayerChannel,
            [](DataActionFilterCompareOp& d) { d.layerChannel = DataChannelType_Roughness; }, -1, true, false, false },
        { "roughness opacity only", EngineActionFilterCompareOp::PerChannelBlending,
            [](DataActionFilterCompareOp& d) {
                DataBlending b;
                b.channelTypes = kRough;
                b.blendingMode = DataBlendingMode_Normal;
                b.opacity = 0.5f;
                d.perChannelBlending.push_back(b);
            },
            -1, false, false, true },
        { "tolerance", EngineActionFilterCompareOp::Tolerance,
            [](DataActionFilterCompareOp& d) { d.tolerance = 0.25f; }, 0, false, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new scene per row, because edits and invalidations would otherwise carry over into the
        // next row.
        CompareScene s;
        row.edit(s.content());
        s.engine.commit(static_cast<const DataActionFilterCompareOp&>(s.content()), row.field);
        EXPECT_EQ(s.engine.mirror<EngineActionFilterCompareOp>(s.content().uid)->keepMask(), row.keep);
        // Comparing two booleans also fails the row when a node is invalidated that should have
        // been left alone.
        EXPECT_EQ(s.branch(s.content(), kBase).compareNode.invalidation() == 0, row.compareInvalidated);
        EXPECT_EQ(s.branch(s.content(), kBase).blendNode.invalidation() == 0, row.baseBlendInvalidated);
        EXPECT_EQ(s.branch(s.content(), kRough).blendNode.invalidation() == 0, row.roughBlendInvalidated);
    }
}

// A layer channel the texture set lacks gives the layer operands no pin.
TEST(CompareFilterMirrorTest, ALayerChannelTheTextureSetLacksLeavesTheLayerOperandsUnconnected)
{
    CompareScene s;
    // The scene's texture set has only base colour and roughness, so metallic finds no bridge.
    s.content().layerChannel = DataChannelType_Metallic;
    s.engine.commit(
        static_cast<const DataActionFilterCompareOp&>(s.content()), EngineActionFilterCompareOp::LayerChannel);
    EXPECT_EQ(s.branch(s.content(), kBase).compareNode.input(1).pin(), nullptr);
    // A channel that does exist brings the connection back, now to roughness although the branch
    // is still base colour's. A missing channel therefore leaves no lasting state behind.
    s.content().layerChannel = DataChannelType_Roughness;
    s.engine.commit(
        static_cast<const DataActionFilterCompareOp&>(s.content()), EngineActionFilterCompareOp::LayerChannel);
    EXPECT_EQ(s.branch(s.content(), kBase).compareNode.input(1).pin(), &s.layerMirror()->inputBridgeOf(kRough));
}

// Adding the layer channel to the texture set connects the layer operands.
TEST(CompareFilterMirrorTest, AddingTheLayerChannelToTheTextureSetConnectsTheLayerOperands)
{
    CompareScene s;
    s.content().layerChannel = DataChannelType_Metallic;
    s.engine.commit(
        static_cast<const DataActionFilterCompareOp&>(s.content()), EngineActionFilterCompareOp::LayerChannel);
    // Stops the test here if the operand is already connected, since the check after adding the
    // channel would then prove nothing.
    ASSERT_EQ(s.branch(s.content(), kBase).compareNode.input(1).pin(), nullptr);
    DataMaterialStack& stack = *s.doc.source->materials[0]->stacks[0];
    auto metallic = std::make_unique<DataChannel>();
    metallic->uid = s.doc.uid++;
    metallic->type = DataChannelType_Metallic;
    stack.channels.pushBack(std::move(metallic));
    // Only the stack's channel list is committed. The filter's own data does not change, so it has
    // to pick up the new bridge from the change in the texture set.
    s.engine.commit(stack, EngineMaterialStack::Channels);
    EXPECT_EQ(s.branch(s.content(), kBase).compareNode.input(1).pin(),
        &s.layerMirror()->inputBridgeOf(DataChannelType_Metallic));
    // A new connection alone is not enough: the compare node must also be invalidated, as its
    // earlier result was made without this operand.
    EXPECT_EQ(s.branch(s.content(), kBase).compareNode.invalidation(), 0);
}

TEST(CompareFilterMirrorTest, TheMeanDefaultOfEachChannelType)
{
    // Normal's 2/3 equals the mean of a flat normal stored as (0.5, 0.5, 1): 2 divided by 3
    // components. The last rows expect 0, among them height and metallic.
    const struct
    {
        uint32_t type;
        float value;
    } rows[] = {
        { DataChannelType_BaseColor, 0.5f },
        { DataChannelType_Specular, 0.04f },
        { DataChannelType_Opacity, 1.0f },
        { DataChannelType_Glossiness, 0.7f },
        { DataChannelType_Roughness, 0.3f },
        { DataChannelType_Ior, 0.5f },
        { DataChannelType_User0, 1.0f },
        { DataChannelType_User7, 1.0f },
        { DataChannelType_Normal, 2.0f / 3.0f },
        { DataChannelType_Specularlevel, 0.5f },
        { DataChannelType_Height, 0.0f },
        { DataChannelType_Metallic, 0.0f },
        { DataChannelType_AO, 0.0f },
        { DataChannelType_Scattering, 0.0f },
    };
    // The float comparison allows for rounding, which 2/3 needs, and the streamed type tells which
    // row failed.
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(channelDefaultValue(row.type), row.value) << row.type;
}

} // namespace
} // namespace Qvx::PaintEngine::Test
