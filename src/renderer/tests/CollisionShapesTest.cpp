/*
 * Checks the plane and rectangle shapes and the free ray helpers against results worked out by
 * hand, mostly at their limits: edges, parallel rays, starts on or behind a surface, and NaN
 * input. The plane shape rejects hits behind the ray's start, while the plane helper returns them
 * with a negative distance.
 */
#include "renderer/src/CollisionShapePlane.h"
#include "renderer/src/CollisionShapeRectangle.h"
#include "renderer/src/RayGeometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qvx;

namespace {

TEST(CollisionShapesTest, PlaneFrames)
{
    struct Row
    {
        Eigen::Vector3f normal, tangent, bitangent;
    };
    // In each row tangent x bitangent gives the unit normal, so the frames are right-handed. A
    // normal along x cannot keep x as its tangent and takes y; the last row shows that the
    // normal's length does not matter.
    const Row rows[] = {
        { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { { 0, 1, 0 }, { 1, 0, 0 }, { 0, 0, -1 } },
        { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
        { { 0, 0, 2 }, { 1, 0, 0 }, { 0, 1, 0 } },
    };
    for (const Row& row : rows) {
        const CollisionShapePlane plane(Eigen::Vector3f(1, 2, 3), row.normal);
        EXPECT_TRUE(plane.normal().isApprox(row.normal.normalized())) << row.normal.transpose();
        EXPECT_TRUE(plane.tangent().isApprox(row.tangent)) << plane.tangent().transpose();
        EXPECT_TRUE(plane.bitangent().isApprox(row.bitangent)) << plane.bitangent().transpose();
    }
}

TEST(CollisionShapesTest, PlaneHits)
{
    const CollisionShapePlane plane(Eigen::Vector3f(0, 0, 1), Eigen::Vector3f(0, 0, 1));
    // From above, not unit: t in units of the direction's length.
    auto hit = plane.intersect(Ray { Eigen::Vector3f(1, 1, 5), Eigen::Vector3f(0, 0, -2) });
    // t is (5 - 1) / 2 = 2, and 5 - 2 * 2 puts the hit at z 1.
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->position.isApprox(Eigen::Vector3f(1, 1, 1)));
    EXPECT_EQ(hit->materialUid, 0u);
    EXPECT_FALSE(hit->face);
    // From the back side the plane's own normal is reported.
    hit = plane.intersect(Ray { Eigen::Vector3f(0, 0, -3), Eigen::Vector3f(0, 0, 1) });
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->normal, Eigen::Vector3f(0, 0, 1));
    // Starting on the plane: t = 0.
    hit = plane.intersect(Ray { Eigen::Vector3f(2, 0, 1), Eigen::Vector3f(0, 0.6f, 0.8f) });
    // Only a negative t counts as behind, so a ray that starts on the plane and leaves it still
    // hits at its origin.
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->position.isApprox(Eigen::Vector3f(2, 0, 1)));
    // Behind, parallel, almost parallel.
    EXPECT_FALSE(plane.intersect(Ray { Eigen::Vector3f(0, 0, 5), Eigen::Vector3f(0, 0, 1) }));
    EXPECT_FALSE(plane.intersect(Ray { Eigen::Vector3f(0, 0, 5), Eigen::Vector3f(1, 0, 0) }));
    EXPECT_FALSE(plane.intersect(Ray { Eigen::Vector3f(0, 0, 5), Eigen::Vector3f(1, 0, -1e-6f) }));
    // The limit for parallel lies between these two slopes. This ray still hits, at t = 4 / 2e-6,
    // about two million units along x.
    EXPECT_TRUE(plane.intersect(Ray { Eigen::Vector3f(0, 0, 5), Eigen::Vector3f(1, 0, -2e-6f) }));
    // A zero normal never hits.
    const CollisionShapePlane broken(Eigen::Vector3f::Zero(), Eigen::Vector3f::Zero());
    EXPECT_FALSE(broken.intersect(Ray { Eigen::Vector3f(0, 0, 5), Eigen::Vector3f(0, 0, -1) }));
}

