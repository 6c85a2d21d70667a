// The clone tool's source in a viewer: picks, the stroke offsets of aligned and non-aligned tools, the source
// marker's position, and the view position of a pixel.

#include "painteditor/src/CloneSourcePicker.h"

#include <QGLViewer/camera.h>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// View positions equal to the pixels: the offsets read as plain differences.
CloneSourcePicker identityPicker()
{
    return CloneSourcePicker([](const QPointF& pixel) { return ViewPoint(float(pixel.x()), float(pixel.y())); });
}

// A braced pair written directly inside EXPECT_EQ would be split at its comma into two macro
// arguments, so the expected offsets go through this function.
std::array<float, 2> xy(float x, float y)
{
    return { x, y };
}

TEST(CloneSourcePicker, AnAlignedSourceFollowsTheBrushFromStrokeToStroke)
{
    CloneSourcePicker picker = identityPicker();
    EXPECT_FALSE(picker.hasSource());
    EXPECT_EQ(picker.state(), 0);

    picker.setSource(QPointF(10, 20)); // A
    EXPECT_EQ(picker.state(), 1);
    EXPECT_TRUE(picker.hasSource());
    EXPECT_EQ(picker.sourceAt(QPointF(500, 500), true), ViewPoint(10, 20)) << "the source until the next stroke";

    EXPECT_EQ(picker.cloneTranslation(QPointF(50, 60), true), xy(-40, -40)); // A − P1
    EXPECT_EQ(picker.state(), 2);
    EXPECT_TRUE(picker.isStroking());
    picker.strokeEnded();
    EXPECT_FALSE(picker.isStroking());

    // Recomputing at this start would give (10, 20) − (100, 100) = (-90, -80), so the unchanged
    // result shows that the first stroke's offset is reused.
    EXPECT_EQ(picker.cloneTranslation(QPointF(100, 100), true), xy(-40, -40)) << "a later stroke keeps the offset";
    EXPECT_EQ(picker.sourceAt(QPointF(100, 100), true), ViewPoint(60, 60)) << "P2 + (A − P1)";
    picker.strokeEnded();

    picker.setSource(QPointF(0, 0));
    EXPECT_EQ(picker.state(), 1) << "a later pick starts again";
    // The new pick drops the stored offset: (0, 0) − (5, 5) = (-5, -5), not the earlier (-40,
    // -40).
    EXPECT_EQ(picker.cloneTranslation(QPointF(5, 5), true), xy(-5, -5));
}

TEST(CloneSourcePicker, ANonAlignedStrokeAlwaysStartsAtThePickedSource)
{
    CloneSourcePicker picker = identityPicker();
    picker.setSource(QPointF(10, 20));
    EXPECT_EQ(picker.cloneTranslation(QPointF(50, 60), false), xy(-40, -40));
    EXPECT_EQ(picker.sourceAt(QPointF(51, 61), false), ViewPoint(11, 21)) << "during the stroke: cursor + offset";
    picker.strokeEnded();
    // The brush position is ignored here; adding the last offset would give (260, 260).
    EXPECT_EQ(picker.sourceAt(QPointF(300, 300), false), ViewPoint(10, 20)) << "between strokes: the source";
    // (10, 20) − (0, 0). The state stays 2 after a stroke ends, for non-aligned tools too; the
    // earlier test shows that a new pick sets it back to 1.
    EXPECT_EQ(picker.cloneTranslation(QPointF(0, 0), false), xy(10, 20)) << "recomputed at each start";
    EXPECT_EQ(picker.state(), 2);
}

TEST(CloneSourcePicker, NoStrokeOffsetsFromASourceNeverPicked)
{
    CloneSourcePicker picker = identityPicker();
    // The offset is zero without a source; subtracting the brush from a default source of (0, 0)
    // would give (-50, -60).
    EXPECT_EQ(picker.cloneTranslation(QPointF(50, 60), false), xy(0, 0));
    EXPECT_FALSE(picker.hasSource());
}

TEST(CloneSourcePicker, TheCentreOfThe3DViewIsTheMiddleOfItsSquare)
{
    qglviewer::Camera camera;
    // The square has the view's height as its side and is centred: 600 pixels wide, starting at x
    // = (800 − 600) / 2 = 100. Pixel (400, 300) becomes (300 / 600, 1 − 300 / 600), as y points up
    // in the view.
    camera.setScreenWidthAndHeight(800, 600);
    CloneSourcePicker picker(camera, false);
    picker.setSource(QPointF(400, 300));
    EXPECT_FLOAT_EQ(picker.source().x(), 0.5f);
    EXPECT_FLOAT_EQ(picker.source().y(), 0.5f);
    picker.setSource(QPointF(100, 0)); // the square's top-left corner
    EXPECT_FLOAT_EQ(picker.source().x(), 0.f);
    EXPECT_FLOAT_EQ(picker.source().y(), 1.f);
}

TEST(CloneSourcePicker, TheViewerCoreMakesOnePerViewer)
{
    const auto& factory = PaintViewerCoreServices::installed().createClickState;
    ASSERT_TRUE(factory);
    const std::unique_ptr<IViewerClickState> made = factory(nullptr);
    EXPECT_NE(dynamic_cast<CloneSourcePicker*>(made.get()), nullptr);
    EXPECT_FALSE(made->hasSource());
}

} // namespace
} // namespace Qvx
