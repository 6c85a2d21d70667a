/*
 * Checks which node a paint action puts in each channel's branch to lay its stamps, and how that
 * choice follows edits. PaintScene fills a colour layer with one paint action, start() loads the
 * document and asks the layer for its four channel pins, and the tests then read the action's
 * branches, stamps nodes and source mirrors. An edit is made on the data first and reaches the
 * engine through commit() or another setDocument(). After a commit, settle() must run before a
 * dropped mirror is expected to be gone or the keep mask to be back at -1.
 */
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionPaint.h"
#include "paintengine/src/actions/EngineActionPaintProj.h"
#include "paintengine/src/mirrors/EngineSourceUniformJitter.h"
#include "paintengine/src/tiles/EngineBrushBlendNodes.h"
#include "paintengine/src/tiles/EngineColorizeDagNode.h"
#include "paintengine/tests/support/StrokeMirrorFixture.h"

#include <functional>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr uint32_t kBase = DataChannelType_BaseColor;
constexpr uint32_t kRough = DataChannelType_Roughness;
constexpr uint32_t kNormal = DataChannelType_Normal;
constexpr uint32_t kMetal = DataChannelType_Metallic;
using K = EnginePaintNodeKind;

// The caller supplies the uid because tests later look mirrors up by it. The fixed uids 77 and 90
// to 94 must stay clear of those counted up from doc.uid.
template <typename S> std::unique_ptr<S> source(uint64_t uid, uint32_t channels)
{
    auto s = std::make_unique<S>();
    s->uid = uid;
    s->channelTypes = channels;
    s->opacity = 1.0f;
    s->color = Float3(0.5f, 0.25f, 1.0f);
    // With a plain `if`, this line would also have to compile for DataSourceUniform; `if
    // constexpr` drops it there. The non-zero jitter makes the source a truly jittered one.
    if constexpr (std::is_same_v<S, DataSourceUniformJitter>)
        s->hslJitter = Float3(0.1f, 0, 0);
    return s;
}

// The stroke has no points, since nothing is drawn here: the node choice is tested against its
// presence and its duplicate count alone.
std::unique_ptr<DataStroke> strokeWithDuplicates(uint64_t uid, uint32_t duplicates)
{
    auto s = std::make_unique<DataStroke>();
    s->uid = uid;
    s->duplicateCount = duplicates;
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
        // Starts below 1 so that a later commit of exactly 1.0 can be seen to change the
        // premultiplied node's traits.
        action->opacity = 0.5f;
        // Wrap 0 is the value under which projection paint blends and a stencil applied per stamp
        // blocks colourising; the rows and tests that set 3 turn both round.
        action->projSamplingWrap = DataSamplingWrap(0);
        action->projMatrix = Matrix3::Identity();
        // The order matters: the tests address the plain source as index 0 and the jittered one as
        // index 1.
        action->sourceColor.pushBack(source<DataSourceUniform>(doc.uid++, kBase | kNormal));
        action->sourceColor.pushBack(source<DataSourceUniformJitter>(doc.uid++, kRough));
        actions->items.pushBack(std::move(action));
        layer.actions.reset(std::move(actions));
    }
    // Goes through the layer's content stack each time, so it can't be used once that stack is
    // reset, as the mask test does.
    A& data() const { return static_cast<A&>(*doc.layer().actions->items[0]); }
    // Edits made through data() before this call are part of the loaded document and need no
    // commit; edits made after it do.
    void start()
    {
        engine.setDocument(*doc.source);
        // All four pins are asked for before a test reads a branch. A test that loads the document
        // again has to ask again for the channels it checks.
        for (uint32_t c : { kBase, kRough, kNormal, kMetal })
            engine.mirror<EngineLayerColor>(doc.layer().uid)->channelPin(c);
    }
    EngineActionPaintBase* action() const { return engine.mirror<EngineActionPaintBase>(data().uid); }
    EngineActionPaintBase::DagBranch& branch(uint32_t c) const
    {
        // The result of branchFor() is dereferenced unchecked, so the channel must be one the
        // action has a branch for.
        return static_cast<EngineActionPaintBase::DagBranch&>(*action()->branchFor(c));
    }
    EngineSourceBase* mirrorOf(uint64_t uid) const { return engine.mirror<EngineSourceBase>(uid); }

    PaintLayerDocument doc;
    MirrorHarness engine;
};

