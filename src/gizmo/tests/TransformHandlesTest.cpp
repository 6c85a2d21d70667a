// The scale, rotate, centre and surface handles of the transform gizmo, dragged through the orthographic
// camera on +z in which a pixel is 0.01 world units: refused presses, factors and angles measured from the
// press, snapping, object versus world space, the clamps, and the trackball's and surface placer's frames.

#include "GizmoTestSupport.h"
#include "gizmo/src/BackHemisphereShape3D.h"
#include "gizmo/src/BiScaleHandle3D.h"
#include "gizmo/src/CentralRotate3D.h"
#include "gizmo/src/CentreHandles.h"
#include "gizmo/src/HandleFunctions.h"
#include "gizmo/src/PlaceOnMesh.h"
#include "gizmo/src/RotateHandle3D.h"
#include "gizmo/src/ScaleHandle3D.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/CollisionShapePlane.h"
#include "renderer/src/Handle.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx {
namespace {

using HandleFixture = GizmoTest::HandleFixture;

// The second field is the snap step: with 0 a drag follows the pointer continuously, and tests
// that want snapping build their own context with a positive step.
const DragContext kObject { ObjectSpace, 0.f };
const DragContext kWorld { WorldSpace, 0.f };

// A positive angle turns counter-clockwise as the camera on +z sees it, so x goes to y. The tests
// use it both to build start rotations and as the expected result of a turn.
Eigen::Matrix3f turnAboutZ(float angle)
{
    return Eigen::AngleAxisf(angle, Eigen::Vector3f::UnitZ()).toRotationMatrix();
}

// The factor is 1 plus the distance dragged along the axis in world units, not the ratio of the
// two distances from the centre. Pressed at 0.5 and dragged to 0.7, the handle gives 1.2, where a
// ratio would give 1.4.
TEST_F(HandleFixture, TheAxisScalerRefusesPressesNearTheCentreAndScalesByTheDraggedDistance)
{
    ScaleHandle3D handle(world, pair, Eigen::Matrix4f::Identity(), 0);
    EXPECT_EQ(handle.action(), Scale);
    // The press meets the axis at t = 0.005, then 0.01, from the origin the start translation sets.
    Transform3D near;
    near.translation = Eigen::Vector3f(-0.005f, 0.f, 0.f);
    EXPECT_FALSE(handle.press(centre, camera(), near, kObject));
    Transform3D atLimit;
    // The limit itself still counts as a hit: 0.01 is accepted where 0.005 was not.
    atLimit.translation = Eigen::Vector3f(-0.01f, 0.f, 0.f);
    EXPECT_TRUE(handle.press(centre, camera(), atLimit, kObject));
    Transform3D behind;
    // Here t is -0.5, far beyond the limit in magnitude, so it is the sign alone that makes the
    // press fail.
    behind.translation = Eigen::Vector3f(0.5f, 0.f, 0.f);
    EXPECT_FALSE(handle.press(centre, camera(), behind, kObject)) << "the negative side of the axis";

    // Object space: the press-time component, kept at a magnitude of 0.001 and its sign, times the factor.
    const QPoint onAxis = centre + QPoint(50, 0);
    // Worked rows: 20 pixels are 0.2, so 2 x 1.2 = 2.4. A start of 0.0002 is first raised to
    // 0.001, giving 0.0012. With step 0.1, 24 pixels snap to 0.2 and 26 to 0.3. Dragging back 150
    // pixels gives 1 - 1.5 = -0.5, so the scale passes through zero and mirrors to -1.
    const struct
    {
        float startScale;
        int pixels;
        float step;
        float expected;
    } table[] = { { 2.f, 20, 0.f, 2.4f }, { 2.f, 0, 0.f, 2.f }, { 0.0002f, 20, 0.f, 0.0012f }, { -2.f, 20, 0.f, -2.4f },
        { 2.f, 24, 0.1f, 2.4f }, { 2.f, 26, 0.1f, 2.6f }, { 2.f, -150, 0.f, -1.f } };
    for (const auto& row : table) {
        Transform3D start;
        start.scale = Eigen::Vector3f(row.startScale, 3.f, 4.f);
        ASSERT_TRUE(handle.press(onAxis, camera(), start, kObject));
        // The 9 pixels across the axis must not change the result, since only movement along the
        // axis counts.
        const Transform3D scaled
            = handle.drag(onAxis + QPoint(row.pixels, 9), camera(), start, DragContext { ObjectSpace, row.step });
        EXPECT_NEAR(scaled.scale.x(), row.expected, 1e-5f) << row.startScale << " by " << row.pixels << " pixels";
        // The other two components, the translation and the rotation are compared exactly: an
        // object-space drag has to hand them through untouched, not rebuild them from a matrix.
        EXPECT_EQ(scaled.scale.tail<2>(), Eigen::Vector2f(3.f, 4.f));
        EXPECT_EQ(scaled.translation, start.translation);
        EXPECT_EQ(scaled.rotation, start.rotation);
        handle.release(camera(), start, kObject);
    }

    // World space scales along world x: for an object turned a quarter about z that is its local y.
    Transform3D turned;
    // The quarter turn takes local y to world -x, so a world x factor acts on the second scale
    // component: 50 pixels give 1.5, and 3 x 1.5 = 4.5.
    turned.rotation = turnAboutZ(float(M_PI / 2));
    turned.scale = Eigen::Vector3f(2.f, 3.f, 4.f);
    ASSERT_TRUE(handle.press(onAxis, camera(), turned, kWorld));
    const Transform3D worldScaled = handle.drag(onAxis + QPoint(50, 0), camera(), turned, kWorld);
    // Only magnitudes are compared here; the matrix comparison that follows covers the signs
    // together with the rotation.
    EXPECT_TRUE(worldScaled.scale.cwiseAbs().isApprox(Eigen::Vector3f(2.f, 4.5f, 4.f), 1e-4f))
        << worldScaled.scale.transpose();
    EXPECT_TRUE(toMatrix(worldScaled).isApprox(toMatrix(scaleInWorldAxes(turned, Eigen::Vector3f(1.5f, 1, 1)))));
    // The axis scaler keeps its own world-space component at a magnitude of 0.001.
    Transform3D tiny;
    tiny.scale = Eigen::Vector3f(0.0002f, 1.f, 1.f);
    ASSERT_TRUE(handle.press(onAxis, camera(), tiny, kWorld));
    const Transform3D clamped = handle.drag(onAxis + QPoint(50, 0), camera(), tiny, kWorld);
    // In world space the limit applies after the scaling: 0.0002 x 1.5 = 0.0003 is raised to
    // 0.001. Raising the start first, as in object space, would give 0.0015, which the tolerance
    // rules out.
    EXPECT_NEAR(clamped.scale.x(), 0.001f, 1e-7f) << clamped.scale.transpose();
}

// A ray parallel to the scaling line has no single nearest point on it, so no distance can be
// measured. The press is refused, and a drag that follows anyway must return the start transform
// exactly, with no NaN or jump.
TEST_F(HandleFixture, ScalersGiveThePressTransformForARayAlongTheirAxisOrDiagonal)
{
    ScaleHandle3D alongView(world, pair, Eigen::Matrix4f::Identity(), 2);
    Transform3D start;
    start.scale = Eigen::Vector3f(2.f, 3.f, 4.f);
    EXPECT_FALSE(alongView.press(centre, camera(), start, kObject));
    EXPECT_EQ(alongView.drag(centre + QPoint(30, 30), camera(), start, kObject), start);
    // The space is cast from a bare number instead of being one of the two named contexts, and the
    // start transform must come back here too.
    EXPECT_EQ(
        alongView.drag(centre + QPoint(30, 30), camera(), start, DragContext { ManipulationSpace(3), 0.f }), start);

    // The plane scaler of x (plane yz) has its diagonal (0, 1, 1) / sqrt 2; turned so that it points along
    // the view, every ray runs along it.
    BiScaleHandle3D plane(world, pair, pair, Eigen::Matrix4f::Identity(), 0);
    Transform3D tilted = start;
    // The turn takes (0, 1, 1) / sqrt 2 to (0, 0, 1). The object context matters, because the
    // diagonal has to turn with the object to end up along the view.
    tilted.rotation = Eigen::AngleAxisf(float(M_PI / 4), Eigen::Vector3f::UnitX()).toRotationMatrix();
    EXPECT_FALSE(plane.press(centre + QPoint(20, 20), camera(), tilted, kObject));
    EXPECT_EQ(plane.drag(centre + QPoint(40, 10), camera(), tilted, kObject), tilted);
}

// One distance along the diagonal drives both axes of the plane with the same factor, 1 plus that
// distance. Index 2 names the axis left out, so the handle scales x and y, and its two bars wear
// the colours of those axes.
TEST_F(HandleFixture, ThePlaneScalerScalesBothAxesAlongTheDiagonalAndDoesNotClampInWorldSpace)
{
    BiScaleHandle3D handle(world, pair, pair, Eigen::Matrix4f::Identity(), 2);
    EXPECT_EQ(handle.action(), Scale);
    EXPECT_EQ(handle.bar(0).fillColor(), axisColor(0, 0));
    EXPECT_EQ(handle.bar(1).fillColor(), axisColor(0, 1));
    EXPECT_FALSE(handle.press(centre, camera(), Transform3D(), kObject)) << "the centre";
    // Pixel y grows downwards, so this offset is the point (-0.3, -0.3), on the negative half of
    // the diagonal.
    EXPECT_FALSE(handle.press(centre + QPoint(-30, 30), camera(), Transform3D(), kObject)) << "behind the centre";

    // Pixel (150, 50) is the point (0.5, 0.5): t = 0.7071 along (1, 1, 0) / sqrt 2.
    const QPoint onDiagonal = centre + QPoint(50, -50);
    Transform3D start;
    start.scale = Eigen::Vector3f(0.0002f, -2.f, 4.f);
    ASSERT_TRUE(handle.press(onDiagonal, camera(), start, kObject));
    // The pointer moves by (0.1, 0.1) in world units, which is 0.1414 along the diagonal, so the
    // factor is 1.1414.
    const float factor = 1.f + std::sqrt(2.f) * 0.1f;
    const Transform3D scaled = handle.drag(onDiagonal + QPoint(10, -10), camera(), start, kObject);
    // In object space each component is limited before it is multiplied: 0.0002 becomes 0.001 and
    // keeps the small size from sticking near zero, while -2 is large enough to pass unchanged and
    // keeps its sign.
    EXPECT_NEAR(scaled.scale.x(), 0.001f * factor, 1e-6f);
    EXPECT_NEAR(scaled.scale.y(), -2.f * factor, 1e-4f);
    EXPECT_EQ(scaled.scale.z(), 4.f);
    const Transform3D snapped
        = handle.drag(onDiagonal + QPoint(10, -10), camera(), start, DragContext { ObjectSpace, 0.1f });
    EXPECT_NEAR(snapped.scale.y(), -2.2f, 1e-5f) << "0.1414 snaps to 0.1";
    Transform3D plain;
    plain.scale = Eigen::Vector3f(0.5f, 0.5f, 1.f);
    ASSERT_TRUE(handle.press(onDiagonal, camera(), plain, kObject));
    // Distance 0 gives a factor of exactly 1, and 0.5 is above the lower limit, so the result can
    // be compared exactly.
    EXPECT_EQ(handle.drag(onDiagonal, camera(), plain, kObject), plain) << "back at the press point";

    // World space: 0.0002 x 1.14 stays below 0.001, unclamped.
    Transform3D tiny;
    tiny.scale = Eigen::Vector3f(0.0002f, 0.0002f, 1.f);
    ASSERT_TRUE(handle.press(onDiagonal, camera(), tiny, kWorld));
    const Transform3D small = handle.drag(onDiagonal + QPoint(10, -10), camera(), tiny, kWorld);
    // The expected size is about 0.00023. The tolerance of 1e-7 is fine enough to tell it from a
    // value raised to 0.001.
    EXPECT_NEAR(std::fabs(small.scale.x()), 0.0002f * factor, 1e-7f) << small.scale.transpose();
    EXPECT_NEAR(std::fabs(small.scale.y()), 0.0002f * factor, 1e-7f);
    handle.release(camera(), plain, kWorld);
}

// The pointer's movement is projected on the tangent at the press point, and that length is read
// directly as radians. It is not divided by the press radius: 0.3 at radius 0.5 turns by 0.3, not
// 0.6.
TEST_F(HandleFixture, TheRingTurnsByTheTangentDistanceAndSnapsToTheAngleStep)
{
    RotateHandle3D ring(world, pair, Eigen::Matrix4f::Identity(), 2);
    EXPECT_EQ(ring.action(), Rotate);
    EXPECT_EQ(ring.mesh().fillColor(), axisColor(0, 2));
    // At the centre the radius vector r is zero, so z x r is zero too and gives no direction to
    // measure along.
    EXPECT_FALSE(ring.press(centre, camera(), Transform3D(), kObject)) << "the centre has no tangent";
    RotateHandle3D edgeOn(world, pair, Eigen::Matrix4f::Identity(), 0);
    // The ring about x lies in the plane x = 0, and a view ray at x = 0.3 runs parallel to it
    // without meeting it.
    EXPECT_FALSE(edgeOn.press(centre + QPoint(30, 0), camera(), Transform3D(), kObject)) << "a plane along the view";

    // Pressed at (0.5, 0, 0): the tangent z x r is +y, so dragging up turns counter-clockwise about z.
    const QPoint onRing = centre + QPoint(50, 0);
    Transform3D start;
    start.translation = Eigen::Vector3f(0.f, 0.f, 0.f);
    start.scale = Eigen::Vector3f(2.f, 3.f, 4.f);
    ASSERT_TRUE(ring.press(onRing, camera(), start, kObject));
    // Half of the pi/4 step is about 0.393, so 30 pixels (0.3) round down to no turn while 40
    // pixels (0.4) round up to a full step, in either direction.
    const struct
    {
        int pixels;
        float step, angle;
    } table[] = { { 30, 0.f, 0.3f }, { 30, float(M_PI / 4), 0.f }, { 40, float(M_PI / 4), float(M_PI / 4) },
        { -40, float(M_PI / 4), -float(M_PI / 4) } };
    for (const auto& row : table) {
        // The 7 pixels sideways run along the radius, at right angles to the tangent, and must add
        // nothing to the angle.
        const Transform3D turned
            = ring.drag(onRing + QPoint(7, -row.pixels), camera(), start, DragContext { ObjectSpace, row.step });
        EXPECT_TRUE(turned.rotation.isApprox(turnAboutZ(row.angle), 1e-4f)) << row.pixels << " pixels:\n"
                                                                            << turned.rotation;
        EXPECT_EQ(turned.scale, start.scale);
        EXPECT_EQ(turned.translation, start.translation);
    }
    // The rotation goes on the left of the press rotation.
    Transform3D tilted = start;
    // The earlier rows start from the identity, where left and right products agree. A start
    // tilted about x makes the two orders differ.
    tilted.rotation = Eigen::AngleAxisf(0.2f, Eigen::Vector3f::UnitX()).toRotationMatrix();
    ASSERT_TRUE(ring.press(onRing, camera(), tilted, kWorld));
    EXPECT_TRUE(ring.drag(onRing + QPoint(0, -30), camera(), tilted, kWorld)
                    .rotation.isApprox(turnAboutZ(0.3f) * tilted.rotation, 1e-4f));
    // Release forgets the press, so the next drag has nothing to measure from and returns the
    // transform it was given.
    ring.release(camera(), tilted, kWorld);
    EXPECT_EQ(ring.drag(onRing, camera(), tilted, kWorld), tilted) << "no drag without a press";

    // The four copies of the quarter close the ring about the handle's y axis.
    Eigen::Matrix4f gizmo = Eigen::Matrix4f::Identity();
    // The gizmo matrix only translates, so replacing its rotation block gives the gizmo matrix
    // times the quarter turn. All four copies therefore stay centred at x = 1 instead of circling
    // the origin.
    gizmo(0, 3) = 1.f;
    ring.setGizmoMatrix(gizmo);
    EXPECT_EQ(component<ecs::Transform<>>(ring.entity())->local, gizmo);
    for (int k = 0; k < 4; ++k) {
        Eigen::Matrix4f expected = gizmo;
        expected.block<3, 3>(0, 0)
            = Eigen::AngleAxisf(float(k) * float(M_PI / 2), Eigen::Vector3f::UnitY()).toRotationMatrix();
        EXPECT_TRUE(component<ecs::Transform<>>(ring.ringEntity(k))->local.isApprox(expected, 1e-6f)) << k;
        EXPECT_TRUE(component<ecs::Handle<K7Renderer::Renderable>>(ring.ringEntity(k)));
    }
    // Disabling has to reach the copies as well as the main entity, since each carries its own
    // mask; the last copy stands for them here.
    ring.setEnabled(false);
    EXPECT_FALSE(component<ecs::Mask>(ring.entity())->enabled);
    EXPECT_FALSE(component<ecs::Mask>(ring.ringEntity(3))->enabled);
}

// The press and drag points are taken as directions from the sphere's centre, and the object turns
// by the shortest arc from one to the other.
TEST_F(HandleFixture, TheTrackballTurnsByTheShortestArcAndKeepsTurningOffItsSphere)
{
    CentralRotate3D trackball(world);
    EXPECT_EQ(trackball.action(), Rotate);
    const auto* shape = component<ecs::Handle<CollisionShape3D>>(trackball.entity());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->which(), 1) << "the trackball owns its sphere";
    trackball.setGizmoMatrix(Eigen::Matrix4f::Identity());
    EXPECT_EQ(
        component<ecs::Transform<>>(trackball.entity())->local.diagonal(), Eigen::Vector4f(0.52f, 0.52f, 0.52f, 1.f));
    // 60 pixels are 0.6, outside the radius of 0.52.
    EXPECT_FALSE(trackball.press(centre + QPoint(60, 0), camera(), Transform3D(), kObject)) << "off the sphere";

