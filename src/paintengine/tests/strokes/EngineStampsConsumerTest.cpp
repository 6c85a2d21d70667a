#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePool.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoiUV.h"
#include "paintengine/src/tiles/EngineStampsRenderer.h"
#include "paintengine/tests/support/StampsConsumerFakes.h"
#include "paintengine/tests/support/TilePassFixture.h"
#include "paintengine/tests/support/UvStrokeEmitter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;
using Test::FakeStampsHost;

// The UV stroke emitter, and the stamps its pages hold.
struct UVStrokes : Test::UvStrokeEmitter
{
    UVStrokes()
        : UvStrokeEmitter(2000)
    {
    }
    std::vector<EngineStampItemUV> stamps() { return PaintEngine::Test::heldStamps(evaluator().pages()); }
};

class EngineStampsConsumerTest : public Test::TilePassTest
{
protected:
    std::unique_ptr<FakeStampsHost> makeHost(EngineTileGrid grid, GLenum format = GL_R16)
    {
        return std::make_unique<FakeStampsHost>(context.get(), pool.get(), grid, format);
    }

    // One render of a stamps node over one UV evaluator covering every stroke: a fresh region, a consumer
    // over the host, the evaluator run from `position`; returns the new position.
    uint64_t renderUV(FakeStampsHost& host, UVStrokes& s, EngineStampsFlattenCache& holder, uint64_t position)
    {
        host.resetRoi();
        EngineStampsRenderContext stamps;
        stamps.renderContext = context.get();
        stamps.position = position;
        EngineStampsConsumerRoiUV consumer(&host, &host.roi, &stamps);
        auto& evaluator = s.evaluator();
        EngineBrushContext brush(s.brush, EngineBrushContext::StrokesIn2D, nullptr);
        evaluator.prepare(brush);
        EngineStampRequest<EngineStampPageUV> request = s.request(&consumer, position, brush);
        consumer.beginEvaluator(holder, &evaluator, request);
        const uint64_t end = evaluator.evaluate(request);
        consumer.endEvaluator();
        return end;
    }

    std::vector<uint16_t> readR16(FakeStampsHost& host)
    {
        EngineSurface* s = host.target.firstSurface();
        if (!s || s->isEmpty())
            return {};
        return readPixels<uint16_t>(s->texture().texture(), GL_RED, GL_UNSIGNED_SHORT, 1);
    }

    void expectMatchesRaster(FakeStampsHost& host, const std::vector<EngineStampItemUV>& all, size_t fresh,
        const std::vector<std::pair<int32_t, int32_t>>& kept = {})
    {
        const EngineTileGrid g = host.stampsTileGrid();
        PaintEngine::Test::expectStampRaster(
            readR16(host), g.columns * g.tileWidth, g.rows * g.tileHeight, host.roi, all, fresh, kept);
    }
};

