// Stroke cameras: pointer positions in stroke coordinates (the 2D cases computed independently with numpy),
// the square-aspect projection of the 3D view, the members a stroke gets and the per-class seed sequences.

#include "data/src/DataClassType.h"
#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintedition/src/Stroke2DCamera.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "paintedition/src/StrokeSeeds.h"

#include <Eigen/LU>
#include <QGLViewer/camera.h>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using PaintData::Matrix4;

// Takes the 16 values in reading order, row by row. Filling through m(r, c) keeps this independent
// of Eigen's column-major storage. The list has to hold at least 16 values.
Matrix4 rows(std::initializer_list<float> values)
{
    Matrix4 m;
    auto it = values.begin();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = *it++;
    return m;
}

// A perspective projection: its last row makes w = -z, so unprojecting has to divide by w. The
// view matrix shifts points by -3 along z.
const Matrix4 kProjection = rows({ 1.2f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, -1.02f, -0.202f, 0, 0, -1, 0 });
const Matrix4 kView = rows({ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -3, 0, 0, 0, 1 });

struct PositionCase
{
    QSize size;
    QPointF widget;
    float x, y;
};

TEST(Stroke3DCamera, MapsTheCentredSquareToTheUnitSquareWithYUp)
{
    // The square has the shorter side, 900, and is centred, so 1600 leaves margins of (1600 - 900)
    // / 2 = 350. At x = 0 the result is (0 - 350) / 900 = -0.389, and it is not clamped. In the
    // tall view the margin is above and below, so y = 350 is the top edge and gives 1.
    const PositionCase cases[] = {
        { { 1600, 900 }, { 800, 450 }, 0.5f, 0.5f },
        { { 1600, 900 }, { 350, 900 }, 0.f, 0.f },
        { { 1600, 900 }, { 1250, 0 }, 1.f, 1.f },
        { { 1600, 900 }, { 0, 450 }, -0.3888889f, 0.5f }, // the margin falls outside
        { { 900, 1600 }, { 0, 350 }, 0.f, 1.f },
        { { 512, 512 }, { 128, 384 }, 0.25f, 0.25f },
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        const Stroke3DCamera camera(c.size, kProjection, kView);
        const auto p = camera.toStrokePosition(c.widget);
        EXPECT_NEAR(p[0], c.x, 1e-6f);
        EXPECT_NEAR(p[1], c.y, 1e-6f);
    }
}

TEST(Stroke3DCamera, CorrectsTheProjectionAsIfTheViewWereSquare)
{
    const Stroke3DCamera wide(QSize(1600, 900), kProjection, kView);
    // The longer axis is stretched by the aspect ratio: 1600 / 900 = 1.778. The edge of the
    // square, at 900 / 1600 of the half width, then lands on 1. In a tall view the y scale is
    // divided by 900 / 1600 = 0.5625 instead.
    EXPECT_FLOAT_EQ(wide.projection()(0, 0), 1.2f * 1.7777778f);
    EXPECT_FLOAT_EQ(wide.projection()(1, 1), 1.5f);
    const Stroke3DCamera tall(QSize(900, 1600), kProjection, kView);
    EXPECT_FLOAT_EQ(tall.projection()(0, 0), 1.2f);
    EXPECT_FLOAT_EQ(tall.projection()(1, 1), 1.5f / 0.5625f);
    const Stroke3DCamera square(QSize(700, 700), kProjection, kView);
    // The ratio is 1 here, so the matrices must come through bit for bit.
    EXPECT_TRUE(square.projection() == kProjection);
    EXPECT_TRUE(square.view() == kView);
}

TEST(Stroke2DCamera, UnprojectsOntoTheViewPlane)
{
    // The centre of the widget is 0 in clip coordinates: 0.5 * (x + 0.3) - 0.25 = 0 gives x = 0.2,
    // and 0.8 * (y - 0.2) + 0.1 = 0 gives y = 0.075. The perspective cases also fix the depth
    // used, which is 0 after the division: w is 0.202 / 1.02 = 0.198, so widget x = 100, or -0.75,
    // gives -0.75 * 0.198 / 1.2 = -0.1238.
    const Matrix4 orthoProjection = rows({ 0.5f, 0, 0, -0.25f, 0, 0.8f, 0, 0.1f, 0, 0, -1, 0, 0, 0, 0, 1 });
    const Matrix4 orthoView = rows({ 1, 0, 0, 0.3f, 0, 1, 0, -0.2f, 0, 0, 1, -5, 0, 0, 0, 1 });
    struct Case
    {
        Matrix4 projection, view;
        QPointF widget;
        float x, y;
    };
    const Case cases[] = {
        { orthoProjection, orthoView, { 400, 300 }, 0.2f, 0.075f },
        { orthoProjection, orthoView, { 0, 0 }, -1.8f, 1.325f },
        { orthoProjection, orthoView, { 800, 600 }, 2.2f, -1.175f },
        { orthoProjection, orthoView, { 200, 450 }, -0.8f, -0.55f },
        { kProjection, kView, { 100, 50 }, -0.12377451f, 0.11002179f }, // w differs from 1
        { kProjection, kView, { 700, 500 }, 0.12377451f, -0.08801743f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widget.x() << ", " << c.widget.y());
        // The size isn't square, and unlike the 3D camera this one uses the full width and height:
        // both run from -1 to 1.
        const Stroke2DCamera camera(QSize(800, 600), c.projection, c.view);
        const auto p = camera.toStrokePosition(c.widget);
        EXPECT_NEAR(p[0], c.x, 1e-5f);
        EXPECT_NEAR(p[1], c.y, 1e-5f);
    }
}

