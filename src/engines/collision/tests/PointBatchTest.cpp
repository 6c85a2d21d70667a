#include "engines/collision/src/Point2DQuery.h"
#include "engines/collision/tests/ModelFixture.h"
#include "engines/collision/tests/RandomMesh.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Opcode;

namespace {

// Points over the layout and beyond it: random ones, corners of triangles and one float beside them (where a
// bound one step off shows), far outside, infinite and NaN.
std::vector<float> pointsFor(const MeshInterface& mesh, std::uint32_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-12.f, 12.f);
    std::vector<float> xy;
    for (std::uint32_t i = 0; i < count; ++i) {
        float x = coordinate(random), y = coordinate(random);
        if (mesh.triangleCount() != 0 && i % 3 == 1) {
            const VertexPointers v = mesh.triangle(std::uint32_t(random() % mesh.triangleCount()));
            x = v.vertex[i % 2]->x;
            y = v.vertex[i % 2]->y;
            if (i % 4 == 1)
                x = std::nextafter(x, INFINITY);
        }
        switch (i % 97) {
        case 5:
            x = 1e30f;
            break;
        case 11:
            y = -INFINITY;
            break;
        case 17:
            x = std::numeric_limits<float>::quiet_NaN();
            break;
        default:
            break;
        }
        xy.push_back(x);
        xy.push_back(y);
    }
    return xy;
}

// A batch answers every point with the very words (records, order, weights to the last bit) and counts that a
// query of that point alone gives, its hit count adds theirs up, and its last hit is theirs.
void expectBatchAsSingles(const Model& model, const std::vector<float>& xy, const std::string& what)
{
    const auto count = std::uint32_t(xy.size() / 2);
    Point2DQuery single;
    Container one;
    single.setTouchedPrimitives(&one);
    std::vector<std::vector<std::uint32_t>> expected;
    std::uint32_t total = 0, lastFace = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        ASSERT_TRUE(single.run(xy[2 * i], xy[2 * i + 1], &model)) << what;
        expected.emplace_back(one.entries(), one.entries() + one.size());
        total += single.hitCount();
        if (single.hitCount() != 0)
            lastFace = single.hitFace();
    }

    Point2DQuery batch;
    Container all;
    all.add(99u); // from an earlier query: a batch starts afresh
    batch.setTouchedPrimitives(&all);
    std::vector<std::uint32_t> ends(count + 1, 12345u);
    ASSERT_TRUE(batch.run(xy.data(), count, &model, ends.data())) << what;
    EXPECT_EQ(ends[count], 12345u) << what << ": written past the batch";
    EXPECT_EQ(batch.hitCount(), total) << what;
    EXPECT_EQ(bool(batch.flags() & FlagContact), total != 0) << what;
    if (total != 0) {
        EXPECT_EQ(batch.hitFace(), lastFace) << what;
    }
    ASSERT_EQ(all.size(), 4 * total) << what;
    std::uint32_t begin = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        ASSERT_GE(ends[i], begin) << what << ", point " << i;
        const std::vector<std::uint32_t> found(all.entries() + 4 * begin, all.entries() + 4 * ends[i]);
        ASSERT_EQ(found, expected[i]) << what << ", point " << i << " (" << xy[2 * i] << ", " << xy[2 * i + 1] << ")";
        begin = ends[i];
    }

    // Without a container only the counts are kept.
    Point2DQuery counting;
    std::vector<std::uint32_t> counts(count + 1, 0u);
    ASSERT_TRUE(counting.run(xy.data(), count, &model, counts.data())) << what;
    counts.back() = 12345u;
    EXPECT_EQ(counts, ends) << what;
}

std::unique_ptr<ModelFixture> model(std::vector<Point> vertices, std::vector<IndexedTriangle> triangles, bool flat)
{
    return std::make_unique<ModelFixture>(std::move(vertices), std::move(triangles), false, flat);
}

