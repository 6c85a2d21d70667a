/*
 * Builds small entity worlds and checks what the collision system's ray, point and pixel queries
 * return for them, along with the mask filters, the camera lookup and the projection helpers they
 * go with. Each fixture test adds entities made of a mask, a transform and a shape handle, or a
 * camera, to one world, then queries that world directly with no update step in between. Depths
 * are chosen so that an entity which ought to be skipped would otherwise come first, and a broken
 * rule therefore changes the leading result. The closest-point test is pure geometry and uses no
 * world.
 */
#include "renderer/src/Camera.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CollisionShapePlane.h"
#include "renderer/src/CollisionShapeRectangle.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>
#include <memory>

using namespace Qvx;
using namespace Qvx::ecs;
using namespace Qvx::CollisionSystem;

namespace {

// A shape that reports one fixed local hit for every ray, and records the local ray it was given.
struct FixedHitShape : CollisionShape3D
{
    explicit FixedHitShape(Eigen::Vector3f position)
        : position_(position)
    {
    }
    std::optional<SurfaceHit> intersect(const Ray& ray) const override
    {
        // The caller passes the ray already transformed into the entity's frame, so keeping a copy
        // lets a test check that transformation by itself.
        lastRay = ray;
        SurfaceHit hit;
        // Only the position is filled in, and the ray plays no part in it; a distance in the query
        // result must therefore be computed by the query from this point.
        hit.position = position_;
        return hit;
    }
    Eigen::Vector3f position_;
    // Mutable because intersect() is const in the interface and still has to record its argument.
    mutable Ray lastRay;
};

class PickingTest : public ::testing::Test
{
protected:
    // A 3D entity at `placement` whose shape is a plane through the local origin facing +z.
    ScopedEntity& addPlane(const Eigen::Matrix4f& placement, std::uint32_t bits = 0xFFFFFFFFu)
    {
        // Held through unique_ptr so that the references handed out by the add functions stay
        // valid when the vector grows and moves its elements.
        owned.push_back(std::make_unique<ScopedEntity>(world));
        ScopedEntity& entity = *owned.back();
        world.registry.emplace<Mask>(entity.entity(), bits);
        world.registry.emplace<Transform<>>(entity.entity()).local = placement;
        world.registry.emplace<Handle<CollisionShape3D>>(entity.entity(),
            Handle<CollisionShape3D>::owned(
                std::make_unique<CollisionShapePlane>(Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitZ())));
        return entity;
    }
    // The 2D counterpart of addPlane(): depth goes into the transform's separate z field while its
    // matrix is left at the default, so the rectangle is centred on the origin.
    ScopedEntity& addRectangle(float z, const Eigen::Vector2f& halfExtents, std::uint32_t bits = 0xFFFFFFFFu)
    {
        owned.push_back(std::make_unique<ScopedEntity>(world));
        ScopedEntity& entity = *owned.back();
        world.registry.emplace<Mask>(entity.entity(), bits);
        world.registry.emplace<Transform2D>(entity.entity()).z = z;
        world.registry.emplace<Handle<CollisionShape2D>>(
            entity.entity(), Handle<CollisionShape2D>::owned(std::make_unique<CollisionShapeRectangle>(halfExtents)));
        return entity;
    }
    ScopedEntity& addCamera(bool is2D, std::uint32_t bits, Eigen::AlignedBox2i viewport, int order = 0)
    {
        owned.push_back(std::make_unique<ScopedEntity>(world));
        ScopedEntity& camera = *owned.back();
        if (is2D)
            K7Renderer::setupCamera2D(camera, bits);
        else
            K7Renderer::setupCamera3D(camera, bits);
        // The setup call has to come first, because get() needs a camera component that is already
        // there; viewport and order are then written over whatever the setup chose.
        Camera& c = world.registry.get<Camera>(camera.entity());
        c.viewport = viewport;
        c.order = order;
        return camera;
    }
    static Eigen::Matrix4f translation(float x, float y, float z)
    {
        return Eigen::Affine3f(Eigen::Translation3f(x, y, z)).matrix();
    }