// Tells the kinds apart by dynamic_cast. A null node fails all three casts and gives PassThrough,
// but so would a node of an unrelated type, which is why the table test also checks that the node
// itself is null.
K kindOf(const EngineDagNodeBase* node)
{
    if (dynamic_cast<const EngineActionPaintBase::ColorizeDagNode*>(node))
        return K::Colorize;
    if (dynamic_cast<const EngineActionBrushBase::BlendNormalDagNode*>(node))
        return K::BlendNormal;
    if (dynamic_cast<const EngineActionBrushBase::BlendPremulDagNode*>(node))
        return K::BlendPremul;
    return K::PassThrough;
}

TEST(PaintActionTest, TheTwoKindsAreBrushActionsThatAnswerTheStampSideAsTheyShould)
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
    // Both scenes stay alive through the loop, each with its own document and engine, because the
    // rows hold raw pointers to their actions.
    for (const Row& row : { Row { paint.action(), false, false }, Row { proj.action(), true, true } }) {
        // The stamp side is asked through the brush base, so the answers come from the overrides
        // that a caller knowing only that base would get.
        EngineActionBrushBase* brush = row.action;
        EXPECT_EQ(brush->isProjectionPaint(), row.projection);
        EXPECT_EQ(brush->projectsNormalChannel(), row.normals);
        EXPECT_FALSE(brush->stampsReplace());
        EXPECT_EQ(brush->stampEvaluationMode(), 0);
        // Both kinds answer with the very same table object, the one of their common paint base,
        // so a field index of that base means the same for either.
        EXPECT_EQ(row.action->members(), &EngineActionPaintBase::Members::instance());
        EXPECT_EQ(row.action->colorSources().size(), 2u);
        EXPECT_EQ(row.action->colorSourceList().sourceCount(), 2u);
    }
}

