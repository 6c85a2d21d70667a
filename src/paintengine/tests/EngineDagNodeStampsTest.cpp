#include "paintengine/src/EngineDagNodeStamps.h"

#include "FakeBrushAction.h"
#include "StampsConsumerFakes.h"
#include "TilePassFixture.h"
#include "paintengine/src/EngineStampsConsumerRoiUV.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;
using Test::FakeBrushAction;
using Test::FakeStampsHost;

class Factory : public EngineSourceFactoryBase
{
public:
    EngineTileRendererBase* renderer(const EngineSourceRequestKey&) override { return nullptr; }
};

// Without a colour source the output is R16 by default, else R32F for float stamps and R16F otherwise; with one
// the proposal is widened: 8-bit loses sRGB and becomes float, 16-bit becomes float, half becomes float only
// for float stamps; the component count stays.
TEST(EngineDagNodeStamps, OutputFormats)
{
    using F = OglUtils::OglFormatInfo;
    const struct
    {
        F proposal;
        bool colour, floats, r16;
        F want;
    } cases[] = {
        { { GL_UNSIGNED_BYTE, 4, F::Srgb }, false, false, true, { GL_UNSIGNED_SHORT, 1, 0 } },
        { { GL_UNSIGNED_BYTE, 4, 0 }, false, true, false, { GL_FLOAT, 1, 0 } },
        { { GL_UNSIGNED_BYTE, 4, 0 }, false, false, false, { GL_HALF_FLOAT, 1, 0 } },
        { { GL_UNSIGNED_BYTE, 4, F::Srgb }, true, false, true, { GL_FLOAT, 4, 0 } },
        { { GL_UNSIGNED_SHORT, 2, 0 }, true, false, true, { GL_FLOAT, 2, 0 } },
        { { GL_HALF_FLOAT, 4, 0 }, true, false, true, { GL_HALF_FLOAT, 4, 0 } },
        { { GL_HALF_FLOAT, 4, 0 }, true, true, true, { GL_FLOAT, 4, 0 } },
        { { GL_FLOAT, 1, 0 }, true, false, true, { GL_FLOAT, 1, 0 } },
    };
    for (const auto& c : cases) {
        const F got = EngineDagNodeStamps::stampsOutputFormat(c.proposal, c.colour, c.floats, c.r16);
        EXPECT_EQ(got, c.want) << std::hex << c.proposal.type << " " << c.colour << c.floats << c.r16;
    }
}

// The key is channel and both sources; a source that goes away leaves the node without it.
TEST(EngineDagNodeStamps, KeysAndSources)
{
    FakeBrushAction action;
    auto colour = std::make_unique<Factory>();
    Factory second;
    EngineDagNodeStamps a(nullptr, &action, { 0x400000u, colour.get(), &second });
    EngineDagNodeStamps b(nullptr, &action, { 0x400000u, colour.get(), &second });
    EngineDagNodeStamps c(nullptr, &action, { 0x400000u, colour.get(), nullptr });
    EXPECT_EQ(a.sourcesKey(), b.sourcesKey());
    EXPECT_FALSE(a.sourcesKey() == c.sourcesKey());
    EXPECT_EQ(a.cacheKeepMask(), 1272u);
    EXPECT_EQ(colour->weakCount(), 3u);
    colour.reset();
    EXPECT_EQ(a.colourSource(), nullptr);
    EXPECT_EQ(a.secondSource(), &second);
    OglUtils::OglFormatInfo format { GL_UNSIGNED_BYTE, 4, 0 };
    a.adjustOutputFormat(format);
    EXPECT_EQ(format, (OglUtils::OglFormatInfo { GL_UNSIGNED_SHORT, 1, 0 })) << "no colour source any more";
}

class EngineDagNodeStampsGlTest : public Test::TilePassTest
{
protected:
    void SetUp() override
    {
        TilePassTest::SetUp();
        host = std::make_unique<FakeStampsHost>(context.get(), pool.get(), EngineTileGrid { 1, 1, 512, 512 }, GL_R16);
        action.drawing = &host->drawing;
    }
    void TearDown() override
    {
        host.reset();
        TilePassTest::TearDown();
    }
    uint64_t render(EngineDagNodeStamps& node, FakeStampsHost& target, uint64_t position)
    {
        target.resetRoi();
        EngineStampsRenderContext stamps;
        stamps.renderContext = context.get();
        EngineStampsConsumerRoiUV consumer(&target, &target.roi, &stamps);
        return node.evaluateStampsUV(consumer, position, stamps);
    }

