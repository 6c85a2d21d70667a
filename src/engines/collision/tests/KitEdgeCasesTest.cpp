#include "engines/collision/src/AABBCollider.h"
#include "engines/collision/src/Overlap.h"
#include "engines/collision/src/Point2DQuery.h"
#include "engines/collision/src/RayCollider.h"
#include "engines/collision/src/Rect2DQuery.h"
#include "engines/collision/tests/ModelFixture.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace Opcode;

namespace {

// A small flat model made in place.
using Fixture = ModelFixture;

std::vector<std::uint32_t> words(const Container& c)
{
    return std::vector<std::uint32_t>(c.entries(), c.entries() + c.size());
}

// Corners (0,0), (1,0), (0,1): unit legs.
Fixture unitTriangle()
{
    return Fixture({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { { 0, 1, 2 } } });
}

TEST(KitTest, TreeLayoutAndBuildFailures)
{
    Fixture one = unitTriangle();
    EXPECT_TRUE(one.built);
    EXPECT_TRUE(one.model.hasSingleNode());
    EXPECT_TRUE(one.model.tree().empty());

    Fixture four({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 5, 5, 0 }, { 6, 5, 0 }, { 5, 6, 0 } },
        { { { 0, 1, 2 } }, { { 3, 4, 5 } }, { { 0, 1, 2 } }, { { 3, 4, 5 } } });
    ASSERT_TRUE(four.built);
    ASSERT_EQ(four.model.tree().nodeCount(), 3u); // N - 1 nodes
    const AABBNoLeafNode& root = four.model.tree().node(0);
    EXPECT_FLOAT_EQ(root.center[0], 3.f);
    EXPECT_NEAR(root.extents[1], 3.f, 1e-5f); // padded by a few ulps
    EXPECT_GE(root.extents[1], 3.f);
    EXPECT_LT(root.extents[2], 1e-20f);
    std::multiset<std::uint32_t> leaves;
    four.model.tree().dump(0, [&](std::uint32_t t) { leaves.insert(t); });
    EXPECT_EQ(leaves, (std::multiset<std::uint32_t> { 0, 1, 2, 3 }));
    // Both children of the root are nodes (words with bit 0 clear), each holding two leaves.
    EXPECT_FALSE(root.positiveIsLeaf());
    EXPECT_FALSE(root.negativeIsLeaf());
    EXPECT_TRUE(four.model.tree().node(root.positiveChild()).positiveIsLeaf());

    // Empty arrays, an index past the vertices, or no mesh: a model that finds nothing.
    Fixture empty({}, {});
    EXPECT_FALSE(empty.built);
    Fixture outOfRange({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { { 0, 1, 3 } } });
    EXPECT_FALSE(outOfRange.built);
    Point2DQuery query;
    Container out;
    query.setTouchedPrimitives(&out);
    EXPECT_TRUE(query.run(0.1f, 0.1f, &empty.model));
    EXPECT_EQ(query.hitCount(), 0u);
    RayCollider ray;
    EXPECT_TRUE(ray.collide(Point { 0.1f, 0.1f, 1 }, Point { 0, 0, -1 }, &outOfRange.model));
    EXPECT_FALSE(ray.contactFound());
}

TEST(KitTest, PointOnAnEdgeIsFoundAndJustBeyondIsNot)
{
    Fixture f = unitTriangle();
    Point2DQuery query;
    Container out;
    query.setTouchedPrimitives(&out);
    struct Row
    {
        float x, y;
        bool hit;
    };
    const Row rows[]
        = { { 0.5f, 0.f, true }, { 0.f, 0.5f, true }, { 0.5f, 0.5f, true }, { 0.f, 0.f, true }, { 0.25f, 0.25f, true },
              { 0.5f, -1e-6f, false }, { -1e-6f, 0.5f, false }, { 0.5f + 1e-6f, 0.5f + 1e-6f, false } };
    for (const Row& row : rows) {
        ASSERT_TRUE(query.run(row.x, row.y, &f.model));
        EXPECT_EQ(query.hitCount(), row.hit ? 1u : 0u) << row.x << ", " << row.y;
        EXPECT_EQ(query.contactFound(), row.hit);
        EXPECT_EQ(out.size(), row.hit ? 4u : 0u);
    }
    // The record: triangle, distance slot, u (corner 1), v (corner 2).
    ASSERT_TRUE(query.run(0.25f, 0.5f, &f.model));
    EXPECT_EQ(out.entry(0), 0u);
    EXPECT_FLOAT_EQ(out.entryAsFloat(2), 0.25f);
    EXPECT_FLOAT_EQ(out.entryAsFloat(3), 0.5f);
    EXPECT_EQ(query.hitFace(), 0u);
}