// The edge cases of the per-channel choice, each on the real graph of a freshly loaded document: which node
// lays the stamps (read through the result bridge), what its inputs read and the key of the stamps node.
TEST(PaintActionTest, EachChannelWiresTheNodeItsSourcesAndSettingsCallFor)
{
    struct Row
    {
        const char* name;
        // Runs before the document is loaded. Left empty when the scene is used as built.
        std::function<void(PaintScene<DataActionPaint>&)> edit;
        uint32_t channel;
        K node;
        // The stamps node's key: channel, colour source (index in the action's list, -1 none), transparency uid
        // (0 none).
        uint32_t keyChannel;
        int keyColour;
        uint64_t keyTransparency;
    };
    const int none = -1;
    const int plain = 0;
    const int jittered = 1;
    // Uid 90 is repeated in the rows as keyTransparency, and the check turns it back into a
    // mirror; the two numbers have to change together. The source lists every channel, so it
    // applies to base colour and roughness alike.
    const auto addTransparency = [](PaintScene<DataActionPaint>& s) {
        s.data().sourceTransparent.pushBack(source<DataSourceUniform>(90, ~0u));
    };
    // The inner lambda copies the count because the row keeps it after this call has returned. A
    // stroke is added even for 0 duplicates: 0 lets base colour colourise, while 2 brings back the
    // premultiplied blend with the channel and its colour source in the key.
    const auto stencilPost = [](uint32_t duplicates) {
        return [duplicates](PaintScene<DataActionPaint>& s) {
            s.data().sourceStencil.reset(source<DataSourceUniform>(91, ~0u));
            s.data().stencilPostBlending = true;
            s.data().strokes.pushBack(strokeWithDuplicates(92, duplicates));
        };
    };
    // In the colourised rows the key has channel 0 and no colour source, as coverage stamps depend
    // on neither. A blended row carries both, because its stamps hold the colour of that one
    // channel.
    const std::vector<Row> rows = {
        { "no source covers metallic: it passes through", {}, kMetal, K::PassThrough, 0, none, 0 },
        { "no source covers metallic, also with strokes",
            [](PaintScene<DataActionPaint>& s) { s.data().strokes.pushBack(strokeWithDuplicates(93, 0)); }, kMetal,
            K::PassThrough, 0, none, 0 },
        { "plain colour: colourised over coverage stamps", {}, kBase, K::Colorize, 0, none, 0 },
        { "plain colour in the normal channel colourises too", {}, kNormal, K::Colorize, 0, none, 0 },
        { "jittered colour: premultiplied blend of its own stamps", {}, kRough, K::BlendPremul, kRough, jittered, 0 },
        { "the transparency source keys the coverage stamps", addTransparency, kBase, K::Colorize, 0, none, 90 },
        { "and the blended channel's stamps", addTransparency, kRough, K::BlendPremul, kRough, jittered, 90 },
        { "a jittered colour in the normal channel: normal blend",
            [](PaintScene<DataActionPaint>& s) {
                // The replacement sits at index 0, so this row expects keyColour `plain` although
                // the source there is now jittered: the constant is a position, not a kind.
                s.data().sourceColor.replace(0, source<DataSourceUniformJitter>(94, kBase | kNormal));
            },
            kNormal, K::BlendNormal, kNormal, plain, 0 },
        { "a stencil applied per stamp blocks colourise",
            [](PaintScene<DataActionPaint>& s) { s.data().sourceStencil.reset(source<DataSourceUniform>(91, ~0u)); },
            kBase, K::BlendPremul, kBase, plain, 0 },
        { "a stencil after blending leaves colourise", stencilPost(0), kBase, K::Colorize, 0, none, 0 },
        { "unless the first stroke has duplicates", stencilPost(2), kBase, K::BlendPremul, kBase, plain, 0 },
        { "a stencil per stamp with wrap 3 colourises",
            [](PaintScene<DataActionPaint>& s) {
                s.data().sourceStencil.reset(source<DataSourceUniform>(91, ~0u));
                // The wrap is the sole difference from the row where the stencil blocks
                // colourising, so the changed result can be put down to it.
                s.data().projSamplingWrap = DataSamplingWrap(3);
            },
            kBase, K::Colorize, 0, none, 0 },
    };
    for (const Row& row : rows) {
        PaintScene<DataActionPaint> s;
        // Calling an empty std::function throws, so rows without an edit skip the call.
        if (row.edit)
            row.edit(s);
        s.start();
        EngineActionPaintBase::DagBranch& b = s.branch(row.channel);
        EXPECT_EQ(kindOf(b.node.get()), row.node) << row.name;
        if (row.node == K::PassThrough) {
            // With nothing to paint, the result bridge reads the input bridge directly and no node
            // stands between them. The remaining checks would dereference null, hence the
            // continue.
            EXPECT_EQ(b.resultBridge.pin(), &b.inputBridge) << row.name;
            EXPECT_EQ(b.node, nullptr) << row.name;
            EXPECT_EQ(b.stampsNode, nullptr) << row.name;
            continue;
        }
        ASSERT_NE(b.node, nullptr) << row.name;
        ASSERT_NE(b.stampsNode, nullptr) << row.name;
        EXPECT_EQ(b.resultBridge.pin(), b.node.get()) << row.name;
        // Input 0 reads what the branch receives, input 1 the stamps and input 2 the mask. A swap
        // would still give a node of the right kind, so each pin is compared.
        EXPECT_EQ(b.node->input(0).pin(), &b.inputBridge) << row.name;
        EXPECT_EQ(b.node->input(1).pin(), b.stampsNode) << row.name;
        EXPECT_EQ(b.node->input(2).pin(), &b.maskBridge) << row.name;
        const EngineDagNodeStamps::SourcesKey key = b.stampsNode->sourcesKey();
        EXPECT_EQ(key.channel, row.keyChannel) << row.name;
        const EngineSourceFactoryBase* colour
            = row.keyColour == none ? nullptr : s.action()->colorSources()[size_t(row.keyColour)].get();
        // Sources are compared by address, so the key must name the action's own mirror and not
        // merely one with equal values.
        EXPECT_EQ(key.colourSource, colour) << row.name;
        EXPECT_EQ(key.secondSource,
            row.keyTransparency ? static_cast<EngineSourceFactoryBase*>(s.mirrorOf(row.keyTransparency)) : nullptr)
            << row.name;
    }
}

TEST(PaintActionTest, ColourisedChannelsShareOneStampsNode)
{
    PaintScene<DataActionPaint> s;
    s.start();
    EXPECT_EQ(s.branch(kBase).stampsNode, s.branch(kNormal).stampsNode);
    EXPECT_NE(s.branch(kBase).stampsNode, s.branch(kRough).stampsNode);
    // Three channels are painted but two stamps nodes exist: one coverage node for base colour and
    // normal, one keyed node for roughness. Metallic has none.
    EXPECT_EQ(s.action()->stampsNodes().size(), 2u);
}