    Transform3D start;
    start.scale = Eigen::Vector3f(2.f, 3.f, 4.f);
    // The press meets the sphere at its front, (0, 0, 0.52). Moving to x = 0.26 gives asin(0.26 /
    // 0.52) = 30 degrees, and z x x gives +y as the axis.
    ASSERT_TRUE(trackball.press(centre, camera(), start, kObject));
    // Pixel +26 meets the sphere of radius 0.52 at x = 0.26: 30 degrees about +y.
    const Transform3D turned = trackball.drag(centre + QPoint(26, 0), camera(), start, kObject);
    EXPECT_TRUE(turned.rotation.isApprox(
        Eigen::AngleAxisf(float(M_PI / 6), Eigen::Vector3f::UnitY()).toRotationMatrix(), 1e-4f))
        << turned.rotation;
    EXPECT_EQ(turned.scale, start.scale);
    // The ray at x = 1 misses the sphere, and its point nearest the centre is (1, 0, 0), a quarter
    // turn from the press direction. The step of 1 would round 1.571 to 2, so the result also
    // shows that the step is ignored.
    const Transform3D off = trackball.drag(centre + QPoint(100, 0), camera(), start, DragContext { ObjectSpace, 1.f });
    EXPECT_TRUE(
        off.rotation.isApprox(Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitY()).toRotationMatrix(), 1e-4f))
        << "the nearest ray point, never snapped:\n"
        << off.rotation;
    // Turns are measured from the press and do not build up over drags, so going back to the press
    // pixel undoes them. Both directions coincide here, and the arc must come out as no turn, not
    // NaN.
    EXPECT_TRUE(trackball.drag(centre, camera(), start, kObject).rotation.isApprox(start.rotation, 1e-6f));
    trackball.setHighlight(1);
    trackball.release(camera(), start, kObject);
}