    std::vector<uint16_t> readR16(FakeStampsHost& target)
    {
        EngineSurface* s = target.target.firstSurface();
        return s ? readPixels<uint16_t>(s->texture().texture(), GL_RED, GL_UNSIGNED_SHORT, 1)
                 : std::vector<uint16_t> {};
    }

    FakeBrushAction action;
    std::unique_ptr<FakeStampsHost> host;
};

// The first node of the action to evaluate makes the flatten cache and the action hands it to its other
// nodes; the next node reuses what the first consumer cached (nothing streamed again) and the cache dies
// when the last of them has evaluated.
TEST_F(EngineDagNodeStampsGlTest, TheFlattenCacheIsSharedByTheActionsNodes)
{
    DataStroke& stroke = action.addStroke(9);
    FakeBrushAction::addPoint(stroke, 0.2f, 0.2f, 0.0f);
    FakeBrushAction::addPoint(stroke, 0.7f, 0.4f, 1.0f);
    EngineDagNodeStamps colour(nullptr, &action, { 0x1u });
    EngineDagNodeStamps height(nullptr, &action, { 0x2u });
    action.nodes = { &colour, &height };

    const uint64_t end = render(colour, *host, 0);
    EXPECT_GT(end, 10u);
    EXPECT_EQ(action.shares, 1);
    EXPECT_EQ(colour.flattenCache(), nullptr) << "dropped after its own evaluation";
    ASSERT_NE(height.flattenCache(), nullptr);
    std::weak_ptr<EngineStampsFlattenCache> shared = height.flattenCache();

    auto second
        = std::make_unique<FakeStampsHost>(context.get(), pool.get(), EngineTileGrid { 1, 1, 512, 512 }, GL_R16);
    const uint64_t streamed = context->vertexBuffer().end();
    EXPECT_EQ(render(height, *second, 0), end);
    EXPECT_EQ(context->vertexBuffer().end(), streamed);
    EXPECT_EQ(second->drawing.stampsDrawn(), end);
    EXPECT_EQ(readR16(*second), readR16(*host));
    EXPECT_EQ(action.shares, 1);
    EXPECT_TRUE(shared.expired());

    // The next frame: nothing new, nothing drawn; a new cache is made for it.
    host->drawing.runsDrawn.clear();
    EXPECT_EQ(render(colour, *host, end), end);
    EXPECT_EQ(host->drawing.stampsDrawn(), 0u);
    EXPECT_EQ(action.shares, 2);
}

// Grouping (projection paint) splits the strokes into runs of the same view, one evaluator each; without it
// one evaluator covers every stroke. An action without emitter evaluates nothing and keeps the position.
TEST_F(EngineDagNodeStampsGlTest, StrokeRunsMakeOneEvaluatorEach)
{
    for (int i = 0; i < 3; ++i) {
        DataStroke& s = action.addStroke(uint32_t(20 + i));
        FakeBrushAction::addPoint(s, 0.1f, 0.2f + 0.2f * float(i), 0.0f);
        FakeBrushAction::addPoint(s, 0.6f, 0.2f + 0.2f * float(i), 1.0f);
    }
    action.owned[2]->viewMatrix(0, 3) = 1.0f; // the third stroke was painted from another view
    EngineDagNodeStamps node(nullptr, &action, { 0x1u });
    action.nodes = { &node };

    action.projection = true;
    const uint64_t grouped = render(node, *host, 0);
    EXPECT_EQ(action.emitterMirror->evaluators().size(), 2u);
    EXPECT_EQ(action.emitterMirror->evaluators()[0]->strokeLast(), 2u);
    EXPECT_EQ(action.emitterMirror->evaluators()[1]->strokeFirst(), 2u);

    FakeBrushAction plain;
    plain.drawing = &host->drawing;
    for (const auto& s : action.owned)
        plain.strokes.push_back(s.get());
    EngineDagNodeStamps other(nullptr, &plain, { 0x1u });
    EXPECT_EQ(render(other, *host, 0), grouped);
    EXPECT_EQ(plain.emitterMirror->evaluators().size(), 1u);

    plain.withEmitter = false;
    EXPECT_EQ(render(other, *host, 7), 7u);
}

} // namespace
} // namespace Qvx::PaintEngine
