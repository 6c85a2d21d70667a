// Pad maps built on both GPU paths over small UV layouts, against a CPU build written here: which texels are
// inside, edge or outside (with wrap-around neighbourhoods), the nearest edge or inside texel of every
// outside texel (exact Euclidean search, as a distance transform with indices gives it), the nearest
// candidate of every edge record on a flat mesh, a one-texel island, the record packing and its decoding,
// the jump-flood pass count and the refused sizes.
#include "paintengine/src/mirrors/EnginePadMaps.h"

#include "oglutils/src/OglCapabilities.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/tests/support/PaintEngineFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Test::PaintEngineGlTest;

struct Tri
{
    float uv[3][2];
    float z[3] = { 0.f, 0.f, 0.f }; // position (u, v, z): z folds a triangle out of the UV plane
};

std::unique_ptr<EngineMeshBuffers> meshOf(const std::vector<Tri>& tris)
{
    std::vector<EngineMeshVertex> vertices;
    std::vector<uint32_t> indices;
    for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k) {
            EngineMeshVertex v;
            v.uv[0] = v.position[0] = t.uv[k][0];
            v.uv[1] = v.position[1] = t.uv[k][1];
            v.position[2] = t.z[k];
            indices.push_back(uint32_t(vertices.size()));
            vertices.push_back(v);
        }
    return std::make_unique<EngineMeshBuffers>(std::move(vertices), std::move(indices));
}

// Two triangles over [u0, u1] x [v0, v1], sharing vertices by position (so adjacency joins them).
void addQuad(std::vector<Tri>& tris, float u0, float v0, float u1, float v1, float zRight = 0.f)
{
    tris.push_back({ { { u0, v0 }, { u1, v0 }, { u1, v1 } }, { 0.f, zRight, zRight } });
    tris.push_back({ { { u0, v0 }, { u1, v1 }, { u0, v1 } }, { 0.f, zRight, 0.f } });
}

// What the maps must say, from the triangles alone.
struct CpuPad
{
    int32_t w = 0, h = 0;
    std::vector<uint8_t> covered;
    enum Class : uint8_t
    {
        Inside,
        Edge,
        Outside
    };
    std::vector<uint8_t> cls;

    CpuPad(const std::vector<Tri>& tris, int32_t width, int32_t height)
        : w(width)
        , h(height)
        , covered(size_t(w) * size_t(h), 0)
        , cls(size_t(w) * size_t(h), Outside)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const double px = (x + 0.5) / w, py = (y + 0.5) / h;
                for (const Tri& t : tris) {
                    double s[3];
                    for (int k = 0; k < 3; ++k) {
                        const float* a = t.uv[k];
                        const float* b = t.uv[(k + 1) % 3];
                        s[k] = (double(b[0]) - a[0]) * (py - a[1]) - (double(b[1]) - a[1]) * (px - a[0]);
                    }
                    if ((s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0))
                        covered[size_t(y) * size_t(w) + size_t(x)] = 1;
                }
            }
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (at(x, y)) {
                    cls[size_t(y) * size_t(w) + size_t(x)] = Inside;
                    continue;
                }
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                        if ((dx || dy) && at((x + dx + w) % w, (y + dy + h) % h))
                            cls[size_t(y) * size_t(w) + size_t(x)] = Edge;
            }
    }
    bool at(int32_t x, int32_t y) const { return covered[size_t(y) * size_t(w) + size_t(x)] != 0; }
    uint8_t classAt(int32_t x, int32_t y) const { return cls[size_t(y) * size_t(w) + size_t(x)]; }
    // The exact squared distance from (x, y) to the nearest inside or edge texel (no wrap); -1 when none.
    int64_t nearestSquared(int32_t x, int32_t y) const
    {
        int64_t best = -1;
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                if (classAt(i, j) != Outside) {
                    const int64_t d = int64_t(i - x) * (i - x) + int64_t(j - y) * (j - y);
                    if (best < 0 || d < best)
                        best = d;
                }
        return best;
    }
};

struct GpuPad
{
    int32_t w = 0, h = 0;
    std::vector<uint16_t> index;
    std::vector<uint32_t> records;
    EnginePadMapTextures maps;