// The shape reports the far crossing of ray and sphere with the outward normal there. In uv, x is
// the angle between the normal and +z, and y behaves like atan(n.y / n.x).
TEST(BackHemisphereShape, ReportsWhereTheRayLeavesTheSphere)
{
    const BackHemisphereShape3D sphere(Eigen::Vector3f::Zero(), 1.f);
    // The direction has length 2 on purpose: the reported position must still lie on the unit
    // sphere, at the exit z = -1 and not the entry z = 1.
    const auto through = sphere.intersect(Ray { Eigen::Vector3f(0, 0, 5), Eigen::Vector3f(0, 0, -2) });
    ASSERT_TRUE(through);
    EXPECT_TRUE(through->position.isApprox(Eigen::Vector3f(0, 0, -1)));
    EXPECT_TRUE(through->normal.isApprox(Eigen::Vector3f(0, 0, -1)));
    EXPECT_NEAR(through->uv.x(), float(M_PI), 1e-6f);
    // 0 / 0 gives NaN at the poles, so code that reads uv.y there must expect it.
    EXPECT_TRUE(std::isnan(through->uv.y())) << "n.x = n.y = 0";
    EXPECT_EQ(through->materialUid, 0u);
    EXPECT_FALSE(through->face);

    // From inside there is just one crossing ahead of the ray, and it is the one reported.
    const auto fromInside = sphere.intersect(Ray { Eigen::Vector3f::Zero(), Eigen::Vector3f(0, 1, 0) });
    ASSERT_TRUE(fromInside);
    EXPECT_TRUE(fromInside->position.isApprox(Eigen::Vector3f(0, 1, 0)));
    EXPECT_NEAR(fromInside->uv.x(), float(M_PI / 2), 1e-6f);
    // The quotient is infinite here and its sign depends on the sign of the zero, so only the
    // magnitude is checked.
    EXPECT_NEAR(std::fabs(fromInside->uv.y()), float(M_PI / 2), 1e-6f) << "n.x = 0";

    const auto side = sphere.intersect(Ray { Eigen::Vector3f(-5, 0, 0), Eigen::Vector3f(1, 0, 0) });
    ASSERT_TRUE(side);
    // The tangent points the way uv.x grows, away from +z, and the bitangent is normal x tangent,
    // here (0, 1, 0).
    EXPECT_TRUE(side->tangent.isApprox(Eigen::Vector3f(0, 0, -1)));
    EXPECT_TRUE(side->bitangent.isApprox(Eigen::Vector3f(1, 0, 0).cross(Eigen::Vector3f(0, 0, -1))));

    // Both crossings lie behind the start of this ray, so neither counts as a hit.
    EXPECT_FALSE(sphere.intersect(Ray { Eigen::Vector3f(0, 0, -5), Eigen::Vector3f(0, 0, -1) })) << "behind";
    EXPECT_FALSE(sphere.intersect(Ray { Eigen::Vector3f(0, 2, 5), Eigen::Vector3f(0, 0, -1) })) << "a miss";
}