// A stroke through the UV consumer and a drawer filling each stamp's square, on one tile and across two: the
// R16 output is the numpy raster of the squares, the marked blocks those under the stamps, the target opened
// over the marked blocks; after more points the next render draws only the new stamps on top of the kept ones.
TEST_F(EngineStampsConsumerTest, AStrokeDrawsItsSquaresAndThenOnlyTheNewOnes)
{
    const struct
    {
        EngineTileGrid grid;
        const char* name;
    } cases[] = {
        { { 1, 1, 512, 512 }, "512 x 512" },
        { { 2, 1, 1024, 512 }, "2048 x 512" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = makeHost(c.grid);
        UVStrokes s;
        DataStroke& stroke = s.addStroke(7);
        UVStrokes::addPoint(stroke, 0.1f, 0.3f, 0.0f);
        UVStrokes::addPoint(stroke, 0.8f, 0.45f, 1.0f);
        EngineStampsFlattenCache holder;

        const uint64_t first = renderUV(*host, s, holder, 0);
        ASSERT_GT(first, 20u);
        std::vector<EngineStampItemUV> all = s.stamps();
        ASSERT_EQ(all.size(), first);
        for (const EngineStampItemUV& item : all)
            ASSERT_EQ(item.angle, 0.0f);
        EXPECT_EQ(host->drawing.stampsDrawn(), first);
        ASSERT_EQ(host->openedRects.size(), 1u);
        EXPECT_EQ(host->openedRects[0], host->roi.markedBoundsAll());
        expectMatchesRaster(*host, all, all.size());
        const std::vector<std::pair<int32_t, int32_t>> kept = PaintEngine::Test::markedBlocks(host->roi);

        UVStrokes::addPoint(stroke, 0.85f, 0.8f, 2.0f);
        host->drawing.runsDrawn.clear();
        const uint64_t second = renderUV(*host, s, holder, first);
        ASSERT_GT(second, first);
        all = s.stamps();
        EXPECT_EQ(host->drawing.stampsDrawn(), second - first);
        expectMatchesRaster(*host, all, size_t(second - first), kept);
    }
}

// The same stroke drawn by the engine's stamp renderer (transparency alone at full flow covers each square
// with 1.0): the same raster, first whole, then only the new stamps over the kept ones. On the wide outputs a
// stamp spans four times as much of v as of u, and every changed texel lies in a marked block.
TEST_F(EngineStampsConsumerTest, TheStampRendererPaintsTheSameSquares)
{
    const EngineTileGrid grids[] = { { 1, 1, 512, 512 }, { 2, 2, 256, 256 }, { 2, 1, 1024, 512 }, { 1, 1, 256, 64 } };
    for (const EngineTileGrid grid : grids) {
        SCOPED_TRACE(
            std::to_string(grid.columns * grid.tileWidth) + " x " + std::to_string(grid.rows * grid.tileHeight));
        auto host = makeHost(grid);
        EngineStampsDrawing drawing;
        host->otherDrawing = &drawing;
        UVStrokes s;
        DataStroke& stroke = s.addStroke(7);
        UVStrokes::addPoint(stroke, 0.1f, 0.3f, 0.0f);
        UVStrokes::addPoint(stroke, 0.8f, 0.45f, 1.0f);
        EngineStampsFlattenCache holder;
        const uint64_t first = renderUV(*host, s, holder, 0);
        ASSERT_GT(first, 20u);
        std::vector<EngineStampItemUV> all = s.stamps();
        expectMatchesRaster(*host, all, all.size());
        const std::vector<std::pair<int32_t, int32_t>> kept = PaintEngine::Test::markedBlocks(host->roi);

        UVStrokes::addPoint(stroke, 0.85f, 0.8f, 2.0f);
        const uint64_t second = renderUV(*host, s, holder, first);
        ASSERT_GT(second, first);
        all = s.stamps();
        expectMatchesRaster(*host, all, size_t(second - first), kept);
    }
}

// The stamps node of a second channel renders in the same frame from the same position: it restores the
// region from the cache and redraws the runs from the stream without copying them again.
TEST_F(EngineStampsConsumerTest, ASecondChannelReplaysTheCachedRunsWithoutStreaming)
{
    auto first = makeHost({ 1, 1, 512, 512 });
    auto second = makeHost({ 1, 1, 512, 512 });
    UVStrokes s;
    DataStroke& stroke = s.addStroke(3);
    UVStrokes::addPoint(stroke, 0.2f, 0.2f, 0.0f);
    UVStrokes::addPoint(stroke, 0.7f, 0.6f, 1.0f);
    EngineStampsFlattenCache holder;
    const uint64_t end = renderUV(*first, s, holder, 0);
    auto* cache = static_cast<EngineStampsConsumerRoiUV::Cache*>(holder.cache());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->stampCount(), end);
    EXPECT_TRUE(cache->savedMask.isValid());

    const uint64_t streamed = context->vertexBuffer().end();
    EXPECT_EQ(renderUV(*second, s, holder, 0), end);
    EXPECT_EQ(context->vertexBuffer().end(), streamed) << "replayed runs are not copied again";
    EXPECT_EQ(holder.cache(), cache) << "the cache is kept";
    EXPECT_EQ(second->drawing.runsDrawn.size(), first->drawing.runsDrawn.size());
    EXPECT_EQ(second->drawing.stampsDrawn(), end);
    for (int32_t y = 0; y < first->roi.rows; ++y)
        for (int32_t x = 0; x < first->roi.columns; ++x)
            ASSERT_EQ(second->roi.test(x, y), first->roi.test(x, y)) << x << "," << y;
    EXPECT_EQ(readR16(*second), readR16(*first));

    // From another position (a node whose kept output was dropped starts at 0 again, here one further on) the
    // cache is replaced and only the stamps announced are drawn.
    auto third = makeHost({ 1, 1, 512, 512 });
    EXPECT_EQ(renderUV(*third, s, holder, end - 5), end);
    EXPECT_NE(holder.cache(), nullptr);
    EXPECT_EQ(static_cast<EngineStampsConsumerRoiUV::Cache*>(holder.cache())->stampCount(), 5u);
    EXPECT_EQ(third->drawing.stampsDrawn(), 5u);
}