    uint16_t ax(int32_t x, int32_t y) const { return index[2 * (size_t(y) * size_t(w) + size_t(x))]; }
    uint16_t ay(int32_t x, int32_t y) const { return index[2 * (size_t(y) * size_t(w) + size_t(x)) + 1]; }
    bool isEdge(int32_t x, int32_t y) const { return (ax(x, y) & 0x8000) != 0; }
    std::array<uint32_t, 4> recordAt(int32_t x, int32_t y) const
    {
        const size_t r = size_t(ax(x, y) & 0x1FFF) + 8192 * size_t(ay(x, y));
        return { records[4 * r], records[4 * r + 1], records[4 * r + 2], records[4 * r + 3] };
    }
};

class EnginePadMapsTest : public PaintEngineGlTest
{
protected:
    void TearDown() override
    {
        setPadMapsComputeDisabledForTests(false);
        PaintEngineGlTest::TearDown();
    }
    GpuPad build(const EngineMeshBuffers& mesh, int32_t log2W, int32_t log2H, bool fragmentPath)
    {
        setPadMapsComputeDisabledForTests(fragmentPath);
        GpuPad g;
        g.w = 1 << log2W;
        g.h = 1 << log2H;
        EXPECT_TRUE(buildPadMapTextures(*context, mesh, log2W, log2H, g.maps));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(g.maps.usedCompute, !fragmentPath);
        g.index = readPixels<uint16_t>(g.maps.index, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 2);
        if (g.maps.records.id)
            g.records = readPixels<uint32_t>(g.maps.records, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 4);
        return g;
    }
    void release(GpuPad& g)
    {
        context->releaseTexture(g.maps.index);
        context->releaseTexture(g.maps.records);
    }
    bool haveCompute() const
    {
        return OglUtils::glCapabilities().computeShader && OglUtils::glCapabilities().shaderImageLoadStore;
    }
};

std::vector<Tri> islands()
{
    std::vector<Tri> tris;
    addQuad(tris, 0.1031f, 0.1217f, 0.3377f, 0.2911f); // flat
    addQuad(tris, 0.5123f, 0.5531f, 0.7219f, 0.8013f, 0.15f); // folded along its diagonal
    addQuad(tris, 0.8517f, 0.3019f, 1.0f, 0.4023f); // touches the right border
    tris.push_back({ { { 0.2013f, 0.6017f }, { 0.3311f, 0.6519f }, { 0.2213f, 0.8119f } } });
    return tris;
}

