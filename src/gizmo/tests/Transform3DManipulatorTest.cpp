// The transform gizmo in the viewer-shaped world, with the camera moved off the axes (so that no handle runs
// along the view) and a scene plane under the gizmo that carries the default mask: the setters and their
// signals, then each tool action dragged as a user does it through the interactive viewport system, and one
// frame per tool action showing that action's handles only.

#include "gizmo/src/Transform3DManipulator.h"

#include "ManipulatorTestSupport.h"
#include "NumpyDecompose.h"
#include "gizmo/src/HandleFunctions.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/CollisionShapePlane.h"

#include <QSignalBlocker>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <variant>

namespace Qvx {
namespace {

using GizmoTest::kHighlight;
using GizmoTest::kSize;

// Adds a fixed oblique camera and a plane to the base fixture's world, plus helpers that turn
// handle positions and whole mouse gestures into single calls. Handle points in the tests are
// fractions of scale(), so they stay on the handles only while the eye and the screen size match
// what the gizmo uses.
class TransformManipulatorFixture : public GizmoTest::ManipulatorFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the next statement looks up a transform that the
        // scene camera must already have.
        ManipulatorFixture::SetUp();
        world.registry.get<ecs::Transform<>>(sceneCamera.entity()).local
            = GizmoTest::lookAt(eye, Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitZ());
        world.registry.emplace<ecs::Mask>(quad.entity());
        world.registry.emplace<ecs::Transform<>>(quad.entity());
        // The handle takes ownership of the plane. The quad gets a shape to be hit but no mesh
        // here, so it serves the surface placer without adding anything to draw.
        world.registry.emplace<ecs::Handle<CollisionShape3D>>(quad.entity(),
            ecs::Handle<CollisionShape3D>::owned(
                std::make_unique<CollisionShapePlane>(Eigen::Vector3f(0.f, 0.f, -0.6f), Eigen::Vector3f::UnitZ())));
    }

    // The gizmo's world size at the origin.
    float scale(float screenSize = 0.4f) const { return screenSize * eye.norm() * 2.f * std::tan(float(M_PI / 8)); }
    // Counts by exact fill colour on the meshes themselves, so it needs no rendered frame.
    int litMeshes()
    {
        int lit = 0;
        for (RenderableMesh* mesh : meshesOf(nullptr))
            lit += mesh->fillColor() == kHighlight ? 1 : 0;
        return lit;
    }
    // A whole gesture: hover onto `from`, press, the moves, release; false when the press was refused.
    bool gesture(const QPoint& from, const std::vector<QPoint>& moves, Qt::KeyboardModifiers modifiers = {})
    {
        // The hover has to come before the press, so that the handle under the pointer is already
        // the current one.
        hover(from);
        if (!press(from))
            return false;
        for (const QPoint& p : moves)
            drag(p, modifiers);
        // Releases where the last move ended. The modifiers go to the drags alone, not to the
        // hover, press or release.
        release(moves.empty() ? from : moves.back());
        return true;
    }

    const Eigen::Vector3f eye { 3.f, 1.4f, 1.1f };
    // As a member of the derived class it is destroyed before the base's world, which it refers
    // to.
    ecs::ScopedEntity quad { world };
};

