// The decal renderer driven by a single-input renderer over a real node output and a real mesh cache: the
// pixels of the triangles' UV footprints against PIL's polygon fill, batching of equal colours, reused stream
// ranges, forced flushes of a full stream, the clear of a target that held nothing and the final flush; and
// the polygon and element expanders a geometry fill feeds it through.
#include "paintengine/src/tiles/EngineDecalRenderer.h"

#include "paintengine/src/actions/EngineDecalEmitterElement.h"
#include "paintengine/src/actions/EngineDecalEmitterPolygon.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"
#include "paintengine/src/tiles/EngineTileRendererSingleBase.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/MeshGridFixture.h"
#include "paintengine/tests/support/TexelReadBack.h"
#include "paintengine/tests/support/TilePassFixture.h"
#include "resources/src/MeshBuffers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <numeric>
#include <unistd.h>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Testing::TestGraph;
using Testing::TestNode;

// One decal hit: its colour and its triangles, or (reuse >= 0) the stream range returned for hit `reuse`.
struct Hit
{
    std::array<float, 4> colour;
    std::vector<uint32_t> triangles;
    int reuse = -1;
};

// A decal action's renderer as the decal consumers will drive it: one decal renderer for the render, the
// colour set before each hit.
class DecalHitRenderer : public EngineTileRendererSingleBase
{
public:
    DecalHitRenderer(const EngineTileRendererContext& context, EngineMeshCache& mesh, std::vector<Hit> list)
        : EngineTileRendererSingleBase(context)
        , cache(&mesh)
        , hits(std::move(list))
    {
    }
    void drawContent(EngineTilePosition) override
    {
        {
            EngineDecalRenderer decals(*this, *cache);
            feed(decals);
        }
        wasEmpty = targetWasEmpty();
    }
    void feed(EngineDecalRenderer& decals)
    {
        std::vector<OglUtils::OglStreamRange> ranges;
        for (const Hit& h : hits) {
            decals.colour = h.colour;
            if (h.reuse >= 0) {
                reused.push_back(decals.reuseRange(ranges[size_t(h.reuse)]));
                ranges.push_back(ranges[size_t(h.reuse)]);
            } else {
                ranges.push_back(decals.appendTriangles(h.triangles.data(), uint32_t(h.triangles.size())));
            }
        }
        pendingAtEnd = decals.batches().size();
        drawnBeforeEnd = decals.batchesDrawn();
    }
    EngineMeshCache* cache;
    std::vector<Hit> hits;
    std::vector<bool> reused;
    size_t pendingAtEnd = 0;
    uint32_t drawnBeforeEnd = 0;
    bool wasEmpty = false;
};

struct DecalScene
{
    DecalScene(int32_t widthLog2, int32_t heightLog2, EngineRenderContext* rc, EngineSurfacePool* pool)
        : jobs(1, { widthLog2, heightLog2, nullptr, 0 })
    {
        node = graph.node();
        context.renderContext = rc;
        context.pool = pool;
        context.node = node.get();
        context.job = &jobs.frameContext(*node);
        context.widthLog2 = widthLog2;
        context.heightLog2 = heightLog2;
        context.format = OglUtils::internalFormatInfo(GL_RGBA8);
    }
    void renderAll(EngineTileRendererSingleBase& r)
    {
        const EngineTileGrid g = r.tileGrid();
        for (int32_t y = 0; y < g.rows; ++y)
            for (int32_t x = 0; x < g.columns; ++x)
                r.renderTile({ x, y });
    }
    TestGraph graph;
    std::unique_ptr<TestNode> node;
    EngineDagFrameJobs jobs;
    EngineTileRendererContext context;
};

uint8_t toByte(float v)
{
    return uint8_t(std::lround(std::min(std::max(v, 0.f), 1.f) * 255.f));
}

// PIL's fill of every hit's triangles, in hit order, over `base` (transparent black when empty).
std::vector<uint8_t> polygonOracle(const EngineMeshBuffers& mesh, const std::vector<Hit>& hits, int32_t w, int32_t h)
{
    char name[] = "/tmp/decal_oracle_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    const std::string in = std::string(name) + ".txt";
    const std::string out = std::string(name) + ".rgba";
    {
        std::ofstream f(in);
        f << w << ' ' << h << '\n';
        char uv[64];
        for (const Hit& hit : hits) {
            const std::vector<uint32_t>& list = hit.reuse >= 0 ? hits[size_t(hit.reuse)].triangles : hit.triangles;
            for (uint32_t t : list) {
                for (float c : hit.colour)
                    f << int(toByte(c)) << ' ';
                for (int k = 0; k < 3; ++k) {
                    const EngineMeshVertex& v = mesh.vertices()[mesh.indices()[3 * t + uint32_t(k)]];
                    std::snprintf(uv, sizeof uv, "%.9g %.9g ", double(v.uv[0]), double(v.uv[1]));
                    f << uv;
                }
                f << '\n';
            }
        }
    }
    const std::string command
        = "/usr/bin/python3 '" LIMNEX_TEST_DATA_DIR "/decal_polygons.py' '" + in + "' '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);
    std::ifstream r(out, std::ios::binary);
    r.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    EXPECT_TRUE(bool(r));
    std::remove(name);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return px;
}

