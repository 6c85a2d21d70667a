// Every query kind against brute force over every triangle with the same per-triangle rule, on random meshes
// of 1, 2, 1,000 and 100,000 triangles.
#include "engines/collision/src/AABBCollider.h"
#include "engines/collision/src/Overlap.h"
#include "engines/collision/src/PlanesCollider.h"
#include "engines/collision/src/Point2DQuery.h"
#include "engines/collision/src/RayCollider.h"
#include "engines/collision/src/Rect2DQuery.h"
#include "engines/collision/tests/RandomMesh.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace Opcode;

namespace {

// Drops order and duplicates, so that results in tree order compare with brute force in index
// order. A triangle reported twice vanishes here, which is why exact tests also compare the
// container's size.
std::set<std::uint32_t> asSet(const Container& container)
{
    std::multiset<std::uint32_t> all(container.entries(), container.entries() + container.size());
    return std::set<std::uint32_t>(all.begin(), all.end());
}

// The parameter is the number of triangles in the random mesh.
class CollidersTest : public ::testing::TestWithParam<std::uint32_t>
{
protected:
    std::uint32_t count() const { return GetParam(); }
    // Brute force visits every triangle for each query, so the largest mesh gets fewer: 40 queries
    // on 100,000 triangles already make 4 million triangle tests.
    int queries() const { return count() >= 100000 ? 40 : 300; }
};

// Compares the nearest hit with the smallest distance that rayTriangle() gives over all triangles,
// once with the SSE path requested and once without.
TEST_P(CollidersTest, RayNearestHitMatchesBruteForce)
{
    for (bool simd : { true, false }) {
        // Mesh and random generator are made anew with the same seeds in each pass, so both
        // settings face identical rays.
        RandomMesh m(count(), false, 11 + count());
        ASSERT_TRUE(m.built);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> coordinate(-12.f, 12.f);
        RayCollider collider;
        collider.setSimd(simd);
        int hits = 0;
        for (int q = 0; q < queries(); ++q) {
            Point origin { coordinate(random), coordinate(random), coordinate(random) };
            Point direction;
            if (q % 4 == 0) { // along an axis: two direction components are zero
                // The axis follows q % 3 and the sign and length follow q % 8: q = 0 goes along +x
                // with length 1, q = 4 along -y with length 2, q = 8 along +z with length 1. Zero
                // components exercise the case of a ray parallel to box faces, and the length 2
                // shows whether distances are kept in units of the direction.
                direction = Point { 0.f, 0.f, 0.f };
                (&direction.x)[q % 3] = (q % 8 == 0) ? 1.f : -2.f;
            } else { // towards a triangle's corner, not normalised
                const Point& target
                    = m.vertices[std::uniform_int_distribution<std::size_t>(0, m.vertices.size() - 1)(random)];
                // The factor 0.3 puts the corner at ray parameter 1 / 0.3, about 3.33, so a cast
                // that stopped at the end of the direction vector would miss it.
                direction = Point { (target.x - origin.x) * 0.3f, (target.y - origin.y) * 0.3f,
                    (target.z - origin.z) * 0.3f };
            }
            ASSERT_TRUE(collider.collide(origin, direction, &m.model));
            // Infinity stands for no hit; it stays in place only if no triangle reports a finite
            // distance, which is what the contactFound() check relies on.
            float best = INFINITY;
            for (std::uint32_t t = 0; t < m.triangles.size(); ++t) {
                float d, u, v;
                if (rayTriangle(origin, direction, m.mesh.triangle(t), d, u, v))
                    best = std::min(best, d);
            }
            ASSERT_EQ(collider.contactFound(), std::isfinite(best)) << "query " << q;
            if (!collider.contactFound())
                continue;
            ++hits;
            const CollisionFace& face = collider.stabbedFace();
            EXPECT_EQ(face.distance, best) << "query " << q; // another face at the same distance is a tie
            float d, u, v;
            // The reported face is tested again by itself, because the brute-force minimum may
            // come from another face at the same distance with other weights. The comparisons are
            // exact, so the collider must arrive at the same floats as rayTriangle(), not merely
            // close ones.
            ASSERT_TRUE(rayTriangle(origin, direction, m.mesh.triangle(face.faceIndex), d, u, v));
            EXPECT_EQ(d, face.distance);
            EXPECT_EQ(u, face.u);
            EXPECT_EQ(v, face.v);
        }
        // Without a single hit, the checks on distance and weights would never have run.
        EXPECT_GT(hits, 0);
    }
}

// Expects exactly the triangles that triangleInsidePlanes() accepts. One collider and one cache
// serve all queries, so results left over from an earlier set of planes would show up as a
// mismatch.
TEST_P(CollidersTest, PlanesMatchBruteForce)
{
    RandomMesh m(count(), false, 21 + count());
    std::mt19937 random(6);
    std::uniform_real_distribution<float> coordinate(-10.f, 10.f);
    std::uniform_real_distribution<float> size(0.5f, 8.f);
    std::normal_distribution<float> normal(0.f, 1.f);
    PlanesCollider collider;
    PlanesCache cache;
    for (int q = 0; q < queries(); ++q) {
        std::vector<Plane> planes;
        if (q % 2 == 0) { // a box of six planes
            const float c[3] = { coordinate(random), coordinate(random), coordinate(random) };
            const float h = size(random);
            for (int axis = 0; axis < 3; ++axis) {
                // The normals point out of the box. With centre 2 and half size 1, the pair reads
                // x - 3 and 1 - x as n·p + d, and both are negative just for x between 1 and 3.
                Plane plus { { 0, 0, 0 }, -(c[axis] + h) };
                plus.n[axis] = 1.f;
                Plane minus { { 0, 0, 0 }, c[axis] - h };
                minus.n[axis] = -1.f;
                planes.push_back(plus);
                planes.push_back(minus);
            }
        } else { // a few slanted planes, not normalised
            // So few planes need not enclose a bounded region, and their normals have arbitrary
            // lengths, so a test that assumed unit normals would go wrong here.
            const int n = std::uniform_int_distribution<int>(1, 5)(random);
            for (int i = 0; i < n; ++i)
                planes.push_back(Plane { { normal(random), normal(random), normal(random) }, coordinate(random) });
        }
        ASSERT_TRUE(collider.collide(cache, planes.data(), std::uint32_t(planes.size()), &m.model));
        std::set<std::uint32_t> expected;
        for (std::uint32_t t = 0; t < m.triangles.size(); ++t) {
            if (triangleInsidePlanes(m.mesh.triangle(t), planes.data(), std::uint32_t(planes.size())))
                expected.insert(t);
        }
        EXPECT_EQ(cache.touched.size(), expected.size()) << "each triangle once, query " << q;
        EXPECT_EQ(asSet(cache.touched), expected) << "query " << q;
        EXPECT_EQ(collider.contactFound(), !expected.empty());
    }
}

// The collider may answer from a cached result gathered for a larger box, so an exact match cannot
// be asked for. Instead the answer must hold every triangle touching the box itself and none that
// misses the box enlarged by 1.1.
TEST_P(CollidersTest, BoxesLieBetweenTheBoxAndItsEnlargement)
{
    RandomMesh m(count(), false, 31 + count());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-10.f, 10.f);
    std::uniform_real_distribution<float> size(0.1f, 5.f);
    std::uniform_real_distribution<float> jitter(-0.02f, 0.02f);
    AABBCollider collider;
    AABBCache cache;
    CollisionAABB box;
    auto brute = [&](const CollisionAABB& b) {
        std::set<std::uint32_t> result;
        for (std::uint32_t t = 0; t < m.triangles.size(); ++t) {
            if (triangleBoxOverlap(m.mesh.triangle(t), b.center, b.extents))
                result.insert(t);
        }
        return result;
    };
    int cached = 0;
    for (int q = 0; q < queries(); ++q) {
        // In each run of six queries, remainders 1, 2, 4 and 5 make new boxes; q = 6 grows the box
        // of q = 5, and q = 3 moves the box of q = 2.
        if (q % 3 != 0) { // a new box
            box.center = Point { coordinate(random), coordinate(random), coordinate(random) };
            box.extents = Point { size(random), size(random), size(random) };
        } else if (q % 2 == 0) { // the previous one grown a little: answered from the cache
            box.extents = Point { box.extents.x * 1.02f, box.extents.y * 1.02f, box.extents.z * 1.02f };
        } else { // the previous one moved a little: not covered by its answer's box
            box.center = Point { box.center.x + jitter(random), box.center.y + jitter(random), box.center.z };
        }
        ASSERT_TRUE(collider.collide(cache, box, &m.model));
        cached += (collider.flags() & FlagTemporalHit) ? 1 : 0;
        CollisionAABB fat = box;
        // The bound scales with the current box. After growth by 1.02 it reaches 1.02 * 1.1 =
        // 1.122 times the earlier extents, so an answer gathered for 1.1 times the earlier box
        // still fits inside it.
        fat.extents = Point { box.extents.x * 1.1f, box.extents.y * 1.1f, box.extents.z * 1.1f };
        const std::set<std::uint32_t> found = asSet(cache.touched);
        const std::set<std::uint32_t> lower = brute(box);
        const std::set<std::uint32_t> upper = brute(fat);
        // std::includes needs sorted ranges, which the sets provide.
        EXPECT_TRUE(std::includes(found.begin(), found.end(), lower.begin(), lower.end())) << "query " << q;
        EXPECT_TRUE(std::includes(upper.begin(), upper.end(), found.begin(), found.end())) << "query " << q;
    }
    // At least one query must have been answered from the cache; otherwise the test would pass
    // without touching that path.
    EXPECT_GT(cached, 0);
}

