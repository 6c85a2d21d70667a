/*
 * Draws the axes widget into a small frame and reads the pixels back to see where its shafts and
 * letters stand. Most tests build a frame, skip if it is not valid, create the widget on the
 * frame's world and let the frame's render reach it from there. The helpers then count coloured
 * pixels along rays from the widget's centre, so the centre constants must match the corner the
 * widget uses. The projection is checked without a frame, and the last test calls the widget's
 * render itself to count what it queues.
 */
#include "painteditor/src/OrientationWidget.h"

#include "OverlayFrame.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// The axes fill a square of 72 pixels in the lower right corner, so in a 240 x 160 frame their
// centre is at (204, 124).
constexpr int kWidth = 240, kHeight = 160;

// The widget's corner in widget pixels (y down): its centre.
constexpr int kCentreX = kWidth - 36, kCentreY = kHeight - 36;

bool reddish(const OverlayFrame& f, int x, int y)
{
    // The gap between 200 and 160 leaves room for shading and still rejects the light letters,
    // whose channels are all about equally bright.
    return f.at(x, y, 0) > 200 && f.at(x, y, 1) < 160 && f.at(x, y, 2) < 160;
}
bool greenish(const OverlayFrame& f, int x, int y)
{
    return f.at(x, y, 1) > 200 && f.at(x, y, 0) < 160 && f.at(x, y, 2) < 160;
}

// The coloured pixels of a shaft along a pixel ray from the centre, beyond the shafts' common base.
template <typename Test> int countAlong(const OverlayFrame& f, int dx, int dy, Test&& test)
{
    // Steps 5 to 29 give at most 25 hits, so the tests' limit of more than 12 asks for about half
    // a shaft. The furthest pixels, x 233 and y 153, are still inside the frame.
    int n = 0;
    for (int step = 5; step < 30; ++step)
        n += test(f, kCentreX + dx * step, kCentreY + dy * step) ? 1 : 0;
    return n;
}

// Light letter pixels within `radius` of a point.
int lightNear(const OverlayFrame& f, int x, int y, int radius)
{
    // Radius 4 covers 81 pixels. A pixel that passes as reddish cannot count here, since its red
    // and blue differ by more than 40.
    int n = 0;
    for (int j = y - radius; j <= y + radius; ++j)
        for (int i = x - radius; i <= x + radius; ++i)
            n += (f.at(i, j, 0) > 140 && std::abs(f.at(i, j, 0) - f.at(i, j, 2)) < 30) ? 1 : 0;
    return n;
}

} // namespace

TEST(OrientationWidgetTest, TheProjectionIsTheTransposedNarrowPerspective)
{
    const float f = float(1.0 / std::tan(0.12566371 / 2.0));
    Eigen::Matrix4f expected;
    // Eigen fills row by row, so -1 ends the third row and -8 stands in the fourth, the transpose
    // of the usual layout. Near 2 and far 4 give these depth terms: -(4 + 2) / (4 - 2) = -3 and -2
    // * 4 * 2 / (4 - 2) = -8.
    expected << f, 0, 0, 0, 0, f, 0, 0, 0, 0, -3, -1, 0, 0, -8, 0;
    EXPECT_TRUE(OrientationWidget::projection().isApprox(expected, 1e-5f)) << OrientationWidget::projection();
}

