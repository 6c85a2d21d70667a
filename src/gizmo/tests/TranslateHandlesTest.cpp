// The translate handles and the shared handle functions, dragged through an orthographic camera in which a
// pixel is 0.01 world units: absolute drags from the press, step snapping, refusal along the view direction,
// object versus world axes, and what the handles write into their entities.

#include "GizmoTestSupport.h"
#include "gizmo/src/BiTranslateHandle3D.h"
#include "gizmo/src/GizmoMeshPair.h"
#include "gizmo/src/HandleFunctions.h"
#include "gizmo/src/TranslateHandle3D.h"
#include "renderer/src/CollisionShape3D.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Renderable.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Qvx {
namespace {

// Checks the shared functions without a world or camera, including states, axes and spaces outside
// the named ones, for which a fixed fallback is expected: white for an unknown state, zero for an
// unknown axis or space.
TEST(HandleFunctions, ColoursSnapsAndClamps)
{
    EXPECT_EQ(axisColor(0, 0), Eigen::Vector4f(0.73f, 0.19f, 0.03f, 1.f));
    EXPECT_EQ(axisColor(0, 1), Eigen::Vector4f(0.39f, 0.62f, 0.14f, 1.f));
    EXPECT_EQ(axisColor(0, 2), Eigen::Vector4f(0.2f, 0.46f, 0.89f, 1.f));
    EXPECT_EQ(axisColor(0, 3), Eigen::Vector4f::Zero()) << "an axis outside 0..2 is transparent black";
    // A highlighted state wins over the axis: axis 7 would be transparent black in state 0 but
    // gives the highlight yellow in states 1 and 2.
    for (int state : { 1, 2 }) {
        EXPECT_EQ(axisColor(state, 7), Eigen::Vector4f(1.f, 1.f, 0.22f, 1.f));
        EXPECT_EQ(neutralColor(state), Eigen::Vector4f(1.f, 1.f, 0.22f, 1.f));
    }
    EXPECT_EQ(axisColor(5, 0), Eigen::Vector4f::Ones());
    EXPECT_EQ(neutralColor(0), Eigen::Vector4f(0.8f, 0.8f, 0.8f, 1.f));
    EXPECT_EQ(neutralColor(-1), Eigen::Vector4f::Ones());

    // Snapping rounds to the nearest multiple and a step of 0 returns the value untouched. The
    // float 0.1f is exactly twice 0.05f, so 0.05 by 0.1 is a true tie at half a step and pins that
    // a positive tie goes up; 0.26 is 2.6 steps and becomes 3, or 0.3.
    const struct
    {
        float value, step, snapped;
    } steps[] = { { 0.06f, 0.1f, 0.1f }, { 0.04f, 0.1f, 0.f }, { -0.06f, 0.1f, -0.1f }, { 0.05f, 0.1f, 0.1f },
        { 0.123f, 0.f, 0.123f }, { 0.26f, 0.1f, 0.3f }, { 0.24f, 0.1f, 0.2f } };
    for (const auto& row : steps)
        EXPECT_NEAR(snapToStep(row.value, row.step), row.snapped, 1e-6f) << row.value << " by " << row.step;
    // A NaN step must not pass for "no step": the result is NaN, not the value 1.
    EXPECT_TRUE(std::isnan(snapToStep(1.f, std::numeric_limits<float>::quiet_NaN())));
    // The magnitude is raised to the limit while the sign is kept, so -0.001 becomes -0.01. A
    // value already beyond the limit comes back unchanged, also when the limit is negative.
    EXPECT_EQ(clampMagnitude(-0.001f, 0.01f), -0.01f);
    EXPECT_EQ(clampMagnitude(0.5f, -0.01f), 0.5f);

    Transform3D turned;
    // A quarter turn about Z takes X to Y. The object axis is compared with isApprox because the
    // float cosine of that angle is not exactly 0; the world axis ignores the rotation and can be
    // compared exactly.
    turned.rotation = Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitZ()).toRotationMatrix();
    EXPECT_TRUE(axisDirection(ObjectSpace, turned, 0).isApprox(Eigen::Vector3f::UnitY()));
    EXPECT_EQ(axisDirection(WorldSpace, turned, 0), Eigen::Vector3f::UnitX());
    EXPECT_EQ(axisDirection(ManipulationSpace(7), turned, 0), Eigen::Vector3f::Zero());
    EXPECT_EQ(frameRotation(ObjectSpace, turned), turned.rotation);
    EXPECT_EQ(frameRotation(WorldSpace, turned), Eigen::Matrix3f::Identity());
    EXPECT_STREQ(handleActionLabel(Rotate), "Rotate tool");
    EXPECT_STREQ(manipulationSpaceLabel(WorldSpace), "World space");
}