// Index map against the CPU classification and the exact nearest texel, on both paths; the paths agree
// record by record (their numbering may differ).
TEST_F(EnginePadMapsTest, BothPathsAgreeWithTheCpuBuild)
{
    const std::vector<Tri> tris = islands();
    const auto mesh = meshOf(tris);
    const CpuPad cpu(tris, 32, 32);
    std::vector<GpuPad> paths;
    for (bool fragment : { true, false }) {
        if (!fragment && !haveCompute())
            continue;
        SCOPED_TRACE(fragment ? "fragment path" : "compute path");
        GpuPad g = build(*mesh, 5, 5, fragment);
        EXPECT_EQ(g.maps.floodPasses, 5);
        uint32_t edges = 0;
        std::vector<bool> seen(g.maps.edgeCount, false);
        int floodMisses = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                switch (cpu.classAt(x, y)) {
                case CpuPad::Inside:
                    EXPECT_EQ(g.ax(x, y), 0);
                    EXPECT_EQ(g.ay(x, y), kPadInside);
                    break;
                case CpuPad::Edge: {
                    ASSERT_TRUE(g.isEdge(x, y));
                    const uint32_t r = uint32_t(g.ax(x, y) & 0x1FFF) + 8192u * g.ay(x, y);
                    ASSERT_LT(r, g.maps.edgeCount);
                    EXPECT_FALSE(seen[r]); // one record per edge texel
                    seen[r] = true;
                    ++edges;
                    // The nearest candidate is a covered texel; on the flat quads it is the nearest covered
                    // neighbour.
                    std::array<float, 3> mix;
                    const EnginePadRecord rec = unpackPadRecord(g.recordAt(x, y), mix);
                    const int32_t sx = int32_t(rec.positions[0][0]), sy = int32_t(rec.positions[0][1]);
                    EXPECT_TRUE(cpu.at(sx, sy)) << sx << "," << sy;
                    if (x > 0 && y > 0 && x < 16 && y < 16) {
                        int32_t best = 99;
                        for (int32_t dy = -1; dy <= 1; ++dy)
                            for (int32_t dx = -1; dx <= 1; ++dx)
                                if (cpu.at(x + dx, y + dy))
                                    best = std::min(best, dx * dx + dy * dy);
                        EXPECT_EQ((sx - x) * (sx - x) + (sy - y) * (sy - y), best);
                    }
                    break;
                }
                default: {
                    EXPECT_FALSE(g.isEdge(x, y));
                    ASSERT_NE(g.ay(x, y), kPadInside);
                    ASSERT_NE(g.ay(x, y), kPadNothingFound);
                    const int32_t nx = g.ax(x, y), ny = g.ay(x, y);
                    ASSERT_LT(nx, 32);
                    ASSERT_LT(ny, 32);
                    EXPECT_NE(cpu.classAt(nx, ny), CpuPad::Outside);
                    floodMisses += int64_t(nx - x) * (nx - x) + int64_t(ny - y) * (ny - y) != cpu.nearestSquared(x, y);
                }
                }
            }
        EXPECT_EQ(floodMisses, 0);
        EXPECT_EQ(edges, g.maps.edgeCount);
        paths.push_back(std::move(g));
    }
    // The island on the right border makes texels of column 0 in its rows edge texels.
    EXPECT_EQ(cpu.classAt(0, 11), CpuPad::Edge);
    EXPECT_EQ(cpu.classAt(31, 11), CpuPad::Inside);
    if (paths.size() == 2) {
        EXPECT_EQ(paths[0].maps.edgeCount, paths[1].maps.edgeCount);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                if (paths[0].isEdge(x, y))
                    EXPECT_EQ(paths[0].recordAt(x, y), paths[1].recordAt(x, y)) << x << "," << y;
                else
                    EXPECT_EQ(paths[0].index[2 * size_t(y * 32 + x)] | (paths[0].ay(x, y) << 16),
                        paths[1].index[2 * size_t(y * 32 + x)] | (paths[1].ay(x, y) << 16))
                        << x << "," << y;
            }
    }
    for (GpuPad& g : paths)
        release(g);
}

// At 256 x 256 the flood's nearest texel agrees with the exact Euclidean nearest on nearly every outside
// texel (the jump flood may miss by a little on a few).
TEST_F(EnginePadMapsTest, FloodFindsTheNearestTexelAlmostEverywhere)
{
    const std::vector<Tri> tris = islands();
    const auto mesh = meshOf(tris);
    const CpuPad cpu(tris, 256, 256);
    // The exact nearest distance of every texel, by a two-pass search over the inside and edge texels.
    std::vector<std::pair<int32_t, int32_t>> sources;
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
            if (cpu.classAt(x, y) != CpuPad::Outside)
                sources.emplace_back(x, y);
    GpuPad g = build(*mesh, 8, 8, !haveCompute());
    int outside = 0, agree = 0;
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            if (cpu.classAt(x, y) != CpuPad::Outside)
                continue;
            ++outside;
            int64_t best = INT64_MAX;
            for (const auto& [sx, sy] : sources)
                best = std::min(best, int64_t(sx - x) * (sx - x) + int64_t(sy - y) * (sy - y));
            const int32_t nx = g.ax(x, y), ny = g.ay(x, y);
            agree += int64_t(nx - x) * (nx - x) + int64_t(ny - y) * (ny - y) == best;
        }
    ASSERT_GT(outside, 0);
    EXPECT_GE(double(agree), 0.99 * outside) << agree << " of " << outside;
    release(g);
}