TEST(KitTest, OverlapsDegeneratesAndNullOutput)
{
    // Triangle 1 overlaps triangle 0 around (0.2, 0.2); triangle 2 is degenerate through that point.
    Fixture f(
        { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0.1f, 0.1f, 0 }, { 2, 0.1f, 0 }, { 0.1f, 2, 0 }, { 0.2f, 0.2f, 0 } },
        { { { 0, 1, 2 } }, { { 3, 4, 5 } }, { { 6, 6, 0 } } });
    Point2DQuery query;
    Container out;
    query.setTouchedPrimitives(&out);
    ASSERT_TRUE(query.run(0.2f, 0.2f, &f.model));
    EXPECT_EQ(query.hitCount(), 2u);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ((std::set<std::uint32_t> { out.entry(0), out.entry(4) }), (std::set<std::uint32_t> { 0, 1 }));

    // Without an output container the hits are still counted and flagged.
    query.setTouchedPrimitives(nullptr);
    ASSERT_TRUE(query.run(0.2f, 0.2f, &f.model));
    EXPECT_EQ(query.hitCount(), 2u);
    EXPECT_TRUE(query.flags() & FlagContact);

    // Skipping primitive tests is refused for point queries only.
    EXPECT_EQ(query.checkSettings(), nullptr);
    query.setPrimitiveTests(false);
    EXPECT_STREQ(query.checkSettings(), "Skip primitive test not possible for Point2DQuery!");
    Rect2DQuery rect;
    rect.setPrimitiveTests(false);
    EXPECT_EQ(rect.checkSettings(), nullptr);
}

TEST(KitTest, MissingModelLeavesTheOutputUntouched)
{
    Container out;
    out.add(7u);
    Point2DQuery point;
    point.setTouchedPrimitives(&out);
    EXPECT_FALSE(point.run(0, 0, nullptr));
    Model unbuilt;
    EXPECT_FALSE(point.run(0, 0, &unbuilt));
    Rect2DQuery rect;
    EXPECT_FALSE(rect.run(&out, 0, 0, 1, 1, nullptr));
    EXPECT_FALSE(rect.run(&out, 0, 0, 1, 1, &unbuilt));
    RayCollider ray;
    EXPECT_FALSE(ray.collide(Point { 0, 0, 0 }, Point { 0, 0, 1 }, nullptr));
    EXPECT_EQ(words(out), (std::vector<std::uint32_t> { 7 }));
}

TEST(KitTest, RectangleEdgesCornersAndContainedNodes)
{
    // Triangle 0 has one corner inside the rectangle [0,1]^2 and the others far away; triangle 1 lies beyond
    // the rectangle's right edge, where no edge normal of its own separates it, only the x axis; triangle 2 is
    // far away. Triangle 3 crosses the rectangle with no corner inside it.
    Fixture f(
        { { 0.5f, 0.5f, 0 }, { 50, 0, 0 }, { 50, 40, 0 }, { 1.21f, 0.65f, 0 }, { 1.72f, 1.02f, 0 }, { 1.41f, 0.32f, 0 },
            { 5, 5, 0 }, { 6, 5, 0 }, { 5, 6, 0 }, { -1, 0.4f, 0 }, { 2, 0.45f, 0 }, { 2, 0.5f, 0 } },
        { { { 0, 1, 2 } }, { { 3, 4, 5 } }, { { 6, 7, 8 } }, { { 9, 10, 11 } } });
    Rect2DQuery rect;
    Container out;
    ASSERT_TRUE(rect.run(&out, 0.5f, 0.5f, 0.5f, 0.5f, &f.model));
    EXPECT_EQ((std::set<std::uint32_t>(out.entries(), out.entries() + out.size())), (std::set<std::uint32_t> { 0, 3 }));
    // The triangle tests alone: triangle 1 is separated along x only.
    const float c[2] = { 0.5f, 0.5f }, h[2] = { 0.5f, 0.5f };
    EXPECT_FALSE(triangleRectOverlap2D(f.mesh.triangle(1), c, h));
    EXPECT_TRUE(triangleRectOverlap2D(f.mesh.triangle(3), c, h));

    // A rectangle covering the whole model reports every triangle without testing one.
    ASSERT_TRUE(rect.run(&out, 25, 20, 30, 30, &f.model));
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(rect.primitiveTestCount(), 0u);

    // The single-triangle model, with and without triangle tests.
    Fixture one = unitTriangle();
    ASSERT_TRUE(rect.run(&out, 0.9f, 0.9f, 0.05f, 0.05f, &one.model));
    EXPECT_TRUE(out.empty()); // beyond the hypotenuse
    Rect2DQuery loose;
    loose.setPrimitiveTests(false);
    ASSERT_TRUE(loose.run(&out, 0.9f, 0.9f, 0.05f, 0.05f, &one.model));
    EXPECT_EQ(words(out), (std::vector<std::uint32_t> { 0 })); // inside the triangle's box
}