using HandleFixture = GizmoTest::HandleFixture;

TEST_F(HandleFixture, TheAxisHandleDragsFromThePressAndSnapsTheOffset)
{
    // Axis 0 is X, which lies across the view, so pixels to the right become positive X at 0.01
    // each.
    TranslateHandle3D handle(world, pair, Eigen::Matrix4f::Identity(), 0);
    const Transform3D start;
    ASSERT_TRUE(handle.press(centre, camera(), start, DragContext { ObjectSpace, 0.f }));
    const float free
        = handle.drag(centre + QPoint(6, 0), camera(), start, DragContext { ObjectSpace, 0.f }).translation.x();
    EXPECT_NEAR(free, 0.06f, 1e-4f) << "continuous without a step";
    const struct
    {
        int pixels;
        float snapped;
    } table[] = { { 6, 0.1f }, { 4, 0.f }, { -6, -0.1f } };
    // The pointer also moves 7 pixels down, which is 0.07 units and would snap to a whole step of
    // 0.1 if it leaked into Y. The exact comparison with 0 therefore catches a handle that leaves
    // its axis.
    for (const auto& row : table) {
        const Transform3D moved
            = handle.drag(centre + QPoint(row.pixels, 7), camera(), start, DragContext { ObjectSpace, 0.1f });
        EXPECT_NEAR(moved.translation.x(), row.snapped, 1e-6f) << row.pixels << " pixels";
        EXPECT_EQ(moved.translation.y(), 0.f) << "only along the axis";
    }
    // Every step measures from the press: the same pointer gives the same result whatever came before.
    const Transform3D again = handle.drag(centre + QPoint(6, 0), camera(), start, DragContext { ObjectSpace, 0.1f });
    // The last table row ended at -0.1, so an offset added to the previous result could not land
    // on 0.1 here.
    EXPECT_NEAR(again.translation.x(), 0.1f, 1e-6f);
    // The second release comes with no drag in progress and has to be tolerated.
    handle.release(camera(), start, DragContext {});
    handle.release(camera(), start, DragContext {});
}

TEST_F(HandleFixture, TheAxisHandleRefusesAnAxisAlongTheViewAndKeepsThePressTransformThen)
{
    // The camera looks along Z, so axis 2 shrinks to a point on screen and no pointer movement can
    // be turned into a distance along it. The press has to report false so that no drag starts.
    TranslateHandle3D alongView(world, pair, Eigen::Matrix4f::Identity(), 2);
    EXPECT_FALSE(alongView.press(centre, camera(), Transform3D(), DragContext { ObjectSpace, 0.f }));
    EXPECT_FALSE(alongView.press(centre, camera(), Transform3D(), DragContext { ManipulationSpace(5), 0.f }));

    TranslateHandle3D handle(world, pair, Eigen::Matrix4f::Identity(), 0);
    ASSERT_TRUE(handle.press(centre, camera(), Transform3D(), DragContext { ObjectSpace, 0.f }));
    Transform3D turned;
    // A quarter turn about Y takes the object's X axis to -Z, along the view. The press was
    // accepted with the unturned axis, so this reaches the case where the axis becomes unusable
    // only during the drag.
    turned.translation = Eigen::Vector3f(0.3f, 0.f, 0.f);
    turned.rotation = Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitY()).toRotationMatrix();
    // The expected value is the transform passed to this drag, translation 0.3 included, and not
    // the default one given to press. The 20 pixels, otherwise 0.2 units, must add nothing.
    EXPECT_EQ(handle.drag(centre + QPoint(20, 0), camera(), turned, DragContext { ObjectSpace, 0.f }), turned)
        << "a ray along the (turned) axis gives the transform of the press";
}