// A mesh of thin triangles scattered over the UV square (UV = xy of the position), so that the footprints
// have slanted edges and leave gaps.
std::unique_ptr<EngineMeshBuffers> scatteredTriangles(uint32_t count)
{
    std::vector<EngineMeshVertex> vertices;
    std::vector<uint32_t> indices;
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (uint32_t t = 0; t < count; ++t) {
        const float cx = 0.05f + 0.9f * next(), cy = 0.05f + 0.9f * next();
        for (int k = 0; k < 3; ++k) {
            EngineMeshVertex v;
            v.uv[0] = v.position[0] = cx + 0.08f * (next() - 0.5f);
            v.uv[1] = v.position[1] = cy + 0.08f * (next() - 0.5f);
            indices.push_back(uint32_t(vertices.size()));
            vertices.push_back(v);
        }
    }
    return std::make_unique<EngineMeshBuffers>(std::move(vertices), std::move(indices));
}

std::vector<uint32_t> sequence(uint32_t first, uint32_t count)
{
    std::vector<uint32_t> v(count);
    std::iota(v.begin(), v.end(), first);
    return v;
}

class EngineDecalRendererTest : public PaintEngine::Test::TilePassTest
{
protected:
    // Textures the target may be given, left magenta in the texture pool: a target that held nothing must
    // still come out transparent black between the triangles.
    void leaveDirtyTextures(int32_t w, int32_t h)
    {
        std::vector<OglUtils::OglTexture> held;
        for (OglUtils::OglTextureDesc d :
            { descOf(uint32_t(w), uint32_t(h), GL_RGBA8), descOf(uint32_t(std::min(w, 1024)), uint32_t(h), GL_RGBA8) })
            for (uint32_t flags : { 0u, uint32_t(OglUtils::OglTextureDesc::Immutable) }) {
                d.flags = flags;
                held.push_back(context->fillTexture(d, { 1.f, 0.f, 1.f, 1.f }));
            }
        for (const OglUtils::OglTexture& t : held)
            context->releaseTexture(t);
    }
    std::vector<uint8_t> outputPixels(DecalScene& s)
    {
        const EngineTileGrid& g = s.node->cache()->grid();
        const int32_t w = g.columns * g.tileWidth, h = g.rows * g.tileHeight;
        std::vector<uint8_t> all(size_t(w) * size_t(h) * 4, 0);
        for (int32_t row = 0; row < g.rows; ++row)
            for (int32_t column = 0; column < g.columns; ++column) {
                const EngineSurfaceRef& t = s.node->cache()->tileAt(column, row);
                if (!t)
                    continue;
                const std::vector<uint8_t> tile
                    = readPlainTile(*t, uint32_t(g.tileWidth), uint32_t(g.tileHeight), PaintEngine::Test::kRGBA8);
                for (int32_t y = 0; y < g.tileHeight; ++y)
                    std::memcpy(&all[(size_t(row * g.tileHeight + y) * size_t(w) + size_t(column * g.tileWidth)) * 4],
                        &tile[size_t(y) * size_t(g.tileWidth) * 4], size_t(g.tileWidth) * 4);
            }
        return all;
    }
};