TEST(StrokeCameras, TakeSizeAndMatricesFromAViewerCamera)
{
    qglviewer::Camera viewer;
    viewer.setScreenWidthAndHeight(1000, 500);
    viewer.setPosition(qglviewer::Vec(1, 2, 6));
    viewer.lookAt(qglviewer::Vec(0, 0, 0));
    viewer.setZNearCoefficient(0.01);
    GLfloat projection[16], modelView[16];
    viewer.computeProjectionMatrix();
    viewer.computeModelViewMatrix();
    viewer.getProjectionMatrix(projection);
    viewer.getModelViewMatrix(modelView);

    const Stroke3DCamera camera3D(viewer);
    EXPECT_EQ(camera3D.size(), QSize(1000, 500));
    Matrix4 expected = Eigen::Map<const Matrix4>(projection);
    // The viewer is 1000 x 500, so the square correction doubles the x scale. Mapping the GL array
    // directly works because both sides are column-major.
    expected(0, 0) *= 2.f;
    EXPECT_TRUE(camera3D.projection().isApprox(expected));
    EXPECT_TRUE(camera3D.view().isApprox(Eigen::Map<const Matrix4>(modelView)));

    // The 2D view is orthographic: its camera unprojects the viewer's own projection of a point of the z = 0
    // plane back onto that point.
    viewer.setType(qglviewer::Camera::ORTHOGRAPHIC);
    // Looking along -Z with Y up, the view's x and y are those of the world, so a stroke position
    // can be compared with the point itself.
    viewer.setPosition(qglviewer::Vec(0.5, 0.5, 3));
    viewer.setViewDirection(qglviewer::Vec(0, 0, -1));
    viewer.setUpVector(qglviewer::Vec(0, 1, 0));
    viewer.computeProjectionMatrix();
    viewer.computeModelViewMatrix();
    const Stroke2DCamera camera2D(viewer);
    EXPECT_EQ(camera2D.size(), QSize(1000, 500));
    for (const qglviewer::Vec& point : { qglviewer::Vec(0.8, 0.1, 0), qglviewer::Vec(-0.3, 1.2, 0) }) {
        const qglviewer::Vec pixel = viewer.projectedCoordinatesOf(point);
        const auto p = camera2D.toStrokePosition(QPointF(pixel.x, pixel.y));
        EXPECT_NEAR(p[0], point.x, 1e-4f);
        EXPECT_NEAR(p[1], point.y, 1e-4f);
    }
}

class StrokeCreation : public ::testing::Test
{
protected:
    void SetUp() override { PaintData::registerPaintDataClasses(); }
    DataContext context;
};

TEST_F(StrokeCreation, StrokesRecordTheirViewAndPerClassSeeds)
{
    const Stroke2DCamera flat(QSize(640, 480), Matrix4::Identity());
    const Stroke3DCamera deep(QSize(640, 480), kProjection, kView);
    // The counters are read without a camera, so they are shared state that other tests may have
    // advanced. The checks below therefore use differences from these readings.
    const uint32_t seed2D = detail::currentStrokeSeed(detail::SeedCounter::View2D);
    const uint32_t seed3D = detail::currentStrokeSeed(detail::SeedCounter::View3D);
    EXPECT_GE(seed2D, 3u);

    const Object first = flat.createStroke(&context);
    // The 3D stroke is made between the two 2D ones on purpose: with a common counter the second
    // 2D seed would be seed2D + 3 instead of + 2.
    const Object between = deep.createStroke(&context);
    const Object second = flat.createStroke(&context);
    EXPECT_EQ(first.type()->name(), "DataStroke");
    EXPECT_EQ(first.getPrimitive("randomSeed").uint32Value(), seed2D + 1);
    EXPECT_EQ(second.getPrimitive("randomSeed").uint32Value(), seed2D + 2);
    EXPECT_EQ(between.getPrimitive("randomSeed").uint32Value(), seed3D + 1);

    EXPECT_EQ(first.getPrimitive("viewType").enumValue().value, 0);
    EXPECT_TRUE(first.getPrimitive("viewMatrix").matrix4Value().isZero()) << "a 2D stroke keeps no view";
    EXPECT_TRUE(first.getPrimitive("projectionMatrix").matrix4Value().isZero());
    EXPECT_EQ(between.getPrimitive("viewType").enumValue().value, 1);
    EXPECT_TRUE(between.getPrimitive("viewMatrix").matrix4Value() == kView);
    // The stroke keeps the corrected projection, not the one passed in: at 640 x 480 the x scale
    // is 1.2 * 640 / 480 = 1.6.
    EXPECT_TRUE(between.getPrimitive("projectionMatrix").matrix4Value() == deep.projection());
}

} // namespace
} // namespace Qvx