TEST(OrientationWidgetTest, AnUnrotatedCameraShowsXRightAndYUpInTheCorner)
{
    OverlayFrame frame(kWidth, kHeight, 4u);
    if (!frame.isValid())
        GTEST_SKIP() << frame.error().toStdString();
    OrientationWidget widget(frame.world);
    frame.render({ 0.f, 0.f, 0.f, 1.f });
    EXPECT_GT(countAlong(frame, 1, 0, reddish), 12);
    EXPECT_GT(countAlong(frame, 0, -1, greenish), 12);
    // The opposite directions must be empty: a shaft runs from the centre to one side only.
    EXPECT_EQ(countAlong(frame, -1, 0, reddish), 0);
    EXPECT_EQ(countAlong(frame, 0, 1, greenish), 0);
    // The letters sit beyond the tips (1.1 of the shaft: about 26 pixels out).
    EXPECT_GT(lightNear(frame, kCentreX + 26, kCentreY, 4), 3);
    EXPECT_GT(lightNear(frame, kCentreX + 3, kCentreY - 26, 4), 3);
    // Nothing outside the 72 x 72 corner.
    for (const auto& [x, y] :
        { std::pair<int, int>(kWidth - 80, kCentreY), std::pair<int, int>(kCentreX, kHeight - 80) })
        EXPECT_EQ(frame.at(x, y, 0) + frame.at(x, y, 1) + frame.at(x, y, 2), 0) << x << " " << y;

    // A camera rolled a quarter turn about its viewing axis turns the shafts; X then points down.
    Eigen::Matrix4f& camera = frame.world.registry.get<ecs::Transform3D>(frame.camera().entity).local;
    // Only the rotation block is replaced, the camera's position stays. Seen from the turned
    // camera the world's X axis (1, 0, 0) becomes (0, -1, 0), which is down on the screen.
    camera.block<3, 3>(0, 0) = Eigen::AngleAxisf(1.5707964f, Eigen::Vector3f::UnitZ()).toRotationMatrix();
    frame.render({ 0.f, 0.f, 0.f, 1.f });
    EXPECT_GT(countAlong(frame, 0, 1, reddish), 12);
    EXPECT_EQ(countAlong(frame, 1, 0, reddish), 0);

    widget.setVisible(false);
    frame.render({ 0.f, 0.f, 0.f, 1.f });
    // The camera is still rolled, so the hidden X shaft is looked for below the centre.
    EXPECT_EQ(countAlong(frame, 0, 1, reddish), 0);
}

TEST(OrientationWidgetTest, TheTextureViewShowsUAndVOnly)
{
    OverlayFrame frame(kWidth, kHeight, 8u);
    if (!frame.isValid())
        GTEST_SKIP() << frame.error().toStdString();
    OrientationWidget widget(frame.world);
    frame.render({ 0.f, 0.f, 0.f, 1.f });
    EXPECT_GT(countAlong(frame, 1, 0, reddish), 12);
    EXPECT_GT(countAlong(frame, 0, -1, greenish), 12);
    int blue = 0;
    // The whole corner is searched, not a ray, so a Z shaft would be found whichever way it
    // pointed.
    for (int y = kHeight - 72; y < kHeight; ++y)
        for (int x = kWidth - 72; x < kWidth; ++x)
            blue += frame.at(x, y, 2) > 200 && frame.at(x, y, 0) < 160 ? 1 : 0;
    EXPECT_EQ(blue, 0) << "no Z shaft";
}

TEST(OrientationWidgetTest, ItQueuesItsPartsOnlyWhenTheRedrawTouchesTheCorner)
{
    OverlayFrame frame(kWidth, kHeight, 4u);
    if (!frame.isValid())
        GTEST_SKIP() << frame.error().toStdString();
    OrientationWidget widget(frame.world);
    K7Renderer::DrawParameters parameters;
    parameters.camera.viewport = K7Renderer::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(kWidth, kHeight));
    const int size[2] = { kWidth, kHeight };
    const float ratio[2] = { 1.f, 1.f };
    K7Renderer::FrameDescription target(size, GL_RGBA8, ratio);
    // The parameters hold a pointer to the target, so the scissors set further down take effect in
    // the next call without assigning it again.
    parameters.frame = &target;
    parameters.camera.visibilityMask = 4 | 16;
    // Each call starts with an empty list, so the counts of different masks and scissors do not
    // add up.
    const auto queued = [&] {
        K7Renderer::DrawList list;
        widget.render(list, parameters, frame.context());
        return list.buckets[6].size();
    };
    EXPECT_EQ(queued(), 6u) << "three shafts, three letters";
    parameters.camera.visibilityMask = 8 | 32;
    EXPECT_EQ(queued(), 4u) << "two of each in the texture view";
    // A redraw of the top-left corner (rows counted from the bottom) misses the axes.
    target.scissor = K7Renderer::Region(Eigen::Vector2i(0, kHeight - 40), Eigen::Vector2i(40, kHeight));
    EXPECT_EQ(queued(), 0u);
    // Counted from the bottom, the axes cover x 168 to 240 and y 0 to 72. This region overlaps
    // them only in part, yet all four parts are queued: the test is on the corner as a whole.
    target.scissor = K7Renderer::Region(Eigen::Vector2i(kWidth - 40, 0), Eigen::Vector2i(kWidth, 40));
    EXPECT_EQ(queued(), 4u);
}

} // namespace Qvx
