#include "engines/collision/src/Overlap.h"
#include "engines/collision/src/Point2DQuery.h"
#include "engines/collision/tests/ModelFixture.h"
#include "engines/collision/tests/RandomMesh.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <tuple>
#include <vector>

using namespace Opcode;

namespace {

// The walk the index stands in for: into every node whose box holds the point (|p - c| <= e on x and y),
// positive side first, listing the triangles reached.
void reference(const AABBNoLeafTree& tree, std::uint32_t index, float x, float y, std::vector<std::uint32_t>& out)
{
    const AABBNoLeafNode& node = tree.node(index);
    if (!(std::abs(x - node.center[0]) <= node.extents[0] && std::abs(y - node.center[1]) <= node.extents[1]))
        return;
    for (const std::uint64_t word : { node.positiveWord, node.negativeWord }) {
        if (word & 1u)
            out.push_back(std::uint32_t(word >> 1));
        else
            reference(tree, std::uint32_t(word >> 1), x, y, out);
    }
}

// Points on and next to the faces of node boxes, where a bound one float off shows, and random ones.
std::vector<std::pair<float, float>> probes(const AABBNoLeafTree& tree, std::uint32_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-11.f, 11.f);
    std::uniform_int_distribution<std::uint32_t> pick(0, tree.nodeCount() - 1);
    std::vector<std::pair<float, float>> points;
    for (std::uint32_t i = 0; i < count; ++i) {
        const AABBNoLeafNode& node = tree.node(pick(random));
        const float sign = (i & 1) ? 1.f : -1.f;
        const float x = node.center[0] + sign * node.extents[0];
        const float y = node.center[1] + ((i & 2) ? 1.f : -1.f) * node.extents[1];
        const float inside = (i & 4) ? -sign : sign;
        switch (i % 5) {
        case 0:
            points.emplace_back(x, y);
            break;
        case 1:
            points.emplace_back(std::nextafter(x, inside * INFINITY), y);
            break;
        case 2:
            points.emplace_back(std::nextafter(x, -inside * INFINITY), std::nextafter(y, INFINITY));
            break;
        case 3:
            points.emplace_back(node.center[0], std::nextafter(y, -INFINITY));
            break;
        default:
            points.emplace_back(coordinate(random), coordinate(random));
            break;
        }
    }
    return points;
}

void expectSameAsWalk(const Model& model, std::uint32_t seed)
{
    Point2DQuery query;
    Container touched;
    query.setTouchedPrimitives(&touched);
    for (const auto& [x, y] : probes(model.tree(), 3000, seed)) {
        std::vector<std::uint32_t> reached;
        reference(model.tree(), 0, x, y, reached);
        if (!model.pointIndex().empty()) {
            // Every triangle the walk reaches, before any triangle test, in the same order.
            std::vector<std::uint32_t> visited;
            auto collect = [&visited](std::uint32_t t) { visited.push_back(t); };
            model.pointIndex().visit(x, y, collect);
            ASSERT_EQ(visited, reached) << "at (" << x << ", " << y << ")";
        }
        // The triangles holding the point with their weights, to the last bit: the grid tests its own copy of
        // the corners four at a time.
        std::vector<std::tuple<std::uint32_t, float, float>> expected;
        for (const std::uint32_t t : reached) {
            float u, v;
            if (pointInTriangle2D(x, y, model.meshInterface()->triangle(t), u, v))
                expected.emplace_back(t, u, v);
        }
        ASSERT_TRUE(query.run(x, y, &model));
        std::vector<std::tuple<std::uint32_t, float, float>> found;
        for (std::uint32_t r = 0; r < touched.size(); r += 4)
            found.emplace_back(touched.entry(r), touched.entryAsFloat(r + 2), touched.entryAsFloat(r + 3));
        ASSERT_EQ(found, expected) << "at (" << x << ", " << y << ")";
    }
}

// A flat model with its point index.
ModelFixture flatModel(std::vector<Point> vertices, std::vector<IndexedTriangle> triangles)
{
    return ModelFixture(std::move(vertices), std::move(triangles), false, true);
}

