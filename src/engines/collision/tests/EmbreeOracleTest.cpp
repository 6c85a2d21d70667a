// Nearest hits of the ray collider against Embree's on random meshes.
#include "engines/collision/src/Overlap.h"
#include "engines/collision/src/RayCollider.h"
#include "engines/collision/tests/EmbreeScene.h"
#include "engines/collision/tests/RandomMesh.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Opcode;

namespace {

// Length of the cross product of the two edges from corner 0, which is twice the area: a right
// triangle with legs of 1 gives 1, not 0.5.
float doubleArea(const RandomMesh& m, std::uint32_t t)
{
    const VertexPointers v = m.mesh.triangle(t);
    const float a[3]
        = { v.vertex[1]->x - v.vertex[0]->x, v.vertex[1]->y - v.vertex[0]->y, v.vertex[1]->z - v.vertex[0]->z };
    const float b[3]
        = { v.vertex[2]->x - v.vertex[0]->x, v.vertex[2]->y - v.vertex[0]->y, v.vertex[2]->z - v.vertex[0]->z };
    const float c[3] = { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

class EmbreeOracleTest : public ::testing::TestWithParam<std::uint32_t>
{
};

// Two independent implementations round differently, so values are compared within tolerances, and
// rays are chosen so that rounding should not decide between hit and miss.
TEST_P(EmbreeOracleTest, NearestHitsAgree)
{
    RandomMesh m(GetParam(), false, 77 + GetParam());
    ASSERT_TRUE(m.built);
    EmbreeScene embree(
        m.vertices.data(), unsigned(m.vertices.size()), m.triangles.data(), unsigned(m.triangles.size()));
    // Embree needs the scene committed before any ray is traced against it.
    embree.commit();
    RayCollider collider;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-15.f, 15.f);
    std::uniform_real_distribution<float> weight(0.2f, 0.4f);
    int compared = 0;
    for (int q = 0; q < 2000; ++q) {
        // Origins get a z between 5 and 35.
        const Point origin { coordinate(random), coordinate(random), 20.f + coordinate(random) };
        Point direction;
        if (q % 5 == 4) { // away from the mesh: both miss
            direction = Point { 0.f, 0.f, 1.f };
        } else { // through the inside of a well-shaped triangle: both hit
            const std::uint32_t t = std::uniform_int_distribution<std::uint32_t>(0, GetParam() - 1)(random);
            // Rejects triangles of area below 0.025, where a small rounding error could move the
            // target across an edge. Such a query is dropped, not redrawn.
            if (doubleArea(m, t) < 0.05f)
                continue;
            const VertexPointers v = m.mesh.triangle(t);
            // w1 and w2 lie between 0.2 and 0.4, which leaves w0 between 0.2 and 0.6, so the
            // target keeps well away from all three edges.
            const float w1 = weight(random), w2 = weight(random), w0 = 1.f - w1 - w2;
            const Point target { w0 * v.vertex[0]->x + w1 * v.vertex[1]->x + w2 * v.vertex[2]->x,
                w0 * v.vertex[0]->y + w1 * v.vertex[1]->y + w2 * v.vertex[2]->y,
                w0 * v.vertex[0]->z + w1 * v.vertex[1]->z + w2 * v.vertex[2]->z };
            // Not normalised: the target lies at ray parameter 1, and a nearer triangle gives a
            // smaller distance.
            direction = Point { target.x - origin.x, target.y - origin.y, target.z - origin.z };
        }
        ASSERT_TRUE(collider.collide(origin, direction, &m.model));
        const auto oracle = embree.intersect(origin, direction);
        ASSERT_EQ(collider.contactFound(), bool(oracle)) << "ray " << q;
        if (!oracle)
            continue;
        ++compared;
        const CollisionFace& face = collider.stabbedFace();
        // The tolerance grows with distance: 2e-4 at distance 1. Face indices may differ between
        // nearly equal hits, and weights are compared just when they agree, since they refer to a
        // particular triangle's corners.
        EXPECT_NEAR(face.distance, oracle->distance, 1e-4f * (1.f + oracle->distance)) << "ray " << q;
        // Weights of thin triangles hit at a slant are ill-conditioned: compared loosely.
        if (face.faceIndex == oracle->face) {
            EXPECT_NEAR(face.u, oracle->u, 1e-2f);
            EXPECT_NEAR(face.v, oracle->v, 1e-2f);
        }
    }
    // Of 2000 rays, 400 point away, leaving at most 1600 to compare; the test fails if small
    // triangles and misses take 600 or more of those.
    EXPECT_GT(compared, 1000);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmbreeOracleTest, ::testing::Values(1000u, 100000u),
    [](const ::testing::TestParamInfo<std::uint32_t>& info) { return "T" + std::to_string(info.param); });

} // namespace