TEST_F(EngineDecalRendererTest, HitsFillTheirTrianglesInBatchesOfEqualColour)
{
    EngineMeshCache cache(1, scatteredTriangles(60));
    const std::array<float, 4> red { 1.f, 0.f, 0.f, 1.f }, blue { 0.f, 0.f, 1.f, 0.5f }, green { 0.f, 1.f, 0.f, 1.f };
    const std::vector<Hit> hits = {
        { red, sequence(0, 10) }, { red, sequence(10, 10) }, // back to back with the same colour: merged
        { blue, sequence(20, 15) }, { red, sequence(35, 5) }, // red again, after blue: a batch of its own
        { green, {}, 2 }, // the blue range again in green: no streaming
        { green, {} }, // a hit over no triangle adds nothing
    };
    // One tile, and two tiles drawn once into the scratch surface and copied.
    for (const auto& size : { std::pair<int32_t, int32_t> { 7, 7 }, std::pair<int32_t, int32_t> { 11, 6 } }) {
        SCOPED_TRACE(size.first);
        DecalScene s(size.first, size.second, context.get(), pool.get());
        leaveDirtyTextures(1 << size.first, 1 << size.second);
        {
            DecalHitRenderer r(s.context, cache, hits);
            s.renderAll(r);
            EXPECT_EQ(r.pendingAtEnd, 4u);
            EXPECT_EQ(r.drawnBeforeEnd, 0u);
            EXPECT_EQ(r.reused, std::vector<bool> { true });
            EXPECT_TRUE(r.wasEmpty);
        }
        const int32_t w = 1 << size.first, h = 1 << size.second;
        const std::vector<uint8_t> got = outputPixels(s);
        const std::vector<uint8_t> want = polygonOracle(cache.meshBuffers(), hits, w, h);
        EXPECT_EQ(PaintEngine::Test::interiorDifferences(got, want, w, h), 0);
        // Something of every colour is there, and the gaps between triangles stay transparent black.
        int counts[4] = {};
        for (size_t i = 0; i < got.size(); i += 4) {
            counts[0] += got[i] == 255 && got[i + 3] == 255;
            counts[1] += got[i + 1] == 255;
            counts[2] += got[i + 3] == 0 && got[i] == 0 && got[i + 1] == 0 && got[i + 2] == 0;
            counts[3] += got[i + 2] != 0; // blue was drawn over in green
        }
        EXPECT_GT(counts[0], 0);
        EXPECT_GT(counts[1], 0);
        EXPECT_GT(counts[2], w * h / 4);
        EXPECT_EQ(counts[3], 0);
    }
}

// More triangles than the element stream holds: the pending batches are drawn (over the whole target) before
// the stream is written again, and the pixels are the same as if the stream had room.
TEST_F(EngineDecalRendererTest, AFullStreamFlushesAndTheRestDrawsAtTheEnd)
{
    const uint32_t count = 1000;
    EngineMeshCache cache(1, scatteredTriangles(count));
    const uint64_t ring = cache.stampGeometry().elementStreamByteSize() / 12;
    // Hits over all triangles, alternating two colours, until more than the ring went through.
    std::vector<Hit> hits;
    for (uint64_t streamed = 0; streamed <= ring; streamed += count)
        hits.push_back({ hits.size() % 2 ? std::array<float, 4> { 1.f, 1.f, 0.f, 1.f }
                                         : std::array<float, 4> { 0.25f, 0.5f, 0.75f, 1.f },
            sequence(0, count) });
    // The last hit in a third colour over a part: what is drawn at the end.
    hits.push_back({ { 0.f, 1.f, 0.f, 1.f }, sequence(0, 300) });
    DecalScene s(7, 7, context.get(), pool.get());
    {
        DecalHitRenderer r(s.context, cache, hits);
        s.renderAll(r);
        EXPECT_GE(r.drawnBeforeEnd, 1u);
        EXPECT_GE(r.pendingAtEnd, 1u);
    }
    const std::vector<uint8_t> want = polygonOracle(cache.meshBuffers(), hits, 128, 128);
    EXPECT_EQ(PaintEngine::Test::interiorDifferences(outputPixels(s), want, 128, 128), 0);
}

// A second render over a tile that holds pixels draws over them without clearing them.
TEST_F(EngineDecalRendererTest, ATargetThatHeldPixelsIsNotCleared)
{
    EngineMeshCache cache(1, scatteredTriangles(40));
    const std::vector<Hit> first = { { { 1.f, 0.f, 0.f, 1.f }, sequence(0, 20) } };
    const std::vector<Hit> second = { { { 0.f, 0.f, 1.f, 1.f }, sequence(20, 20) } };
    DecalScene s(7, 7, context.get(), pool.get());
    {
        DecalHitRenderer r(s.context, cache, first);
        s.renderAll(r);
    }
    {
        DecalHitRenderer r(s.context, cache, second);
        s.renderAll(r);
        EXPECT_FALSE(r.wasEmpty);
    }
    std::vector<Hit> both = first;
    both.insert(both.end(), second.begin(), second.end());
    // Pixels of the first render outside the second's blocks survive; inside them too (no clear).
    EXPECT_EQ(PaintEngine::Test::interiorDifferences(
                  outputPixels(s), polygonOracle(cache.meshBuffers(), both, 128, 128), 128, 128),
        0);
}

