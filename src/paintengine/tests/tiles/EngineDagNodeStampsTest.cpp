#include "paintengine/src/tiles/EngineDagNodeStamps.h"

#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoiUV.h"
#include "paintengine/src/tiles/EngineDagNodeStampsTileRenderer.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/FakeBrushAction.h"
#include "paintengine/tests/support/StampsConsumerFakes.h"
#include "paintengine/tests/support/TilePassFixture.h"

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

    // The output image of an R16 node, assembled from its tiles (row 0 first).
    static std::vector<uint16_t> outputImage(EngineDagNodeStamps& node)
    {
        const EngineTiledSurface* out = node.cache();
        const EngineTileGrid& g = out->grid();
        const int32_t w = g.columns * g.tileWidth;
        std::vector<uint16_t> image(size_t(w) * size_t(g.rows * g.tileHeight), 0);
        for (int32_t row = 0; row < g.rows; ++row)
            for (int32_t column = 0; column < g.columns; ++column) {
                const EngineSurfaceRef& t = out->tileAt(column, row);
                if (!t || t->isEmpty())
                    continue;
                const std::vector<uint16_t> px
                    = readPixels<uint16_t>(t->texture().texture(), GL_RED, GL_UNSIGNED_SHORT, 1);
                const EngineRect b = t->bounds();
                for (int32_t y = 0; y < b.height(); ++y)
                    for (int32_t x = 0; x < b.width(); ++x)
                        image[size_t(row * g.tileHeight + b.y0 + y) * size_t(w)
                            + size_t(column * g.tileWidth + b.x0 + x)]
                            = px[size_t(y) * size_t(b.width()) + size_t(x)];
            }
        return image;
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

// A stamps node in a frame of 2^w x 2^h: its job, and its renderer made and run over every tile as the queue
// does.
struct StampsScene
{
    StampsScene(FakeBrushAction& action, int32_t widthLog2, int32_t heightLog2, EngineRenderContext* rc,
        EngineSurfacePool* pool)
        : node(&graph.owner, &action, { 0x1u })
        , jobs(1, { widthLog2, heightLog2, nullptr, 0 })
    {
        action.nodes = { &node };
        job = &jobs.frameContext(node);
        context.renderContext = rc;
        context.pool = pool;
        context.node = &node;
        context.job = job;
        context.widthLog2 = widthLog2;
        context.heightLog2 = heightLog2;
        context.format = OglUtils::internalFormatInfo(GL_R16);
    }
    // One frame; the region the renderer marked is kept for the checks.
    void renderFrame()
    {
        job->modifiedRects().reset(job->modifiedRects().gridOf());
        EngineDagNodeStamps::TileRenderer r(context, node, node.stampPosition());
        const EngineTileGrid g = r.tileGrid();
        for (int32_t y = 0; y < g.rows; ++y)
            for (int32_t x = 0; x < g.columns; ++x)
                r.renderTile({ x, y });
        roi.assign(r.roi);
        grid = g;
    }
    EngineRect dirty(int32_t column, int32_t row) const
    {
        return job->modifiedRects().tileRect({ column, row, grid.tileWidth, grid.tileHeight });
    }

    Testing::TestGraph graph;
    EngineDagNodeStamps node;
    EngineDagFrameJobs jobs;
    EngineDagNodeContext* job = nullptr;
    EngineTileRendererContext context;
    EngineRoiBlockMask roi;
    EngineTileGrid grid;
};

// A UV stroke through the stamps node's renderer, the UV consumer and a drawer filling each stamp's square,
// on one tile and across two: the R16 output is the numpy raster of the squares inside the marked blocks; the
// next frame, after more points, draws only the new stamps, and each tile's dirty rectangle is its marked
// blocks (a tile without marked block gets no dirty area). The node stores the position it reached.
TEST_F(EngineDagNodeStampsGlTest, AStrokeDrawsThroughTheStampsNode)
{
    const struct
    {
        int32_t widthLog2, heightLog2;
        const char* name;
    } cases[] = { { 9, 9, "512 x 512" }, { 11, 9, "2048 x 512" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBrushAction strokeAction;
        PaintEngine::Test::FakeStampDrawing drawing;
        strokeAction.drawing = &drawing;
        DataStroke& stroke = strokeAction.addStroke(5);
        FakeBrushAction::addPoint(stroke, 0.1f, 0.3f, 0.0f);
        FakeBrushAction::addPoint(stroke, 0.45f, 0.35f, 1.0f);
        StampsScene scene(strokeAction, c.widthLog2, c.heightLog2, context.get(), pool.get());

        scene.renderFrame();
        EXPECT_EQ(strokeAction.current, nullptr) << "the renderer left the action's slot";
        const auto& evaluators = strokeAction.emitterMirror->evaluators();
        ASSERT_EQ(evaluators.size(), 1u);
        auto* evaluator = static_cast<EngineEmitterStroke::EvaluatorUV*>(evaluators[0].get());
        std::vector<EngineStampItemUV> all = PaintEngine::Test::heldStamps(evaluator->pages());
        const uint64_t first = all.size();
        ASSERT_GT(first, 10u);
        EXPECT_EQ(scene.node.stampPosition(), first);
        EXPECT_EQ(drawing.stampsDrawn(), first);
        const int32_t w = 1 << c.widthLog2;
        const int32_t h = 1 << c.heightLog2;
        PaintEngine::Test::expectStampRaster(outputImage(scene.node), w, h, scene.roi, all, all.size());
        const auto kept = PaintEngine::Test::markedBlocks(scene.roi);
        EngineRoiBlockMask firstRoi;
        firstRoi.assign(scene.roi);

        FakeBrushAction::addPoint(stroke, 0.9f, 0.6f, 2.0f);
        drawing.runsDrawn.clear();
        scene.renderFrame();
        all = PaintEngine::Test::heldStamps(evaluator->pages());
        ASSERT_GT(all.size(), first);
        EXPECT_EQ(scene.node.stampPosition(), all.size());
        EXPECT_EQ(drawing.stampsDrawn(), all.size() - first);
        PaintEngine::Test::expectStampRaster(outputImage(scene.node), w, h, scene.roi, all, all.size() - first, kept);
        // A tile that held pixels reports its marked blocks; one that held none is new as a whole.
        for (int32_t column = 0; column < scene.grid.columns; ++column) {
            const EngineTileGrid& g = scene.grid;
            const bool held = !firstRoi.markedBounds(column, 0, g.tileWidth, g.tileHeight).isEmpty();
            EXPECT_EQ(scene.dirty(column, 0),
                held ? scene.roi.markedBounds(column, 0, g.tileWidth, g.tileHeight)
                     : EngineRect::make(0, 0, g.tileWidth, g.tileHeight))
                << "tile " << column;
        }
    }
}

// Without an emitter nothing is evaluated, every tile still gets a surface and the kept output's position
// stays.
TEST_F(EngineDagNodeStampsGlTest, AnActionWithoutStampsKeepsItsPosition)
{
    FakeBrushAction idle;
    PaintEngine::Test::FakeStampDrawing drawing;
    idle.drawing = &drawing;
    idle.withEmitter = false;
    StampsScene scene(idle, 11, 9, context.get(), pool.get());
    scene.node.setStampPosition(42);
    EXPECT_EQ(scene.node.stampPosition(), 0u) << "no kept output yet";
    scene.renderFrame();
    scene.node.setStampPosition(42);
    scene.renderFrame();
    EXPECT_EQ(drawing.drawersUV, 0);
    ASSERT_NE(scene.node.cache(), nullptr);
    EXPECT_TRUE(scene.node.cache()->tileAt(0, 0));
    EXPECT_TRUE(scene.node.cache()->tileAt(1, 0));
    EXPECT_EQ(scene.node.stampPosition(), 42u);
}

// For its lifetime the renderer is the action's current stamps renderer; a consumer that had to mark every
// block drops the frame's 3-D box through it.
TEST_F(EngineDagNodeStampsGlTest, TheRendererIsTheActionsCurrentOneAndCanDropTheFrameBox)
{
    StampsScene scene(action, 9, 9, context.get(), pool.get());
    EngineFrameContext frame({}, {}, nullptr, 1);
    ASSERT_TRUE(frame.tracksBounds());
    {
        EngineDagNodeStamps::TileRenderer r(scene.context, scene.node, 0, { &frame, nullptr, nullptr });
        EXPECT_EQ(action.current, &r);
        EXPECT_TRUE(r.uvSpace);
        EXPECT_EQ(r.context.strokeSpace, 2);
        r.dropFrameDirtyBounds3D();
    }
    EXPECT_FALSE(frame.tracksBounds());
    EXPECT_EQ(action.current, nullptr);
}

// The context's mode and flags from the sources, the channel, the action and the brush.
TEST(EngineDagNodeStamps, RendererModesAndFlags)
{
    using R = EngineDagNodeStamps::TileRenderer;
    EXPECT_EQ(R::stampsMode(false, 4, 0x400000u, true), 0);
    EXPECT_EQ(R::stampsMode(true, 4, 0x1u, false), 1);
    EXPECT_EQ(R::stampsMode(true, 2, 0x400000u, true), 2);
    EXPECT_EQ(R::stampsMode(true, 4, 0x400000u, false), 3);
    EXPECT_EQ(R::stampsMode(true, 4, 0x400000u, true), 4);

    FakeBrushAction action;
    action.brush.filtering = DataBrushFiltering_FastSharp;
    action.brush.alignment = DataBrushAlignment_UV;
    EXPECT_EQ(R::stampsFlags(action, action.brush), 0);
    action.projection = true;
    action.floatStamps = true;
    action.brush.filtering = DataBrushFiltering_HQ;
    action.brush.cullingEnabled = true;
    action.brush.alignment = DataBrushAlignment_TangentWrap;
    action.brush.brushSize = 0.25f;
    EXPECT_EQ(R::stampsFlags(action, action.brush), 0x3F);
}

} // namespace
} // namespace Qvx::PaintEngine
