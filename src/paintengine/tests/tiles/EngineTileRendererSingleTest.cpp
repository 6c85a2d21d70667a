// The single-input renderer over real node outputs: content drawn once (straight into a one-tile output, or
// into the scratch surface and copied per tile within the marked blocks), the copy's blend over pixels a tile
// already holds per component count (checked per pixel against a reference blend written here), untouched
// tiles, dirty areas, the 3-D box of a frame, the sparse choice and the page mask.
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineMeshUvRaster.h"
#include "paintengine/src/tiles/EngineTileRendererSingleBase.h"
#include "paintengine/src/tiles/SparsePageMask.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Test::PixelFormat;
using Testing::TestGraph;
using Testing::TestNode;

// A rectangle of output pixels filled with one premultiplied colour.
struct Paint
{
    EngineRect rect;
    std::array<float, 4> colour;
};

// Marks the blocks under its paints and fills them into the draw target, as a stamp consumer and its
// drawer would: a target without storage is cleared first.
class PaintRenderer : public EngineTileRendererSingleBase
{
public:
    PaintRenderer(const EngineTileRendererContext& context, std::vector<Paint> list,
        const EngineDirtyBoundsSources& bounds = EngineDirtyBoundsSources {})
        : EngineTileRendererSingleBase(context, bounds)
        , paints(std::move(list))
    {
    }
    void drawContent(EngineTilePosition tile) override
    {
        drawnAt.push_back(tile);
        const int32_t block = int32_t(1) << roi.shift;
        for (const Paint& p : paints)
            roi.setRect(
                p.rect.x0 / block, p.rect.y0 / block, (p.rect.x1 + block - 1) / block, (p.rect.y1 + block - 1) / block);
        if (paints.empty())
            return;
        boost::optional<EngineTileWriteCursor> cursor;
        openTarget(cursor, 0);
        targetWasEmptyAtOpen = targetWasEmpty();
        ASSERT_TRUE(cursor->tile());
        const EngineRect b = targetBounds();
        EngineRenderContext& rc = *renderContext;
        OglUtils::OglStates st;
        rc.bindRenderTarget(cursor->targetTexture(), st);
        st.viewport = { 0, 0, b.width(), b.height() };
        if (targetWasEmpty()) {
            rc.glState()->setStates(st);
            rc.glState()->clear({ 0.f, 0.f, 0.f, 0.f }, 1.f, GL_COLOR_BUFFER_BIT);
        }
        st.set(OglUtils::OglStates::ScissorTest, true);
        for (const Paint& p : paints) {
            const EngineRect r = p.rect.intersected(b);
            st.scissor = { r.x0 - b.x0, r.y0 - b.y0, r.width(), r.height() };
            rc.glState()->setStates(st);
            rc.glState()->clear(p.colour, 1.f, GL_COLOR_BUFFER_BIT);
        }
    }
    void skipTile(EngineTilePosition tile) override { skipped.push_back(tile); }

    std::vector<Paint> paints;
    std::vector<EngineTilePosition> drawnAt;
    std::vector<EngineTilePosition> skipped;
    bool targetWasEmptyAtOpen = false;
};

const PixelFormat kFormats[] = { PaintEngine::Test::kR8, PaintEngine::Test::kRG8, PaintEngine::Test::kRGBA8 };

// A node of the test graph, its job in a frame of 2^w x 2^h and the renderer context over them.
struct SingleScene
{
    SingleScene(
        int32_t widthLog2, int32_t heightLog2, const PixelFormat& f, EngineRenderContext* rc, EngineSurfacePool* pool)
        : jobs(1, { widthLog2, heightLog2, nullptr, 0 })
        , format(f)
    {
        node = graph.node();
        job = &jobs.frameContext(*node);
        context.renderContext = rc;
        context.pool = pool;
        context.node = node.get();
        context.job = job;
        context.widthLog2 = widthLog2;
        context.heightLog2 = heightLog2;
        context.format = OglUtils::internalFormatInfo(f.internalFormat);
    }
    // Renders every tile in row-major order, as the queue does.
    void renderAll(EngineTileRendererSingleBase& r)
    {
        const EngineTileGrid g = r.tileGrid();
        for (int32_t y = 0; y < g.rows; ++y)
            for (int32_t x = 0; x < g.columns; ++x)
                r.renderTile({ x, y });
    }
    // The job forgets what was reported so far.
    void newFrame() { job->modifiedRects().reset(job->modifiedRects().gridOf()); }
    EngineRect dirty(int32_t column, int32_t row) const
    {
        const EngineTileGrid& g = node->cache()->grid();
        return job->modifiedRects().tileRect({ column, row, g.tileWidth, g.tileHeight });
    }
    TestGraph graph;
    std::unique_ptr<TestNode> node;
    EngineDagFrameJobs jobs;
    EngineDagNodeContext* job = nullptr;
    EngineTileRendererContext context;
    PixelFormat format;
};