// The kept tile is still held elsewhere when more hits are drawn over it: whether the renderer copies it before
// drawing or leaves the copy to the pass that opens it for drawing, the node's tile ends with both draws and the
// other holder keeps the first draw's pixels only.
TEST_F(EngineDecalRendererTest, AKeptTileHeldElsewhereIsCopiedAndTheOtherHolderKeepsItsPixels)
{
    EngineMeshCache cache(1, scatteredTriangles(40));
    const std::vector<Hit> first = { { { 1.f, 0.f, 0.f, 1.f }, sequence(0, 20) } };
    const std::vector<Hit> second = { { { 0.f, 0.f, 1.f, 1.f }, sequence(20, 20) } };
    std::vector<Hit> both = first;
    both.insert(both.end(), second.begin(), second.end());
    for (const bool throughTarget : { false, true }) {
        SCOPED_TRACE(throughTarget ? "copied by the drawing pass" : "copied before drawing");
        DecalScene s(7, 7, context.get(), pool.get());
        {
            DecalHitRenderer r(s.context, cache, first);
            s.renderAll(r);
        }
        ASSERT_EQ(s.node->cache()->grid().columns * s.node->cache()->grid().rows, 1);
        const EngineSurfaceRef held = s.node->cache()->tileAt(0, 0);
        ASSERT_TRUE(held);
        {
            DecalHitRenderer r(s.context, cache, second);
            if (throughTarget)
                r.flags |= EngineTileRendererSingleBase::DrawsThroughTarget;
            s.renderAll(r);
        }
        EXPECT_NE(s.node->cache()->tileAt(0, 0).get(), held.get());
        EXPECT_EQ(PaintEngine::Test::interiorDifferences(
                      outputPixels(s), polygonOracle(cache.meshBuffers(), both, 128, 128), 128, 128),
            0);
        const std::vector<uint8_t> kept = readPlainTile(*held, 128, 128, PaintEngine::Test::kRGBA8);
        EXPECT_EQ(
            PaintEngine::Test::interiorDifferences(kept, polygonOracle(cache.meshBuffers(), first, 128, 128), 128, 128),
            0);
    }
}

TEST(EngineDecalRenderer, PositionTransformMapsTheSurfaceOntoTheDrawnRectangle)
{
    struct Case
    {
        int32_t w, h;
        EngineRect drawn;
    };
    const Case cases[] = { { 64, 64, EngineRect::make(0, 0, 64, 64) }, { 256, 128, EngineRect::make(32, 16, 96, 48) },
        { 2048, 64, EngineRect::make(1024, 0, 2048, 64) } };
    for (const Case& c : cases) {
        const std::array<float, 4> p = EngineDecalRenderer::upostr(c.w, c.h, c.drawn);
        // The rectangle's corners, as UVs of the surface, land on the clip-space corners.
        const float u0 = float(c.drawn.x0) / float(c.w), u1 = float(c.drawn.x1) / float(c.w);
        const float v0 = float(c.drawn.y0) / float(c.h), v1 = float(c.drawn.y1) / float(c.h);
        EXPECT_FLOAT_EQ(u0 * p[0] + p[2], -1.f);
        EXPECT_FLOAT_EQ(u1 * p[0] + p[2], 1.f);
        EXPECT_FLOAT_EQ(v0 * p[1] + p[3], -1.f);
        EXPECT_FLOAT_EQ(v1 * p[1] + p[3], 1.f);
    }
}

// One pick of a tile draw: its colour, the expander that takes it (by granularity: 0 polygon, 1 triangle,
// that is the decal renderer itself, 2 position-connected element, 3 UV-connected element) and the picked
// triangles.
struct Pick
{
    std::array<float, 4> colour;
    int granularity;
    std::vector<uint32_t> triangles;
};