// A UV grid of n x n quads over [-10, 10]^2, every seventh one collapsed to a line.
std::unique_ptr<ModelFixture> quadGrid(std::uint32_t n, bool flat)
{
    std::vector<Point> vertices;
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i)
            vertices.push_back(Point { -10.f + 20.f * float(i) / float(n), -10.f + 20.f * float(j) / float(n), 0.f });
    }
    std::vector<IndexedTriangle> triangles;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            triangles.push_back({ { a, b, c } });
            triangles.push_back((i + j) % 7 == 0 ? IndexedTriangle { { b, c, c } } : IndexedTriangle { { b, d, c } });
        }
    }
    return model(std::move(vertices), std::move(triangles), flat);
}

// Triangles spanning most of the layout: the index is the wide tree, not the grid.
std::unique_ptr<ModelFixture> largeOverlapping()
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> corner(-10.f, 10.f);
    std::vector<Point> vertices;
    std::vector<IndexedTriangle> triangles;
    for (std::uint32_t t = 0; t < 500; ++t) {
        const auto first = std::uint32_t(vertices.size());
        vertices.push_back(Point { -10.f + corner(random) * 0.05f, -10.f, 0.f });
        vertices.push_back(Point { 10.f, -10.f + corner(random) * 0.05f, 0.f });
        vertices.push_back(Point { corner(random), 10.f, 0.f });
        triangles.push_back(IndexedTriangle { { first, first + 1, first + 2 } });
    }
    return model(std::move(vertices), std::move(triangles), true);
}

TEST(PointBatchTest, EveryPointIsAnsweredAsItsOwnQueryWouldBe)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ModelFixture>()> make;
        bool grid; // the model's index is the grid (else the wide tree, a single node or a plain walk)
    };
    const std::vector<Case> cases = {
        { "one triangle",
            [] {
                return model({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { { 0, 1, 2 } } }, true);
            },
            false },
        { "two overlapping and a degenerate one",
            [] {
                return model({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0.1f, 0.1f, 0 }, { 2, 0.1f, 0 }, { 0.1f, 2, 0 },
                                 { 0.2f, 0.2f, 0 } },
                    { { { 0, 1, 2 } }, { { 3, 4, 5 } }, { { 6, 6, 0 } } }, true);
            },
            true },
        { "only degenerate triangles",
            [] {
                return model({ { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 }, { 3, 0, 0 } },
                    { { { 0, 1, 2 } }, { { 3, 3, 3 } }, { { 0, 3, 0 } } }, true);
            },
            true },
        { "no triangles", [] { return model({}, {}, true); }, false },
        { "quad grid", [] { return quadGrid(80, true); }, true },
        { "large overlapping triangles", largeOverlapping, false },
        { "grid without the flag (tree walk)", [] { return quadGrid(20, false); }, false },
    };
    for (const Case& c : cases) {
        const std::unique_ptr<ModelFixture> m = c.make();
        EXPECT_EQ(m->model.pointIndex().isGrid(), c.grid) << c.name;
        // Batches shorter than, as long as and longer than the points the query asks for ahead.
        for (const std::uint32_t count : { 0u, 1u, 3u, 9u, 17u, 64u, 1500u }) {
            const std::vector<float> xy = pointsFor(m->mesh, count, count + 1);
            expectBatchAsSingles(m->model, xy, std::string(c.name) + ", " + std::to_string(count) + " points");
        }
    }
}

TEST(PointBatchTest, RandomSoupsAnswerAsSingleQueries)
{
    // Degenerate, repeated, overlapping and shared-edge triangles.
    for (const std::uint32_t size : { 2u, 1000u, 100000u }) {
        RandomMesh m(size, true, size);
        ASSERT_TRUE(m.built);
        expectBatchAsSingles(m.model, pointsFor(m.mesh, 3000, 7), std::to_string(size) + " triangles");
    }
}

TEST(PointBatchTest, MissingModelLeavesTheOutputUntouched)
{
    Container out;
    out.add(7u);
    Point2DQuery query;
    query.setTouchedPrimitives(&out);
    const float xy[2] = { 0.f, 0.f };
    std::uint32_t ends[1] = { 5u };
    EXPECT_FALSE(query.run(xy, 1, nullptr, ends));
    Model unbuilt;
    EXPECT_FALSE(query.run(xy, 1, &unbuilt, ends));
    EXPECT_EQ(ends[0], 5u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.entry(0), 7u);
}

} // namespace