TEST_F(HandleFixture, ObjectAxesFollowThePressRotationAndWorldAxesDoNot)
{
    Transform3D start;
    // With this rotation object X is world Y, so the two spaces give different answers for the
    // same handle. The uneven scale would show in the offset if it were applied to the axis: 0.1
    // would turn into 0.2 or more.
    start.rotation = Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitZ()).toRotationMatrix();
    start.scale = Eigen::Vector3f(2, 3, 4);
    TranslateHandle3D handle(world, pair, Eigen::Matrix4f::Identity(), 0);
    ASSERT_TRUE(handle.press(centre, camera(), start, DragContext { ObjectSpace, 0.f }));
    // Screen y grows downwards in Qt, so -10 pixels is a move up, by 0.1 along world Y.
    const Transform3D object = handle.drag(centre + QPoint(0, -10), camera(), start, DragContext { ObjectSpace, 0.f });
    EXPECT_TRUE(object.translation.isApprox(Eigen::Vector3f(0.f, 0.1f, 0.f), 1e-3f)) << object.translation.transpose();
    EXPECT_EQ(object.rotation, start.rotation);
    EXPECT_EQ(object.scale, start.scale);
    // Pressing again without a release starts a new drag on the same handle, now along world X.
    // The diagonal move that follows has 0.1 in both directions, and only the X part may survive.
    ASSERT_TRUE(handle.press(centre, camera(), start, DragContext { WorldSpace, 0.f }));
    const Transform3D worldMove
        = handle.drag(centre + QPoint(10, -10), camera(), start, DragContext { WorldSpace, 0.f });
    EXPECT_TRUE(worldMove.translation.isApprox(Eigen::Vector3f(0.1f, 0.f, 0.f), 1e-3f))
        << worldMove.translation.transpose();
}

TEST_F(HandleFixture, ThePlaneHandleSnapsEachComponentAndRefusesAPlaneAlongTheView)
{
    // Axis 2 names the plane's normal, so this handle moves in X and Y.
    BiTranslateHandle3D handle(world, pair, pair, Eigen::Matrix4f::Identity(), 2);
    const Transform3D start;
    ASSERT_TRUE(handle.press(centre, camera(), start, DragContext { WorldSpace, 0.f }));
    // The step comes from the context given to drag; the press had none. The offset (0.14, 0.26)
    // is 1.4 and 2.6 steps and snaps per component to (0.1, 0.3).
    const Transform3D snapped
        = handle.drag(centre + QPoint(14, -26), camera(), start, DragContext { WorldSpace, 0.1f });
    EXPECT_NEAR(snapped.translation.x(), 0.1f, 1e-6f);
    EXPECT_NEAR(snapped.translation.y(), 0.3f, 1e-6f);
    EXPECT_EQ(snapped.translation.z(), 0.f);
    const Transform3D free = handle.drag(centre + QPoint(14, -26), camera(), start, DragContext { WorldSpace, 0.f });
    EXPECT_TRUE(free.translation.isApprox(Eigen::Vector3f(0.14f, 0.26f, 0.f), 1e-3f));

    // With X as its normal the plane contains the view direction and is seen edge-on, so a pointer
    // ray has no single point on it.
    BiTranslateHandle3D edgeOn(world, pair, pair, Eigen::Matrix4f::Identity(), 0);
    EXPECT_FALSE(edgeOn.press(centre, camera(), start, DragContext { WorldSpace, 0.f }));
}

