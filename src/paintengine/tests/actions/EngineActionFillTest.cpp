// The fill mirror in a paint layer's content stack: which topology each channel gets from its source and its
// blending, what an edit of the blending or of a UV transformation re-renders, and what a fill node answers.

#include "paintengine/src/actions/EngineActionFill.h"

#include "paintdata/src/DataSources.h"
#include "paintengine/src/mirrors/EngineLayerColor.h"
#include "paintengine/tests/support/StrokeMirrorFixture.h"

#include <cmath>
#include <limits>

namespace Qvx::PaintEngine::Test {
namespace {

// Puts one fill action into a paint layer's content stack, lets the harness mirror the document,
// and checks how the mirror's per-channel branches are wired and what an edit marks for
// re-rendering. A test writes into the document data, commits the edited field by its id, then
// reads the mirror. The marks are relative to the last settle, so they have to be read between the
// commit and the next settle. In keepMask and invalidation, -1 stands for nothing to re-render and
// 0 for all of it.
constexpr uint32_t kBase = DataChannelType_BaseColor;
constexpr uint32_t kRough = DataChannelType_Roughness;
constexpr uint32_t kNormal = DataChannelType_Normal;
constexpr uint32_t kMetal = DataChannelType_Metallic;

DataBlending blending(uint32_t channels, DataBlendingMode mode, float opacity)
{
    DataBlending b;
    b.channelTypes = channels;
    b.blendingMode = mode;
    b.opacity = opacity;
    return b;
}

// One fill with a colour for base colour and normal and one for roughness (metallic has none), blended at
// Normal 1.0 on base colour, Normal 0.999 on roughness, Passthru 1.0 on normal; metallic has no entry.
struct FillScene
{
    // Completes the document before handing it to the engine, then asks for the pin of all four
    // channels, metallic included, so that their branches are there for the tests to read. The
    // final settle clears the marks left by this first build.
    FillScene()
        : doc(
            { DataChannelType_BaseColor, DataChannelType_Roughness, DataChannelType_Normal, DataChannelType_Metallic })
        , engine([](EngineFactory& f) { f.registerType<DataLayerColor, EngineLayerColor>(); })
    {
        DataLayerColor& layer = doc.layer();
        layer.enabled = true;
        auto actions = std::make_unique<DataStackActions>();
        actions->uid = doc.uid++;
        auto fill = std::make_unique<DataActionFill>();
        fill->uid = doc.uid++;
        fill->enabled = true;
        fill->channelTypes = ~0u;
        // The order of the two sources matters: index 0 serves base colour and normal, index 1
        // roughness, and a later test swaps index 1 by position.
        for (uint32_t channels : { kBase | kNormal, kRough }) {
            auto s = std::make_unique<DataSourceUniform>();
            s->uid = doc.uid++;
            s->channelTypes = channels;
            s->opacity = 1.0f;
            fill->sources.pushBack(std::move(s));
        }
        fill->perChannelBlending.push_back(blending(kBase, DataBlendingMode_Normal, 1.0f));
        fill->perChannelBlending.push_back(blending(kRough, DataBlendingMode_Normal, 0.999f));
        fill->perChannelBlending.push_back(blending(kNormal, DataBlendingMode_Passthru, 1.0f));
        fill->uvTransformation0.scale = Float2(1, 1);
        fill->uvTransformation1.scale = Float2(1, 1);
        actions->items.pushBack(std::move(fill));
        layer.actions.reset(std::move(actions));
        engine.setDocument(*doc.source);
        for (uint32_t c : { kBase, kRough, kNormal, kMetal })
            engine.mirror<EngineLayerColor>(doc.layer().uid)->channelPin(c);
        engine.settle();
    }
    DataActionFill& data() const { return static_cast<DataActionFill&>(*doc.layer().actions->items[0]); }
    EngineActionFill* fill() const { return engine.mirror<EngineActionFill>(data().uid); }
    // Dereferences the branch unchecked, so the channel must be one whose pin the constructor
    // asked for.
    EngineActionFill::DagBranch& branch(uint32_t c) const { return *fill()->fillBranch(c); }