    // Declared before the entities: members are destroyed in reverse order, so the scoped entities
    // go while their world still exists.
    World world;
    std::vector<std::unique_ptr<ScopedEntity>> owned;
};

TEST_F(PickingTest, RayQueryGoesToTheLocalFrameAndSortsByWorldDistance)
{
    // The farther plane is added first, so insertion order alone would give the wrong sequence.
    ScopedEntity& far = addPlane(translation(0, 0, -5));
    ScopedEntity& nearer = addPlane(translation(0, 0, 1));
    // At distance 8 this would be the nearest hit, ahead of the plane at 9, if the disabled mask
    // were ignored.
    ScopedEntity& hidden = addPlane(translation(0, 0, 2));
    world.registry.get<Mask>(hidden.entity()).enabled = false;
    addPlane(translation(0, 0, 20)); // behind the ray origin

    // Starting at z = 10 and pointing down, the ray reaches z = 1 after 9 units and z = -5 after
    // 15; the plane at z = 20 would need -10.
    const Ray ray { Eigen::Vector3f(0.5f, 0.5f, 10.f), Eigen::Vector3f(0, 0, -1) };
    const std::vector<QueryResult3D> hits = queryRay(world, ray, MaskFilter());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].entity, nearer.ref());
    EXPECT_FLOAT_EQ(hits[0].distance, 9.f);
    EXPECT_EQ(hits[1].entity, far.ref());
    EXPECT_FLOAT_EQ(hits[1].distance, 15.f);
    EXPECT_TRUE(hits[1].surface.position.isApprox(Eigen::Vector3f(0.5f, 0.5f, 0.f))); // local frame
    EXPECT_EQ(queryRayNearest(world, ray, MaskFilter())->entity, nearer.ref());

    // A disabled mask is never reported, whatever the filter.
    EXPECT_EQ(queryRay(world, ray, allBits(0)).size(), 2u);
    EXPECT_TRUE(queryRay(world, ray, anyBit(0)).empty());
    // A direction along x runs parallel to the planes and meets none, which gives an empty
    // optional.
    EXPECT_FALSE(queryRayNearest(world, Ray { ray.origin, Eigen::Vector3f(1, 0, 0) }, MaskFilter()));
}

TEST_F(PickingTest, ScaledEntityGetsAnUnnormalisedLocalRay)
{
    owned.push_back(std::make_unique<ScopedEntity>(world));
    ScopedEntity& entity = *owned.back();
    // Shared ownership lets the test read lastRay from the shape after the query has run.
    auto shape = std::make_shared<FixedHitShape>(Eigen::Vector3f(0, 0, 1));
    world.registry.emplace<Mask>(entity.entity());
    // The last diagonal element stays 1, so this is a plain scale by 2 and not a change of the
    // homogeneous coordinate.
    world.registry.emplace<Transform<>>(entity.entity()).local
        = Eigen::Vector4f(2.f, 2.f, 2.f, 1.f).asDiagonal().toDenseMatrix();
    world.registry.emplace<Handle<CollisionShape3D>>(entity.entity(), Handle<CollisionShape3D>::shared(shape));

    const auto hit = queryRayNearest(world, Ray { Eigen::Vector3f(0, 0, 10), Eigen::Vector3f(0, 0, -1) }, MaskFilter());
    ASSERT_TRUE(hit);
    // The local hit (0, 0, 1) lies at z = 2 in the world, and 10 - 2 = 8. Measured in the local
    // frame it would be 5 - 1 = 4.
    EXPECT_FLOAT_EQ(hit->distance, 8.f);
    EXPECT_EQ(hit->surface.position, Eigen::Vector3f(0, 0, 1));
    EXPECT_TRUE(shape->lastRay.origin.isApprox(Eigen::Vector3f(0, 0, 5)));
    // The inverse scale halves the direction as well as the origin. Its length is left at 0.5, so
    // a shape must not assume a unit direction.
    EXPECT_TRUE(shape->lastRay.direction.isApprox(Eigen::Vector3f(0, 0, -0.5f)));
}