uint8_t toByte(float v)
{
    return uint8_t(std::lround(std::min(std::max(v, 0.f), 1.f) * 255.f));
}

// The expected tile: paints of renderer passes applied one pass after the other, each pass drawn over zeros
// and copied within `rect` (tile-local): replacing when the tile held nothing, else blended
// (dst x (1 - coverage) + src; coverage red for one component, green for two, alpha for four).
class ReferenceTile
{
public:
    ReferenceTile(int32_t w, int32_t h, uint32_t components, EngineVec2i origin)
        : w_(w)
        , h_(h)
        , c_(components)
        , origin_(origin)
        , px_(size_t(w) * size_t(h) * components, 0.f)
    {
    }
    void pass(const std::vector<Paint>& paints, const EngineRect& rect)
    {
        std::vector<float> src(px_.size(), 0.f);
        for (const Paint& p : paints)
            for (int32_t y = std::max(p.rect.y0 - origin_.y, 0); y < std::min(p.rect.y1 - origin_.y, h_); ++y)
                for (int32_t x = std::max(p.rect.x0 - origin_.x, 0); x < std::min(p.rect.x1 - origin_.x, w_); ++x)
                    for (uint32_t c = 0; c < c_; ++c)
                        src[index(x, y) + c] = p.colour[c];
        for (int32_t y = rect.y0; y < rect.y1; ++y)
            for (int32_t x = rect.x0; x < rect.x1; ++x) {
                const size_t i = index(x, y);
                const float cover = held_ ? src[i + (c_ == 1 ? 0 : c_ == 2 ? 1 : 3)] : 1.f;
                for (uint32_t c = 0; c < c_; ++c)
                    px_[i + c] = src[i + c] + px_[i + c] * (1.f - cover);
            }
        held_ = true;
    }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out(px_.size());
        for (size_t i = 0; i < px_.size(); ++i)
            out[i] = toByte(px_[i]);
        return out;
    }

private:
    size_t index(int32_t x, int32_t y) const { return (size_t(y) * size_t(w_) + size_t(x)) * c_; }
    int32_t w_;
    int32_t h_;
    uint32_t c_;
    EngineVec2i origin_;
    std::vector<float> px_;
    bool held_ = false;
};

// "" when every value is within `tolerance`, else where the first one is not.
std::string differenceBeyond(
    const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, uint32_t width, uint32_t c, int tolerance)
{
    if (got.size() != want.size())
        return "sizes differ";
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(int(got[i]) - int(want[i])) > tolerance) {
            const size_t p = i / c;
            return "x=" + std::to_string(p % width) + " y=" + std::to_string(p / width) + " c=" + std::to_string(i % c)
                + ": got " + std::to_string(got[i]) + " want " + std::to_string(want[i]);
        }
    return {};
}

class EngineTileRendererSingleTest : public PaintEngine::Test::TilePassTest
{
protected:
    std::vector<uint8_t> tilePixels(SingleScene& s, int32_t column, int32_t row)
    {
        const EngineTileGrid& g = s.node->cache()->grid();
        const EngineSurfaceRef& t = s.node->cache()->tileAt(column, row);
        EXPECT_TRUE(t) << "tile " << column << "," << row << " has no surface";
        if (!t)
            return {};
        return readPlainTile(*t, uint32_t(g.tileWidth), uint32_t(g.tileHeight), s.format);
    }
};

