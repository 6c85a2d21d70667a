// The copy stamps renderer over two output tiles: a fake consumer lays a known copy into the work surface
// and marks blocks beyond it; each tile with coverage is prepared from the work surface, the premultiplied
// background, and, once the output holds content, what the tile already holds within its content bounds.
// The consumer is the action's copy source only while it emits; no background content, no emission.
#include "paintengine/src/tiles/EngineActionCopyStamps.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintengine/src/actions/EngineActionCopySources.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/mirrors/EngineSourceRendererDummy.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/FakeCopyAction.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Test::FakeCopyAction;
using Testing::TestGraph;
using Testing::TestNode;

// The fake consumer: it marks the blocks of `drawn`, lays `work` (a surface over part of the output) down as
// the work surface, and marks the blocks of `beyond` too, which lie outside it.
class FakeCopyRenderer : public EngineActionCopyBase::DagNodeStamps::TileRenderer
{
public:
    using TileRenderer::TileRenderer;

    uint64_t emitStamps(uint64_t position) override
    {
        auto& action = static_cast<EngineActionCopyBase&>(*node->action());
        EngineSourceRendererDummy consumer({ 4, 0, 1, 0, 0 });
        EngineCopySourceScope publishing(action, &consumer);
        publishedWhileEmitting = action.currentCopySource() == &consumer;
        mark(drawn);
        scratch.tileAt(0, 0) = work;
        mark(beyond);
        ++emissions;
        return position + 1;
    }
    void mark(const EngineRect& r)
    {
        const int32_t block = int32_t(1) << roi.shift;
        if (!r.isEmpty())
            roi.setRect(r.x0 / block, r.y0 / block, (r.x1 + block - 1) / block, (r.y1 + block - 1) / block);
    }

    EngineRect drawn;
    EngineRect beyond;
    EngineSurfaceRef work;
    int emissions = 0;
    bool publishedWhileEmitting = false;
};

class EngineCopyStampsTest : public Test::TilePassTest
{
protected:
    static constexpr int32_t kW = 2048;
    static constexpr int32_t kH = 16;

    // The background's two tiles, one colour.
    void giveBackground(TestNode& bg, const std::array<uint8_t, 4>& colour)
    {
        EngineTiledSurface out(pool.get(), kTileGridMode, descOf(kW, kH, GL_RGBA8));
        std::vector<uint8_t> px(size_t(kW / 2) * kH * 4);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = colour[i % 4];
        for (int32_t x = 0; x < 2; ++x)
            out.tileAt(x, 0) = surfaceWith(kW / 2, kH, GL_RGBA8, px.data());
        bg.setCache(out);
        bg.setContentMask(4);
        bg.job()->readerCount = 1;
        bg.job()->resetTileReads();
    }
    // Tile `column` of the node's output as a whole tile of RGBA8 (zero outside the surface's bounds).
    std::vector<uint8_t> tilePixels(EngineDagNodeBase& node, int32_t column)
    {
        const EngineSurfaceRef& t = node.cache()->tileAt(column, 0);
        EXPECT_TRUE(t);
        return t ? readPlainTile(*t, kW / 2, kH, PaintEngine::Test::kRGBA8) : std::vector<uint8_t> {};
    }
    // A work surface over `r` (output pixels): `colour` in `inner`, transparent elsewhere.
    EngineSurfaceRef workSurface(const EngineRect& r, const EngineRect& inner, const std::array<uint8_t, 4>& colour)
    {
        std::vector<uint8_t> px(size_t(r.width()) * size_t(r.height()) * 4, 0);
        for (int32_t y = inner.y0; y < inner.y1; ++y)
            for (int32_t x = inner.x0; x < inner.x1; ++x)
                std::copy(
                    colour.begin(), colour.end(), &px[(size_t(y - r.y0) * size_t(r.width()) + size_t(x - r.x0)) * 4]);
        return surfaceWith(uint32_t(r.width()), uint32_t(r.height()), GL_RGBA8, px.data(), 0, { r.x0, r.y0 }, true);
    }
    static std::array<uint8_t, 4> at(const std::vector<uint8_t>& tile, int32_t x, int32_t y)
    {
        const uint8_t* p = &tile[(size_t(y) * (kW / 2) + size_t(x)) * 4];
        return { p[0], p[1], p[2], p[3] };
    }
};