TEST_F(HandleFixture, TheCameraPlaneMoverFollowsTheScreenAxesAndSnapsWhateverTheSpace)
{
    CameraTranslateHandle mover(world, pair);
    UniformScaleHandle scaler(world, pair);
    EXPECT_EQ(mover.action(), Translate);
    EXPECT_EQ(scaler.action(), Scale);
    EXPECT_EQ(mover.mesh().fillColor(), neutralColor(0));
    scaler.setHighlight(1);
    EXPECT_EQ(scaler.mesh().fillColor(), neutralColor(1));
    Eigen::Matrix4f gizmo = Eigen::Matrix4f::Identity();
    gizmo(1, 3) = 2.f;
    mover.setGizmoMatrix(gizmo);
    EXPECT_EQ(component<ecs::Transform<>>(mover.entity())->local, gizmo);

    Transform3D start;
    // The object is turned so that snapping along its own axes would give a different result from
    // snapping along the screen's; both spaces must nevertheless agree.
    start.rotation = turnAboutZ(0.7f);
    start.translation = Eigen::Vector3f(0.f, 0.f, -3.f);
    for (const ManipulationSpace space : { ObjectSpace, WorldSpace }) {
        ASSERT_TRUE(mover.press(centre, camera(), start, DragContext { space, 0.f }));
        // The pointer moves by (0.14, 0.26), and each screen component snaps by itself to 0.1 and
        // 0.3. The depth of -3 stays, as the movement is parallel to the screen.
        const Transform3D snapped = mover.drag(centre + QPoint(14, -26), camera(), start, DragContext { space, 0.1f });
        EXPECT_TRUE(snapped.translation.isApprox(Eigen::Vector3f(0.1f, 0.3f, -3.f), 1e-5f))
            << snapped.translation.transpose();
        // The second drag starts again from the press, so nothing of the snapped result remains in
        // it.
        const Transform3D free = mover.drag(centre + QPoint(14, -26), camera(), start, DragContext { space, 0.f });
        EXPECT_TRUE(free.translation.isApprox(Eigen::Vector3f(0.14f, 0.26f, -3.f), 1e-4f));
        EXPECT_EQ(free.rotation, start.rotation);
        mover.release(camera(), start, DragContext { space, 0.f });
    }
}