TEST_F(PickingTest, EntitiesWithAnEmptyShapeHandleAreLookedThrough)
{
    // A gizmo handle whose mesh failed to load carries a borrowed null shape.
    ScopedEntity& plane = addPlane(translation(0, 0, -5));
    owned.push_back(std::make_unique<ScopedEntity>(world));
    ScopedEntity& empty3D = *owned.back();
    world.registry.emplace<Mask>(empty3D.entity());
    world.registry.emplace<Transform<>>(empty3D.entity());
    world.registry.emplace<Handle<CollisionShape3D>>(empty3D.entity(), Handle<CollisionShape3D>::borrowed(nullptr));
    const Ray ray { Eigen::Vector3f(0.5f, 0.5f, 10.f), Eigen::Vector3f(0, 0, -1) };
    const std::vector<QueryResult3D> hits = queryRay(world, ray, MaskFilter());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].entity, plane.ref());

    ScopedEntity& rectangle = addRectangle(1.f, Eigen::Vector2f(1.f, 1.f));
    owned.push_back(std::make_unique<ScopedEntity>(world));
    ScopedEntity& empty2D = *owned.back();
    world.registry.emplace<Mask>(empty2D.entity());
    // Above the rectangle at z = 1, so this entity would be listed first if its null shape were
    // not passed over.
    world.registry.emplace<Transform2D>(empty2D.entity()).z = 2.f;
    world.registry.emplace<Handle<CollisionShape2D>>(empty2D.entity(), Handle<CollisionShape2D>::borrowed(nullptr));
    const auto points = queryPoint(world, Eigen::Vector3f(0.f, 0.f, 10.f), MaskFilter());
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].entity, rectangle.ref());
}

TEST_F(PickingTest, PointQueryPutsTheNearerDepthFirst)
{
    ScopedEntity& low = addRectangle(1.f, Eigen::Vector2f(1, 1));
    ScopedEntity& high = addRectangle(2.f, Eigen::Vector2f(1, 1));
    ScopedEntity& moved = addRectangle(3.f, Eigen::Vector2f(1, 1));
    // Column 2 of the matrix holds the translation. Being the topmost at z = 3, this rectangle
    // would lead the list if its offset were ignored.
    world.registry.get<Transform2D>(moved.entity()).local(0, 2) = 5.f; // spans x 4..6 now

    const std::vector<QueryResult2D> hits = queryPoint(world, Eigen::Vector3f(0.5f, 0.5f, 10.f), MaskFilter());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].entity, high.ref());
    // Distance in a point query is the depth difference: 10 - 2 = 8 here and 10 - 1 = 9 for the
    // lower one.
    EXPECT_FLOAT_EQ(hits[0].distance, 8.f);
    EXPECT_EQ(hits[1].entity, low.ref());
    EXPECT_FLOAT_EQ(hits[1].distance, 9.f);
    EXPECT_EQ(hits[0].hit.point, Eigen::Vector2f(0.5f, 0.5f));
    EXPECT_FALSE(hits[0].hit.surface);

    // In the moved rectangle's frame x is 5.9 - 5 = 0.9, and y = -1 lies exactly on the edge,
    // which counts as inside.
    const auto shifted = queryPointNearest(world, Eigen::Vector3f(5.9f, -1.f, 10.f), MaskFilter());
    ASSERT_TRUE(shifted);
    EXPECT_EQ(shifted->entity, moved.ref());
    EXPECT_TRUE(shifted->hit.point.isApprox(Eigen::Vector2f(0.9f, -1.f)));
}

