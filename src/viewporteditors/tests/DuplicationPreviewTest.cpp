// The duplicate dots on a world with a collision sphere seen by a 3D camera and a UV camera: dots under a
// reflection (one seen, one hidden behind the sphere), five dots under a 72-degree rotation, the display modes,
// rebuilding only on a count change, and the UV pass.

#include "viewporteditors/src/DuplicationPreview.h"

#include "SphereMesh.h"
#include "gizmo/tests/GizmoTestSupport.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CollisionMesh.h"
#include "renderer/src/CollisionShapeMesh.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/Transform2D.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using ViewportEditorsTest::sphereSpec;

// A diagonal scaling as a 4 x 4 matrix: a mirror for one negative factor.
Eigen::Matrix4f scaling(float x, float y, float z)
{
    return Eigen::Vector4f(x, y, z, 1.f).asDiagonal();
}

struct Preview : ::testing::Test
{
    Preview()
        : mesh(makeMesh(sphereSpec(48, 96)))
        , collision({ materialOf({ mesh.get() }) })
        , shape(std::make_shared<CollisionShapeMesh>(materialOf({ mesh.get() }, 3), collision.materials()[0].get()))
    {
        world.registry.emplace<ecs::Mask>(sphere.entity(), ecs::Scene3D | ecs::EditorPickFilter);
        world.registry.emplace<ecs::Transform<>>(sphere.entity());
        world.registry.emplace<ecs::Handle<CollisionShape3D>>(
            sphere.entity(), ecs::Handle<CollisionShape3D>::shared(shape));
        // 200 pixels over 4 world units, from +z.
        GizmoTest::makeCamera3D(camera3D, ecs::Viewer3D | ecs::Scene3D,
            K7Renderer::makeOrthographic(-2.f, 2.f, -2.f, 2.f, 0.1f, 100.f),
            GizmoTest::lookAt(Eigen::Vector3f(0, 0, 10), Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitY()), 200);
    }

    ViewerAboutToDrawEvent at(const QPoint& cursor, bool painting = false) const
    {
        ViewerAboutToDrawEvent event;
        event.viewerKind = ecs::ViewerKind3D;
        event.camera = camera3D.ref();
        event.cursor = cursor;
        event.toolPreviewVisible = true;
        event.editing = painting;
        return event;
    }
    // The window pixel over world (x, y) on the camera's plane.
    static QPoint pixelOver(float x, float y) { return QPoint(int(100 + x * 50), int(100 - y * 50)); }

    std::size_t dotEntities()
    {
        std::size_t n = 0;
        world.registry.view<ecs::Handle<K7Renderer::Renderable>>().each(
            [&n](ecs::Entity, ecs::Handle<K7Renderer::Renderable>&) { ++n; });
        return n;
    }

    std::unique_ptr<aiMesh> mesh;
    CollisionMesh collision;
    std::shared_ptr<CollisionShapeMesh> shape;
    ecs::World world;
    ecs::ScopedEntity sphere { world };
    ecs::ScopedEntity camera3D { world };
};

TEST_F(Preview, AReflectedDotIsARingWhereSeenAndAFilledDotWhereHidden)
{
    DuplicationPreview preview(world);
    const QPoint cursor = pixelOver(0.4f, 0.3f);
    const Eigen::Vector3f front(0.4f, 0.3f, std::sqrt(1.f - 0.16f - 0.09f));

    // Mirror through x = 0: the duplicate lands on the front, seen from the eye.
    preview.update(1, scaling(-1.f, 1.f, 1.f), at(cursor));
    ASSERT_EQ(preview.dotCount(), 1u);
    ASSERT_TRUE(preview.isSceneDotVisible(0));
    EXPECT_LT((preview.sceneDotPosition(0) - Eigen::Vector3f(-front.x(), front.y(), front.z())).norm(), 0.02f);
    EXPECT_EQ(preview.sceneDotMode(0), 1) << "seen: the ring";

    // Mirror through z = 0: the reflected ray comes from behind and lands on the back, hidden by the front.
    preview.update(1, scaling(1.f, 1.f, -1.f), at(cursor));
    ASSERT_TRUE(preview.isSceneDotVisible(0));
    EXPECT_LT((preview.sceneDotPosition(0) - Eigen::Vector3f(front.x(), front.y(), -front.z())).norm(), 0.02f);
    EXPECT_EQ(preview.sceneDotMode(0), 0) << "hidden: the filled dot";

    // Off the sphere every duplicate misses.
    preview.update(1, scaling(-1.f, 1.f, 1.f), at(pixelOver(1.5f, 1.5f)));
    EXPECT_FALSE(preview.isSceneDotVisible(0));
}