    PaintLayerDocument doc;
    MirrorHarness engine;
};

// How a channel's result bridge is linked: Direct reads the fill node, which takes background and
// mask itself; Blended reads the blend node, which combines fill and background; PassThrough reads
// the input bridge, leaving the fill out.
enum class Topology
{
    Direct,
    Blended,
    PassThrough,
};

// Classifies a branch by the pin its result bridge reads and, on the way, checks that the fill
// node's own links agree. A result that reads none of the three known pins fails an expectation
// but still returns Blended.
Topology topologyOf(EngineActionFill::DagBranch& b)
{
    if (b.resultBridge.pin() == &b.inputBridge)
        return Topology::PassThrough;
    if (b.resultBridge.pin() == &b.fillNode) {
        EXPECT_EQ(b.fillNode.input(0).pin(), &b.inputBridge);
        EXPECT_EQ(b.fillNode.input(2).pin(), &b.maskBridge);
        return Topology::Direct;
    }
    EXPECT_EQ(b.resultBridge.pin(), &b.blendNode);
    // In the blended form the blend node does the compositing, so the fill node must not hold the
    // background or the mask as well.
    EXPECT_EQ(b.fillNode.input(0).pin(), nullptr);
    EXPECT_EQ(b.fillNode.input(2).pin(), nullptr);
    return Topology::Blended;
}

TEST(ActionFillTest, EachChannelTakesItsTopologyFromItsSourceAndBlending)
{
    FillScene s;
    ASSERT_NE(s.fill(), nullptr);
    EXPECT_EQ(s.fill()->sourceCount(), 2u);
    struct Row
    {
        uint32_t channel;
        Topology topology;
        uint32_t mode;
        float opacity;
    };
    // Roughness at 0.999 is just short of full opacity and so needs the blend node, while Normal
    // and Passthru at exactly 1.0 let the fill node give the result directly.
    const Row rows[] = {
        { kBase, Topology::Direct, BlendNormal, 1.0f }, { kRough, Topology::Blended, BlendNormal, 0.999f },
        { kNormal, Topology::Direct, BlendPassthru, 1.0f },
        { kMetal, Topology::PassThrough, BlendDisable, 1.0f }, // no source, no blending entry
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.channel);
        EngineActionFill::DagBranch& b = s.branch(row.channel);
        EXPECT_EQ(topologyOf(b), row.topology);
        EXPECT_EQ(b.blendNode.blending().mode, row.mode);
        EXPECT_EQ(b.blendNode.blending().opacity, row.opacity);
        // The blend node always composites the fill node over the background under the mask.
        EXPECT_EQ(b.blendNode.input(1).pin(), &b.fillNode);
        EXPECT_EQ(b.fillNode.nodeCapabilities(), 24u);
        EXPECT_FALSE(b.fillNode.usesInput(1));
    }
    // A mask stack's single channel takes the first entry.
    EXPECT_EQ(s.fill()->blendingFor(0).mode, uint32_t(BlendNormal));
    EXPECT_EQ(s.fill()->blendingFor(0).opacity, 1.0f);
}

TEST(ActionFillTest, ABlendingEditReRendersOnlyTheBlendNodesItChanges)
{
    FillScene s;
    // Roughness goes to full opacity (blended becomes direct), base colour is written again unchanged.
    s.data().perChannelBlending[1].opacity = 1.0f;
    // The commit names the whole list, not one entry, so the unchanged channels must come out
    // clean by comparison with their old values.
    s.engine.commit(static_cast<const DataActionFill&>(s.data()), EngineActionFill::PerChannelBlending);
    EXPECT_EQ(s.fill()->keepMask(), -1) << "no dirty record: the fill nodes keep their tiles";
    EXPECT_EQ(topologyOf(s.branch(kRough)), Topology::Direct);
    EXPECT_EQ(s.branch(kRough).blendNode.invalidation(), 0);
    for (uint32_t c : { kBase, kRough, kNormal, kMetal })
        EXPECT_FALSE(s.branch(c).fillNode.isPending()) << c;
    for (uint32_t c : { kBase, kNormal, kMetal })
        EXPECT_EQ(s.branch(c).blendNode.invalidation(), -1) << c;
    s.engine.settle();

    // A NaN opacity is never equal to the old one, and takes the blended topology.
    s.data().perChannelBlending[0].opacity = std::numeric_limits<float>::quiet_NaN();
    s.engine.commit(static_cast<const DataActionFill&>(s.data()), EngineActionFill::PerChannelBlending);
    EXPECT_EQ(topologyOf(s.branch(kBase)), Topology::Blended);
    EXPECT_EQ(s.branch(kBase).blendNode.invalidation(), 0);
}

TEST(ActionFillTest, OnlyTranslationRotationAndScaleOfAUvTransformationReRender)
{
    struct Row
    {
        const char* name;
        uint32_t field;
        void (*edit)(PaintData::Data2DTransformation&);
        int32_t keep;
    };
    const Row rows[] = {
        { "pivot only", EngineActionFill::UvTransformation0,
            [](PaintData::Data2DTransformation& t) { t.GUIPivot = Float2(0.3f, 0.4f); }, -1 },
        { "ratio lock only", EngineActionFill::UvTransformation0,
            [](PaintData::Data2DTransformation& t) { t.GUIScaleRatioLocked = !t.GUIScaleRatioLocked; }, -1 },
        { "rotation", EngineActionFill::UvTransformation0,
            [](PaintData::Data2DTransformation& t) { t.rotation = 0.5f; }, 0 },
        { "scale v", EngineActionFill::UvTransformation0,
            [](PaintData::Data2DTransformation& t) { t.scale = Float2(1.0f, 2.0f); }, 0 },
        { "a NaN translation", EngineActionFill::UvTransformation0,
            [](PaintData::Data2DTransformation& t) {
                t.translation = Float2(std::numeric_limits<float>::quiet_NaN(), 0.0f);
            },
            0 },
        { "second transformation, outside the caps projection", EngineActionFill::UvTransformation1,
            [](PaintData::Data2DTransformation& t) { t.translation = Float2(0.0f, 0.25f); }, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh scene per row, as keepMask is read without a settle and a mark from an earlier
        // row could still be there.
        FillScene s;
        row.edit(
            row.field == EngineActionFill::UvTransformation0 ? s.data().uvTransformation0 : s.data().uvTransformation1);
        s.engine.commit(static_cast<const DataActionFill&>(s.data()), row.field);
        EXPECT_EQ(s.fill()->keepMask(), row.keep);
    }
}

TEST(ActionFillTest, ReplacingTheSourcesRelinksAChannelThatLostItsSource)
{
    FillScene s;
    // Takes the place of the roughness source, so that channel loses its source while metallic
    // gains one; the roughness blending entry stays in the document.
    s.data().sources.replace(1, std::make_unique<DataSourceUniform>());
    auto& replaced = static_cast<DataSourceUniform&>(*s.data().sources[1]);
    replaced.uid = s.doc.uid++;
    replaced.channelTypes = kMetal;
    s.engine.commit(static_cast<const DataActionFill&>(s.data()), EngineActionFill::Sources);
    EXPECT_EQ(s.fill()->keepMask(), 0);
    // All bits set: the change is announced for every channel, not just for roughness and
    // metallic.
    EXPECT_EQ(s.fill()->channelMask(), -1);
    s.engine.settle();
    // Roughness still has its Normal 0.999 entry, yet with no source there is nothing to blend, so
    // the lack of a source decides before the blending does.
    EXPECT_EQ(topologyOf(s.branch(kRough)), Topology::PassThrough);
    // Metallic has a source now but no blending entry: Disable, blended.
    EXPECT_EQ(topologyOf(s.branch(kMetal)), Topology::Blended);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