TEST_F(HandleFixture, HandlesPlaceEnableAndColourTheirEntities)
{
    // A translation of 1 under a scale of 2 tells the order of the product: gizmo * local puts the
    // handle at x = 2, the reverse order would leave it at x = 1.
    Eigen::Matrix4f local = Eigen::Matrix4f::Identity();
    local(0, 3) = 1.f;
    Eigen::Matrix4f gizmo = Eigen::Matrix4f::Identity();
    gizmo.block<3, 3>(0, 0) *= 2.f;
    TranslateHandle3D arrow(world, pair, local, 1);
    const ecs::Entity e = arrow.entity();
    ASSERT_TRUE(component<ecs::Mask>(e));
    EXPECT_EQ(component<ecs::Mask>(e)->bits, uint32_t(ecs::Scene3D));
    EXPECT_TRUE(component<ecs::Handle<K7Renderer::Renderable>>(e));
    EXPECT_TRUE(component<ecs::Handle<CollisionShape3D>>(e));
    EXPECT_EQ(arrow.mesh().fillColor(), axisColor(0, 1));
    EXPECT_EQ(arrow.action(), Translate);
    arrow.setGizmoMatrix(gizmo);
    EXPECT_EQ(component<ecs::Transform<>>(e)->local, gizmo * local);
    // Disabling only clears the flag in the mask; the entity stays, and the highlight set next
    // still reaches its mesh.
    arrow.setEnabled(false);
    EXPECT_FALSE(component<ecs::Mask>(e)->enabled);
    arrow.setHighlight(1);
    EXPECT_EQ(arrow.mesh().fillColor(), Eigen::Vector4f(1.f, 1.f, 0.22f, 1.f));
    // A new axis changes nothing until the next highlight.
    arrow.setAxis(2, Eigen::Matrix4f::Identity());
    EXPECT_EQ(arrow.mesh().fillColor(), Eigen::Vector4f(1.f, 1.f, 0.22f, 1.f));
    arrow.setHighlight(0);
    EXPECT_EQ(arrow.mesh().fillColor(), axisColor(0, 2));

    BiTranslateHandle3D corner(world, pair, pair, local, 0);
    // The corner is named by its normal, axis 0, and its two bars take the colours of the axes it
    // moves along, 1 and 2.
    EXPECT_EQ(corner.bar(0).fillColor(), axisColor(0, 1));
    EXPECT_EQ(corner.bar(1).fillColor(), axisColor(0, 2));
    EXPECT_TRUE(component<ecs::Handle<CollisionShape3D>>(corner.entity()));
    EXPECT_FALSE(component<ecs::Handle<K7Renderer::Renderable>>(corner.entity())) << "the picked entity draws nothing";
    corner.setGizmoMatrix(gizmo);
    corner.setEnabled(false);
    // The count keeps the expectations in the lambda from passing because nothing was visited. The
    // camera and the arrow also have a mask and a transform and must be skipped, which leaves the
    // three entities of the corner.
    int entities = 0;
    world.registry.view<ecs::Mask, ecs::Transform<>>().each(
        [&](ecs::Entity entity, ecs::Mask& mask, ecs::Transform<>& t) {
            if (entity == cameraEntity.entity() || entity == e)
                return;
            ++entities;
            EXPECT_FALSE(mask.enabled);
            EXPECT_EQ(t.local, gizmo * local);
        });
    EXPECT_EQ(entities, 3);

    // The qualified call bypasses virtual dispatch, so it reaches the base version even though the
    // object is a corner handle.
    EXPECT_EQ(static_cast<Handle3D&>(corner).Handle3D::action(), HandleAction(4)) << "the base reports no action";
}

} // namespace
} // namespace Qvx