TEST(PointIndexTest, GridAnswersAsTheTreeWalkInItsOrderAlsoOnBoxFaces)
{
    // A UV layout: a jittered grid of quads over [-10, 10]^2 with shared edges, a collapsed quad now and then,
    // and a second island laid over part of the first.
    std::mt19937 random(2);
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    const std::uint32_t n = 60;
    std::vector<Point> vertices;
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i)
            vertices.push_back(Point { -10.f + 20.f * (float(i) + jitter(random)) / float(n),
                -10.f + 20.f * (float(j) + jitter(random)) / float(n), 0.f });
    }
    std::vector<IndexedTriangle> triangles;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            triangles.push_back({ { a, b, c } });
            triangles.push_back(
                (i * 7 + j) % 23 == 0 ? IndexedTriangle { { b, b, c } } : IndexedTriangle { { b, d, c } });
            if (i < n / 3 && j < n / 3)
                triangles.push_back({ { a + (n + 2) * n / 3, b + (n + 2) * n / 3, c + (n + 2) * n / 3 } });
        }
    }
    const ModelFixture m = flatModel(std::move(vertices), std::move(triangles));
    ASSERT_TRUE(m.built);
    ASSERT_FALSE(m.model.pointIndex().empty());
    EXPECT_TRUE(m.model.pointIndex().isGrid());
    EXPECT_GT(m.model.memoryBytes(), m.model.tree().memoryBytes());
    expectSameAsWalk(m.model, 5);
}

TEST(PointIndexTest, RandomSoupsAnswerAsTheTreeWalk)
{
    RandomMesh m(5000, true, 77);
    ASSERT_TRUE(m.built);
    ASSERT_FALSE(m.model.pointIndex().empty());
    expectSameAsWalk(m.model, 9);
}

TEST(PointIndexTest, CrowdedCellsAmongEmptyOnesAnswerAsTheTreeWalk)
{
    // Most cells empty, and one or a few holding hundreds of entries: a cell's blocks then run far past the
    // few the cell gets at its own place.
    struct Layout
    {
        const char* name;
        std::uint32_t clusters;
        std::uint32_t perCluster;
        float spread; // of the outliers that stretch the grid
    };
    const Layout layouts[] = {
        { "one crowded cell", 1, 3000, 1000.f },
        { "a few crowded cells", 5, 600, 60.f },
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> near(-0.05f, 0.05f);
        std::uniform_real_distribution<float> centre(-8.f, 8.f);
        std::vector<Point> vertices;
        std::vector<IndexedTriangle> triangles;
        auto add = [&](float x, float y, float size) {
            const std::uint32_t first = std::uint32_t(vertices.size());
            vertices.push_back(Point { x, y, 0.f });
            vertices.push_back(Point { x + size, y + near(random) * size, 0.f });
            vertices.push_back(Point { x + near(random) * size, y + size, 0.f });
            triangles.push_back(IndexedTriangle { { first, first + 1, first + 2 } });
        };
        for (std::uint32_t c = 0; c < layout.clusters; ++c) {
            const float cx = layout.clusters == 1 ? 0.f : centre(random);
            const float cy = layout.clusters == 1 ? 0.f : centre(random);
            for (std::uint32_t t = 0; t < layout.perCluster; ++t)
                add(cx + 10.f * near(random), cy + 10.f * near(random), 0.2f);
        }
        for (const float corner : { -1.f, 1.f }) {
            add(corner * layout.spread, corner * layout.spread, 1.f);
            add(corner * layout.spread, -corner * layout.spread, 1.f);
        }
        const ModelFixture m = flatModel(std::move(vertices), std::move(triangles));
        ASSERT_TRUE(m.built);
        ASSERT_TRUE(m.model.pointIndex().isGrid());
        expectSameAsWalk(m.model, 12);
    }
}

TEST(PointIndexTest, LargeOverlappingTrianglesGetTheWideTreeWithTheSameAnswers)
{
    // Every triangle spans most of the layout: a grid would list each in nearly every cell.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> corner(-10.f, 10.f);
    std::vector<Point> vertices;
    std::vector<IndexedTriangle> triangles;
    for (std::uint32_t t = 0; t < 2000; ++t) {
        const std::uint32_t first = std::uint32_t(vertices.size());
        vertices.push_back(Point { -10.f + corner(random) * 0.05f, -10.f, 0.f });
        vertices.push_back(Point { 10.f, -10.f + corner(random) * 0.05f, 0.f });
        vertices.push_back(Point { corner(random), 10.f, 0.f });
        triangles.push_back(IndexedTriangle { { first, first + 1, first + 2 } });
    }
    const ModelFixture m = flatModel(std::move(vertices), std::move(triangles));
    ASSERT_TRUE(m.built);
    ASSERT_FALSE(m.model.pointIndex().empty());
    EXPECT_FALSE(m.model.pointIndex().isGrid());
    expectSameAsWalk(m.model, 6);

    // Without the flag the model has no index and the query walks the tree.
    Model plain;
    ModelCreate create;
    create.meshInterface = &m.mesh;
    ASSERT_TRUE(plain.build(create));
    EXPECT_TRUE(plain.pointIndex().empty());
    expectSameAsWalk(plain, 6);
}

} // namespace