TEST(CollisionShapesTest, RectangleIncludesItsEdges)
{
    const CollisionShapeRectangle rectangle(Eigen::Vector2f(1, 2));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        Eigen::Vector2f point;
        bool hit;
    };
    // The size is given as half extents around the origin, so (1, -2) is a corner. Comparisons
    // with NaN are false: a test for being inside rejects NaN, while one for being outside would
    // let it through.
    const Row rows[] = { { { 1, -2 }, true }, { { 0, 0 }, true }, { { -1, 2 }, true }, { { 1.0001f, 0 }, false },
        { { 0, -2.0001f }, false }, { { nan, 0 }, false }, { { 0, nan }, false } };
    for (const Row& row : rows) {
        const auto hit = rectangle.intersect(row.point);
        EXPECT_EQ(bool(hit), row.hit) << row.point.transpose();
        if (hit) {
            EXPECT_EQ(hit->point, row.point);
            EXPECT_FALSE(hit->surface);
        }
    }
}

TEST(CollisionShapesTest, RayHelpers)
{
    const auto behind = intersectRayPlane(
        Eigen::Vector3f(0, 0, 0), Eigen::Vector3f(0, 0, 3), Eigen::Vector3f(0, 0, 2), Eigen::Vector3f(0, 0, 1));
    ASSERT_TRUE(behind);
    // The arguments are plane point, plane normal, ray origin and ray direction. From z 2 going
    // up, the plane at z 0 lies at t = -2, and the normal's length of 3 cancels out.
    EXPECT_FLOAT_EQ(behind->first, -2.f);
    EXPECT_TRUE(behind->second.isZero());
    EXPECT_FALSE(intersectRayPlane(
        Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitZ(), Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitX()));

    const Ray outside { Eigen::Vector3f(0, 0, 5), Eigen::Vector3f(0, 0, -1) };
    const auto t = intersectRaySphere(outside, Eigen::Vector3f::Zero(), 2.f);
    ASSERT_TRUE(t);
    // Entry and exit lie at 5 - 2 = 3 and 5 + 2 = 7.
    EXPECT_FLOAT_EQ(t->first, 3.f);
    EXPECT_FLOAT_EQ(t->second, 7.f);
    EXPECT_TRUE(nearestRaySphereHit(outside, Eigen::Vector3f::Zero(), 2.f)->isApprox(Eigen::Vector3f(0, 0, 2)));
    EXPECT_TRUE(farRaySphereHit(outside, Eigen::Vector3f::Zero(), 2.f)->isApprox(Eigen::Vector3f(0, 0, -2)));
    // From inside, the nearest hit is the exit point.
    const Ray inside { Eigen::Vector3f(0, 0, 1), Eigen::Vector3f(0, 0, -1) };
    // The sphere is crossed at t = -1 and t = 3; the first is behind the origin, so the second is
    // taken.
    EXPECT_TRUE(nearestRaySphereHit(inside, Eigen::Vector3f::Zero(), 2.f)->isApprox(Eigen::Vector3f(0, 0, -2)));
    // A sphere wholly behind the origin, and one the ray passes by.
    const Ray away { Eigen::Vector3f(0, 0, 5), Eigen::Vector3f(0, 0, 1) };
    // Both crossings, at t = -7 and t = -3, are behind the origin, so neither helper has a hit to
    // return.
    EXPECT_FALSE(nearestRaySphereHit(away, Eigen::Vector3f::Zero(), 2.f));
    EXPECT_FALSE(farRaySphereHit(away, Eigen::Vector3f::Zero(), 2.f));
    EXPECT_FALSE(
        intersectRaySphere(Ray { Eigen::Vector3f(3, 0, 5), Eigen::Vector3f(0, 0, -1) }, Eigen::Vector3f::Zero(), 2.f));
}

} // namespace