TEST_F(EngineTileRendererSingleTest, OneTileOutputDrawsStraightIntoTheTile)
{
    SingleScene s(6, 6, PaintEngine::Test::kRGBA8, context.get(), pool.get());
    const std::vector<Paint> first = { { EngineRect::make(16, 16, 32, 32), { 0.2f, 0.4f, 0.6f, 0.8f } } };
    {
        PaintRenderer r(s.context, first);
        EXPECT_EQ(r.needsFlushBefore(), 1u);
        EXPECT_FALSE(r.isMultiTile());
        EXPECT_EQ(r.copyProgram, nullptr);
        EXPECT_EQ(r.tileGrid(), (EngineTileGrid { 1, 1, 64, 64 }));
        EXPECT_EQ(r.roi.shift, 4);
        EXPECT_EQ(r.roi.columns, 4);
        s.renderAll(r);
        EXPECT_EQ(r.drawnAt.size(), 1u);
        EXPECT_TRUE(r.targetWasEmptyAtOpen);
        EXPECT_FALSE(r.scratch.firstSurface()); // never used
        EXPECT_TRUE(r.skipped.empty());
        EXPECT_EQ(r.tilesLeft, 0);
    }
    // The tile was empty: the whole tile is reported.
    EXPECT_EQ(s.dirty(0, 0), EngineRect::make(0, 0, 64, 64));
    ReferenceTile want(64, 64, 4, { 0, 0 });
    want.pass(first, EngineRect::make(16, 16, 32, 32));
    EXPECT_EQ(differenceBeyond(tilePixels(s, 0, 0), want.bytes(), 64, 4, 1), "");

    // A second frame over the kept tile: only the marked blocks are reported, the old pixels stay.
    s.newFrame();
    const std::vector<Paint> second = { { EngineRect::make(36, 40, 44, 48), { 0.5f, 0.f, 0.f, 0.5f } } };
    {
        PaintRenderer r(s.context, second);
        s.renderAll(r);
        EXPECT_FALSE(r.targetWasEmptyAtOpen);
    }
    EXPECT_EQ(s.dirty(0, 0), EngineRect::make(32, 32, 48, 48));
    const std::vector<uint8_t> got = tilePixels(s, 0, 0);
    const auto at = [&](int x, int y, int c) { return int(got[(size_t(y) * 64 + size_t(x)) * 4 + size_t(c)]); };
    EXPECT_NEAR(at(20, 20, 3), 204, 1);
    EXPECT_NEAR(at(40, 44, 0), 128, 1);
    EXPECT_NEAR(at(40, 44, 3), 128, 1);
}

TEST_F(EngineTileRendererSingleTest, MultiTileDrawsOnceAndCopiesOnlyTouchedTiles)
{
    SingleScene s(11, 6, PaintEngine::Test::kRGBA8, context.get(), pool.get());
    // One paint inside tile 0, one across the border of tiles 0 and 1 (x 1024).
    const std::vector<Paint> paints = {
        { EngineRect::make(40, 8, 72, 24), { 0.f, 0.25f, 0.5f, 0.5f } },
        { EngineRect::make(1000, 32, 1040, 48), { 1.f, 0.f, 0.f, 1.f } },
    };
    {
        PaintRenderer r(s.context, paints);
        EXPECT_TRUE(r.isMultiTile());
        EXPECT_EQ(r.tileGrid(), (EngineTileGrid { 2, 1, 1024, 64 }));
        ASSERT_NE(r.copyProgram, nullptr);
        EXPECT_TRUE(r.copyProgram->isLinked());
        EXPECT_EQ(r.roi.columns, 128);
        EXPECT_EQ(r.roi.rows, 4);
        s.renderAll(r);
        EXPECT_EQ(r.drawnAt.size(), 1u); // at the first tile only
        EXPECT_TRUE(r.skipped.empty());
        EXPECT_FALSE(r.scratch.firstSurface()); // released after the last tile
    }
    EXPECT_EQ(s.dirty(0, 0), EngineRect::make(0, 0, 1024, 64)); // empty before: whole tile
    EXPECT_EQ(s.dirty(1, 0), EngineRect::make(0, 0, 1024, 64));
    for (int32_t column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        ReferenceTile want(1024, 64, 4, { column * 1024, 0 });
        want.pass(paints,
            column == 0 ? EngineRect::make(32, 0, 1024, 48) // marked blocks 2..63 x 0..2
                        : EngineRect::make(0, 32, 16, 48));
        EXPECT_EQ(differenceBeyond(tilePixels(s, column, 0), want.bytes(), 1024, 4, 1), "");
    }
}

