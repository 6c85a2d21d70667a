// The copy actions' base (clone, smudge) on a loaded document: which channels get the copy stamps node and
// the copy blend node and how they are linked, rewiring after source edits, and the copy source whose
// per-channel renderers forward to the consumer emitting stamps at that moment.
#include "paintengine/src/actions/EngineActionCopyBase.h"

#include "paintengine/src/actions/EngineActionCopySources.h"
#include "paintengine/src/tiles/EngineActionCopyBlendNode.h"
#include "paintengine/src/tiles/EngineActionCopyStamps.h"
#include "paintengine/tests/support/BrushActionFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;
using namespace Test;

// A copy kind without a stamps renderer of its own: it counts the requests for one.
class TestCopyAction : public EngineActionCopyBase
{
public:
    TestCopyAction(EngineObjectBase* parent, DataObjectBase* snapshot)
        : EngineActionCopyBase(parent, snapshot)
        , pools(nullptr, TestBrushAction::budgets())
    {
    }
    EngineStampPagePools& stampPagePools() override { return pools; }
    EngineStampDrawing& stampDrawing() override { throw std::logic_error("no stamp drawing in this test"); }
    void createStampsTileRenderer(EngineNodeRenderContext&, DagNodeStamps&) override { ++renderersAsked; }

    EngineStampPagePools pools;
    int renderersAsked = 0;
};

// What a stamp consumer publishes while it emits: a kind and a render of a known colour.
class CopyingConsumer : public EngineSourceRendererBase
{
public:
    uint32_t kind() const override { return HasSurface | VariesPerStamp; }
    EngineSourceKeyPtr key(const EngineSourceVariation&) const override { return {}; }
    std::unique_ptr<EngineSourceRender> render(
        EngineRenderContext*, const EngineSourceVariation&, const Notify&) override
    {
        ++renders;
        return std::make_unique<EngineSourceRender>(std::array<float, 4> { 0.25f, 0.5f, 0.75f, 1.0f });
    }
    bool matches(const EngineSourceRequest&) const override { return true; }
    int renders = 0;
};

struct CopyActionTest : ::testing::Test, BrushScene
{
    CopyActionTest()
        : BrushScene([](EngineFactory& f) { f.registerType<DataActionPaint, TestCopyAction>(); })
    {
    }
    TestCopyAction* copy() const { return engine.mirror<TestCopyAction>(500); }
    // The commit step of the copy action alone.
    void commitCopy()
    {
        EngineUpdateContext update { &engine.context, ++engine.updateNumber };
        copy()->commitChanges(update);
        engine.root->discardPendingNodes();
    }
};

// The branch of a channel with a source: output <- blend(background, copy stamps, mask), the stamps node
// keyed by the copy source and the bound source, reading the background; a channel without one passes its
// background and holds no blend node.
void expectCopyWiring(TestCopyAction& a, uint32_t channel, EngineSourceBase* source)
{
    SCOPED_TRACE(channel);
    EngineActionCopyBase::DagBranch* b = a.copyBranch(channel);
    ASSERT_NE(b, nullptr);
    if (!source) {
        EXPECT_EQ(b->blendNode, nullptr);
        EXPECT_EQ(b->stampsNode, nullptr);
        EXPECT_EQ(b->resultBridge.asLink()->pin(), b->inputBridge.asPin());
        return;
    }
    ASSERT_NE(b->blendNode, nullptr);
    EngineActionCopyBase::DagNodeBlend& blend = *b->blendNode;
    EXPECT_EQ(blend.traits(), 24u);
    EXPECT_EQ(blend.channel(), channel);
    EXPECT_EQ(b->resultBridge.asLink()->pin(), &blend);
    EXPECT_EQ(blend.input(0).pin(), b->inputBridge.asPin());
    EXPECT_EQ(blend.input(2).pin(), b->maskBridge.asPin());
    ASSERT_NE(b->stampsNode, nullptr);
    EXPECT_EQ(blend.input(1).pin(), b->stampsNode);
    auto* stamps = dynamic_cast<EngineActionCopyBase::DagNodeStamps*>(b->stampsNode);
    ASSERT_NE(stamps, nullptr) << "the branch's own stamps kind";
    EXPECT_EQ(stamps->traits(), 1088u);
    EXPECT_EQ(stamps->input(0).pin(), b->inputBridge.asPin());
    EXPECT_EQ(stamps->sourcesKey(), (EngineDagNodeStamps::SourcesKey { channel, &a.copySourceFactory(), source }));
}