TEST_F(Preview, FiveDotsFollowTheCursorTurnedByTheInverseRotation)
{
    DuplicationPreview preview(world);
    const Eigen::Matrix3f step = Eigen::AngleAxisf(float(M_PI) * 72.f / 180.f, Eigen::Vector3f::UnitY()).matrix();
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    m.topLeftCorner<3, 3>() = step;
    // Off the mesh's rings and sectors, so no ray runs along an edge between two triangles.
    const Eigen::Vector3f first(0.f, 0.45f, std::sqrt(1.f - 0.45f * 0.45f));
    preview.update(5, m, at(pixelOver(first.x(), first.y())));
    ASSERT_EQ(preview.dotCount(), 5u);
    Eigen::Vector3f expected = first;
    for (unsigned k = 0; k < 5; ++k) {
        expected = step.transpose() * expected;
        EXPECT_TRUE(preview.isSceneDotVisible(k)) << k;
        EXPECT_LT((preview.sceneDotPosition(k) - expected).norm(), 0.02f) << "dot " << k;
    }
    // Dot 5 is the cursor's own point, which the eye sees.
    EXPECT_EQ(preview.sceneDotMode(4), 1);
}

TEST_F(Preview, ModesCountsAndAnInactiveCursor)
{
    DuplicationPreview preview(world);
    const Eigen::Matrix4f mirror = scaling(-1.f, 1.f, 1.f);
    const QPoint cursor = pixelOver(0.4f, 0.3f);
    const struct
    {
        DuplicationPreviewMode mode;
        bool painting, cursorActive, visible;
    } rows[] = {
        { DuplicationPreviewMode::HiddenWhilePainting, false, true, true },
        { DuplicationPreviewMode::HiddenWhilePainting, true, true, false },
        { DuplicationPreviewMode::Always, true, true, true },
        { DuplicationPreviewMode::Hidden, false, true, false },
        { DuplicationPreviewMode::Always, false, false, false },
    };
    for (const auto& row : rows) {
        preview.setMode(row.mode);
        ViewerAboutToDrawEvent event = at(cursor, row.painting);
        event.toolPreviewVisible = row.cursorActive;
        preview.update(1, mirror, event);
        EXPECT_EQ(preview.isSceneDotVisible(0), row.visible)
            << "mode " << int(row.mode) << " painting " << row.painting << " active " << row.cursorActive;
    }

    preview.setMode(DuplicationPreviewMode::Always);
    preview.update(3, mirror, at(cursor));
    const Eigen::Vector3f kept = preview.sceneDotPosition(2);
    preview.update(3, mirror, at(pixelOver(1.5f, 1.5f)));
    EXPECT_EQ(preview.sceneDotPosition(2), kept) << "a miss leaves the dot where it was";
    EXPECT_EQ(dotEntities(), 6u) << "three dots a list";
    preview.update(4, mirror, at(cursor));
    EXPECT_EQ(dotEntities(), 8u) << "rebuilt for four";
    preview.update(0, Eigen::Matrix4f::Identity(), at(cursor));
    EXPECT_EQ(preview.dotCount(), 0u);
    EXPECT_EQ(dotEntities(), 0u);
}

TEST_F(Preview, UvDotsLandOnTheTextureCoordinatesOfTheDuplicates)
{
    // The UV viewer picks through the same sphere in 2D; its surface hit starts the rays.
    ecs::ScopedEntity uvSphere(world);
    world.registry.emplace<ecs::Mask>(uvSphere.entity(), ecs::Scene2D | ecs::EditorPickFilter);
    world.registry.emplace<ecs::Transform2D>(uvSphere.entity());
    world.registry.emplace<ecs::Handle<CollisionShape2D>>(uvSphere.entity(), ecs::Handle<CollisionShape2D>::shared(shape));
    ecs::ScopedEntity camera2D(world);
    K7Renderer::setupCamera2D(camera2D, ecs::Viewer2D | ecs::Scene2D);
    ecs::Camera& component = world.registry.get<ecs::Camera>(camera2D.entity());
    component.setProjection(K7Renderer::makeOrthographic(0.f, 1.f, 0.f, 1.f, 0.1f, 100.f));
    component.viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(200, 200));

    DuplicationPreview preview(world);
    ViewerAboutToDrawEvent event;
    event.viewerKind = ecs::ViewerKind2D;
    event.camera = camera2D.ref();
    event.toolPreviewVisible = true;
    // u 0.25 is the +z side of the sphere (theta 90 degrees), v 0.4 a little above the equator.
    event.cursor = QPoint(50, 120);
    preview.update(1, scaling(1.f, -1.f, 1.f), event);
    ASSERT_TRUE(preview.isUvDotVisible(0));
    // Mirrored through y = 0: the same u, v reflected about the equator.
    EXPECT_NEAR(preview.uvDotPosition(0).x(), 0.25f, 0.02f);
    EXPECT_NEAR(preview.uvDotPosition(0).y(), 0.6f, 0.02f);
    EXPECT_FALSE(preview.isSceneDotVisible(0)) << "the 3D list is left alone in the UV view";
}

} // namespace
} // namespace Qvx