TEST_F(EngineTileRendererSingleTest, AnUntouchedTileIsSkippedWithAnEmptySurface)
{
    SingleScene s(11, 6, PaintEngine::Test::kRGBA8, context.get(), pool.get());
    {
        PaintRenderer r(s.context, { { EngineRect::make(1100, 0, 1120, 16), { 1.f, 1.f, 1.f, 1.f } } });
        s.renderAll(r);
        ASSERT_EQ(r.skipped.size(), 1u);
        EXPECT_EQ(r.skipped[0], (EngineTilePosition { 0, 0 }));
    }
    const EngineSurfaceRef& skipped = s.node->cache()->tileAt(0, 0);
    ASSERT_TRUE(skipped);
    EXPECT_TRUE(skipped->isEmpty());
    EXPECT_TRUE(s.dirty(0, 0).isEmpty());
    EXPECT_FALSE(s.dirty(1, 0).isEmpty());

    // Nothing drawn at all: every tile still ends with a surface and nothing is reported.
    SingleScene none(11, 6, PaintEngine::Test::kRGBA8, context.get(), pool.get());
    {
        PaintRenderer r(none.context, {});
        none.renderAll(r);
        EXPECT_EQ(r.skipped.size(), 2u);
    }
    for (int32_t column = 0; column < 2; ++column) {
        EXPECT_TRUE(none.node->cache()->tileAt(column, 0));
        EXPECT_TRUE(none.dirty(column, 0).isEmpty());
    }
}

// Copying into a tile that holds pixels blends by component count; into an empty tile it replaces.
TEST_F(EngineTileRendererSingleTest, CopyBlendsOverHeldPixelsByComponentCount)
{
    // Coverage in green differs from red, so that a blend by red instead of green (no dual source) shows.
    const std::vector<Paint> under = { { EngineRect::make(0, 0, 48, 32), { 0.6f, 0.8f, 0.4f, 0.8f } } };
    const std::vector<Paint> over = { { EngineRect::make(16, 16, 64, 48), { 0.2f, 0.5f, 0.1f, 0.5f } },
        { EngineRect::make(8, 40, 12, 44), { 0.f, 0.f, 0.f, 0.f } } };
    for (const PixelFormat& f : kFormats) {
        SCOPED_TRACE(f.name);
        SingleScene s(11, 6, f, context.get(), pool.get());
        ReferenceTile want(1024, 64, f.components, { 0, 0 });
        {
            PaintRenderer r(s.context, under);
            s.renderAll(r);
        }
        want.pass(under, EngineRect::make(0, 0, 48, 32));
        ASSERT_EQ(differenceBeyond(tilePixels(s, 0, 0), want.bytes(), 1024, f.components, 1), "");
        s.newFrame();
        {
            PaintRenderer r(s.context, over);
            s.renderAll(r);
        }
        want.pass(over, EngineRect::make(0, 16, 64, 48));
        EXPECT_EQ(differenceBeyond(tilePixels(s, 0, 0), want.bytes(), 1024, f.components, 1), "");
        // Held before: only the marked blocks are reported.
        EXPECT_EQ(s.dirty(0, 0), EngineRect::make(0, 16, 64, 48));
    }
}