TEST_F(PickingTest, PickIsTwoDimensionalExactlyWhenTheViewerHasATransform2D)
{
    const Eigen::AlignedBox2i viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(100, 100));
    // Both kinds of content under the centre pixel.
    ScopedEntity& plane = addPlane(translation(0, 0, -3));
    ScopedEntity& rectangle = addRectangle(0.f, Eigen::Vector2f(1, 1));

    ScopedEntity& viewer3D = addCamera(false, Viewer3D | Scene3D, viewport);
    world.registry.get<Camera>(viewer3D.entity()).setProjection(K7Renderer::makePerspective(1.f, 1.f, 0.1f, 100.f));
    const auto pick3D = pick(viewer3D, QPoint(50, 50), 0xFFFFFFFFu);
    ASSERT_TRUE(pick3D);
    // The index of the result variant tells the kinds apart: 0 holds a 2D result, 1 a 3D one.
    EXPECT_EQ(pick3D->which(), 1);
    EXPECT_EQ(entityOf(*pick3D), plane.ref());
    // The ray starts on the near plane at 0.1 and not at the eye, so the plane 3 units away is hit
    // at 2.9.
    EXPECT_NEAR(boost::get<QueryResult3D>(*pick3D).distance, 2.9f, 1e-4f);

    ScopedEntity& viewer2D = addCamera(true, Viewer2D | Scene2D, viewport);
    world.registry.get<Camera>(viewer2D.entity()).setProjection(K7Renderer::makeOrthographic(-2, 2, -2, 2, 0, 1));
    const std::vector<QueryResult> picked = pickAll(viewer2D, QPoint(50, 50), 0xFFFFFFFFu);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].which(), 0);
    EXPECT_EQ(entityOf(picked[0]), rectangle.ref());
    // Pixel (0, 0) is the world point (-2, 2): outside the rectangle.
    EXPECT_TRUE(pickAll(viewer2D, QPoint(0, 0), 0xFFFFFFFFu).empty());

    // Bits 0, or a viewer whose own bits are 0, pick nothing.
    EXPECT_FALSE(pick(viewer3D, QPoint(50, 50), 0));
    world.registry.get<Mask>(viewer3D.entity()).bits = 0;
    EXPECT_FALSE(pick(viewer3D, QPoint(50, 50), 0xFFFFFFFFu));
    // The filter needs a bit shared with the viewer and one with the given bits.
    world.registry.get<Mask>(viewer3D.entity()).bits = Scene3D;
    // With 64 given, the plane shares Scene3D with the viewer and 64 with the argument, so it
    // passes. With 128 the second condition fails although the first still holds.
    world.registry.get<Mask>(plane.entity()).bits = Scene3D | 64;
    EXPECT_TRUE(pick(viewer3D, QPoint(50, 50), 64));
    EXPECT_FALSE(pick(viewer3D, QPoint(50, 50), 128));
}

TEST_F(PickingTest, CamerasAtIncludesTheMaxEdgeAndSortsByOrder)
{
    const Eigen::AlignedBox2i viewport(Eigen::Vector2i(10, 20), Eigen::Vector2i(110, 220));
    ScopedEntity& zero = addCamera(false, Viewer3D, viewport, 0);
    ScopedEntity& five = addCamera(true, Viewer3D, viewport, 5);
    ScopedEntity& minusThree = addCamera(true, Viewer3D, viewport, -3);
    // A default-constructed box is empty and contains no pixel, so this camera is left out despite
    // having the highest order.
    ScopedEntity& neverSet = addCamera(true, Viewer3D, Eigen::AlignedBox2i(), 9);
    ScopedEntity& otherViewer = addCamera(true, Viewer2D, viewport, 7);
    ScopedEntity& disabled = addCamera(true, Viewer3D, viewport, 8);
    world.registry.get<Mask>(disabled.entity()).enabled = false;
    (void)neverSet;
    (void)otherViewer;

    // The pixel is the viewport's maximum corner. Higher orders come first, and five is listed
    // although it is a 2D camera: the mask bits select, not the kind of camera.
    EXPECT_EQ(camerasAt(world, QPoint(110, 220), Viewer3D),
        (std::vector<EntityRef> { five.ref(), zero.ref(), minusThree.ref() }));
    EXPECT_EQ(camerasAt(world, QPoint(10, 20), Viewer3D).size(), 3u);
    EXPECT_TRUE(camerasAt(world, QPoint(111, 100), Viewer3D).empty());
    EXPECT_TRUE(camerasAt(world, QPoint(50, 19), Viewer3D).empty());
}

TEST_F(PickingTest, MaskFilters)
{
    struct Row
    {
        MaskFilter filter;
        std::uint32_t bits;
        bool accepted;
    };
    // A filter for all bits needs the complete set: 4 fails against 12, while 13 passes because
    // extra bits do no harm. Asking for all of zero bits accepts everything, and asking for any of
    // zero bits accepts nothing.
    const Row rows[] = {
        { allBits(0), 0, true },
        { allBits(64), 0xFFFFFFFFu, true },
        { allBits(256), 0xFFFFFFFFu, true },
        { allBits(12), 4, false },
        { allBits(12), 12 | 1, true },
        { anyBit(0), 0xFFFFFFFFu, false },
        { anyBit(12), 8, true },
        { anyBit(12), 3, false },
        { anyBitOfBoth(6, 64), 4 | 64, true },
        { anyBitOfBoth(6, 64), 4, false },
        { anyBitOfBoth(6, 64), 64, false },
    };
    for (const Row& row : rows) {
        Mask mask(row.bits);
        mask.enabled = false; // the filters ignore it: the queries test it first
        // The streamed bits show which row failed, since the loop reports the same source line for
        // all of them.
        EXPECT_EQ(row.filter(mask), row.accepted) << row.bits;
    }
}

