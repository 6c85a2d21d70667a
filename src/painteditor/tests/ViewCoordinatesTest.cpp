// Viewport pixels to view coordinates and back, checked on worked values, against libQGLViewer's own
// un-projection, by round trips, and on degenerate viewports and cameras.

#include "painteditor/src/ViewCoordinates.h"

#include "renderer/src/Camera.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "renderer/src/WorldMatrix.h"

#include <Eigen/Geometry>
#include <QGLViewer/camera.h>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace Qvx {
namespace {

struct SquareRow
{
    QSize size;
    QPointF pixel;
    float u;
    float v;
};

const std::vector<SquareRow>& squareRows()
{
    static const std::vector<SquareRow> rows = {
        { QSize(800, 600), QPointF(100, 0), 0.f, 1.f },
        { QSize(800, 600), QPointF(700, 600), 1.f, 0.f },
        { QSize(800, 600), QPointF(400, 300), 0.5f, 0.5f },
        { QSize(600, 800), QPointF(0, 100), 0.f, 1.f },
        { QSize(600, 800), QPointF(600, 700), 1.f, 0.f },
        // Left of the centred square u is negative, below it v is.
        { QSize(800, 600), QPointF(40, 300), -0.1f, 0.5f },
        { QSize(600, 800), QPointF(300, 760), 0.5f, -0.1f },
    };
    return rows;
}

TEST(ViewCoordinatesTest, SquareCoordinatesOfWorkedPixels)
{
    qglviewer::Camera camera;
    for (const SquareRow& row : squareRows()) {
        SCOPED_TRACE(testing::Message() << row.size.width() << "x" << row.size.height() << " pixel (" << row.pixel.x()
                                        << ", " << row.pixel.y() << ")");
        const ViewPoint bySize = squareCoordinatesFromPixel(row.size, row.pixel);
        EXPECT_NEAR(bySize.x(), row.u, 1e-6f);
        EXPECT_NEAR(bySize.y(), row.v, 1e-6f);
        camera.setScreenWidthAndHeight(row.size.width(), row.size.height());
        const ViewPoint byCamera = squareCoordinatesFromPixel(camera, row.pixel);
        EXPECT_EQ(byCamera, bySize);
        EXPECT_EQ(viewCoordinatesFromPixel(camera, false, row.pixel), bySize);
    }
}

// A perspective camera looking at the origin from an oblique position.
void placeCamera(qglviewer::Camera& camera, int width, int height)
{
    camera.setScreenWidthAndHeight(width, height);
    camera.setSceneRadius(3.0);
    camera.setPosition(qglviewer::Vec(1.5, -2.0, 6.0));
    camera.lookAt(qglviewer::Vec(0.2, 0.1, 0.0));
    camera.setFieldOfView(0.9);
    camera.computeProjectionMatrix();
    camera.computeModelViewMatrix();
}

TEST(ViewCoordinatesTest, PlaneCoordinatesAgreeWithTheCamerasOwnUnprojection)
{
    for (const QSize& size : { QSize(800, 600), QSize(600, 800), QSize(1, 1) }) {
        qglviewer::Camera camera;
        placeCamera(camera, size.width(), size.height());
        GLdouble values[16];
        camera.getModelViewProjectionMatrix(values);
        const Eigen::Matrix4f mvp = Eigen::Map<const Eigen::Matrix4d>(values).cast<float>();
        for (const QPointF& pixel : { QPointF(0, 0), QPointF(size.width() * 0.5, size.height() * 0.5),
                 QPointF(size.width(), size.height()), QPointF(13.5, size.height() * 0.75), QPointF(-40, 900) }) {
            SCOPED_TRACE(testing::Message()
                << size.width() << "x" << size.height() << " pixel (" << pixel.x() << ", " << pixel.y() << ")");
            // Window depth 0.5 is normalised depth 0.
            const qglviewer::Vec oracle = camera.unprojectedCoordinatesOf(qglviewer::Vec(pixel.x(), pixel.y(), 0.5));
            const ViewPoint plane = planeCoordinatesFromPixel(camera, pixel);
            const float tolerance = 2e-4f * float(1.0 + std::fabs(oracle.x) + std::fabs(oracle.y));
            EXPECT_NEAR(plane.x(), oracle.x, tolerance);
            EXPECT_NEAR(plane.y(), oracle.y, tolerance);
            EXPECT_EQ(viewCoordinatesFromPixel(camera, true, pixel), plane);
            const ViewPoint explicitForm = planeCoordinatesFromPixel(size, mvp, pixel);
            EXPECT_NEAR(explicitForm.x(), plane.x(), tolerance);
            EXPECT_NEAR(explicitForm.y(), plane.y(), tolerance);
        }
    }
}

class CameraEntity : public ::testing::Test
{
protected:
    ecs::EntityRef makeCamera(int x0, int y0, int x1, int y1)
    {
        const ecs::Entity entity = world.registry.create();
        ecs::Camera& camera = world.registry.emplace<ecs::Camera>(entity);
        camera.viewport = ecs::Camera::Viewport(Eigen::Vector2i(x0, y0), Eigen::Vector2i(x1, y1));
        return { &world, entity };
    }