TEST_F(EngineTileRendererSingleTest, CommitWholeTilesReportsTheWholeTile)
{
    SingleScene s(11, 6, PaintEngine::Test::kRGBA8, context.get(), pool.get());
    {
        PaintRenderer r(s.context, { { EngineRect::make(0, 0, 16, 16), { 1.f, 1.f, 1.f, 1.f } } });
        s.renderAll(r);
    }
    s.newFrame();
    s.job->flags |= EngineDagNodeContext::ChainBackground;
    {
        PaintRenderer r(s.context, { { EngineRect::make(16, 16, 32, 32), { 1.f, 1.f, 1.f, 1.f } } });
        EXPECT_TRUE(r.flags & EngineTileRendererSingleBase::CommitWholeTiles);
        s.renderAll(r);
    }
    EXPECT_EQ(s.dirty(0, 0), EngineRect::make(0, 0, 1024, 64));
    EXPECT_TRUE(s.dirty(1, 0).isEmpty()); // skipped tiles still report nothing
}

// Block bounds of a 2048 x 64 texture set at blocks of 16: minimum (x, y, z, 0) and maximum (x, y, z, count)
// per block, made by hand.
struct MeshBoundsFixture
{
    MeshBoundsFixture(bool overlapAnywhere, bool overlapUnderBlock5)
        : raster(nullptr, nullptr, nullptr, 11, 6)
    {
        EngineMeshBoundsImage& l = bounds.level16_;
        l.width = 256;
        l.height = 4;
        l.strideBytes = l.width * 16;
        l.texels.assign(size_t(l.width) * 4 * 4, 0.f);
        for (int32_t by = 0; by < 4; ++by)
            for (int32_t bx = 0; bx < 128; ++bx) {
                float* mn = l.texels.data() + (size_t(by) * 256 + size_t(2 * bx)) * 4;
                float* mx = mn + 4;
                const float k = float(bx + 10 * by);
                mn[0] = k;
                mn[1] = -k;
                mn[2] = 0.5f * k;
                mx[0] = k + 1.f;
                mx[1] = -k + 2.f;
                mx[2] = 0.5f * k + 3.f;
                mx[3] = 1.f;
            }
        if (overlapAnywhere)
            l.texels[(size_t(3) * 256 + 2 * 100 + 1) * 4 + 3] = 2.f; // block (100, 3)
        if (overlapUnderBlock5)
            l.texels[(size_t(0) * 256 + 2 * 5 + 1) * 4 + 3] = 3.f; // block (5, 0)
        bounds.keyLog2Width = 11;
        bounds.keyLog2Height = 6;
        bounds.overlapKnown = true;
        bounds.overlap = overlapAnywhere || overlapUnderBlock5;
    }
    EngineMeshUvRaster raster;
    EngineMeshBlockBounds bounds;
};

TEST_F(EngineTileRendererSingleTest, DirtyBoxOfTheFrame)
{
    const std::array<float, 6> explicitBox { -1.f, -2.f, -3.f, 4.f, 5.f, 6.f };
    // Marked: blocks (5, 0) and (7, 1) (paints at x 80..96, y 0..16 and x 112..128, y 16..32).
    const std::vector<Paint> paints = { { EngineRect::make(80, 0, 96, 16), { 1.f, 1.f, 1.f, 1.f } },
        { EngineRect::make(112, 16, 128, 32), { 1.f, 1.f, 1.f, 1.f } } };
    // Union of blocks (5, 0): k 5 and (7, 1): k 17.
    const std::array<float, 6> unionBox { 5.f, -17.f, 2.5f, 18.f, -3.f, 11.5f };
    struct Case
    {
        const char* name;
        bool explicitBounds;
        bool overlapAnywhere;
        bool overlapUnder;
        std::array<float, 6> want;
    };
    const Case cases[] = {
        { "explicit, no overlap", true, false, false, explicitBox },
        { "explicit, overlap elsewhere", true, true, false, explicitBox },
        { "explicit, overlap under a marked block", true, false, true, unionBox },
        { "no explicit bounds", false, false, false, unionBox },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleScene s(11, 6, PaintEngine::Test::kR8, context.get(), pool.get());
        MeshBoundsFixture mesh(c.overlapAnywhere, c.overlapUnder);
        EngineFrameContext frame({}, {}, nullptr, 1);
        frame.bounds = { 0.f, 0.f, 0.f, 1.f, 1.f, 1.f }; // grown, never shrunk
        PaintRenderer r(s.context, paints, { &frame, &mesh.bounds, &mesh.raster });
        if (c.explicitBounds)
            r.setDirtyBounds3D(explicitBox);
        r.renderTile({ 0, 0 });
        EXPECT_EQ(frame.bounds, (std::array<float, 6> { 0.f, 0.f, 0.f, 1.f, 1.f, 1.f })); // not before the last tile
        r.renderTile({ 1, 0 });
        std::array<float, 6> want = c.want;
        for (int i = 0; i < 3; ++i) {
            want[size_t(i)] = std::min(want[size_t(i)], 0.f);
            want[size_t(i) + 3] = std::max(want[size_t(i) + 3], 1.f);
        }
        EXPECT_EQ(frame.bounds, want);
    }

    // A frame that does not track bounds hears nothing; one without any source of bounds stops tracking.
    SingleScene s(11, 6, PaintEngine::Test::kR8, context.get(), pool.get());
    EngineFrameContext frame({}, {}, nullptr, 1);
    frame.boundsTracked = false;
    const std::array<float, 6> before = frame.bounds;
    {
        PaintRenderer r(s.context, paints, { &frame, nullptr, nullptr });
        r.setDirtyBounds3D(explicitBox);
        s.renderAll(r);
    }
    EXPECT_EQ(frame.bounds, before);
    EngineFrameContext blind({}, {}, nullptr, 1);
    {
        PaintRenderer r(s.context, paints, { &blind, nullptr, nullptr });
        s.renderAll(r);
    }
    EXPECT_FALSE(blind.boundsTracked);
}