TEST(ClosestPointsTest, LinesAndParallelCases)
{
    // The first line is the x axis and the second runs along z through (3, 1, -2). They are
    // closest at x = 3, and the second needs t2 = 2 to climb from z = -2 to 0.
    const auto points = closestPointsOfLines(
        Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitX(), Eigen::Vector3f(3, 1, -2), Eigen::Vector3f::UnitZ());
    ASSERT_TRUE(points);
    EXPECT_FLOAT_EQ(points->t1, 3.f);
    EXPECT_TRUE(points->point1.isApprox(Eigen::Vector3f(3, 0, 0)));
    EXPECT_FLOAT_EQ(points->t2, 2.f);
    EXPECT_TRUE(points->point2.isApprox(Eigen::Vector3f(3, 1, 0)));

    EXPECT_FALSE(closestPointsOfLines(
        Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitX(), Eigen::Vector3f(0, 1, 0), Eigen::Vector3f::UnitX()));
    // Opposite directions have a dot product of -1, so the parallel test has to work on its
    // absolute value.
    EXPECT_FALSE(closestPointsOfLines(
        Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitX(), Eigen::Vector3f(0, 1, 0), -Eigen::Vector3f::UnitX()));
    // Just inside the limit: |h| = cos(1e-3) ~ 0.9999995 still counts as crossing.
    const Eigen::Vector3f tilted(std::cos(1e-3f), std::sin(1e-3f), 0.f);
    EXPECT_TRUE(
        closestPointsOfLines(Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitX(), Eigen::Vector3f(0, 0, 1), tilted));
}

TEST_F(PickingTest, UnprojectUsesTheViewportCornersAndProjectRoundTrips)
{
    const Eigen::AlignedBox2i viewport(Eigen::Vector2i(10, 20), Eigen::Vector2i(210, 120));
    ScopedEntity& camera = addCamera(false, Viewer3D, viewport);
    // With an identity projection and placement, unproject returns the device point itself.
    EXPECT_EQ(unproject(QPoint(10, 20), 0.f, camera), Eigen::Vector4f(-1, 1, -1, 1));
    // Device y points up while pixel y points down, so the largest pixel y maps to -1. Depth 0 to
    // 1 is stretched to device z from -1 to 1.
    EXPECT_EQ(unproject(QPoint(210, 120), 1.f, camera), Eigen::Vector4f(1, -1, 1, 1));
    EXPECT_EQ(unproject(QPoint(110, 70), 0.5f, camera), Eigen::Vector4f(0, 0, 0, 1));

    Camera& c = world.registry.get<Camera>(camera.entity());
    c.setProjection(K7Renderer::makePerspective(0.8f, 2.f, 0.5f, 50.f));
    // The axis is normalised because AngleAxis expects a unit vector; otherwise the matrix would
    // not be a pure rotation.
    world.registry.get<Transform<>>(camera.entity()).local
        = (Eigen::Translation3f(1, 2, 8) * Eigen::AngleAxisf(0.3f, Eigen::Vector3f(1, 1, 0).normalized())).matrix();
    for (const QPoint& pixel : { QPoint(10, 20), QPoint(57, 99), QPoint(209, 21), QPoint(150, 80) }) {
        for (float depth : { 0.f, 0.25f, 0.9f }) {
            const Eigen::Vector4f world4 = unproject(pixel, depth, camera);
            // Under a perspective projection the unprojected point comes back with w other than 1,
            // so it is divided by w to get the actual world position first.
            const ProjectedPoint back = project(world4 / world4.w(), camera);
            EXPECT_EQ(back.x, pixel.x());
            EXPECT_EQ(back.y, pixel.y());
            EXPECT_NEAR(back.depth, depth, 1e-4f);
        }
        const Ray ray = cameraRay(pixel, camera);
        EXPECT_NEAR(ray.direction.norm(), 1.f, 1e-6f);
        const Eigen::Vector4f nearPoint = unproject(pixel, 0.f, camera);
        // A camera ray begins where its pixel meets the near plane, that is at the unprojected
        // point of depth 0.
        EXPECT_TRUE(ray.origin.isApprox(nearPoint.head<3>() / nearPoint.w(), 1e-5f));
    }
}

} // namespace