TEST(PaintActionTest, ASourceThatStopsBeingUniformReplacesTheNodeAndRekeysTheStamps)
{
    PaintScene<DataActionPaint> s;
    s.start();
    const auto* colourise = s.branch(kBase).node.get();
    ASSERT_EQ(kindOf(colourise), K::Colorize);
    // Taken before the replacement, since index 0 holds the new source afterwards.
    const uint64_t plainUid = s.data().sourceColor[0]->uid;
    s.data().sourceColor.replace(0, source<DataSourceUniformJitter>(s.doc.uid++, kBase | kNormal));
    // The cast names the document class that the field index belongs to: SourceColor is an index
    // of the paint base, just as Opacity further down is one of the brush base.
    s.engine.commit(static_cast<const DataActionPaintBase&>(s.data()), EngineActionPaintBase::SourceColor);
    EXPECT_EQ(s.action()->keepMask(), 0);
    s.engine.settle();
    EXPECT_EQ(s.engine.registry.find(plainUid), nullptr);
    EngineSourceBase* jittered = s.action()->colorSources()[0].get();
    for (uint32_t c : { kBase, kNormal }) {
        EngineActionPaintBase::DagBranch& b = s.branch(c);
        EXPECT_EQ(kindOf(b.node.get()), c == kNormal ? K::BlendNormal : K::BlendPremul) << c;
        EXPECT_EQ(b.resultBridge.pin(), b.node.get()) << c;
        ASSERT_NE(b.stampsNode, nullptr);
        EXPECT_EQ(b.stampsNode->sourcesKey().channel, c);
        EXPECT_EQ(b.stampsNode->sourcesKey().colourSource, jittered);
        EXPECT_EQ(b.node->input(1).pin(), b.stampsNode);
    }
    // The coverage node nobody reads went with the commit.
    EXPECT_EQ(s.action()->stampsNodes().size(), 3u);
}

TEST(PaintActionTest, ProjectionPaintColourisesOnlyWithoutWrapping)
{
    PaintScene<DataActionPaintProj> s;
    s.start();
    // The same plain source covers both channels, so the two kinds of blend come from the channel
    // alone.
    EXPECT_EQ(kindOf(s.branch(kBase).node.get()), K::BlendPremul);
    EXPECT_EQ(kindOf(s.branch(kNormal).node.get()), K::BlendNormal);
    s.data().projSamplingWrap = DataSamplingWrap(3);
    // The wrap is changed by loading the document again rather than by a commit, so the pins are
    // asked for anew and the branches looked up again.
    s.engine.setDocument(*s.doc.source);
    for (uint32_t c : { kBase, kNormal })
        s.engine.mirror<EngineLayerColor>(s.doc.layer().uid)->channelPin(c);
    EXPECT_EQ(kindOf(s.branch(kBase).node.get()), K::Colorize);
    EXPECT_EQ(kindOf(s.branch(kNormal).node.get()), K::Colorize);
}

TEST(PaintActionTest, ReorderingTheColourSourcesKeepsTheirMirrorsAndRemovalDropsOnlyOne)
{
    PaintScene<DataActionPaint> s;
    s.data().sourceColor.pushBack(source<DataSourceUniform>(77, kMetal));
    s.start();
    EngineSourceBase* first = s.action()->colorSources()[0].get();
    EngineSourceBase* second = s.action()->colorSources()[1].get();
    EngineSourceBase* third = s.action()->colorSources()[2].get();
    // release() hands the source over alive, so it returns to the list with the same uid and its
    // mirror can be matched. The mirrors go from first, second, third to second, third, first.
    auto moved = s.data().sourceColor.release(0);
    s.data().sourceColor.pushBack(std::move(moved));
    s.engine.commit(static_cast<const DataActionPaintBase&>(s.data()), EngineActionPaintBase::SourceColor);
    ASSERT_EQ(s.action()->colorSources().size(), 3u);
    EXPECT_EQ(s.action()->colorSources()[0].get(), second);
    EXPECT_EQ(s.action()->colorSources()[1].get(), third);
    EXPECT_EQ(s.action()->colorSources()[2].get(), first);
    const uint64_t removed = s.data().sourceColor[1]->uid;
    // Index 1 is now the source with uid 77, the only one that lists metallic. The mirrors left
    // are second and first, and metallic falls back to passing through.
    s.data().sourceColor.erase(1);
    s.engine.commit(static_cast<const DataActionPaintBase&>(s.data()), EngineActionPaintBase::SourceColor);
    s.engine.settle();
    ASSERT_EQ(s.action()->colorSources().size(), 2u);
    EXPECT_EQ(s.action()->colorSources()[0].get(), second);
    EXPECT_EQ(s.action()->colorSources()[1].get(), first);
    EXPECT_EQ(s.engine.registry.find(removed), nullptr);
    EXPECT_EQ(kindOf(s.branch(kMetal).node.get()), K::PassThrough);
}