// The same box from a real mesh cache: one quad over the whole UV square at position (8u, 4v, u + v), so the
// bounds of a block are those of its texel centres.
TEST_F(EngineTileRendererSingleTest, DirtyBoxFromTheMeshCache)
{
    std::vector<EngineMeshVertex> v(4);
    const float uv[4][2] = { { 0.f, 0.f }, { 1.f, 0.f }, { 1.f, 1.f }, { 0.f, 1.f } };
    for (size_t i = 0; i < 4; ++i) {
        v[i].uv[0] = uv[i][0];
        v[i].uv[1] = uv[i][1];
        v[i].position[0] = 8.f * uv[i][0];
        v[i].position[1] = 4.f * uv[i][1];
        v[i].position[2] = uv[i][0] + uv[i][1];
    }
    EngineMeshCache cache(1, std::make_unique<EngineMeshBuffers>(v, std::vector<uint32_t> { 0, 1, 2, 0, 2, 3 }));
    // Blocks (5, 0) and (7, 1) of 16 texels on 2048 x 64.
    const std::vector<Paint> paints = { { EngineRect::make(80, 0, 96, 16), { 1.f, 1.f, 1.f, 1.f } },
        { EngineRect::make(112, 16, 128, 32), { 1.f, 1.f, 1.f, 1.f } } };
    const float u0 = 80.5f / 2048.f, u1 = 127.5f / 2048.f, v0 = 0.5f / 64.f, v1 = 31.5f / 64.f;
    const std::array<float, 6> unionBox { 8.f * u0, 4.f * v0, u0 + v0, 8.f * u1, 4.f * v1, u1 + v1 };
    const std::array<float, 6> explicitBox { -1.f, -2.f, -3.f, 4.f, 5.f, 6.f };
    for (bool withExplicit : { false, true }) {
        SCOPED_TRACE(withExplicit ? "explicit bounds, no overlapping UVs" : "block bounds");
        SingleScene s(11, 6, PaintEngine::Test::kR8, context.get(), pool.get());
        EngineFrameContext frame({}, {}, nullptr, 1);
        EngineDirtyBoundsSources sources;
        sources.frame = &frame;
        sources.meshCache = &cache;
        {
            PaintRenderer r(s.context, paints, sources);
            if (withExplicit)
                r.setDirtyBounds3D(explicitBox);
            s.renderAll(r);
        }
        const std::array<float, 6>& want = withExplicit ? explicitBox : unionBox;
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(frame.bounds[i], want[i], 1e-5f) << i;
        EngineMeshUvRaster raster(context.get(), pool.get(), &cache.meshBuffers().rasterElements(), 11, 6);
        EXPECT_FALSE(cache.boundsLevels().hasOverlap(raster));
    }
}