// A cache made on another tile grid is discarded: the region is rebuilt from every stamp.
TEST_F(EngineStampsConsumerTest, AnotherTileGridDiscardsTheCache)
{
    auto small = makeHost({ 1, 1, 512, 512 });
    auto large = makeHost({ 2, 1, 1024, 512 });
    UVStrokes s;
    DataStroke& stroke = s.addStroke(3);
    UVStrokes::addPoint(stroke, 0.2f, 0.5f, 0.0f);
    UVStrokes::addPoint(stroke, 0.6f, 0.5f, 1.0f);
    EngineStampsFlattenCache holder;
    const uint64_t end = renderUV(*small, s, holder, 0);
    const uint64_t streamed = context->vertexBuffer().end();
    EXPECT_EQ(renderUV(*large, s, holder, 0), end);
    EXPECT_EQ(context->vertexBuffer().end() - streamed, end * sizeof(EngineStampItemUV));
    auto* cache = static_cast<EngineStampsConsumerRoiUV::Cache*>(holder.cache());
    EXPECT_EQ(cache->tiling, (EngineTileGrid { 2, 1, 1024, 512 }));
    expectMatchesRaster(*large, s.stamps(), end);
}

// Pages made by hand: the writer's announcements are replayed on the consumer directly.
class EngineStampsConsumerRunsTest : public EngineStampsConsumerTest
{
protected:
    void SetUp() override
    {
        EngineStampsConsumerTest::SetUp();
        pagePool = std::make_unique<EngineStampPagePool>(nullptr, sizeof(EngineStampItemUV), uint64_t(64) << 20);
    }
    void TearDown() override
    {
        for (EngineStampPageHead* p : pages)
            pagePool->release(p);
        pagePool.reset();
        EngineStampsConsumerTest::TearDown();
    }
    // A page of n stamps of side 0.02 along a row at height v.
    EngineStampPageUV* page(uint64_t n, float v)
    {
        auto* p = EngineStampPageUV::from(pagePool->acquire());
        pages.push_back(p);
        for (uint64_t i = 0; i < n; ++i) {
            EngineStampItemUV& item = p->items()[i];
            item = {};
            item.seed = uint32_t(i);
            item.position[0] = 0.05f + 0.9f * float(i) / float(n);
            item.position[1] = v;
            item.size = 0.02f;
        }
        p->stampCount = n;
        return p;
    }
    struct Render
    {
        Render(EngineRenderContext* rc, FakeStampsHost& host, EngineStampsFlattenCache& holder, uint64_t pos)
        {
            host.resetRoi();
            stamps.renderContext = rc;
            stamps.position = pos;
            consumer = std::make_unique<EngineStampsConsumerRoiUV>(&host, &host.roi, &stamps);
            request.consumer = consumer.get();
            request.strokesBegin = &stroke;
            request.strokesEnd = &stroke + 1;
            request.strokeLast = 1;
            consumer->beginEvaluator(holder, nullptr, request);
        }
        EngineStampsConsumerRoiUV* operator->() { return consumer.get(); }
        const DataStroke* stroke = nullptr;
        EngineStampsRenderContext stamps;
        EngineStampRequest<EngineStampPageUV> request;
        std::unique_ptr<EngineStampsConsumerRoiUV> consumer;
    };

    std::unique_ptr<EngineStampPagePool> pagePool;
    std::vector<EngineStampPageHead*> pages;
};