// Islands one texel off the bottom border and two off the right one: the flood's neighbourhoods wrap around
// the borders, and what a texel finds across one is recorded where it is; no texel is sent to a texel outside
// the islands (as it was to the clamped border texel, whose padding then read nothing).
TEST_F(EnginePadMapsTest, AFloodAcrossTheBordersFindsOnlyIslandTexels)
{
    std::vector<Tri> tris;
    addQuad(tris, 8.f / 32.f, 1.f / 32.f, 24.f / 32.f, 5.f / 32.f);
    addQuad(tris, 24.f / 32.f, 12.f / 32.f, 30.f / 32.f, 20.f / 32.f);
    const auto mesh = meshOf(tris);
    const CpuPad cpu(tris, 32, 32);
    ASSERT_EQ(cpu.classAt(12, 31), CpuPad::Outside);
    ASSERT_EQ(cpu.classAt(0, 15), CpuPad::Outside);
    for (bool fragment : { true, false }) {
        if (!fragment && !haveCompute())
            continue;
        SCOPED_TRACE(fragment ? "fragment path" : "compute path");
        GpuPad g = build(*mesh, 5, 5, fragment);
        int toOutside = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                if (cpu.classAt(x, y) != CpuPad::Outside)
                    continue;
                const int32_t nx = g.ax(x, y), ny = g.ay(x, y);
                ASSERT_LT(nx, 32) << x << "," << y;
                ASSERT_LT(ny, 32) << x << "," << y;
                if (cpu.classAt(nx, ny) == CpuPad::Outside) {
                    ADD_FAILURE() << x << "," << y << " is sent to " << nx << "," << ny;
                    ++toOutside;
                }
            }
        EXPECT_EQ(toOutside, 0);
        release(g);
    }
}

TEST_F(EnginePadMapsTest, AOneTexelIslandGivesEightRecordsAroundIt)
{
    // A small triangle around the centre of texel (10, 12) of 32 x 32.
    const float cu = 10.5f / 32.f, cv = 12.5f / 32.f, r = 0.3f / 32.f;
    const std::vector<Tri> tris = { { { { cu - r, cv - r }, { cu + r, cv - r }, { cu, cv + r } } } };
    const auto mesh = meshOf(tris);
    for (bool fragment : { true, false }) {
        if (!fragment && !haveCompute())
            continue;
        SCOPED_TRACE(fragment ? "fragment path" : "compute path");
        GpuPad g = build(*mesh, 5, 5, fragment);
        ASSERT_EQ(g.maps.edgeCount, 8u);
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) {
                    EXPECT_EQ(g.ay(10, 12), kPadInside);
                    continue;
                }
                ASSERT_TRUE(g.isEdge(10 + dx, 12 + dy));
                std::array<float, 3> mix;
                const EnginePadRecord rec = unpackPadRecord(g.recordAt(10 + dx, 12 + dy), mix);
                EXPECT_EQ(rec.positions[0], (std::array<uint32_t, 2> { 10, 12 }));
                // The only candidate takes all the weight.
                EXPECT_FLOAT_EQ(mix[0], 1.f);
            }
        // A texel far away found the island's ring.
        const int32_t fx = g.ax(25, 25), fy = g.ay(25, 25);
        EXPECT_EQ(fx, 11);
        EXPECT_EQ(fy, 13);
        release(g);
    }
}

TEST_F(EnginePadMapsTest, FloodPassesFollowTheLargerSide)
{
    const std::vector<Tri> tris = { { { { 0.41f, 0.43f }, { 0.47f, 0.43f }, { 0.44f, 0.49f } } } };
    const auto mesh = meshOf(tris);
    GpuPad g = build(*mesh, 11, 10, !haveCompute());
    EXPECT_EQ(g.maps.floodPasses, 11);
    EXPECT_EQ(g.maps.index.desc.width, 2048u);
    EXPECT_EQ(g.maps.index.desc.height, 1024u);
    // The far corner found the nearest texel of the ring.
    const CpuPad cpu(tris, 2048, 1024);
    const int32_t nx = g.ax(2047, 1023), ny = g.ay(2047, 1023);
    EXPECT_EQ(int64_t(nx - 2047) * (nx - 2047) + int64_t(ny - 1023) * (ny - 1023), cpu.nearestSquared(2047, 1023));
    release(g);
}