// Checks which triangles of a flat mesh contain a point, along with the weights reported for each.
TEST_P(CollidersTest, UvPointsMatchBruteForce)
{
    RandomMesh m(count(), true, 41 + count());
    std::mt19937 random(8);
    std::uniform_real_distribution<float> coordinate(-10.f, 10.f);
    Point2DQuery query;
    Container touched;
    // The container is bound once and refilled by each run(), so it must live as long as the query
    // uses it.
    query.setTouchedPrimitives(&touched);
    for (int q = 0; q < queries(); ++q) {
        float x, y;
        if (q % 3 == 0) { // a corner: on edges of every triangle using it
            const Point& p = m.vertices[std::uniform_int_distribution<std::size_t>(0, m.vertices.size() - 1)(random)];
            x = p.x;
            y = p.y;
        } else {
            x = coordinate(random);
            y = coordinate(random);
        }
        ASSERT_TRUE(query.run(x, y, &m.model));
        // Keyed by triangle because the query reports hits in tree order, while this loop goes by
        // index.
        std::map<std::uint32_t, std::pair<float, float>> expected;
        for (std::uint32_t t = 0; t < m.triangles.size(); ++t) {
            float u, v;
            if (pointInTriangle2D(x, y, m.mesh.triangle(t), u, v))
                expected[t] = { u, v };
        }
        // Each hit takes four words: the triangle at r and its weights at r + 2 and r + 3, so
        // three hits give 12 entries. The check is fatal because the loop below reads whole
        // records.
        ASSERT_EQ(touched.size(), expected.size() * 4) << "query " << q;
        EXPECT_EQ(query.hitCount(), expected.size());
        EXPECT_EQ(query.contactFound(), !expected.empty());
        for (std::uint32_t r = 0; r < touched.size(); r += 4) {
            const auto it = expected.find(touched.entry(r));
            ASSERT_NE(it, expected.end()) << "query " << q;
            EXPECT_EQ(touched.entryAsFloat(r + 2), it->second.first);
            EXPECT_EQ(touched.entryAsFloat(r + 3), it->second.second);
        }
    }
}