// A run only partly covered by the cached stamps is streamed again whole, and the cached runs after it go.
TEST_F(EngineStampsConsumerRunsTest, APartlySkippedRunIsStreamedAgainWhole)
{
    auto host = makeHost({ 1, 1, 512, 512 });
    EngineStampsFlattenCache holder;
    EngineStampPageUV* p = page(300, 0.5f);
    {
        Render r(context.get(), *host, holder, 0);
        r->consumeStamps(p, 0, 100);
        r->consumeStamps(p, 100, 200);
        r->consumeStamps(p, 200, 250);
        r->endEvaluator();
    }
    auto* cache = static_cast<EngineStampsConsumerRoiUV::Cache*>(holder.cache());
    ASSERT_EQ(cache->runs.size(), 3u);
    const uint64_t firstBegin = cache->runs[0].begin;

    auto other = makeHost({ 1, 1, 512, 512 });
    Render r(context.get(), *other, holder, 0);
    EXPECT_EQ(r->skipCount, 250u);
    r->consumeStamps(p, 0, 100); // the first cached run
    EXPECT_EQ(r->replayIndex, 1u);
    EXPECT_EQ(r->skipCount, 150u);
    const uint64_t before = context->vertexBuffer().end();
    r->consumeStamps(p, 100, 220); // longer than the cached second run
    EXPECT_EQ(r->skipCount, 0u);
    EXPECT_EQ(context->vertexBuffer().end() - before, 120u * sizeof(EngineStampItemUV));
    ASSERT_EQ(cache->runs.size(), 2u);
    EXPECT_EQ(cache->runs[0].begin, firstBegin);
    EXPECT_EQ(cache->runs[1].first, 100u);
    EXPECT_EQ(cache->runs[1].count(), 120u);
    r->endEvaluator();
    EXPECT_EQ(other->drawing.stampsDrawn(), 220u);
}

// A run replayed from the cache after the stream ring came round over its bytes is streamed again from its
// page before it is drawn, so the second channel draws the stamps and not what overwrote them.
TEST_F(EngineStampsConsumerRunsTest, AReplayedRunOverwrittenInTheRingIsStreamedAgain)
{
    // The smallest ring the engine allows.
    context = std::make_unique<EngineRenderContext>(owner.get(), "TEST", 1024);
    context->bindFrameState(data.get());
    makePool(uint64_t(1) << 30);
    OglUtils::OglStreamBuffer& stream = context->vertexBuffer();
    ASSERT_EQ(stream.capacity(), EngineRenderContext::kMinStreamBytes);

    auto host = makeHost({ 1, 1, 512, 512 });
    EngineStampsFlattenCache holder;
    EngineStampPageUV* p = page(2048, 0.5f);
    {
        Render r(context.get(), *host, holder, 0);
        r->consumeStamps(p, 0, 2048); // a whole page: 64 KiB, half the ring
        r->endEvaluator();
    }
    auto* cache = static_cast<EngineStampsConsumerRoiUV::Cache*>(holder.cache());
    ASSERT_EQ(cache->runs.size(), 1u);
    const EngineStampRunUV original = cache->runs[0];
    EXPECT_TRUE(EngineStampsConsumerRoiUV::runIsLive(stream, original));

    // Another user of the stream writes a ring's worth of zeros (stamps of size 0 would draw nothing).
    {
        OglUtils::OglDeferredBufferBinder other(stream);
        const std::vector<uint8_t> zeros(32 << 10, 0);
        for (int i = 0; i < 4; ++i)
            other.append(zeros.data(), zeros.size());
        stream.fence(stream.end());
    }
    EXPECT_FALSE(EngineStampsConsumerRoiUV::runIsLive(stream, original));

    auto second = makeHost({ 1, 1, 512, 512 });
    {
        Render r(context.get(), *second, holder, 0);
        r->consumeStamps(p, 0, 2048);
        EXPECT_EQ(r->replayIndex, 1u);
        r->endEvaluator();
    }
    ASSERT_EQ(cache->runs.size(), 1u);
    EXPECT_GT(cache->runs[0].begin, original.begin);
    EXPECT_EQ(cache->runs[0].count(), 2048u);
    const std::vector<uint16_t> want = readR16(*host);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(readR16(*second), want);
}