TEST_F(CopyActionTest, ChannelsWithASourceCopyOthersPassTheirBackground)
{
    doc().sourceTransparent[0]->channelTypes = kHeight;
    load();
    TestCopyAction* a = copy();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->copiesPixels());
    EXPECT_TRUE(a->alternateNormalStamps());
    EngineSourceBase* height = a->transparentSources()[0].get();
    expectCopyWiring(*a, kColour, nullptr);
    expectCopyWiring(*a, kHeight, height);

    // A second source for the colour channel: that channel gets its own nodes.
    doc().sourceTransparent.insert(0, makeSource(511, kColour));
    commitDoc(EngineActionBrushBase::SourceTransparent);
    commitCopy();
    expectCopyWiring(*a, kColour, a->transparentSources()[0].get());
    expectCopyWiring(*a, kHeight, a->transparentSources()[1].get());
    EXPECT_EQ(a->stampsNodes().size(), 2u);

    // Every source gone: both channels pass, the stamps nodes go at the commit.
    doc().sourceTransparent.clear();
    commitDoc(EngineActionBrushBase::SourceTransparent);
    commitCopy();
    expectCopyWiring(*a, kColour, nullptr);
    expectCopyWiring(*a, kHeight, nullptr);
    EXPECT_TRUE(a->stampsNodes().empty());
}

TEST_F(CopyActionTest, TheStampsNodeAsksTheLeafKindForItsRenderer)
{
    load();
    TestCopyAction* a = copy();
    EngineDagNodeStamps* stamps = a->copyBranch(kColour)->stampsNode;
    ASSERT_NE(stamps, nullptr);
    EngineNodeRenderContext context;
    stamps->createTileRenderer(context);
    EXPECT_EQ(a->renderersAsked, 1);
}

// The copy source's renderers forward to the consumer emitting now, for their own channel only; outside an
// emission they are a uniform transparent black.
TEST_F(CopyActionTest, CopySourceRenderersForwardToTheEmittingConsumer)
{
    load();
    TestCopyAction* a = copy();
    EngineActionCopyBase::SourceFactory& factory = a->copySourceFactory();
    EXPECT_EQ(&factory, &a->copySourceFactory()) << "made once";
    EXPECT_FALSE(factory.isPlainUniform());
    EngineSourceRendererBase* colour = factory.getRenderer({ 4, 0, int32_t(kColour), 0, 0 });
    EngineSourceRendererBase* height = factory.getRenderer({ 1, 0, int32_t(kHeight), 0, 0 });
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(height, nullptr);
    EXPECT_NE(colour, height);
    EXPECT_EQ(factory.getRenderer({ 3, 1, int32_t(kColour), 2, 0 }), colour) << "matched by channel";
    EXPECT_EQ(colour->key({}), nullptr);

    EXPECT_EQ(colour->kind(), 0u);
    EXPECT_EQ(colour->render(nullptr, {}, {})->color, (std::array<float, 4> { 0, 0, 0, 0 }));
    CopyingConsumer consumer;
    {
        EngineCopySourceScope emitting(*a, &consumer);
        EXPECT_EQ(a->currentCopySource(), &consumer);
        EXPECT_EQ(colour->kind(), consumer.kind());
        EXPECT_EQ(height->render(nullptr, {}, {})->color, (std::array<float, 4> { 0.25f, 0.5f, 0.75f, 1.0f }));
    }
    EXPECT_EQ(a->currentCopySource(), nullptr);
    EXPECT_EQ(consumer.renders, 1);
    EXPECT_EQ(colour->kind(), 0u);
}

} // namespace
} // namespace Qvx::PaintEngine