TEST(EngineTileRendererSingle, SparseChoiceAndBlockShift)
{
    struct Case
    {
        uint64_t touched;
        EngineRect rect;
        bool sparse;
    };
    const Case cases[] = {
        { 101, EngineRect::make(0, 0, 16, 8), true }, // area 128: threshold 102
        { 102, EngineRect::make(0, 0, 16, 8), false },
        { 78, EngineRect::make(0, 0, 10, 10), true }, // area 100: 10200 / 128 = 79 (rounded toward zero)
        { 79, EngineRect::make(0, 0, 10, 10), false }, { 0, EngineRect::empty(), false },
        { uint64_t(1) << 31, EngineRect::make(0, 0, 65536, 65536), true }, // no 32-bit overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(sparseTargetPays(c.touched, c.rect), c.sparse) << c.touched;

    const std::pair<int32_t, int32_t> shifts[]
        = { { 1024, 4 }, { 2048, 4 }, { 2049, 5 }, { 4096, 5 }, { 4097, 6 }, { 8192, 6 } };
    for (const auto& [edge, shift] : shifts)
        EXPECT_EQ(roiShiftForTileEdge(edge), shift) << edge;
}

TEST(EngineTileRendererSingle, RegionBlocksReduceToPages)
{
    struct Case
    {
        const char* name;
        int32_t shift, blocks; // block edge 2^shift, blocks a side
        uint32_t log2Page, log2Rows;
        std::vector<std::pair<int32_t, int32_t>> marked;
        std::vector<std::pair<uint32_t, uint32_t>> pages; // every page expected set
    };
    const Case cases[] = {
        { "blocks of 16, pages of 128", 4, 64, 7, 3, { { 7, 0 }, { 8, 0 }, { 63, 63 } },
            { { 0, 0 }, { 1, 0 }, { 7, 7 } } },
        { "one block of 64 over four pages of 32", 6, 4, 5, 3, { { 1, 0 } },
            { { 2, 0 }, { 3, 0 }, { 2, 1 }, { 3, 1 } } },
        { "blocks beyond the mask's rows are left out", 4, 64, 4, 3, { { 0, 0 }, { 0, 20 } }, { { 0, 0 } } },
        { "nothing marked", 4, 16, 7, 0, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRoiBlockMask roi;
        roi.columns = c.blocks;
        roi.rows = c.blocks;
        roi.shift = c.shift;
        roi.init();
        for (const auto& [x, y] : c.marked)
            roi.set(x, y);
        SparsePageMask pages;
        pages.log2PageWidth = c.log2Page;
        pages.log2PageHeight = c.log2Page;
        pages.log2Rows = c.log2Rows;
        reduceRoiToPages(roi, pages);
        EXPECT_EQ(pages.pageCount(), uint32_t(c.pages.size()));
        for (const auto& [x, y] : c.pages)
            EXPECT_TRUE(pages.test(x, y)) << x << "," << y;
    }
}

TEST(EngineTileRendererSingle, CopyProgramsCompileWithTheReferenceCompiler)
{
    if (!PaintEngine::Test::haveGlslangValidator())
        GTEST_SKIP() << "glslangValidator not installed";
    std::vector<std::pair<std::string, std::string>> stages;
    stages.emplace_back("vert", EngineTileRendererSingleBase::copyVertexText());
    for (uint32_t c : { 1u, 2u, 4u })
        stages.emplace_back("frag", EngineTileRendererSingleBase::copyFragmentText(c));
    PaintEngine::Test::expectStagesCompile(stages, "singlecopy");
    EXPECT_NE(EngineTileRendererSingleBase::copyFragmentText(2).find("ocolor0 = col0.rggg; "), std::string::npos);
    EXPECT_NE(EngineTileRendererSingleBase::copyFragmentText(2).find("ocolor1 = col0.gggg; "), std::string::npos);
}

} // namespace
} // namespace Qvx::PaintEngine