TEST(PaintActionTest, ChangesOfItsSourcesAndBrushFieldsAreFoldedByTheirTables)
{
    PaintScene<DataActionPaint> s;
    s.start();
    // Brings the masks to rest first, so that the 0 read below comes from the colour commit and
    // not from loading.
    s.engine.settle();
    auto& plainData = static_cast<DataSourceUniform&>(*s.data().sourceColor[0]);
    plainData.color = Float3(1, 0, 0);
    s.engine.commit(plainData, EngineSourceUniform::Color);
    EXPECT_EQ(s.action()->keepMask(), 0);
    // -1 has every bit set: the colour change is not narrowed to the channels the source lists.
    EXPECT_EQ(s.action()->channelMask(), -1);
    s.engine.settle();
    EXPECT_EQ(s.action()->keepMask(), -1);
    // The premultiplied node turns opaque-scheduled at an opacity of exactly 1.
    const auto* premul = dynamic_cast<const EngineActionBrushBase::BlendPremulDagNode*>(s.branch(kRough).node.get());
    ASSERT_NE(premul, nullptr);
    // 0x18 is 24, the value the colourise node reports as job traits below. At opacity 1 the bit
    // 0x04 is added, giving 0x1C.
    EXPECT_EQ(premul->traits(), 0x18u);
    EXPECT_EQ(s.branch(kBase).node->jobTraits(), 24u);
    s.data().opacity = 1.0f;
    s.engine.commit(static_cast<const DataActionBrushBase&>(s.data()), EngineActionBrushBase::Opacity);
    EXPECT_EQ(s.action()->keepMask(), 0);
    // Reads through the pointer taken before the commit, so the test relies on an opacity change
    // leaving the node in place, and on the new traits showing before any settle().
    EXPECT_EQ(premul->traits(), 0x1Cu);
}

TEST(PaintActionTest, InAMaskStackTheFirstSourcePaintsTheMaskChannel)
{
    PaintScene<DataActionPaint> s;
    DataLayerColor& layer = s.doc.layer();
    layer.maskEnabled = true;
    // The clone must be taken before the content stack is reset, which destroys the original. The
    // cast is needed because clone() returns a base pointer.
    layer.maskActions.reset(std::unique_ptr<DataStackActions>(static_cast<DataStackActions*>(layer.actions->clone())));
    layer.actions.reset();
    // Loads directly instead of through start(), and finds the action by uid, because action() and
    // branch() go through the content stack that was just emptied.
    s.engine.setDocument(*s.doc.source);
    s.engine.mirror<EngineLayerColor>(layer.uid)->channelPin(kRough);
    auto* action = s.engine.mirror<EngineActionPaintBase>(layer.maskActions->items[0]->uid);
    ASSERT_NE(action, nullptr);
    auto& branch = static_cast<EngineActionPaintBase::DagBranch&>(*action->branchFor(0));
    EXPECT_EQ(action->branches().size(), 1u);
    // The layer was asked for roughness, yet the action's one branch is found under 0 and takes
    // the first source. That source is plain and lists base colour and normal only, so the mask is
    // colourised, whereas roughness in a content stack blends the jittered source.
    EXPECT_EQ(branch.plan.colorSource, action->colorSources()[0].get());
    EXPECT_EQ(kindOf(branch.node.get()), K::Colorize);
    EXPECT_EQ(branch.resultBridge.pin(), branch.node.get());
}

} // namespace
} // namespace Qvx::PaintEngine::Test
