// The symmetry tool bar on the real widgets: the on/off action and the modes, the count and angle-span rules,
// which sliders the axis choice enables, the linked cursor options of both pages, the offsets pushed from the
// document reaching the editor only through the selected axis, the radial preview's drag rules and its look,
// and the pop-up fitted to the page it shows.

#include "viewporteditors/src/SymmetryToolbar.h"

#include "k7widgets/src/ColorButton.h"
#include "k7widgets/src/Slider.h"
#include "viewporteditors/src/RadialSymmetryPreviewWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The page numbers equal the mode numbers given to setSymmetryMode() and modeButton().
constexpr int kMirror = 1;
constexpr int kRadial = 2;

// The tool bar stands alone here, with no editor or settings behind it. What it would tell the
// editor is read from its signals through QSignalSpy.
class SymmetryToolbarWidget : public ::testing::Test
{
protected:
    // The icons are looked up when the tool bar is made.
    struct StylePaths
    {
        // Members are built in the order they are declared, so this runs before `bar` is
        // constructed. Moving it below `bar` would leave the icons unresolved.
        StylePaths() { QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") }); }
    } paths;
    SymmetryToolbar bar;
};

TEST_F(SymmetryToolbarWidget, StartsHiddenOffWithTheMirrorPageAndNoAxis)
{
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(bar.enableAction()->objectName(), QStringLiteral("SYMMETRY"));
    EXPECT_EQ(bar.enableAction()->shortcut(), QKeySequence(Qt::Key_L));
    EXPECT_EQ(bar.symmetryMode(), 0);
    // With symmetry off, the settings button and the gizmo action are disabled, yet the mirror
    // button is already checked: it holds the mode that switching on will report.
    EXPECT_FALSE(bar.settingsButton()->isEnabled());
    EXPECT_FALSE(bar.manipulatorAction()->isEnabled());
    EXPECT_TRUE(bar.modeButton(1)->isChecked());
    for (int page : { kMirror, kRadial })
        for (auto axis : { SymmetryToolbar::X, SymmetryToolbar::Y, SymmetryToolbar::Z }) {
            EXPECT_FALSE(bar.axisButton(page, axis)->isChecked());
            EXPECT_FALSE(bar.positionSlider(page, axis)->isEnabled()) << page << axis;
        }
    // The count includes the source, so 2 means one duplicate.
    EXPECT_EQ(bar.countSlider()->value(), 2.0);
    EXPECT_EQ(bar.angleSpanSlider()->value(), 360.0);
    EXPECT_FALSE(bar.isMirrorPlaneVisible());
    EXPECT_TRUE(bar.isMirrorPlaneIntersectionVisible());
    EXPECT_FALSE(bar.isRadialAxisVisible());
    EXPECT_TRUE(bar.isRadialAxisIntersectionVisible());
    EXPECT_EQ(bar.manipulatorSizeSlider(kMirror)->value(), 0.05);
    EXPECT_EQ(bar.colorButton(kRadial)->value(), PaintData::Float3(1, 0, 0));
    EXPECT_NE(bar.findChild<QWidget*>(QStringLiteral("symmetryMenuPopup")), nullptr);
    EXPECT_NE(bar.findChild<QWidget*>(QStringLiteral("manipulator")), nullptr);
    EXPECT_FALSE(bar.enableAction()->icon().pixmap(16, 16).isNull()) << "the icons come from the bundle";
}

// The mode buttons remember the choice while symmetry is off: after Radial, off and on again, the
// bar has to report Radial and not go back to Mirror.
TEST_F(SymmetryToolbarWidget, TheEnableActionReportsTheCheckedModeAndZeroWhenTurnedOff)
{
    QSignalSpy modes(&bar, &SymmetryToolbar::symmetryModeChanged);
    // Takes the signal out of the spy, so the spy is empty again and each later count of 1 proves
    // exactly one new emission.
    auto next = [&modes] { return modes.takeFirst().at(0).value<DuplicationController::Type>(); };
    bar.enableAction()->trigger();
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(next(), DuplicationController::Mirror);
    EXPECT_TRUE(bar.settingsButton()->isEnabled());
    EXPECT_TRUE(bar.manipulatorAction()->isEnabled());
    // This works because symmetry is on: the mode buttons are disabled otherwise, and click()
    // would be ignored.
    bar.modeButton(2)->click();
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(next(), DuplicationController::Radial);

    bar.enableAction()->trigger();
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(next(), DuplicationController::None);
    EXPECT_FALSE(bar.settingsButton()->isEnabled());
    EXPECT_FALSE(bar.manipulatorAction()->isEnabled());
    EXPECT_FALSE(bar.modeButton(1)->isEnabled()) << "the pop-up goes with its button";

    bar.enableAction()->trigger();
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(next(), DuplicationController::Radial);
    EXPECT_EQ(bar.symmetryMode(), 2);

    // A mode without a button checks the first one.
    bar.setSymmetryMode(7);
    EXPECT_EQ(bar.symmetryMode(), 1);
}

// For n points the span may reach 360 × (n - 1) / n degrees either way, so that the last duplicate
// never lands on the source. With 4 points that is 270, with 16 it is 337.5. A negative span is
// limited to the same size and keeps its sign, and 90 is below the limit and passes unchanged.
TEST_F(SymmetryToolbarWidget, CountAndAngleSpanFollowTheLimitOfTheCount)
{
    QSignalSpy counts(&bar, &SymmetryToolbar::radialCountChanged);
    QSignalSpy spans(&bar, &SymmetryToolbar::radialAngleSpanChanged);
    const struct
    {
        double count, span;
        int emittedCount; // -1: none
        double emittedDegrees;
        int dots;
    } rows[] = {
        { 2, 360, -1, 180.0, 1 }, // only the span moves: the count stays 2
        { 4, 360, 3, 270.0, 3 },
        { 16, -360, 15, -337.5, 15 },
        { 16, 90, -1, 90.0, 15 },
    };
    // Starts away from 360 so that the first row really changes the span and a signal can be
    // expected.
    bar.setRadialAngleSpan(kPi / 2.0);
    for (const auto& row : rows) {
        counts.clear();
        spans.clear();
        bar.countSlider()->setValue(row.count);
        // The count is set first, since it decides the limit. A new count can report a span by
        // itself, so the checks below want at least one span signal and look at the last.
        bar.setRadialAngleSpan(row.span * kPi / 180.0);
        if (row.emittedCount >= 0) {
            ASSERT_EQ(counts.count(), 1);
            EXPECT_EQ(counts.first().at(0).toInt(), row.emittedCount);
        } else {
            EXPECT_EQ(counts.count(), 0);
        }
        ASSERT_FALSE(spans.isEmpty()) << row.count << " " << row.span;
        EXPECT_NEAR(spans.last().at(0).toFloat(), row.emittedDegrees * kPi / 180.0, 1e-5);
        EXPECT_NEAR(bar.radialPreview()->span(), row.emittedDegrees * kPi / 180.0, 1e-6);
        // The preview keeps the angle asked for next to the limited one: for 4 points the span is
        // 270 while the request stays at 360.
        EXPECT_NEAR(bar.radialPreview()->requestedAngle(), row.span * kPi / 180.0, 1e-6);
        EXPECT_EQ(bar.radialPreview()->count(), row.dots);
    }
    // The document's count is the number of duplicates.
    bar.setRadialDuplicationCount(5);
    EXPECT_EQ(bar.countSlider()->value(), 6.0);
}

// The two pages follow opposite rules. A mirror plane moves along its normal, so the slider of the
// chosen axis is enabled. Moving a radial axis along itself changes nothing, so there the other
// two are.
TEST_F(SymmetryToolbarWidget, TheAxisChoiceEnablesTheOffsetOfItsAxisAndThePositionOffIt)
{
    // Symmetry has to be on for the click on the radial axis button to be accepted.
    bar.setSymmetryMode(1);
    QSignalSpy mirrorAxes(&bar, &SymmetryToolbar::mirrorAxisChanged);
    QSignalSpy radialAxes(&bar, &SymmetryToolbar::radialAxisChanged);
    bar.setMirrorAxis(SymmetryToolbar::Y);
    bar.axisButton(kRadial, SymmetryToolbar::Y)->click();
    ASSERT_EQ(mirrorAxes.count(), 1);
    EXPECT_EQ(mirrorAxes.first().at(0).value<SymmetryToolbar::Axis>(), SymmetryToolbar::Y);
    ASSERT_EQ(radialAxes.count(), 1);
    EXPECT_EQ(radialAxes.first().at(0).value<SymmetryToolbar::Axis>(), SymmetryToolbar::Y);
    for (auto axis : { SymmetryToolbar::X, SymmetryToolbar::Y, SymmetryToolbar::Z }) {
        EXPECT_EQ(bar.positionSlider(kMirror, axis)->isEnabled(), axis == SymmetryToolbar::Y) << axis;
        EXPECT_EQ(bar.positionSlider(kRadial, axis)->isEnabled(), axis != SymmetryToolbar::Y) << axis;
    }
}

TEST_F(SymmetryToolbarWidget, OffsetsFromTheDocumentReachTheEditorOnlyThroughTheSelectedAxis)
{
    // Done before the spy exists, so a signal caused by choosing the axis is not counted.
    bar.setMirrorAxis(SymmetryToolbar::X);
    QSignalSpy offsets(&bar, &SymmetryToolbar::mirrorOffsetChanged);
    bar.setMirrorOffsets(PaintData::Float3(1.f, 0.f, 3.f));
    // X goes from 0 to 1 and is the selected axis, so it reports. Y does not change, and Z moves
    // to 3 without a signal, so the editor cannot mistake that value for the offset on X.
    ASSERT_EQ(offsets.count(), 1) << "Z's slider moves silently";
    EXPECT_FLOAT_EQ(offsets.first().at(0).toFloat(), 1.f);
    EXPECT_EQ(bar.positionSlider(kMirror, SymmetryToolbar::Z)->value(), 3.0);

    // The radial sliders report all three values.
    QSignalSpy positions(&bar, &SymmetryToolbar::radialPositionChanged);
    bar.setRadialPoint(PaintData::Float3(0.5f, 0.f, -0.25f));
    // Two sliders move, X and Z, and each sends the point; Y stays at 0 and sends nothing. The
    // last signal is the one checked, as both sliders have moved by then.
    ASSERT_EQ(positions.count(), 2);
    EXPECT_EQ(positions.last().at(0).value<PaintData::Float3>(), PaintData::Float3(0.5f, 0.f, -0.25f));
}

TEST_F(SymmetryToolbarWidget, CursorOptionsAreSharedByBothPages)
{
    bar.setSymmetryMode(1);
    QSignalSpy modes(&bar, &SymmetryToolbar::cursorModeChanged);
    // Unticks the box on one page. Its twin on the other page follows, and each page reports the
    // mode, so a listener has to accept the same mode twice.
    bar.showCursorBox(kMirror)->click();
    EXPECT_FALSE(bar.showCursorBox(kRadial)->isChecked());
    EXPECT_FALSE(bar.hideWhilePaintingBox(kMirror)->isEnabled());
    EXPECT_FALSE(bar.hideWhilePaintingBox(kRadial)->isEnabled());
    ASSERT_EQ(modes.count(), 2) << "once per page";
    for (const QList<QVariant>& args : modes)
        EXPECT_EQ(args.at(0).value<DuplicationPreviewMode>(), DuplicationPreviewMode::Hidden);

    modes.clear();
    bar.showCursorBox(kRadial)->click();
    // The order of the two clicks matters: this box is disabled until the cursor is shown again,
    // and a click on it before that would be lost.
    bar.hideWhilePaintingBox(kRadial)->click();
    ASSERT_FALSE(modes.isEmpty());
    EXPECT_EQ(modes.last().at(0).value<DuplicationPreviewMode>(), DuplicationPreviewMode::Always);
    EXPECT_FALSE(bar.hideWhilePaintingBox(kMirror)->isChecked());

    QSignalSpy sizes(&bar, &SymmetryToolbar::manipulatorSizeChanged);
    bar.setManipulatorSize(0.4f);
    EXPECT_EQ(sizes.count(), 2) << "one per page";
    bar.setManipulatorSize(0.4f);
    EXPECT_EQ(sizes.count(), 2) << "an unchanged size emits nothing";
}

// Angles start on the right and grow clockwise on screen, because widget y points down. The result
// depends on the current span as well as on the mouse, which is how a drag across the start line
// is told from a jump of a whole turn.
TEST_F(SymmetryToolbarWidget, PreviewDragsWrapAtTheFullTurnAndAtZeroAndSnapWithShift)
{
    bar.setSymmetryMode(1);
    RadialSymmetryPreviewWidget preview;
    preview.resize(200, 150);
    // The offsets in the table are measured from this point, the one the widget turns about.
    const QPoint c = preview.contentsRect().center();
    const struct
    {
        const char* name;
        double current;
        QPoint offset;
        bool shift;
        // For the last row, (30, 20) lies at about 33.7 degrees, and the nearest multiple of 45 is
        // 45. With (40, -2) the plain angle would be about 357 degrees, but from a span of 0.2 the
        // result is about -0.05 radians.
        double expected;
    } rows[] = {
        { "below: a quarter turn clockwise", 0.5, QPoint(0, 40), false, kPi / 2 },
        { "above: three quarters", 3.0, QPoint(0, -40), false, 3 * kPi / 2 },
        { "a negative span stays negative", -1.0, QPoint(0, 40), false, kPi / 2 - 2 * kPi },
        { "past the full turn it stays whole", 6.0, QPoint(40, 2), false, 2 * kPi },
        { "across zero from a small span", 0.2, QPoint(40, -2), false, -std::acos(40 / std::hypot(40.0, 2.0)) },
        { "shift snaps to 45 degrees", 1.0, QPoint(30, 20), true, kPi / 4 },
    };
    for (const auto& row : rows) {
        preview.setSpan(row.current, row.current);
        double angle = 0.0;
        ASSERT_TRUE(preview.angleAt(c + row.offset, row.shift, angle)) << row.name;
        EXPECT_NEAR(angle, row.expected, 1e-9) << row.name;
    }
    // An arbitrary value that has to come back untouched: a failed call must not write its output.
    double untouched = 42.0;
    EXPECT_FALSE(preview.angleAt(c, false, untouched)) << "the centre has no direction";
    EXPECT_EQ(untouched, 42.0);

    // A real drag: the request reaches the tool bar's span slider in whole degrees.
    bar.show();
    // 45 degrees is within the limit of 180 for the default count of 2, and so is the 90 degrees
    // the drag asks for.
    bar.setRadialAngleSpan(kPi / 4);
    RadialSymmetryPreviewWidget* own = bar.radialPreview();
    own->resize(200, 150);
    QSignalSpy requests(own, &RadialSymmetryPreviewWidget::requestRadialAngle);
    const QPoint centre = own->contentsRect().center();
    // The left button is given as held as well as the event's button, which makes this move a
    // drag.
    QMouseEvent move(QEvent::MouseMove, centre + QPoint(0, 40), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(own, &move);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(bar.angleSpanSlider()->value(), 90.0);
    // The count of requests must stay at 1, because the centre gives no angle to ask for.
    QMouseEvent still(QEvent::MouseMove, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(own, &still);
    EXPECT_EQ(requests.count(), 1) << "a drag at the centre emits nothing";
}

// Three duplicates over 270 degrees are 90 degrees apart, so they fall at 90, 180 and 270, and the
// right-hand spot at 0 belongs to the source alone.
TEST_F(SymmetryToolbarWidget, PreviewDrawsTheSourceAndOneRedRingPerDuplicate)
{
    RadialSymmetryPreviewWidget preview;
    preview.resize(180, 150);
    // Three duplicates over 270 degrees: below, left and above the centre, clockwise on screen.
    preview.setCount(3);
    preview.setSpan(3 * kPi / 2, 3 * kPi / 2);
    // grab() paints the widget into an image without showing it.
    const QImage image = preview.grab().toImage();
    const QPoint c = preview.contentsRect().center();
    // The points lie on a circle whose radius is a third of the widget's height, here 50 pixels.
    const int r = 150 / 3;
    // Searches a square of 13 × 13 pixels, since a thin ring leaves its centre empty. The colour
    // limits allow for smoothed edges.
    auto redNear = [&image](QPoint at) {
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const QColor p = image.pixelColor(at + QPoint(dx, dy));
                if (p.red() > 200 && p.green() < 60 && p.blue() < 60)
                    return true;
            }
        return false;
    };
    auto whiteNear = [&image](QPoint at) {
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                if (image.pixelColor(at + QPoint(dx, dy)) == QColor(Qt::white))
                    return true;
        return false;
    };
    EXPECT_EQ(image.pixelColor(5, 5), QColor(26, 26, 26));
    EXPECT_TRUE(whiteNear(c + QPoint(r, 0))) << "the source point";
    EXPECT_TRUE(redNear(c + QPoint(0, r))) << "the first duplicate, a quarter turn clockwise";
    EXPECT_TRUE(redNear(c + QPoint(-r, 0)));
    EXPECT_TRUE(redNear(c + QPoint(0, -r)));
    EXPECT_FALSE(redNear(c + QPoint(r, 0))) << "no duplicate on the source";
}

// The pop-up has to shrink as well as grow: back on the mirror page it must return to its exact
// first height, with no gap left by the taller radial page.
TEST_F(SymmetryToolbarWidget, ThePopUpIsAsTallAsThePageItShows)
{
    bar.show();
    bar.setSymmetryMode(1);
    QMenu* menu = bar.settingsMenu();
    menu->popup(bar.mapToGlobal(QPoint(0, bar.height())));
    // The height is read after the menu is exposed, when its first layout is done.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const int mirrorHeight = menu->height();
    bar.modeButton(2)->click();
    // The new height may arrive only after events have been processed, so it is polled for up to
    // two seconds instead of being read right after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->height() > mirrorHeight + 100; }, 2000))
        << mirrorHeight << " " << menu->height();
    const int radialHeight = menu->height();
    bar.modeButton(1)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->height() < radialHeight; }, 2000));
    EXPECT_EQ(menu->height(), mirrorHeight);
    menu->hide();
}

} // namespace
} // namespace Qvx