// Runs each rectangle twice: with triangle tests, where the answer must be exact, and without
// them, where it may hold extra triangles but must not lose one.
TEST_P(CollidersTest, UvRectanglesMatchBruteForce)
{
    RandomMesh m(count(), true, 51 + count());
    std::mt19937 random(9);
    std::uniform_real_distribution<float> coordinate(-10.f, 10.f);
    std::uniform_real_distribution<float> size(0.01f, 6.f);
    Rect2DQuery query;
    Rect2DQuery untested;
    // With the tests off, a triangle is reported as soon as the walk reaches it, on the strength
    // of the node boxes alone.
    untested.setPrimitiveTests(false);
    Container touched;
    Container superset;
    for (int q = 0; q < queries(); ++q) {
        const float c[2] = { coordinate(random), coordinate(random) };
        const float h[2] = { size(random), size(random) };
        ASSERT_TRUE(query.run(&touched, c[0], c[1], h[0], h[1], &m.model));
        std::set<std::uint32_t> expected;
        for (std::uint32_t t = 0; t < m.triangles.size(); ++t) {
            if (triangleRectOverlap2D(m.mesh.triangle(t), c, h))
                expected.insert(t);
        }
        EXPECT_EQ(touched.size(), expected.size()) << "each triangle once, query " << q;
        EXPECT_EQ(asSet(touched), expected) << "query " << q;
        // Without triangle tests the answer covers the tested one.
        ASSERT_TRUE(untested.run(&superset, c[0], c[1], h[0], h[1], &m.model));
        const std::set<std::uint32_t> loose = asSet(superset);
        EXPECT_TRUE(std::includes(loose.begin(), loose.end(), expected.begin(), expected.end())) << "query " << q;
    }
}

// One triangle takes the single-triangle path of the rectangle query; two give the smallest
// no-leaf tree, with one node. The generator names the cases T1, T2, T1000 and T100000.
INSTANTIATE_TEST_SUITE_P(Sizes, CollidersTest, ::testing::Values(1u, 2u, 1000u, 100000u),
    [](const ::testing::TestParamInfo<std::uint32_t>& info) { return "T" + std::to_string(info.param); });

} // namespace