// Recycling the page of the first cached stamp flushes (drawn, cache invalidated) before the page goes;
// recycling another page does nothing. A reset leaves a valid empty cache whose region is saved again.
TEST_F(EngineStampsConsumerRunsTest, RecyclingTheFirstCachedPageFlushesAndResetsLeaveAFreshCache)
{
    auto host = makeHost({ 1, 1, 512, 512 });
    EngineStampsFlattenCache holder;
    EngineStampPageUV* a = page(50, 0.3f);
    EngineStampPageUV* b = page(50, 0.7f);
    a->age = 11;
    b->age = 12;
    Render r(context.get(), *host, holder, 0);
    r->consumeStamps(a, 0, 50);
    r->consumeStamps(b, 0, 50);
    auto* cache = static_cast<EngineStampsConsumerRoiUV::Cache*>(holder.cache());
    r->pageRecycling(12);
    EXPECT_EQ(cache->runs.size(), 2u);
    EXPECT_FALSE(r->flushedThisPass);
    EXPECT_EQ(host->drawing.stampsDrawn(), 0u);
    r->pageRecycling(11);
    EXPECT_TRUE(r->flushedThisPass);
    EXPECT_TRUE(cache->invalid);
    EXPECT_TRUE(cache->runs.empty());
    EXPECT_EQ(host->drawing.stampsDrawn(), 100u);
    // After a flush the output is opened over the whole target.
    ASSERT_EQ(host->openedRects.size(), 1u);

    r->resetStamps();
    EXPECT_FALSE(cache->invalid);
    EXPECT_EQ(cache->stampCount(), 0u);
    EXPECT_FALSE(cache->savedMask.isValid());
    EXPECT_EQ(r->skipCount, 0u);
    r->consumeStamps(a, 10, 20);
    r->endEvaluator();
    EXPECT_TRUE(cache->savedMask.isValid());
    EXPECT_FALSE(r->flushedThisPass);
}

// An empty region draws nothing and never opens the output; a target without storage is cleared to zero
// when it opens.
TEST_F(EngineStampsConsumerRunsTest, AnEmptyRegionNeverOpensAndANewTargetIsCleared)
{
    auto host = makeHost({ 1, 1, 512, 512 });
    EngineStampsFlattenCache holder;
    {
        Render r(context.get(), *host, holder, 0);
        r->endEvaluator();
    }
    EXPECT_TRUE(host->openedRects.empty());
    EXPECT_EQ(host->drawing.drawersUV, 0);
    EXPECT_TRUE(host->target.isEmpty());

    // A pool texture full of ones that the next surface of this size may be made from.
    OglUtils::OglTextureDesc desc = FakeStampsHost::descOf(512, 512, GL_R16);
    const OglUtils::OglTexture dirty = context->fillTexture(desc, { 1.f, 1.f, 1.f, 1.f });
    context->releaseTexture(dirty);
    EngineStampPageUV* p = page(1, 0.5f);
    p->items()[0].position[1] = 0.51f;
    p->items()[0].size = 0.0f; // marks a block, covers no pixel
    {
        Render r(context.get(), *host, holder, 1);
        r->consumeStamps(p, 0, 1);
        r->endEvaluator();
    }
    ASSERT_EQ(host->openedRects.size(), 1u);
    const std::vector<uint16_t> px = readR16(*host);
    ASSERT_FALSE(px.empty());
    for (size_t i = 0; i < px.size(); ++i)
        ASSERT_EQ(px[i], 0u) << i;
}

// Mesh-space stamps over the fake mesh of 4 x 4 cells.
class EngineStampsConsumer3DTest : public EngineStampsConsumerTest
{
protected:
    void SetUp() override
    {
        EngineStampsConsumerTest::SetUp();
        pagePool = std::make_unique<EngineStampPagePool>(nullptr, sizeof(EngineStampItem3D), uint64_t(64) << 20);
        stampsPage = EngineStampPage3D::from(pagePool->acquire());
    }
    void TearDown() override
    {
        pagePool->release(stampsPage);
        pagePool.reset();
        EngineStampsConsumerTest::TearDown();
    }
    // Stamp i at (x, y, 0.5) of half side r.
    void setStamp(uint64_t i, float x, float y, float r)
    {
        EngineStampItem3D& item = stampsPage->items()[i];
        item = {};
        item.seed = uint32_t(i);
        item.transform[0] = r;
        item.transform[12] = x;
        item.transform[13] = y;
        item.transform[14] = 0.5f;
        stampsPage->stampCount = std::max(stampsPage->stampCount, i + 1);
    }
    void render(FakeStampsHost& host, EngineStampsFlattenCache& holder, uint64_t position, uint64_t from, uint64_t to)
    {
        PaintEngine::Test::renderMeshStamps(context.get(), host, holder, stampsPage, position, from, to);
    }