// A geometry fill's tile draw: the decal renderer, the three expanders on the stack, a new colour run for
// the element expanders whenever the colour changes.
class ExpandingRenderer : public EngineTileRendererSingleBase
{
public:
    ExpandingRenderer(const EngineTileRendererContext& context, EngineMeshCache& mesh, const MeshBuffers& polygons,
        std::vector<Pick> list)
        : EngineTileRendererSingleBase(context)
        , cache(&mesh)
        , polygonTable(&polygons)
        , picks(std::move(list))
    {
    }
    void drawContent(EngineTilePosition) override
    {
        EngineDecalRenderer decals(*this, *cache);
        EngineDecalEmitterPolygon polygon(nullptr, decals, *polygonTable);
        EngineDecalEmitterElement byPosition(nullptr, decals, cache->elementsPos());
        EngineDecalEmitterElement byUv(nullptr, decals, cache->elementsUv());
        EngineDecalConsumerBase* consumers[] = { &polygon, &decals, &byPosition, &byUv };
        std::array<float, 4> previous { { 0.f, 0.f, 0.f, 0.f } };
        for (const Pick& p : picks) {
            decals.colour = p.colour;
            if (p.colour != previous) {
                byPosition.startColourRun();
                byUv.startColourRun();
                previous = p.colour;
            }
            consumers[p.granularity]->consume(p.triangles.data(), uint32_t(p.triangles.size()));
        }
        batches.assign(decals.batches().begin(), decals.batches().end());
    }
    EngineMeshCache* cache;
    const MeshBuffers* polygonTable;
    std::vector<Pick> picks;
    std::vector<EngineDecalRenderer::Batch> batches;
};

// Three quads of two triangles, each quad one source polygon: A (triangles 0, 1) and B (2, 3) share an edge in
// space but lie apart in UV, C (4, 5) lies apart in both.
MeshSpec threeQuads()
{
    MeshSpec m;
    const auto quad = [&m](float x, float y, float u, float v) {
        const unsigned first = unsigned(m.positions.size());
        for (int k = 0; k < 4; ++k) {
            const float dx = float(k == 1 || k == 2), dy = float(k >= 2);
            m.positions.emplace_back(x + dx, y + dy, 0.f);
            m.normals.emplace_back(0.f, 0.f, 1.f);
            m.uvs.emplace_back(u + 0.3f * dx, v + 0.3f * dy);
        }
        m.faces.push_back({ first, first + 1, first + 2 });
        m.faces.push_back({ first, first + 2, first + 3 });
    };
    quad(0.f, 0.f, 0.05f, 0.05f);
    quad(1.f, 0.f, 0.55f, 0.05f);
    quad(5.f, 5.f, 0.05f, 0.55f);
    return m;
}

TEST_F(EngineDecalRendererTest, ExpandersDrawWholePolygonsAndElementsOncePerColourRun)
{
    const std::unique_ptr<aiMesh> mesh = makeMesh(threeQuads());
    MeshBuffers polygons;
    polygons.addMesh(mesh.get(), QVector<uint8_t> { 1, 0, 1, 0, 1, 0 });
    EngineMeshCache cache(1, polygons);
    const std::array<float, 4> red { 1.f, 0.f, 0.f, 1.f }, blue { 0.f, 0.f, 1.f, 1.f };
    struct Case
    {
        const char* name;
        std::vector<Pick> picks;
        std::vector<Hit> want; // the triangles that must come out, in drawing order
        std::size_t batches;
        uint64_t firstBatchBytes; // 12 a triangle
    };
    const Case cases[] = {
        { "polygon", { { red, 0, { 0 } } }, { { red, { 0, 1 } } }, 1, 24 },
        { "polygons of one pick merged", { { red, 0, { 1, 4, 0 } } }, { { red, { 0, 1, 4, 5 } } }, 1, 48 },
        { "triangle", { { red, 1, { 4 } } }, { { red, { 4 } } }, 1, 12 },
        { "position element", { { red, 2, { 3 } } }, { { red, { 0, 1, 2, 3 } } }, 1, 48 },
        { "UV element", { { red, 3, { 3 } } }, { { red, { 2, 3 } } }, 1, 24 },
        { "element picked twice in one colour is drawn once", { { red, 2, { 0 } }, { red, 2, { 2, 1 } } },
            { { red, { 0, 1, 2, 3 } } }, 1, 48 },
        { "element picked again in a new colour is drawn again, the later colour on top",
            { { red, 3, { 0 } }, { blue, 3, { 1 } } }, { { red, { 0, 1 } }, { blue, { 0, 1 } } }, 2, 24 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecalScene s(7, 7, context.get(), pool.get());
        ExpandingRenderer r(s.context, cache, polygons, c.picks);
        s.renderAll(r);
        ASSERT_EQ(r.batches.size(), c.batches);
        EXPECT_EQ(r.batches[0].end - r.batches[0].begin, c.firstBatchBytes);
        if (c.batches == 2) { // the element's streamed indices are drawn again, not streamed again
            EXPECT_EQ(r.batches[1].begin, r.batches[0].begin);
        }
        const std::vector<uint8_t> got = outputPixels(s);
        EXPECT_EQ(
            PaintEngine::Test::interiorDifferences(got, polygonOracle(cache.meshBuffers(), c.want, 128, 128), 128, 128),
            0);
    }
}

} // namespace
} // namespace Qvx::PaintEngine
