// The camera record against the table of its fields: order, defaults, and a copy that copies every one. The
// projection block is ecs::CameraProjection's (kind, zNear, zFar, fovY, width, height, aspect).
#include "renderer/src/RendererCamera.h"

#include "renderer/src/CameraSetup.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>

namespace {

using Qvx::K7Renderer::Camera;

TEST(RendererCamera, FieldsInTheRecordsOrderWithTheirDefaults)
{
    const Camera camera;
    const auto at = [&camera](const void* field) {
        return static_cast<const char*>(field) - reinterpret_cast<const char*>(&camera);
    };
    // projection type, projection, near, far, fovY, frustum width and height, aspect, view, viewport, order,
    // render mask, 3D flag
    const std::ptrdiff_t offsets[] = { at(&camera.kind), at(&camera.projection), at(&camera.zNear), at(&camera.zFar),
        at(&camera.fovY), at(&camera.width), at(&camera.height), at(&camera.aspect), at(&camera.view),
        at(&camera.viewport), at(&camera.order), at(&camera.visibilityMask), at(&camera.is3d) };
    EXPECT_TRUE(std::is_sorted(std::begin(offsets), std::end(offsets)));

    EXPECT_EQ(camera.kind, Qvx::ecs::CameraProjection::Perspective);
    EXPECT_TRUE(camera.projection.isIdentity(0.f));
    EXPECT_TRUE(camera.view.isIdentity(0.f));
    for (const float value : { camera.zNear, camera.zFar, camera.fovY, camera.width, camera.height, camera.aspect })
        EXPECT_EQ(value, 0.f);
    EXPECT_TRUE(camera.viewport.isEmpty());
    EXPECT_EQ(camera.visibilityMask, -1);
    EXPECT_EQ(camera.is3d, 1);
}

TEST(RendererCamera, ACopyCopiesEveryField)
{
    Camera camera;
    static_cast<Qvx::ecs::CameraProjection&>(camera)
        = Qvx::K7Renderer::makeOrthographic(-4.f, 2.f, -1.f, 3.f, 0.5f, 10.f);
    camera.view(0, 3) = 7.f;
    camera.viewport.min() << 1, 2;
    camera.viewport.max() << 30, 40;
    camera.order = -3;
    camera.visibilityMask = 6;
    camera.is3d = 0;

    const Camera copy = camera;
    EXPECT_EQ(copy.kind, Qvx::ecs::CameraProjection::Orthographic);
    EXPECT_EQ(copy.projection, camera.projection);
    for (const auto field :
        { &Camera::zNear, &Camera::zFar, &Camera::fovY, &Camera::width, &Camera::height, &Camera::aspect })
        EXPECT_EQ(copy.*field, camera.*field);
    EXPECT_EQ(copy.width, 6.f);
    EXPECT_EQ(copy.height, 4.f);
    EXPECT_EQ(copy.view, camera.view);
    EXPECT_EQ(copy.viewport.min(), camera.viewport.min());
    EXPECT_EQ(copy.viewport.max(), camera.viewport.max());
    EXPECT_EQ(copy.order, -3);
    EXPECT_EQ(copy.visibilityMask, 6);
    EXPECT_EQ(copy.is3d, 0);
}

} // namespace
