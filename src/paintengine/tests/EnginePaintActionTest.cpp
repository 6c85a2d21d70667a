/*
 * Checks which node a paint action's mirror plans for a channel, and when a data change makes it
 * plan again. A scene is first built as plain document data; start() then hands it to the engine
 * and pins the channels, and the tests read the plan from the channel branches. A later edit goes
 * through commit(), after which the action's keep mask is 0, and the new state is read after
 * settle(). Two tests hand over edited data through setDocument() instead.
 */
#include "StrokeMirrorFixture.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/EngineActionPaint.h"
#include "paintengine/src/EngineActionPaintProj.h"
#include "paintengine/src/EngineSourceUniformJitter.h"

namespace Qvx::PaintEngine::Test {
namespace {

constexpr uint32_t kBase = DataChannelType_BaseColor;
constexpr uint32_t kRough = DataChannelType_Roughness;
constexpr uint32_t kNormal = DataChannelType_Normal;
constexpr uint32_t kMetal = DataChannelType_Metallic;
using K = EnginePaintNodeKind;

// S must have a color member. The hue jitter sits behind if constexpr, so that line is not
// compiled for other source types, which need not have the member.
template <typename S> std::unique_ptr<S> source(uint64_t uid, uint32_t channels)
{
    auto s = std::make_unique<S>();
    s->uid = uid;
    s->channelTypes = channels;
    s->opacity = 1.0f;
    s->color = Float3(0.5f, 0.25f, 1.0f);
    if constexpr (std::is_same_v<S, DataSourceUniformJitter>)
        s->hslJitter = Float3(0.1f, 0, 0);
    return s;
}

// A paint layer whose content holds one paint action (of kind A) with a plain colour for base colour and normal
// and a jittered one for roughness; metallic has no source.
template <typename A> struct PaintScene
{
    PaintScene()
        : doc(
            { DataChannelType_BaseColor, DataChannelType_Roughness, DataChannelType_Normal, DataChannelType_Metallic })
        , engine([](EngineFactory& f) { f.registerType<DataLayerColor, EngineLayerColor>(); })
    {
        DataLayerColor& layer = doc.layer();
        layer.enabled = true;
        auto actions = std::make_unique<DataStackActions>();
        actions->uid = doc.uid++;
        auto action = std::make_unique<A>();
        action->uid = doc.uid++;
        action->enabled = true;
        action->channelTypes = ~0u;
        action->projSamplingWrap = DataSamplingWrap(0);
        // The tests rely on this order: sourceColor[0] is the plain colour for two channels,
        // sourceColor[1] the jittered one. No source names metallic, which gives the pass-through
        // case.
        action->sourceColor.pushBack(source<DataSourceUniform>(doc.uid++, kBase | kNormal));
        action->sourceColor.pushBack(source<DataSourceUniformJitter>(doc.uid++, kRough));
        actions->items.pushBack(std::move(action));
        layer.actions.reset(std::move(actions));
    }
    // Valid only while the layer's own content stack holds the action; action() and branch() go
    // through here too.
    A& data() const { return static_cast<A&>(*doc.layer().actions->items[0]); }
    // Runs after the data is complete. Pinning a channel on the layer is what the tests do before
    // they read a branch, and branch() dereferences its lookup without a null check.
    void start()
    {
        engine.setDocument(*doc.source);
        for (uint32_t c : { kBase, kRough, kNormal, kMetal })
            engine.mirror<EngineLayerColor>(doc.layer().uid)->channelPin(c);
    }
    EngineActionPaintBase* action() const { return engine.mirror<EngineActionPaintBase>(data().uid); }
    EngineActionPaintBase::DagBranch& branch(uint32_t c) const
    {
        return static_cast<EngineActionPaintBase::DagBranch&>(*action()->branchFor(c));
    }

    // Declared before engine, so it is destroyed after it and the document outlives the mirrors
    // built from it.
    PaintLayerDocument doc;
    MirrorHarness engine;
};

TEST(PaintActionTest, TheTwoKindsAnswerTheStampSideAsTheyShould)
{
    PaintScene<DataActionPaint> paint;
    paint.start();
    PaintScene<DataActionPaintProj> proj;
    proj.start();
    ASSERT_NE(dynamic_cast<EngineActionPaint*>(paint.action()), nullptr);
    ASSERT_NE(dynamic_cast<EngineActionPaintProj*>(proj.action()), nullptr);
    struct Row
    {
        EngineActionPaintBase* action;
        bool projection, normals;
    };
    for (const Row& row : { Row { paint.action(), false, false }, Row { proj.action(), true, true } }) {
        EXPECT_EQ(row.action->isProjectionPaint(), row.projection);
        EXPECT_EQ(row.action->projectsNormalChannel(), row.normals);
        EXPECT_FALSE(row.action->stampsReplace());
        EXPECT_EQ(row.action->stampEvaluationMode(), 0);
        EXPECT_EQ(row.action->members(), &EngineActionPaintBase::Members::instance());
        EXPECT_EQ(row.action->sourceCount(), 2u);
    }
}

TEST(PaintActionTest, EachChannelIsPlannedFromItsSourceAndReplannedAfterAChange)
{
    PaintScene<DataActionPaint> s;
    s.start();
    // The uid is kept apart from the data because the source is replaced below, and the last check
    // looks up the old uid.
    const uint64_t plainUid = s.data().sourceColor[0]->uid;
    EngineObjectBase* plain = s.engine.registry.find(plainUid);
    EngineObjectBase* jittered = s.engine.registry.find(s.data().sourceColor[1]->uid);
    struct Row
    {
        uint32_t channel;
        K node;
        EngineStampsKey key;
    };
    // Base colour and normal both expect the default key, so their stamps are shared. Roughness
    // has its own key, made of its channel and the jittered source.
    const Row rows[] = {
        { kBase, K::Colorize, {} },
        { kNormal, K::Colorize, {} }, // one coverage stamp node with base colour
        { kRough, K::BlendPremul, { kRough, static_cast<EngineSourceBase*>(jittered), nullptr } },
        { kMetal, K::PassThrough, {} },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(s.branch(row.channel).plan.node, row.node) << row.channel;
        EXPECT_TRUE(s.branch(row.channel).plan.stampsKey == row.key) << row.channel;
        // Nothing is drawn yet: the result is what lies below the action.
        EXPECT_EQ(s.branch(row.channel).resultBridge.pin(), &s.branch(row.channel).inputBridge);
    }
    EXPECT_EQ(s.branch(kBase).plan.colorSource, plain);

    // The plain colour replaced by a jittered one: base colour and normal now blend the sampled colour.
    s.data().sourceColor.replace(0, source<DataSourceUniformJitter>(s.doc.uid++, kBase | kNormal));
    s.engine.commit(static_cast<const DataActionPaintBase&>(s.data()), EngineActionPaintBase::SourceColor);
    // Between commit and settle nothing of the action may be kept; the plans are read only after
    // settle.
    EXPECT_EQ(s.action()->keepMask(), 0);
    s.engine.settle();
    EXPECT_EQ(s.branch(kBase).plan.node, K::BlendPremul);
    EXPECT_EQ(s.branch(kNormal).plan.node, K::BlendNormal);
    EXPECT_EQ(s.engine.registry.find(plainUid), nullptr);
}

TEST(PaintActionTest, ProjectionPaintColourisesOnlyWithoutWrapping)
{
    PaintScene<DataActionPaintProj> s;
    s.start();
    EXPECT_EQ(s.branch(kBase).plan.node, K::BlendPremul);
    EXPECT_EQ(s.branch(kNormal).plan.node, K::BlendNormal);
    // Same sources as before; only the wrap value goes from 0 to 3, and both channels move from
    // blending to Colorize.
    s.data().projSamplingWrap = DataSamplingWrap(3);
    s.engine.setDocument(*s.doc.source);
    for (uint32_t c : { kBase, kNormal })
        s.engine.mirror<EngineLayerColor>(s.doc.layer().uid)->channelPin(c);
    EXPECT_EQ(s.branch(kBase).plan.node, K::Colorize);
    EXPECT_EQ(s.branch(kNormal).plan.node, K::Colorize);
}

TEST(PaintActionTest, ChangesOfItsSourcesAndBrushFieldsRedoTheAction)
{
    PaintScene<DataActionPaint> s;
    s.start();
    s.engine.settle();
    auto& plainData = static_cast<DataSourceUniform&>(*s.data().sourceColor[0]);
    plainData.color = Float3(1, 0, 0);
    s.engine.commit(plainData, EngineSourceUniform::Color);
    EXPECT_EQ(s.action()->keepMask(), 0);
    // The changed source feeds only base colour and normal, yet the mask has all bits set (-1), so
    // the change is not narrowed to those two channels.
    EXPECT_EQ(s.action()->channelMask(), -1);
    s.engine.settle();
    // Back to all bits set once settled, so the 0 expected below must come from the opacity
    // commit.
    EXPECT_EQ(s.action()->keepMask(), -1);
    s.data().opacity = 0.5f; // a brush-action field: no table of its own here yet
    s.engine.commit(static_cast<const DataActionBrushBase&>(s.data()), 0);
    EXPECT_EQ(s.action()->keepMask(), 0);
}

TEST(PaintActionTest, InAMaskStackTheFirstSourcePaintsTheMaskChannel)
{
    PaintScene<DataActionPaint> s;
    DataLayerColor& layer = s.doc.layer();
    layer.maskEnabled = true;
    // The clone is taken before the content stack is reset, since it copies from it; the mask's
    // unique_ptr then owns the copy.
    layer.maskActions.reset(std::unique_ptr<DataStackActions>(static_cast<DataStackActions*>(layer.actions->clone())));
    layer.actions.reset();
    s.engine.setDocument(*s.doc.source);
    s.engine.mirror<EngineLayerColor>(layer.uid)->channelPin(kRough);
    // Looked up through maskActions because the content stack is now empty and the scene's
    // action() would read from it.
    auto* action = s.engine.mirror<EngineActionPaintBase>(layer.maskActions->items[0]->uid);
    ASSERT_NE(action, nullptr);
    auto& branch = static_cast<EngineActionPaintBase::DagBranch&>(*action->branchFor(0));
    EXPECT_EQ(action->branches().size(), 1u);
    // Roughness was pinned, but the single branch is under channel 0 and uses source 0, although
    // that source names only base colour and normal. Being plain, it gives Colorize.
    EXPECT_EQ(branch.plan.colorSource, action->sourceAt(0));
    EXPECT_EQ(branch.plan.node, K::Colorize);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
