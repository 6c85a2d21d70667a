// RenderableRectangle: the one line loop it appends, the retry while its program does not build, and what the
// pass driver draws from it on an orthographic camera of 16 pixels per world unit: a solid outline of the
// colour, its 4 x 2 stretch, equal dashes and gaps along an edge (their runs read by PIL from the written
// image), the highlight colour, and settings changed between the draw's recording and its run.

#include "gizmo/src/RenderableRectangle.h"

#include "GizmoTestSupport.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/DrawQueues.h"
#include "shaders/src/TextureCache.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

using K7Renderer::DrawItem;
using K7Renderer::DrawList;

constexpr int kSize = 128;

// The lit pixels of a drawn target: where the outline's colour shows over the black clear.
struct Drawn
{
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int row) const { return &rgba[size_t((row * kSize + x) * 4)]; }
    // The brightest of the rows around `row` at x: line smoothing spreads a line over two rows.
    const uint8_t* peak(int x, int row) const
    {
        const uint8_t* best = at(x, row);
        for (int r : { row - 1, row + 1 })
            if (r >= 0 && r < kSize && at(x, r)[0] + at(x, r)[1] + at(x, r)[2] > best[0] + best[1] + best[2])
                best = at(x, r);
        return best;
    }
    bool lit(int x, int row) const { return at(x, row)[0] + at(x, row)[1] + at(x, row)[2] > 90; }
    // The box of lit pixels: min x, min row, max x, max row.
    std::array<int, 4> box() const
    {
        std::array<int, 4> b = { kSize, kSize, -1, -1 };
        for (int row = 0; row < kSize; ++row)
            for (int x = 0; x < kSize; ++x)
                if (lit(x, row))
                    b = { std::min(b[0], x), std::min(b[1], row), std::max(b[2], x), std::max(b[3], row) };
        return b;
    }
    // The lit pixels of a row within the box.
    int count(int row, const std::array<int, 4>& b) const
    {
        int n = 0;
        for (int x = b[0]; x <= b[2]; ++x)
            n += lit(x, row) ? 1 : 0;
        return n;
    }
    // Top row first, as image files are.
    QImage image() const { return QImage(rgba.data(), kSize, kSize, QImage::Format_RGBA8888).mirrored(); }
};

class RenderableRectangleFixture : public GizmoTest::GizmoGlFixture
{
protected:
    void SetUp() override
    {
        GizmoGlFixture::SetUp();
        context = std::make_unique<OglUtils::OglContextData>();
        static_cast<ecs::CameraProjection&>(camera) = K7Renderer::makeOrthographic(-4.f, 4.f, -4.f, 4.f, 0.1f, 100.f);
        camera.view
            = GizmoTest::lookAt(Eigen::Vector3f(0, 0, 10), Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitY()).inverse();
        camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        parameters.camera = camera;
    }
    // The dash texture is cached per process; each test has its own GL context.
    void TearDown() override
    {
        context.reset();
        OGLHelpers::releaseTextureCache();
    }

