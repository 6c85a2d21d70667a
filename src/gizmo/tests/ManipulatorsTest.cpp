// The plane and axis manipulators in a world shaped as the 3D viewer will shape it: a perspective scene camera
// (mask 6) and an overlay camera (mask 18) announced by ViewerAboutToDrawEvent, mouse events routed by the
// interactive viewport system. Hover, press, drag with and without Shift and release as a user does them;
// then one frame through the camera driver shows the handles in their colours where they project.

#include "ManipulatorTestSupport.h"
#include "gizmo/src/AxisManipulator.h"
#include "gizmo/src/PlaneManipulator.h"
#include "gizmo/src/RenderableMesh.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/InteractiveObject.h"
#include "renderer/src/InteractiveViewportSystem.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/ScopedEventConnection.h"
#include "renderer/src/Transform2D.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace Qvx {
namespace {

using GizmoTest::kHighlight;
using GizmoTest::kSize;
using ManipulatorFixture = GizmoTest::ManipulatorFixture;

// Drives the plane's arrow through a whole gesture, then checks the setters. The signal counts
// build on each other from step to step, so inserting a drag or a setter shifts the later
// expectations.
TEST_F(ManipulatorFixture, ThePlaneArrowIsHoveredDraggedAlongTheNormalAndSnapsWhileShiftIsHeld)
{
    PlaneManipulator plane(world);
    plane.setScreenSize(1.f);
    plane.setEnabled(true);
    const QPoint onArrow = pixelOf(Eigen::Vector3f(0.f, 0.f, 0.5f));
    EXPECT_FALSE(press(onArrow)) << "nothing reaches the handles before a camera";
    release(onArrow);
    // Hands the manipulator its cameras; until then it has no placed handle to hit, as the refused
    // press above shows.
    aboutToDraw();

    QSignalSpy changed(&plane, &PlaneManipulator::planeChanged);
    // Drops redraws requested during set-up, so the next check counts those of the hover alone.
    // The hover sends two mouse moves, yet only one redraw may result.
    redrawKinds.clear();
    hover(onArrow);
    ASSERT_EQ(redrawKinds, std::vector<int>({ 2 })) << "one redraw of the 3D viewers";
    // meshesOf ignores its argument and collects from the whole world; the count is this plane's
    // because no other manipulator exists here.
    ASSERT_EQ(meshesOf(&plane).size(), 1u);
    EXPECT_EQ(meshesOf(&plane)[0]->fillColor(), kHighlight);
    ASSERT_TRUE(system.cursor().has_value());
    EXPECT_EQ(system.cursor()->shape(), Qt::ArrowCursor);

    ASSERT_TRUE(press(onArrow));
    // World units per pixel at the origin's distance.
    const float perPixel = 2.f * 3.f * std::tan(float(M_PI / 8)) / float(kSize);
    // One pixel is 6 * tan(22.5 degrees) / 256, about 0.0097 units, so 0.26 becomes 27 pixels, or
    // 0.262. Window rows run downwards, hence the minus for a move along +z. The 0.01 tolerance
    // below is about one pixel.
    drag(onArrow - QPoint(0, int(std::lround(0.26f / perPixel))));
    // With n . x + w = 0 and the normal on +z, the plane's height is -w.
    const float free = -plane.plane().w();
    EXPECT_NEAR(free, 0.26f, 0.01f) << "continuous without Shift";
    EXPECT_EQ(changed.count(), 1);
    // The same pixel as before, now with Shift: 0.262 goes to the nearest multiple of 0.1, which
    // is 0.3, and that counts as the second change.
    drag(onArrow - QPoint(0, int(std::lround(0.26f / perPixel))), Qt::ShiftModifier);
    EXPECT_NEAR(-plane.plane().w(), 0.3f, 1e-5f);
    // 28 pixels, about 0.272, still rounds to 0.3.
    drag(onArrow - QPoint(0, int(std::lround(0.27f / perPixel))), Qt::ShiftModifier);
    EXPECT_EQ(changed.count(), 2) << "the same snapped plane again emits nothing";
    // 25 pixels, about 0.243, falls below the midpoint 0.25 and rounds down to 0.2.
    drag(onArrow - QPoint(0, int(std::lround(0.24f / perPixel))), Qt::ShiftModifier);
    EXPECT_NEAR(-plane.plane().w(), 0.2f, 1e-5f);
    EXPECT_EQ(changed.count(), 3);
    release(onArrow);
    EXPECT_TRUE(plane.plane().head<3>().isApprox(Eigen::Vector3f::UnitZ()));

    // Programmatic changes notify no one and keep the facade's blocked state.
    plane.blockSignals(true);
    plane.setPlane(Eigen::Vector4f(0.f, 0.f, 2.f, -1.f));
    // The block set by the caller has to outlive setPlane; a setter that ended by unblocking
    // signals unconditionally would fail here.
    EXPECT_TRUE(plane.signalsBlocked());
    plane.blockSignals(false);
    plane.setTransform(Transform3D());
    // The earlier setPlane ran while signals were blocked, so this count really tests
    // setTransform. The later setPlane calls run unblocked and are covered by the last count of
    // the test.
    EXPECT_EQ(changed.count(), 3);
    // plane() and setPlane share n . x + w = 0.
    plane.setPlane(Eigen::Vector4f(0.f, 3.f, 4.f, -2.5f));
    // The normal (0, 3, 4) has length 5, and w is divided by it too: -2.5 becomes -0.5. Scaling
    // only the normal would move the plane.
    EXPECT_TRUE(plane.plane().isApprox(Eigen::Vector4f(0.f, 0.6f, 0.8f, -0.5f), 1e-5f)) << plane.plane().transpose();
    // The plane z = 0.5 with its normal facing down: the sign must survive instead of being turned
    // to the +z form.
    plane.setPlane(Eigen::Vector4f(0.f, 0.f, -1.f, 0.5f));
    EXPECT_TRUE(plane.plane().isApprox(Eigen::Vector4f(0.f, 0.f, -1.f, 0.5f), 1e-5f)) << plane.plane().transpose();
    // A determinant of -1 would mean the downward normal had been reached by mirroring the frame
    // rather than turning it.
    EXPECT_NEAR(plane.transform().rotation.determinant(), 1.f, 1e-5f);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(ManipulatorFixture, SettersClampScreenSizeAndEmitOnlyOnChange)
{
    PlaneManipulator plane(world);
    AxisManipulator axis(world);
    QSignalSpy planeSizes(&plane, &PlaneManipulator::screenSizeChanged);
    QSignalSpy axisSizes(&axis, &AxisManipulator::screenSizeChanged);
    const struct
    {
        // The stored range is 0.01 to 1. NaN compares false with everything, so it needs to end at
        // the lower limit explicitly. Each stored value differs from the one before it, which is
        // what makes four signals per manipulator.
        float given, stored;
    } table[] = { { 0.f, 0.01f }, { 5.f, 1.f }, { std::numeric_limits<float>::quiet_NaN(), 0.01f }, { 0.5f, 0.5f } };
    for (const auto& row : table) {
        plane.setScreenSize(row.given);
        axis.setScreenSize(row.given);
        EXPECT_EQ(plane.screenSize(), row.stored);
        EXPECT_EQ(axis.screenSize(), row.stored);
    }
    EXPECT_EQ(planeSizes.count(), 4);
    EXPECT_EQ(axisSizes.count(), 4);
    plane.setScreenSize(0.5f);
    EXPECT_EQ(planeSizes.count(), 4) << "the current value again emits nothing";
    QSignalSpy steps(&plane, &PlaneManipulator::gridStepSizeChanged);
    plane.setGridStepSize(0.1f);
    plane.setGridStepSize(0.25f);
    // Only 0.25 is a change; 0.1 is the step the plane starts with.
    EXPECT_EQ(steps.count(), 1);
    EXPECT_TRUE(axis.base().isZero(0.f)) << "the base starts at the origin";
    QSignalSpy bases(&axis, &AxisManipulator::baseChanged);
    axis.setBase(Float3(1, 2, 3));
    axis.setBase(Float3(1, 2, 3));
    EXPECT_EQ(bases.count(), 1);
    QSignalSpy axes(&axis, &AxisManipulator::axisChanged);
    axis.setAxis(0);
    axis.setAxis(3);
    EXPECT_EQ(axes.count(), 0) << "the current axis and an index above 2 change nothing";
    // Index 3 is ignored, not clamped: clamping would have left axis 2 here and emitted a signal.
    EXPECT_EQ(axis.axis(), 0u);
}

// The axis starts as X, so the arrows lie along y and z, in the plane that the camera on +x sees
// face on.
TEST_F(ManipulatorFixture, TheAxisGizmoMovesItsBaseInThePlaneAcrossTheAxisAndNeverSnaps)
{
    AxisManipulator axis(world);
    axis.setScreenSize(1.f);
    axis.setEnabled(true);
    aboutToDraw();
    QSignalSpy bases(&axis, &AxisManipulator::baseChanged);
    // The frustum height at the origin, about 2.49 units. At screen size 1 this is also the
    // gizmo's scale, so handle points are given as fractions of it.
    const float scale = 2.f * 3.f * std::tan(float(M_PI / 8));

    // An arrow along +y: hovering lights only that arrow.
    const QPoint onArrow = pixelOf(Eigen::Vector3f(0.f, 0.4f * scale, 0.f));
    hover(onArrow);
    int lit = 0;
    for (RenderableMesh* mesh : meshesOf(&axis))
        lit += mesh->fillColor() == kHighlight ? 1 : 0;
    EXPECT_EQ(lit, 1);
    ASSERT_TRUE(press(onArrow));
    // 20 pixels right is about 0.194 along y; the 30 pixels down would be a move along z, which
    // this arrow discards. Snapping would have given 0.2, so the distance from a multiple of 0.1
    // tells the two apart.
    drag(onArrow + QPoint(20, 30), Qt::ShiftModifier);
    EXPECT_GT(axis.base().y(), 0.1f);
    EXPECT_EQ(axis.base().x(), 0.f);
    EXPECT_EQ(axis.base().z(), 0.f) << "an arrow moves along its own axis";
    const float unsnapped = axis.base().y();
    EXPECT_GT(std::fabs(unsnapped * 10.f - std::round(unsnapped * 10.f)), 1e-3f) << "Shift does not snap";
    release(onArrow);
    EXPECT_EQ(bases.count(), 1);

    // The corner lights both arrows and moves the base freely in the yz plane, never along x.
    axis.setBase(Float3::Zero());
    // The gizmo's size follows its distance from the camera, so the cameras are announced again
    // once the base has moved.
    aboutToDraw();
    const QPoint onCorner = pixelOf(Eigen::Vector3f(0.f, 0.17f * scale, 0.17f * scale));
    hover(onCorner);
    lit = 0;
    for (RenderableMesh* mesh : meshesOf(&axis))
        lit += mesh->fillColor() == kHighlight ? 1 : 0;
    EXPECT_EQ(lit, 4) << "the two bars and the two arrows";
    ASSERT_TRUE(press(onCorner));
    // 15 pixels left and 25 up are about -0.146 in y and +0.243 in z, so both components pass the
    // 0.1 limits.
    drag(onCorner + QPoint(-15, -25));
    EXPECT_LT(axis.base().y(), -0.1f);
    EXPECT_GT(axis.base().z(), 0.1f);
    EXPECT_EQ(axis.base().x(), 0.f);
    release(onCorner);

    // Axis Z: one axisChanged, the arrows then point along x and y.
    QSignalSpy axes(&axis, &AxisManipulator::axisChanged);
    axis.setAxis(2);
    ASSERT_EQ(axes.count(), 1);
    EXPECT_EQ(axes.at(0).at(0).value<std::uint32_t>(), 2u);
    std::vector<int> directions;
    for (const Eigen::Matrix4f& placement : arrowPlacements()) {
        // Column 1 is where the mesh's own +y, the direction the arrow points, ends up in the
        // world. Normalizing removes the gizmo's scale, and the largest absolute component names
        // the axis whatever its sign.
        Eigen::Vector3f direction = placement.block<3, 1>(0, 1).normalized();
        int index = 0;
        direction.cwiseAbs().maxCoeff(&index);
        directions.push_back(index);
    }
    // The order in which the registry visits entities is not part of the check.
    std::sort(directions.begin(), directions.end());
    EXPECT_EQ(directions, std::vector<int>({ 0, 1 }));
    for (RenderableMesh* mesh : meshesOf(&axis))
        EXPECT_NE(mesh->fillColor(), kHighlight) << "setAxis resets the highlights";
}

TEST_F(ManipulatorFixture, TheGizmoKeepsItsSizeOnScreenAndDisablingHidesAndUnpicksIt)
{
    PlaneManipulator plane(world);
    plane.setEnabled(true);
    Transform3D moved;
    moved.translation = Eigen::Vector3f(-1.f, 0.f, 0.f);
    plane.setTransform(moved);
    auto placement = [&] {
        const std::vector<Eigen::Matrix4f> placements = arrowPlacements();
        EXPECT_EQ(placements.size(), 1u);
        // EXPECT does not stop the test, so an empty list must not be indexed.
        return placements.empty() ? Eigen::Matrix4f::Identity() : placements[0];
    };
    EXPECT_EQ(placement(), Eigen::Matrix4f::Identity()) << "nothing reaches the handle before a camera";
    aboutToDraw();
    // Perspective: 0.4 of the frustum height at the gizmo's distance (4).
    EXPECT_NEAR(placement().col(2).head(3).norm(), 0.4f * 4.f * 2.f * std::tan(float(M_PI / 8)), 1e-5f);
    EXPECT_TRUE(placement().col(3).head(3).isApprox(moved.translation));
    // Orthographic: 0.4 of the view width.
    world.registry.get<ecs::Camera>(sceneCamera.entity())
        .setProjection(K7Renderer::makeOrthographic(-3, 3, -1, 1, 0.1f, 100));
    aboutToDraw();
    // The view is 6 wide but only 2 high, so scaling by height would give 0.8 instead of 2.4.
    EXPECT_NEAR(placement().col(2).head(3).norm(), 0.4f * 6.f, 1e-5f);

    plane.setEnabled(false);
    bool anyEnabled = false;
    world.registry.view<ecs::Handle<InteractiveObject>, ecs::Mask>().each(
        [&](ecs::Entity, auto&, ecs::Mask& mask) { anyEnabled = anyEnabled || mask.enabled; });
    EXPECT_FALSE(anyEnabled);
    EXPECT_FALSE(press(pixelOf(Eigen::Vector3f(-1.f, 0.f, 0.3f))));
}

TEST_F(ManipulatorFixture, OneFrameShowsEachGizmoInItsAxisColoursWithTheHoveredHandleLit)
{
    PlaneManipulator plane(world);
    AxisManipulator axis(world);
    plane.setScreenSize(1.f);
    plane.setEnabled(true);
    // Moves the axis gizmo down and to the left on screen, so its arrows stay clear of the plane's
    // arrow at the sampled points.
    const Float3 base(0.f, -0.9f, -0.5f);
    axis.setBase(base);
    axis.setScreenSize(1.f);
    axis.setEnabled(true);
    aboutToDraw();
    const float planeScale = 2.f * 3.f * std::tan(float(M_PI / 8));
    const QPoint onPlaneArrow = pixelOf(Eigen::Vector3f(0.f, 0.f, 0.25f * planeScale));
    // Must follow aboutToDraw, which places the handles, and precede the frame, which has to show
    // the highlight.
    hover(onPlaneArrow);

    const std::vector<uint8_t> pixels = renderFrame();
    auto colourAt = [&](const QPoint& p) { return colourOf(pixels, p); };
    auto expectColour = [&](const Eigen::Vector3f& at, const Eigen::Vector4f& colour, const char* what) {
        const QPoint p = pixelOf(at);
        const Eigen::Vector3f found = colourAt(p);
        // Compares RGB only and allows about 15 of 255 levels per channel.
        EXPECT_LT((found - colour.head<3>()).cwiseAbs().maxCoeff(), 0.06f)
            << what << " at " << p.x() << "," << p.y() << ": " << found.transpose();
    };
    expectColour(Eigen::Vector3f(0.f, 0.f, 0.25f * planeScale), kHighlight, "the hovered plane arrow");
    // This gizmo is about 3.17 from the camera instead of 3, so its scale is about 2.63, not
    // planeScale; sample points must use the scale of their own gizmo.
    const float axisScale = (Eigen::Vector3f(3, 0, 0) - base).norm() * 2.f * std::tan(float(M_PI / 8));
    expectColour(
        base + Eigen::Vector3f(0.f, 0.42f * axisScale, 0.f), Eigen::Vector4f(0.39f, 0.62f, 0.14f, 1.f), "the y arrow");
    expectColour(
        base + Eigen::Vector3f(0.f, 0.f, 0.42f * axisScale), Eigen::Vector4f(0.2f, 0.46f, 0.89f, 1.f), "the z arrow");
    // A point between the handles has to stay black, which shows that the colours above come from
    // the handles and not from a filled view.
    expectColour(Eigen::Vector3f(0.f, 0.5f, 0.9f), Eigen::Vector4f::Zero(), "the background");
}

} // namespace
} // namespace Qvx