    std::unique_ptr<EngineStampPagePool> pagePool;
    EngineStampPage3D* stampsPage = nullptr;
};

// Stamps batch by triangle set and mark blocks only when the set changes; the box of the stamps is reported.
// A second channel in the same frame restores the region and redraws the list without mesh queries; a
// mesh change discards the cache.
TEST_F(EngineStampsConsumer3DTest, ASecondChannelRedrawsTheListWithoutQueryingTheMesh)
{
    auto host = makeHost({ 1, 1, 512, 512 });
    auto fakeMesh = &host->drawing.mesh;
    setStamp(0, 0.10f, 0.10f, 0.01f);
    setStamp(1, 0.12f, 0.11f, 0.01f); // same cell
    setStamp(2, 0.60f, 0.80f, 0.02f); // cell (2, 3)
    EngineStampsFlattenCache holder;
    render(*host, holder, 0, 0, 3);
    EXPECT_EQ(fakeMesh->queries, 3);
    EXPECT_EQ(fakeMesh->markings, 2);
    EXPECT_EQ(host->drawing.log3D, (std::vector<std::string> { "list 3" }));
    ASSERT_EQ(host->dirtyBounds.size(), 1u);
    EXPECT_EQ(host->dirtyBounds[0], (std::array<float, 6> { 0.09f, 0.09f, 0.48f, 0.62f, 0.82f, 0.52f }));
    EXPECT_TRUE(host->roi.test(0, 0));
    EXPECT_TRUE(host->roi.test(16 + 7, 24 + 7));
    EXPECT_FALSE(host->roi.test(16, 0));

    // The second channel's node: the writer announces the same stamps again.
    auto second = makeHost({ 1, 1, 512, 512 });
    second->drawing.mesh.version = fakeMesh->version;
    // The list in the cache belongs to the first host's mesh; the second host shares that mesh here.
    render(*second, holder, 0, 0, 3);
    EXPECT_EQ(fakeMesh->queries, 3) << "no mesh query for cached stamps";
    EXPECT_EQ(second->drawing.mesh.queries, 0);
    EXPECT_EQ(second->drawing.log3D, (std::vector<std::string> { "list 3" }));
    for (int32_t y = 0; y < host->roi.rows; ++y)
        for (int32_t x = 0; x < host->roi.columns; ++x)
            ASSERT_EQ(second->roi.test(x, y), host->roi.test(x, y)) << x << "," << y;

    // The mesh changed: the cache goes and every stamp is queried again.
    ++fakeMesh->version;
    render(*host, holder, 0, 0, 3);
    EXPECT_EQ(fakeMesh->queries, 6);
}

// A stamp too large for the mesh query marks every block, is drawn at once after what was pending, invalidates
// the cache, and the consumer then drops the frame's 3-D box instead of reporting one.
TEST_F(EngineStampsConsumer3DTest, ALargeStampMarksEveryBlockAndDropsTheFrameBox)
{
    auto host = makeHost({ 2, 1, 1024, 512 });
    setStamp(0, 0.10f, 0.10f, 0.01f);
    setStamp(1, 0.50f, 0.50f, 0.40f); // volume 0.512 > 0.2
    setStamp(2, 0.30f, 0.10f, 0.01f);
    EngineStampsFlattenCache holder;
    render(*host, holder, 0, 0, 3);
    EXPECT_EQ(host->drawing.mesh.queries, 2);
    EXPECT_EQ(host->drawing.log3D, (std::vector<std::string> { "list 1", "stamp 1", "list 1" }));
    EXPECT_TRUE(host->dirtyBounds.empty());
    EXPECT_EQ(host->boundsDropped, 1);
    for (int32_t y = 0; y < host->roi.rows; ++y)
        for (int32_t x = 0; x < host->roi.columns; ++x)
            ASSERT_TRUE(host->roi.test(x, y)) << x << "," << y;
    // The flush opened the whole target, so the drawers had one.
    ASSERT_FALSE(host->openedRects.empty());
    EXPECT_EQ(host->openedRects[0], EngineRect::make(0, 0, 2048, 512));
}

} // namespace
} // namespace Qvx::PaintEngine