TEST_F(HandleFixture, TheUniformScalerDoublesAtFourTenthsOfTheWidthAndMirrorsBeyondTheStart)
{
    UniformScaleHandle scaler(world, pair);
    Transform3D start;
    start.scale = Eigen::Vector3f(1.f, 2.f, -3.f);
    ASSERT_TRUE(scaler.press(centre, camera(), start, DragContext { WorldSpace, 0.5f }));
    // The factor is 1 + (x - press x) / (0.4 x width), with width 200 and the press at x = 100. So
    // 180 gives 2 and 0 gives 1 - 0.5 / 0.4 = -0.25. At 20 the factor would be 0, which would
    // flatten the object for good, so the press transform is used instead.
    const struct
    {
        int x;
        float factor;
    } table[] = { { 180, 2.f }, { 100, 1.f }, { 20, 1.f }, { 0, -0.25f } };
    for (const auto& row : table) {
        // The pointer's y differs from the press and the step is 0.5, yet -0.25 comes out exactly:
        // neither height nor snapping plays a part in this handle.
        const Transform3D scaled = scaler.drag(QPoint(row.x, 40), camera(), start, DragContext { WorldSpace, 0.5f });
        EXPECT_TRUE(scaled.scale.isApprox(start.scale * row.factor, 1e-5f))
            << row.x << ": " << scaled.scale.transpose();
        EXPECT_EQ(scaled.rotation, start.rotation);
    }
    EXPECT_EQ(scaler.drag(QPoint(20, 40), camera(), start, kObject), start) << "factor 0 keeps the press transform";
    // An empty viewport gives every pointer the fraction 0: factor 1, never NaN.
    world.registry.get<ecs::Camera>(cameraEntity.entity()).viewport
        = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(0, 200));
    // Pressing again lets the start be read in the empty viewport too, so start and drag differ by
    // 0 even though the pointer moves 80 pixels.
    ASSERT_TRUE(scaler.press(centre, camera(), start, kObject));
    EXPECT_EQ(scaler.drag(QPoint(180, 40), camera(), start, kObject), start);
}