TEST_F(EngineCopyStampsTest, TilesArePreparedFromTheCopyTheBackgroundAndWhatTheyKeep)
{
    FakeCopyAction action;
    TestGraph g;
    std::unique_ptr<TestNode> bg = g.node(0x18);
    EngineActionCopyBase::DagNodeStamps node(action, { 0x1, &action.copySourceFactory(), nullptr });
    EXPECT_EQ(node.traits(), 1088u);
    node.input(0).connect(bg.get());
    g.settle();
    EngineDagFrameJobs jobs(1, { 11, 4, nullptr, 0 });
    std::vector<EngineDagNodeContext*> order;
    orderJobsUpstream({ &node }, jobs, order);
    ASSERT_NE(node.job(), nullptr);
    ASSERT_NE(bg->job(), nullptr);
    EngineTileRendererContext c
        = PaintEngine::Test::nodeRendererContext(context.get(), pool.get(), node, 11, 4, GL_RGBA8);
    const auto renderAll = [](FakeCopyRenderer& r) {
        for (int32_t x = 0; x < r.tileGrid().columns; ++x)
            r.renderTile({ x, 0 });
    };

    // Frame 1: the copy laid in tile 0; blocks of tile 1 marked beyond the work surface take the background,
    // premultiplied (100, 200, 40, 128) -> (50, 100, 20, 128).
    giveBackground(*bg, { 100, 200, 40, 128 });
    {
        FakeCopyRenderer r(c, node, node.stampPosition());
        ASSERT_TRUE(r.isMultiTile());
        EXPECT_FALSE(r.hasCullRoi) << "the output held nothing";
        r.drawn = EngineRect::make(16, 0, 64, 16);
        r.beyond = EngineRect::make(1040, 0, 1072, 16);
        r.work = workSurface(r.drawn, EngineRect::make(20, 4, 40, 12), { 204, 102, 51, 255 });
        renderAll(r);
        EXPECT_EQ(r.emissions, 1);
        EXPECT_TRUE(r.publishedWhileEmitting);
        EXPECT_EQ(action.currentCopySource(), nullptr) << "only while emitting";
    }
    EXPECT_EQ(node.stampPosition(), 1u);
    const std::vector<uint8_t> t0 = tilePixels(node, 0);
    const std::vector<uint8_t> t1 = tilePixels(node, 1);
    ASSERT_FALSE(t0.empty());
    ASSERT_FALSE(t1.empty());
    EXPECT_EQ(at(t0, 25, 6), (std::array<uint8_t, 4> { 204, 102, 51, 255 })) << "the copy";
    EXPECT_EQ(at(t0, 50, 6), (std::array<uint8_t, 4> { 0, 0, 0, 0 })) << "the work surface around the copy";
    EXPECT_EQ(at(t0, 70, 6), (std::array<uint8_t, 4> { 0, 0, 0, 0 })) << "not covered";
    const std::array<uint8_t, 4> premultiplied { 50, 100, 20, 128 };
    for (const std::array<uint8_t, 4>& p : { at(t1, 16, 0), at(t1, 47, 15) })
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(p[i], premultiplied[i], 1) << i;
    EXPECT_EQ(at(t1, 60, 6), (std::array<uint8_t, 4> { 0, 0, 0, 0 }));

    // Frame 2 over a blue background: tile 1 already holds content in [16, 48): there it keeps it; the new
    // copy lands in [0, 16); the rest of its marked blocks takes the new background.
    node.setContentMask(4); // changed in part: the output is kept and drawn over
    EngineDagFrameJobs jobs2(2, { 11, 4, nullptr, 0 });
    order.clear();
    orderJobsUpstream({ &node }, jobs2, order);
    ASSERT_NE(node.cache(), nullptr) << "the output is kept";
    c.job = node.job();
    giveBackground(*bg, { 0, 0, 255, 255 });
    {
        FakeCopyRenderer r(c, node, node.stampPosition());
        EXPECT_TRUE(r.hasCullRoi);
        r.drawn = EngineRect::make(1024, 0, 1040, 16);
        r.beyond = EngineRect::make(1040, 0, 1088, 16);
        r.work = workSurface(r.drawn, r.drawn, { 0, 255, 0, 255 });
        renderAll(r);
    }
    EXPECT_EQ(node.stampPosition(), 2u);
    const std::vector<uint8_t> u1 = tilePixels(node, 1);
    ASSERT_FALSE(u1.empty());
    EXPECT_EQ(at(u1, 8, 8), (std::array<uint8_t, 4> { 0, 255, 0, 255 })) << "the new copy";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(at(u1, 30, 8)[i], premultiplied[i], 1) << "kept content " << i;
    EXPECT_EQ(at(u1, 56, 8), (std::array<uint8_t, 4> { 0, 0, 255, 255 })) << "the new background";
    EXPECT_EQ(at(tilePixels(node, 0), 25, 6), (std::array<uint8_t, 4> { 204, 102, 51, 255 })) << "tile 0 untouched";
}

// A background without content: no emission; the position stays where it was.
TEST_F(EngineCopyStampsTest, NoBackgroundContentNoEmission)
{
    FakeCopyAction action;
    TestGraph g;
    std::unique_ptr<TestNode> bg = g.node(0x18);
    EngineActionCopyBase::DagNodeStamps node(action, { 0x1, &action.copySourceFactory(), nullptr });
    node.input(0).connect(bg.get());
    g.settle();
    EngineDagFrameJobs jobs(1, { 11, 4, nullptr, 0 });
    std::vector<EngineDagNodeContext*> order;
    orderJobsUpstream({ &node }, jobs, order);
    EngineTiledSurface empty(pool.get(), kTileGridMode, descOf(kW, kH, GL_RGBA8));
    bg->setCache(empty);
    bg->setContentMask(4);
    bg->job()->readerCount = 1;
    bg->job()->resetTileReads();
    EngineTileRendererContext c
        = PaintEngine::Test::nodeRendererContext(context.get(), pool.get(), node, 11, 4, GL_RGBA8);
    FakeCopyRenderer r(c, node, 7);
    for (int32_t x = 0; x < 2; ++x)
        r.renderTile({ x, 0 });
    EXPECT_EQ(r.emissions, 0);
    EXPECT_EQ(node.stampPosition(), 7u);
}

} // namespace
} // namespace Qvx::PaintEngine