TEST_F(TransformManipulatorFixture, SettersStoreClampAndSignalOnlyChanges)
{
    Transform3DManipulator gizmo(world);
    EXPECT_EQ(gizmo.toolAction(), Translate);
    EXPECT_EQ(gizmo.manipulationSpace(), ObjectSpace);
    EXPECT_FALSE(gizmo.isEnabled());
    EXPECT_EQ(gizmo.screenSize(), 0.4f);
    EXPECT_EQ(gizmo.gridStepSize(), 0.1f);
    EXPECT_EQ(gizmo.angleStepSize(), 45);
    EXPECT_EQ(Transform3DManipulator::screenSizeRange(), std::make_pair(0.01f, 1.f));
    EXPECT_EQ(Transform3DManipulator::nextManipulationSpace(ObjectSpace), WorldSpace);
    EXPECT_EQ(Transform3DManipulator::nextManipulationSpace(WorldSpace), ObjectSpace);

    QSignalSpy angles(&gizmo, &Transform3DManipulator::angleStepSizeChanged);
    // The step is given in whole degrees but kept in radians, so setting the default again must
    // convert to exactly the stored value to stay silent.
    gizmo.setAngleStepSize(45);
    EXPECT_EQ(angles.count(), 0) << "pi/4 is already stored";
    gizmo.setAngleStepSize(30);
    ASSERT_EQ(angles.count(), 1);
    EXPECT_EQ(angles.at(0).at(0).toInt(), 30);
    // 30 has gone to radians and back; cutting off the fraction instead of rounding could turn a
    // tiny error into 29.
    EXPECT_EQ(gizmo.angleStepSize(), 30);

    QSignalSpy grids(&gizmo, &Transform3DManipulator::gridStepSizeChanged);
    gizmo.setGridStepSize(0.25f);
    gizmo.setGridStepSize(0.25f);
    EXPECT_EQ(grids.count(), 1);
    EXPECT_EQ(gizmo.gridStepSize(), 0.25f);
    // The grid step is not clamped, so NaN is stored as it is and the second call signals again: 1
    // + 2 = 3.
    gizmo.setGridStepSize(std::numeric_limits<float>::quiet_NaN());
    gizmo.setGridStepSize(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(grids.count(), 3) << "NaN never equals the stored step";

    QSignalSpy sizes(&gizmo, &Transform3DManipulator::screenSizeChanged);
    // The order makes each value a change: 0.4 goes to 0.01, then 1, then back to 0.01, hence
    // three signals. NaN ends at the lower bound. With 0 and NaN next to each other the second
    // would store the same size again.
    for (const float size : { 0.f, 2.f, std::numeric_limits<float>::quiet_NaN() }) {
        gizmo.setScreenSize(size);
        EXPECT_EQ(gizmo.screenSize(), size == 2.f ? 1.f : 0.01f);
    }
    EXPECT_EQ(sizes.count(), 3);
    QSignalSpy spaces(&gizmo, &Transform3DManipulator::manipulationSpaceChanged);
    QSignalSpy actions(&gizmo, &Transform3DManipulator::toolActionChanged);
    QSignalSpy enables(&gizmo, &Transform3DManipulator::enabledChanged);
    // Each new value differs from the default checked at the top, so the first call of a pair
    // signals and the repeat must not.
    gizmo.setManipulationSpace(WorldSpace);
    gizmo.setManipulationSpace(WorldSpace);
    gizmo.setToolAction(Rotate);
    gizmo.setToolAction(Rotate);
    gizmo.setEnabled(true);
    gizmo.setEnabled(true);
    ASSERT_EQ(spaces.count(), 1);
    EXPECT_EQ(spaces.at(0).at(0).value<ManipulationSpace>(), WorldSpace);
    ASSERT_EQ(actions.count(), 1);
    EXPECT_EQ(actions.at(0).at(0).value<HandleAction>(), Rotate);
    EXPECT_EQ(enables.count(), 1);

    // setTransform never signals, keeps the facade's blocked state, and runs the constraint.
    QSignalSpy updates(&gizmo, &Transform3DManipulator::transformUpdated);
    Transform3D moved;
    moved.translation = Eigen::Vector3f(0.5f, 0.f, 0.f);
    {
        // The blocker puts the earlier state back at the end of the scope, so the check after it
        // finds signals unblocked. If setTransform blocks signals for its own work, it must
        // restore the previous state rather than simply unblock. The spy hears nothing in this
        // scope; the later call to setTransform, made unblocked, is what gives the zero update
        // count its meaning.
        const QSignalBlocker blocked(&gizmo);
        gizmo.setTransform(moved);
        EXPECT_TRUE(gizmo.signalsBlocked());
    }
    EXPECT_FALSE(gizmo.signalsBlocked());
    // The constraint edits the transform in place before it is stored: z = 3 goes in and 0 comes
    // out, while x = 0.5 passes through.
    gizmo.setTransformConstraint([](Transform3D& t) { t.translation.z() = 0.f; });
    moved.translation.z() = 3.f;
    gizmo.setTransform(moved);
    EXPECT_EQ(gizmo.transform().translation, Eigen::Vector3f(0.5f, 0.f, 0.f));
    EXPECT_EQ(updates.count(), 0);
    // methodOffset skips the inherited methods, and moc lists signals first in the order of their
    // declaration. The table therefore pins that order as well as the namespace-qualified argument
    // types, which string-based connections compare as text. Inserting a signal among these eight
    // shifts the ones after it.
    const QMetaObject& meta = Transform3DManipulator::staticMetaObject;
    const char* expected[] = { "manipulationStarted()", "transformUpdated()", "enabledChanged(bool)",
        "screenSizeChanged(float)", "manipulationSpaceChanged(Qvx::ManipulationSpace)",
        "toolActionChanged(Qvx::HandleAction)", "gridStepSizeChanged(float)", "angleStepSizeChanged(int)" };
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(meta.method(meta.methodOffset() + i).methodSignature().constData(), expected[i]) << i;
}

TEST_F(TransformManipulatorFixture, AnArrowDragMovesAlongItsAxisAndSnapsWhileShiftIsHeld)
{
    Transform3DManipulator gizmo(world);
    gizmo.setEnabled(true);
    // scale() is about 1.156 here, which puts this point about 0.49 up the y axis.
    const QPoint onArrow = pixelOf(Eigen::Vector3f(0.f, 0.42f * scale(), 0.f));
    EXPECT_FALSE(press(onArrow)) << "a press before any camera was followed is refused";
    release(onArrow);
    // From here on the gizmo has a camera to follow; the same press that was refused above
    // succeeds below.
    aboutToDraw();
    QSignalSpy started(&gizmo, &Transform3DManipulator::manipulationStarted);
    QSignalSpy updates(&gizmo, &Transform3DManipulator::transformUpdated);

    // One raw move is sent straight to the system, a pixel to the left of the target, to see the
    // state before the highlight. The hover after it lights the arrow.
    QMouseEvent enter(QEvent::MouseMove, onArrow - QPoint(1, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    system.mouseMoveEvent(2, &enter);
    EXPECT_EQ(litMeshes(), 0) << "the move that reaches the handle lights nothing yet";
    hover(onArrow);
    EXPECT_EQ(litMeshes(), 1);
    ASSERT_TRUE(press(onArrow));
    drag(onArrow + QPoint(13, 2));
    const float free = gizmo.transform().translation.y();
    // With a grid step of 0.1, anything above 0.05 rounds to at least 0.1, so the snapped position
    // cannot fall back to the start.
    EXPECT_GT(free, 0.05f);
    // Same pixel, now with Shift: the position rounds to the nearest multiple of 0.1, for example
    // 0.12 to 0.1, and that is the second update.
    drag(onArrow + QPoint(13, 2), Qt::ShiftModifier);
    const float snapped = gizmo.transform().translation.y();
    EXPECT_NEAR(snapped, std::round(free * 10.f) / 10.f, 1e-6f);
    // One pixel further stays in the same grid cell, so the snapped transform does not change.
    drag(onArrow + QPoint(13, 3), Qt::ShiftModifier);
    // The pointer is released back at the starting point, and the checks below show that a release
    // does not move the gizmo.
    release(onArrow);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(updates.count(), 2) << "the same snapped transform again emits nothing";
    EXPECT_EQ(gizmo.transform().translation.x(), 0.f);
    EXPECT_EQ(gizmo.transform().translation.z(), 0.f);

    // A constraint that restores the transform freezes the gizmo.
    const Transform3D frozen = gizmo.transform();
    // Captures a copy, so the constraint keeps returning the same transform whatever the gizmo
    // holds later.
    gizmo.setTransformConstraint([frozen](Transform3D& t) { t = frozen; });
    // The arrow has moved by `snapped` along y, so the gizmo is updated for the camera again and
    // the points below carry the same offset.
    aboutToDraw();
    ASSERT_TRUE(gesture(pixelOf(Eigen::Vector3f(0.f, snapped + 0.42f * scale(), 0.f)),
        { pixelOf(Eigen::Vector3f(0.f, snapped + 0.6f * scale(), 0.f)) }));
    EXPECT_EQ(updates.count(), 2);
    // The press still announces a manipulation; only the update is left out, because the
    // constrained result equals the stored transform.
    EXPECT_EQ(started.count(), 2);
}

TEST_F(TransformManipulatorFixture, EachToolActionDragsItsHandles)
{
    Transform3DManipulator gizmo(world);
    gizmo.setEnabled(true);
    aboutToDraw();
    QSignalSpy started(&gizmo, &Transform3DManipulator::manipulationStarted);
    QSignalSpy updates(&gizmo, &Transform3DManipulator::transformUpdated);
    // The eye is about 3.49 from the origin, so this is 0.4 * 3.49 * 0.828, about 1.156 world
    // units.
    const float s = scale();
    // The ring, trackball, scaler and surface results, split again by numpy at the end.
    std::vector<Transform3D> results;

    // The camera-plane mover moves parallel to the screen: the origin stays under the pointer.
    const QPoint centrePixel = pixelOf(Eigen::Vector3f::Zero());
    hover(centrePixel);
    EXPECT_EQ(litMeshes(), 1 + 3 + 6) << "itself, the three arrows and the two bars of each plane mover";
    ASSERT_TRUE(gesture(centrePixel, { centrePixel + QPoint(10, 0), centrePixel + QPoint(20, -15) }));
    // Pixels can be compared exactly because the grab was at the origin's own pixel, which leaves
    // no offset between pointer and origin.
    EXPECT_EQ(pixelOf(gizmo.transform().translation), centrePixel + QPoint(20, -15));
    // The camera looks at the origin, so the direction to the eye is the normal of the drag plane,
    // and a move within it has no component along that normal.
    EXPECT_NEAR((gizmo.transform().translation).dot(eye.normalized()), 0.f, 1e-4f) << "in the camera plane";
    EXPECT_EQ(updates.count(), 2);

    // The ring of x (in the yz plane, pressed halfway between y and z, where no other ring passes) turns
    // about x only.
    gizmo.setTransform(Transform3D());
    // Each section resets the transform, picks the action and then calls aboutToDraw, so that the
    // handles are in place for the origin before pixels are worked out and pressed.
    gizmo.setToolAction(Rotate);
    aboutToDraw();
    // The point is 0.347 * √2, about 0.49, gizmo sizes from the origin, which is the ring's
    // radius.
    const QPoint onRing = pixelOf(Eigen::Vector3f(0.f, 0.347f * s, 0.347f * s));
    ASSERT_TRUE(gesture(onRing, { onRing + QPoint(-40, -40) }, Qt::ShiftModifier));
    results.push_back(gizmo.transform());
    const Eigen::Matrix3f turned = gizmo.transform().rotation;
    EXPECT_TRUE(turned.col(0).isApprox(Eigen::Vector3f::UnitX(), 1e-5f)) << turned;
    // For a turn about x, entry (2, 1) is the sine and (1, 1) the cosine, so atan2 gives the
    // signed angle. One default step of 45 degrees is expected.
    const float angle = std::atan2(turned(2, 1), turned(1, 1));
    EXPECT_NEAR(angle, float(M_PI / 4), 1e-5f) << "snapped to the 45-degree step";

    // The trackball, pressed inside the rings, turns about an axis across the view.
    gizmo.setTransform(Transform3D());
    aboutToDraw();
    // About 0.21 gizmo sizes from the origin, well within the rings at 0.49.
    const QPoint inside = pixelOf(Eigen::Vector3f(0.f, 0.15f * s, 0.15f * s));
    ASSERT_TRUE(gesture(inside, { inside + QPoint(15, 10) }));
    results.push_back(gizmo.transform());
    // A determinant of 1 shows that the result is still a pure rotation, with no scale or
    // mirroring mixed in; the next check makes sure that it turned at all.
    EXPECT_NEAR(gizmo.transform().rotation.determinant(), 1.f, 1e-5f);
    EXPECT_FALSE(gizmo.transform().rotation.isIdentity(1e-3f));

    // The scaler of y doubles y by one world unit along it; the uniform scaler lights every scale handle.
    gizmo.setTransform(Transform3D());
    gizmo.setToolAction(Scale);
    aboutToDraw();
    const QPoint onScaler = pixelOf(Eigen::Vector3f(0.f, 0.47f * s, 0.f));
    // The pointer moves 0.5 world units along y, and the scale grows by that distance: 1 + 0.5 =
    // 1.5. Pointer positions are whole pixels, hence the tolerance of 0.02.
    ASSERT_TRUE(gesture(onScaler, { pixelOf(Eigen::Vector3f(0.f, 0.47f * s + 0.5f, 0.f)) }));
    results.push_back(gizmo.transform());
    EXPECT_NEAR(gizmo.transform().scale.y(), 1.5f, 0.02f);
    EXPECT_EQ(gizmo.transform().scale.x(), 1.f);
    gizmo.setTransform(Transform3D());
    aboutToDraw();
    hover(centrePixel);
    EXPECT_EQ(litMeshes(), 1 + 3 + 6);
    // Moving right by the gizmo's own screen size, 0.4 of kSize, adds 1 to the three scales, so
    // they reach 2. The cast drops a fraction of a pixel, which the tolerance absorbs.
    ASSERT_TRUE(gesture(centrePixel, { centrePixel + QPoint(int(0.4f * kSize), 0) }));
    EXPECT_TRUE(gizmo.transform().scale.isApprox(Eigen::Vector3f::Constant(2.f), 1e-2f))
        << gizmo.transform().scale.transpose();

    // The surface placer drops the origin onto the scene plane z = -0.6 with Z along its normal.
    gizmo.setTransform(Transform3D());
    gizmo.setToolAction(Surface);
    aboutToDraw();
    // Chosen on the plane itself, so that the ray through its pixel meets the plane at this point,
    // up to pixel rounding.
    const Eigen::Vector3f target(0.3f, -0.2f, -0.6f);
    ASSERT_TRUE(gesture(centrePixel, { pixelOf(target) }));
    results.push_back(gizmo.transform());
    EXPECT_LT((gizmo.transform().translation - target).norm(), 0.02f) << gizmo.transform().translation.transpose();
    EXPECT_TRUE(gizmo.transform().rotation.col(2).isApprox(Eigen::Vector3f::UnitZ(), 1e-5f));
    EXPECT_NEAR(gizmo.transform().rotation.determinant(), 1.f, 1e-5f);
    EXPECT_EQ(gizmo.transform().scale, Eigen::Vector3f::Ones());
    // One start for each successful gesture: camera plane, ring, trackball, y scaler, uniform
    // scaler and surface.
    EXPECT_EQ(started.count(), 6);

    QJsonArray request;
    // The answers are matched by position, so the index in a failure message names the gesture: 0
    // ring, 1 trackball, 2 y scaler, 3 surface.
    for (const Transform3D& t : results) {
        const Eigen::Matrix4f m = toMatrix(t);
        request.append(QJsonObject { { "m", GizmoTest::toJson(m.data(), 16) }, { "f", QJsonValue() } });
    }
    const auto answers = GizmoTest::numpyDecompose(request);
    ASSERT_TRUE(std::holds_alternative<QJsonArray>(answers)) << std::get<std::string>(answers);
    ASSERT_EQ(std::get<QJsonArray>(answers).size(), int(results.size()));
    for (size_t i = 0; i < results.size(); ++i) {
        const QJsonObject split = std::get<QJsonArray>(answers)[int(i)].toObject().value("decomposition").toObject();
        const QJsonArray rotation = split.value("rotation").toArray();
        const QJsonArray scale = split.value("scale").toArray();
        // Both sides list the rotation column by column, as Eigen stores it.
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(results[i].rotation.data()[k], rotation[k].toDouble(), 2e-5) << i << ": rotation entry " << k;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(results[i].scale[k], scale[k].toDouble(), 2e-5) << i << ": scale " << k;
    }
}

TEST_F(TransformManipulatorFixture, OneFramePerToolActionShowsOnlyThatActionsHandles)
{
    Transform3DManipulator gizmo(world);
    gizmo.setEnabled(true);
    gizmo.setScreenSize(0.6f);
    // Must be given the same 0.6 as setScreenSize, since the sample points below are fractions of
    // this size, now about 1.734.
    const float s = scale(0.6f);
    // Beside the centre line of the y arrow's cone (clear of the scaler's thinner shaft), inside the y scaler's
    // cube, and on the x ring halfway between y and z (where no other ring passes).
    const Eigen::Vector3f arrowCone(0.f, 0.385f * s, 0.012f * s);
    const Eigen::Vector3f scalerCube(0.f, 0.465f * s, 0.022f * s);
    const Eigen::Vector3f ringPoint(0.f, 0.347f * s, 0.347f * s);
    // Each row says which of the three sample points should show its axis colour. Surface expects
    // none of them.
    const struct
    {
        HandleAction action;
        bool arrow, scaler, ring;
    } table[] = { { Translate, true, false, false }, { Rotate, false, false, true }, { Scale, false, true, false },
        { Surface, false, false, false } };
    for (const auto& row : table) {
        // The same gizmo goes through all rows, so a handle left visible from the previous action
        // would show up in the next frame. aboutToDraw has to come between the change of action
        // and the rendering.
        gizmo.setToolAction(row.action);
        aboutToDraw();
        const std::vector<uint8_t> pixels = renderFrame();
        // The axis colour at the point's pixel or, for reach 1, at one of its eight neighbours.
        auto isColour = [&](const Eigen::Vector3f& at, int axis, int reach) {
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const Eigen::Vector3f found = colourOf(pixels, pixelOf(at) + QPoint(dx, dy));
                    // The largest difference in a single channel must stay below 0.06, about 15 of
                    // 255 levels, so one wrong channel is enough to reject a pixel.
                    if ((found - axisColor(0, axis).head<3>()).cwiseAbs().maxCoeff() < 0.06f)
                        return true;
                }
            return false;
        };
        const char* label = handleActionLabel(row.action);
        // Reach 0 tests the one pixel only: a neighbour could already lie on the scaler's shaft
        // and give a false match in the Scale row. The cube and the ring are tested with reach 1.
        EXPECT_EQ(isColour(arrowCone, 1, 0), row.arrow)
            << label << " " << colourOf(pixels, pixelOf(arrowCone)).transpose();
        EXPECT_EQ(isColour(scalerCube, 1, 1), row.scaler)
            << label << " " << colourOf(pixels, pixelOf(scalerCube)).transpose();
        EXPECT_EQ(isColour(ringPoint, 0, 1), row.ring)
            << label << " " << colourOf(pixels, pixelOf(ringPoint)).transpose();
    }
    gizmo.setEnabled(false);
    aboutToDraw();
    int shown = 0;
    // Only entities that have both an interactive object and a mask are counted, so the scene
    // plane, which was given a mask but no interactive object, does not disturb the zero.
    world.registry.view<ecs::Handle<InteractiveObject>, ecs::Mask>().each(
        [&](ecs::Entity, auto&, ecs::Mask& mask) { shown += mask.enabled ? 1 : 0; });
    EXPECT_EQ(shown, 0);
}

} // namespace
} // namespace Qvx