// A scene plane at z = 0 that carries every mask bit, seen by the camera on +z.
class SurfaceFixture : public HandleFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before the components that make the surface pickable
        // are added.
        HandleFixture::SetUp();
        world.registry.emplace<ecs::Mask>(surface.entity());
        world.registry.emplace<ecs::Transform<>>(surface.entity());
        // The handle takes ownership of the plane, so the test keeps no pointer to it.
        world.registry.emplace<ecs::Handle<CollisionShape3D>>(surface.entity(),
            ecs::Handle<CollisionShape3D>::owned(
                std::make_unique<CollisionShapePlane>(Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitZ())));
    }
    // As a member of the derived fixture, the entity is created after the world it refers to and
    // destroyed before it.
    ecs::ScopedEntity surface { world };
};

TEST_F(SurfaceFixture, ThePlacerPutsTheOriginOnTheSurfaceWithZAlongTheNormalAndKeepsTheGrabOffset)
{
    PlaceOnMesh placer(world, pair, Eigen::Matrix4f::Identity());
    placer.setEnabled(false); // its empty pair has no shape to pick
    EXPECT_EQ(placer.action(), Surface);
    EXPECT_EQ(placer.mesh().fillColor(), neutralColor(0));
    Transform3D start;
    start.translation = Eigen::Vector3f(0.3f, 0.2f, 1.f);
    start.rotation = Eigen::AngleAxisf(0.5f, Eigen::Vector3f(1, 1, 0).normalized()).toRotationMatrix();
    start.scale = Eigen::Vector3f(2.f, 3.f, 4.f);
    // The origin projects to (130, 80): the grab keeps that offset from the pointer.
    ASSERT_TRUE(placer.press(centre + QPoint(50, 0), camera(), start, kWorld));
    // The pointer is at pixel (170, 120); less the grab offset of 20 each way, the ray goes
    // through (150, 100), which is (0.5, 0) on the plane z = 0.
    const Transform3D placed = placer.drag(centre + QPoint(70, 20), camera(), start, kWorld);
    EXPECT_TRUE(placed.translation.isApprox(Eigen::Vector3f(0.5f, 0.f, 0.f), 1e-4f)) << placed.translation.transpose();
    EXPECT_EQ(placed.scale, start.scale);
    EXPECT_TRUE(placed.rotation.col(2).isApprox(Eigen::Vector3f::UnitZ()));
    // Columns built from a projection could lose unit length or flip handedness, so orthonormality
    // and a determinant of +1 are checked separately.
    EXPECT_TRUE((placed.rotation.transpose() * placed.rotation).isIdentity(1e-5f));
    EXPECT_NEAR(placed.rotation.determinant(), 1.f, 1e-5f);
    // X is the press X projected into the surface plane.
    Eigen::Vector3f projected = start.rotation.col(0);
    projected.z() = 0.f;
    EXPECT_TRUE(placed.rotation.col(0).isApprox(projected.normalized(), 1e-5f));

    // Off every surface that carries the place-on-mesh bit: the last placed transform stays.
    world.registry.get<ecs::Mask>(surface.entity()).bits = ecs::Scene3D;
    EXPECT_EQ(placer.drag(centre + QPoint(-30, 20), camera(), start, kWorld), placed);
    placer.release(camera(), start, kWorld);
    EXPECT_EQ(placer.drag(centre, camera(), start, kWorld), start) << "no records after the release";

    world.registry.get<ecs::Mask>(surface.entity()).enabled = false;
    EXPECT_FALSE(placer.press(centre, camera(), start, kWorld)) << "nothing under the pointer";
}