TEST_F(EnginePadMapsTest, NoTrianglesLeaveEveryTexelOutside)
{
    const auto mesh = meshOf({});
    GpuPad g = build(*mesh, 4, 4, !haveCompute());
    EXPECT_EQ(g.maps.edgeCount, 0u);
    EXPECT_EQ(g.maps.records.id, 0u);
    EXPECT_EQ(g.maps.floodPasses, 0);
    for (int32_t i = 0; i < 16 * 16; ++i) {
        EXPECT_EQ(g.index[2 * size_t(i)], 0);
        EXPECT_EQ(g.index[2 * size_t(i) + 1], kPadNothingFound);
    }
    release(g);
}

// Texel coordinates are 13 bits: a larger texture set gets no maps (and is converted without padding).
TEST_F(EnginePadMapsTest, SizesBeyond8192AreRefused)
{
    const auto mesh = meshOf({ { { { 0.1f, 0.1f }, { 0.2f, 0.1f }, { 0.1f, 0.2f } } } });
    for (const auto& size : { std::pair<int32_t, int32_t> { 14, 4 }, { 4, 14 }, { 15, 15 } }) {
        EnginePadMapTextures maps;
        maps.edgeCount = 7;
        EXPECT_FALSE(buildPadMapTextures(*context, *mesh, size.first, size.second, maps));
        EXPECT_EQ(maps.index.id, 0u);
        EXPECT_EQ(maps.records.id, 0u);
        EXPECT_EQ(maps.edgeCount, 0u);
    }
}

TEST(EnginePadRecord, PackingAndDecoding)
{
    // Positions take bits 0-12 and 13-25 of each word.
    EnginePadRecord r;
    r.positions = { { { 8191, 0 }, { 0, 8191 }, { 1234, 4321 }, { 1, 2 } } };
    r.weights = { 1.f, 1.f, 1.f };
    const std::array<uint32_t, 4> words = packPadRecord(r);
    EXPECT_EQ(words[0] & 0x3FFFFFFu, 8191u);
    EXPECT_EQ(words[1] & 0x3FFFFFFu, 8191u << 13);
    EXPECT_EQ(words[3] >> 26, 63u);
    std::array<float, 3> mix;
    const EnginePadRecord back = unpackPadRecord(words, mix);
    EXPECT_EQ(back.positions, r.positions);
    // Full weights decode to 1 through the divisors 1364, 765 / 2 and 126.
    EXPECT_FLOAT_EQ(mix[0], 1023.f / 1364.f + 0.25f);
    EXPECT_NEAR(mix[0], 1.f, 1e-3f);
    EXPECT_NEAR(mix[1], 1.f, 1e-6f);
    EXPECT_NEAR(mix[2], 1.f, 1e-6f);

    // Normalised distance weights (nearest first) come back as the decoder's nested fractions.
    const std::array<float, 4> cases[] = { { 0.25f, 0.25f, 0.25f, 0.25f }, { 0.4f, 0.3f, 0.2f, 0.1f },
        { 0.7f, 0.2f, 0.05f, 0.05f }, { 1.f, 0.f, 0.f, 0.f }, { 0.5f, 0.5f, 0.f, 0.f } };
    for (const auto& n : cases) {
        EnginePadRecord rec;
        rec.weights = padNestedWeights(n[0], n[1], n[2]);
        std::array<float, 3> m;
        unpackPadRecord(packPadRecord(rec), m);
        EXPECT_NEAR(m[0], n[0], 0.75f / 1023.f / 2.f + 1e-6f) << n[0];
        if (n[0] < 1.f) {
            EXPECT_NEAR(m[1], n[1] / (1.f - n[0]), 2.f / 3.f / 255.f / 2.f + 1e-3f) << n[1];
        }
        if (n[0] + n[1] < 1.f) {
            EXPECT_NEAR(m[2], n[2] / (1.f - n[0] - n[1]), 0.5f / 63.f / 2.f + 1e-2f) << n[2];
        }
    }
    // Index values of edge texels.
    EXPECT_EQ(padEdgeIndexValue(0), (std::array<uint16_t, 2> { 0x8000, 0 }));
    EXPECT_EQ(padEdgeIndexValue(8192 * 3 + 17), (std::array<uint16_t, 2> { 0x8000 | 17, 3 }));
}

} // namespace
} // namespace Qvx::PaintEngine