    ecs::World world;
};

TEST_F(CameraEntity, SquareCoordinatesRoundTripBothWays)
{
    for (const SquareRow& row : squareRows()) {
        // The box's width and height are max − min: a box from (10, 20) spans the size from there.
        const ecs::EntityRef camera = makeCamera(10, 20, 10 + row.size.width(), 20 + row.size.height());
        const float uv[2] = { row.u, row.v };
        const QPointF pixel = pixelFromViewCoordinates(camera, false, uv);
        EXPECT_NEAR(pixel.x(), row.pixel.x(), 1e-3);
        EXPECT_NEAR(pixel.y(), row.pixel.y(), 1e-3);
        const ViewPoint back = squareCoordinatesFromPixel(row.size, pixel);
        EXPECT_NEAR(back.x(), row.u, 1e-6f);
        EXPECT_NEAR(back.y(), row.v, 1e-6f);
    }
}

TEST_F(CameraEntity, PlaneCoordinatesRoundTripThroughTheCameraEntity)
{
    const QSize size(900, 500);
    // A 2D view: orthographic over the view's plane, placed by a scaled, turned and moved Transform2D, and a
    // 3D one placed by a Transform.
    ecs::EntityRef flat = makeCamera(0, 0, size.width(), size.height());
    world.registry.get<ecs::Camera>(flat.entity)
        .setProjection(K7Renderer::makeOrthographic(-4.5f, 4.5f, -2.5f, 2.5f, -10.f, 10.f));
    ecs::Transform2D& placement = world.registry.emplace<ecs::Transform2D>(flat.entity);
    placement.local = (Eigen::Translation2f(1.25f, -0.5f) * Eigen::Rotation2Df(0.3f) * Eigen::Scaling(1.5f)).matrix();
    placement.z = 0.75f;

    ecs::EntityRef deep = makeCamera(0, 0, size.width(), size.height());
    world.registry.get<ecs::Camera>(deep.entity)
        .setProjection(K7Renderer::makePerspective(0.8f, 900.f / 500.f, 0.5f, 50.f));
    ecs::Transform<>& transform = world.registry.emplace<ecs::Transform<>>(deep.entity);
    // Looking down -z, turned about it, from where normalised depth 0 falls on the plane z = 0 (distance
    // 2 f n / (f + n)): only then is the plane point under a pixel the point projected back onto it.
    const float distance = 2.f * 50.f * 0.5f / (50.f + 0.5f);
    transform.local
        = (Eigen::Translation3f(0.5f, 1.f, distance) * Eigen::AngleAxisf(0.2f, Eigen::Vector3f::UnitZ())).matrix();

    for (const ecs::EntityRef& entity : { flat, deep }) {
        const ecs::Camera& camera = world.registry.get<ecs::Camera>(entity.entity);
        const Eigen::Matrix4f mvp = camera.projection * ecs::viewMatrix(entity);
        for (const QPointF& pixel : { QPointF(0, 0), QPointF(450, 250), QPointF(899, 1), QPointF(123.25, 480) }) {
            SCOPED_TRACE(testing::Message()
                << (entity == flat ? "2D" : "3D") << " pixel (" << pixel.x() << ", " << pixel.y() << ")");
            const ViewPoint plane = planeCoordinatesFromPixel(size, mvp, pixel);
            const float point[2] = { plane.x(), plane.y() };
            const QPointF back = pixelFromViewCoordinates(entity, true, point);
            EXPECT_NEAR(back.x(), pixel.x(), 2e-2);
            EXPECT_NEAR(back.y(), pixel.y(), 2e-2);
        }
    }
}

TEST_F(CameraEntity, DegenerateViewportsAndCamerasGiveTheOrigin)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Eigen::Matrix4f singular = Eigen::Matrix4f::Zero();
    Eigen::Matrix4f notFinite = Eigen::Matrix4f::Identity();
    notFinite(0, 3) = nan;
    const QPointF pixel(10, 20);
    EXPECT_EQ(squareCoordinatesFromPixel(QSize(0, 600), pixel), ViewPoint(0, 0));
    EXPECT_EQ(squareCoordinatesFromPixel(QSize(800, 0), pixel), ViewPoint(0, 0));
    EXPECT_EQ(squareCoordinatesFromPixel(QSize(800, 600), QPointF(nan, 0)), ViewPoint(0, 0));
    EXPECT_EQ(planeCoordinatesFromPixel(QSize(0, 0), Eigen::Matrix4f::Identity(), pixel), ViewPoint(0, 0));
    EXPECT_EQ(planeCoordinatesFromPixel(QSize(800, 600), singular, pixel), ViewPoint(0, 0));
    EXPECT_EQ(planeCoordinatesFromPixel(QSize(800, 600), notFinite, pixel), ViewPoint(0, 0));
    // A projection that sends the pixel's point to infinity (w = 0).
    Eigen::Matrix4f flat = Eigen::Matrix4f::Identity();
    flat(3, 3) = 0.f;
    flat(3, 2) = 1.f;
    EXPECT_EQ(planeCoordinatesFromPixel(QSize(800, 600), flat, pixel), ViewPoint(0, 0));