TEST_F(SurfaceFixture, ThePlacerMapsTheHitByTheSurfaceEntityAndFallsBackToAWorldAxisAlongTheNormal)
{
    // The plane tilted 45 degrees about x and lowered by 1: its world normal is (0, -0.707, 0.707).
    Eigen::Matrix4f placement = Eigen::Matrix4f::Identity();
    // Both the hit point and the normal have to pass through the entity's transform; using the
    // shape's own +z would leave the object upright on a slope.
    placement.block<3, 3>(0, 0) = Eigen::AngleAxisf(float(M_PI / 4), Eigen::Vector3f::UnitX()).toRotationMatrix();
    placement(2, 3) = -1.f;
    world.registry.get<ecs::Transform<>>(surface.entity()).local = placement;
    PlaceOnMesh placer(world, pair, Eigen::Matrix4f::Identity());
    placer.setEnabled(false);
    ASSERT_TRUE(placer.press(centre, camera(), Transform3D(), kObject));
    // The grab offset is 0, so the ray runs at y = 0.3 and meets the plane z = y - 1 at (0, 0.3,
    // -0.7). World x already lies in that plane, which is why the object keeps its X.
    const Transform3D placed = placer.drag(centre + QPoint(0, -30), camera(), Transform3D(), kObject);
    const Eigen::Vector3f normal(0.f, -std::sqrt(0.5f), std::sqrt(0.5f));
    EXPECT_TRUE(placed.rotation.col(2).isApprox(normal, 1e-5f)) << placed.rotation;
    EXPECT_NEAR((placed.translation - Eigen::Vector3f(0, 0, -1)).dot(normal), 0.f, 1e-5f) << "on the tilted plane";
    EXPECT_NEAR(placed.translation.y(), 0.3f, 1e-4f);
    EXPECT_TRUE(placed.rotation.col(0).isApprox(Eigen::Vector3f::UnitX(), 1e-5f));

    // A previous X along the normal gives way to world Y (|n.y| is not above |n.x|) or world X.
    const struct
    {
        Eigen::Vector3f normal, previous, x;
    } table[] = { { Eigen::Vector3f::UnitZ(), Eigen::Vector3f::UnitZ(), Eigen::Vector3f::UnitY() },
        { Eigen::Vector3f::UnitY(), Eigen::Vector3f(0.f, 0.995f, 0.0999f), Eigen::Vector3f::UnitX() },
        { Eigen::Vector3f::UnitX(), Eigen::Vector3f::UnitX(), Eigen::Vector3f::UnitY() } };
    for (const auto& row : table) {
        const Eigen::Matrix3f frame = surfaceFrame(row.normal, row.previous);
        EXPECT_TRUE(frame.col(0).isApprox(row.x, 1e-5f)) << row.normal.transpose() << ":\n" << frame;
        // X x Y = Z holds for right-handed frames only, so a mirrored frame would fail here.
        EXPECT_TRUE(frame.col(0).cross(frame.col(1)).isApprox(frame.col(2), 1e-5f));
    }
}

} // namespace
} // namespace Qvx