    // `beforeRun` runs between the draw's recording and its execution.
    Drawn drawn(
        RenderableRectangle& rectangle, const Eigen::Matrix4f& model, const std::function<void()>& beforeRun = {})
    {
        const GizmoTest::ColorDepthTarget target(*context, kSize);
        const K7Renderer::FrameDescription& frame = target.frame;
        const float background[4] = { 0.f, 0.f, 0.f, 1.f };
        frame.clear(*context, background, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        parameters.transform = model;
        parameters.frame = &frame;
        DrawList list;
        rectangle.render(list, parameters, *context);
        if (beforeRun)
            beforeRun();
        K7Renderer::drawQueues(list, 0, 8, camera, frame, K7Renderer::FrameRenderParameters(), *context);
        parameters.frame = nullptr;
        return Drawn { GizmoTest::readRgba(target.color.id, kSize) };
    }

    std::unique_ptr<OglUtils::OglContextData> context;
    K7Renderer::Camera camera;
    K7Renderer::DrawParameters parameters;
};

TEST(RenderableRectangleSettings, DefaultsAndSetters)
{
    RenderableRectangle rectangle;
    EXPECT_EQ(rectangle.color(), Eigen::Vector4f(0.5f, 0.5f, 0.5f, 1.f));
    EXPECT_EQ(rectangle.highlightColor(), Eigen::Vector4f(1.f, 1.f, 1.f, 1.f));
    EXPECT_FALSE(rectangle.isHighlighted());
    EXPECT_FALSE(rectangle.isDashed());
    EXPECT_FALSE(rectangle.boundingBox()) << "no bounding box";
    rectangle.setColor(Eigen::Vector4f(0.1f, 0.2f, 0.3f, 1.f));
    rectangle.setHighlightColor(Eigen::Vector4f(0.f, 0.f, 1.f, 1.f));
    rectangle.setHighlighted(true);
    rectangle.setDashed(true);
    EXPECT_EQ(rectangle.color(), Eigen::Vector4f(0.1f, 0.2f, 0.3f, 1.f));
    EXPECT_EQ(rectangle.highlightColor(), Eigen::Vector4f(0.f, 0.f, 1.f, 1.f));
    EXPECT_TRUE(rectangle.isHighlighted());
    EXPECT_TRUE(rectangle.isDashed());
}

TEST_F(RenderableRectangleFixture, AppendsOneLineLoopWithoutBoundsAndNothingWhileTheProgramIsMissing)
{
    RenderableRectangle rectangle;
    unregisterGizmoResources();
    DrawList list;
    rectangle.render(list, parameters, *context);
    for (const auto& bucket : list.buckets)
        EXPECT_TRUE(bucket.empty()) << "a missing program appends nothing";
    registerGizmoResources();
    rectangle.render(list, parameters, *context);
    const std::vector<DrawItem>& items = list.buckets[RenderableRectangle::kBucket];
    ASSERT_EQ(items.size(), 1u) << "asked for again at the next draw";
    EXPECT_EQ(RenderableRectangle::kBucket, 7);
    EXPECT_EQ(items[0].primitive, uint32_t(GL_LINE_LOOP));
    EXPECT_TRUE(items[0].bounds.isEmpty());
    EXPECT_EQ(std::get<const OglUtils::OglMesh*>(items[0].geometry)->indexCount(), 4u);
    OglUtils::OglStates states;
    items[0].setStates(&states);
    EXPECT_TRUE(states.has(OglUtils::OglStates::DepthTest));
    EXPECT_EQ(states.depthFunc, GLenum(GL_LEQUAL));
    EXPECT_TRUE(states.has(OglUtils::OglStates::LineSmooth));
    EXPECT_TRUE(states.has(OglUtils::OglStates::Blend));
    EXPECT_EQ(states.blendSrcRgb, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(states.blendDstAlpha, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    DrawList shadow(K7Renderer::Shadow);
    rectangle.render(shadow, parameters, *context);
    EXPECT_TRUE(shadow.buckets[RenderableRectangle::kBucket].empty()) << "another technique draws nothing";
}

TEST_F(RenderableRectangleFixture, DrawsASolidGreyOutlineOfItsFrameSquareStretchedByTheModel)
{
    RenderableRectangle rectangle;
    const Drawn square = drawn(rectangle, Eigen::Matrix4f::Identity());
    // [-1, 1]² at 16 pixels a unit about the middle: pixels 48 to 80 each way.
    const std::array<int, 4> box = square.box();
    EXPECT_NEAR(box[0], 48, 1);
    EXPECT_NEAR(box[2], 79, 1);
    EXPECT_NEAR(box[1], 48, 1);
    EXPECT_NEAR(box[3], 79, 1);
    const uint8_t* edge = square.peak(64, box[1]);
    EXPECT_EQ(edge[0], edge[1]);
    EXPECT_EQ(edge[1], edge[2]) << "grey";
    EXPECT_GE(edge[0], 64);
    EXPECT_LE(edge[0], 130) << "mid grey at most";
    EXPECT_FALSE(square.lit(64, 64)) << "an outline, not a fill";
    // Solid: every pixel along the bottom edge is lit.
    for (int x = box[0] + 2; x <= box[2] - 2; ++x)
        EXPECT_TRUE(square.lit(x, box[1]) || square.lit(x, box[1] + 1)) << x;

    Eigen::Matrix4f stretch = Eigen::Matrix4f::Identity();
    stretch(0, 0) = 2.f;
    const std::array<int, 4> wide = drawn(rectangle, stretch).box();
    EXPECT_NEAR(wide[2] - wide[0] + 1, 64, 2) << "4 units wide";
    EXPECT_NEAR(wide[3] - wide[1] + 1, 32, 2) << "2 units high";
    EXPECT_NEAR((wide[0] + wide[2] + 1) / 2, kSize / 2, 1) << "centred on the entity's origin";
}

TEST_F(RenderableRectangleFixture, DashesAlternateEqualRunsAndTheHighlightColourReplacesTheColour)
{
    RenderableRectangle rectangle;
    rectangle.setColor(Eigen::Vector4f(0.f, 1.f, 0.f, 1.f));
    rectangle.setHighlightColor(Eigen::Vector4f(1.f, 0.f, 0.f, 1.f));
    rectangle.setDashed(true);
    Eigen::Matrix4f big = Eigen::Matrix4f::Identity();
    big(0, 0) = big(1, 1) = 2.f; // 64 pixels a side
    const Drawn dashed = drawn(rectangle, big);
    const std::array<int, 4> box = dashed.box();
    ASSERT_GE(box[2], box[0]);
    // The runs along an edge as PIL reads them from the written image.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("dashed.png"));
    ASSERT_TRUE(dashed.image().save(file));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/dash_runs.py"), file });
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject runs = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonArray on = runs[QStringLiteral("on")].toArray();
    const QJsonArray off = runs[QStringLiteral("off")].toArray();
    ASSERT_GE(on.size(), 4) << "dashed";
    ASSERT_GE(off.size(), 4);
    // Four texels on, four off at the level that matches the edge; smoothing moves a border by a pixel.
    for (const QJsonValue& length : on)
        EXPECT_NEAR(length.toInt(), 4, 1) << "dash";
    for (const QJsonValue& length : off)
        EXPECT_NEAR(length.toInt(), 4, 1) << "gap";
    int row = box[1];
    if (dashed.count(row + 1, box) > dashed.count(row, box))
        ++row;
    for (int x = box[0] + 3; x <= box[2] - 3; ++x) {
        if (dashed.lit(x, row)) {
            EXPECT_EQ(dashed.at(x, row)[0], 0) << "the colour, green";
        }
    }

    rectangle.setDashed(false);
    rectangle.setHighlighted(true);
    const Drawn highlighted = drawn(rectangle, big);
    const uint8_t* edge = highlighted.peak(kSize / 2, row);
    EXPECT_GT(edge[0], 120) << "the highlight colour, red";
    EXPECT_EQ(edge[1], 0);
    rectangle.setHighlighted(false);
    const Drawn plain = drawn(rectangle, big);
    const uint8_t* back = plain.peak(kSize / 2, row);
    EXPECT_EQ(back[0], 0);
    EXPECT_GT(back[1], 120) << "back to the colour";

    // Settings changed after the draw was recorded still show in that frame: the draw reads them when it runs.
    const Drawn late = drawn(rectangle, big, [&] {
        rectangle.setHighlighted(true);
        rectangle.setDashed(true);
    });
    int gaps = 0, red = 0;
    for (int x = box[0] + 3; x <= box[2] - 3; ++x) {
        if (!late.lit(x, row)) {
            ++gaps;
            continue;
        }
        red += late.at(x, row)[0] > 120 && late.at(x, row)[1] == 0 ? 1 : 0;
    }
    EXPECT_GT(red, 10) << "the highlight colour";
    EXPECT_GT(gaps, 10) << "dashed";
}

} // namespace
} // namespace Qvx