TEST(KitTest, PointQueryOverAPlainTree)
{
    Fixture f({ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 5, 5, 0 }, { 6, 5, 0 }, { 5, 6, 0 }, { 0.5f, 0.5f, 0 } },
        { { { 0, 1, 2 } }, { { 3, 4, 5 } }, { { 6, 1, 2 } } });
    const AABBTree* plain = f.model.originalTree();
    ASSERT_NE(plain, nullptr);
    Point2DQuery query;
    Container out;
    // (0.9, 0.05) lies in the boxes of triangles 0 and 2 but inside triangle 0 only: leaves report untested.
    ASSERT_TRUE(query.run(0.9f, 0.05f, plain, &f.mesh, &out));
    EXPECT_EQ((std::set<std::uint32_t>(out.entries(), out.entries() + out.size())), (std::set<std::uint32_t> { 0, 2 }));
    EXPECT_TRUE(query.contactFound());
    ASSERT_TRUE(query.run(3.f, 3.f, plain, &f.mesh, &out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(query.run(0, 0, nullptr, &f.mesh, &out));
}

TEST(KitTest, RayHitsBothFacesAndTheNearerOfTwo)
{
    Fixture f({ { -1, -1, 0 }, { 1, -1, 0 }, { 0, 1, 0 }, { -1, -1, 2 }, { 1, -1, 2 }, { 0, 1, 2 } },
        { { { 0, 1, 2 } }, { { 3, 4, 5 } } });
    RayCollider ray;
    ASSERT_TRUE(ray.collide(Point { 0, 0, 5 }, Point { 0, 0, -2 }, &f.model));
    ASSERT_TRUE(ray.contactFound());
    EXPECT_EQ(ray.stabbedFace().faceIndex, 1u);
    EXPECT_FLOAT_EQ(ray.stabbedFace().distance, 1.5f); // in units of the direction's length
    ASSERT_TRUE(ray.collide(Point { 0, 0, -5 }, Point { 0, 0, 1 }, &f.model)); // from behind
    EXPECT_EQ(ray.stabbedFace().faceIndex, 0u);
    // (0, 0) = v0 + u (v1 - v0) + v (v2 - v0) with v0 (-1, -1), v1 (1, -1), v2 (0, 1).
    EXPECT_FLOAT_EQ(ray.stabbedFace().u, 0.25f);
    EXPECT_FLOAT_EQ(ray.stabbedFace().v, 0.5f);
    ASSERT_TRUE(ray.collide(Point { 0, 0, 1 }, Point { 0, 0, 1 }, &f.model)); // between: the one ahead
    EXPECT_EQ(ray.stabbedFace().faceIndex, 1u);
    ASSERT_TRUE(ray.collide(Point { 3, 0, 1 }, Point { 0, 0, 1 }, &f.model));
    EXPECT_FALSE(ray.contactFound());
}

TEST(KitTest, ContainerDoublesAndKeepsItsWords)
{
    Container c;
    std::vector<std::uint32_t> capacities;
    for (std::uint32_t i = 0; i < 100; ++i) {
        c.add(i);
        if (capacities.empty() || capacities.back() != c.capacity())
            capacities.push_back(c.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t> { 8, 16, 32, 64, 128 }));
    EXPECT_EQ(c.entry(99), 99u);
    c.add(1.5f);
    EXPECT_EQ(c.entryAsFloat(100), 1.5f);
    c.reset();
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(c.capacity(), 128u);
}

} // namespace