    const float uv[2] = { 0.5f, 0.5f };
    // A camera never given a viewport, a zero-sized one, an entity without camera, no entity at all.
    const ecs::EntityRef unset = { &world, world.registry.create() };
    world.registry.emplace<ecs::Camera>(unset.entity);
    EXPECT_EQ(pixelFromViewCoordinates(unset, false, uv), QPointF(0, 0));
    EXPECT_EQ(pixelFromViewCoordinates(makeCamera(5, 5, 5, 300), false, uv), QPointF(0, 0));
    const ecs::EntityRef bare = { &world, world.registry.create() };
    EXPECT_EQ(pixelFromViewCoordinates(bare, false, uv), QPointF(0, 0));
    EXPECT_EQ(pixelFromViewCoordinates(ecs::EntityRef(), true, uv), QPointF(0, 0));
    // A plane camera without placement, or placed by a matrix that cannot be inverted.
    const ecs::EntityRef unplaced = makeCamera(0, 0, 800, 600);
    EXPECT_EQ(pixelFromViewCoordinates(unplaced, true, uv), QPointF(0, 0));
    world.registry.emplace<ecs::Transform<>>(unplaced.entity).local = Eigen::Matrix4f::Zero();
    EXPECT_EQ(pixelFromViewCoordinates(unplaced, true, uv), QPointF(0, 0));
}

} // namespace
} // namespace Qvx
