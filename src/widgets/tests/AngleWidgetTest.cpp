/*
 * Tests the angle arithmetic, the dial and the widget that joins the dial to a slider, from the
 * bottom up. Rotations are integers in hundredths of a degree, so 9000 is a quarter turn, while
 * AngleWidget speaks in plain degrees. The dial is driven through real key and mouse events in a
 * shown window and watched through signal spies; its drawing is checked by grabbing images and
 * comparing pixels. The helpers between the tests place the pointer at a chosen angle on the face,
 * so the mouse cases can be written in degrees.
 */
#include "widgets/src/AngleWidget.h"

#include "k7widgets/src/Slider.h"
#include "k7widgets/tests/WidgetTestWindow.h"
#include "widgets/src/TrigonometricCircleWidget.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Qvx::test {
namespace {

using Dial = TrigonometricCircleWidget;

// Pins down the number rules the dial relies on: conversion drops the digits past hundredths,
// out-of-range results stop at the int limits, and the part within a turn keeps the sign of the
// rotation.
TEST(Rotation, ConvertsTruncatingAndRoundsHalvesTowardZero)
{
    EXPECT_EQ(Rotation::fromDegrees(12.349).value(), 1234);
    EXPECT_EQ(Rotation::fromDegrees(-12.349).value(), -1234);
    // 1e12 degrees is far outside int, and converting such a double, or a NaN, straight to int is
    // undefined in C++, so these results need explicit handling.
    EXPECT_EQ(Rotation::fromDegrees(1e12).value(), std::numeric_limits<int>::max());
    EXPECT_EQ(Rotation::fromDegrees(-1e12).value(), std::numeric_limits<int>::min());
    EXPECT_EQ(Rotation::fromDegrees(std::nan("")).value(), 0);
    EXPECT_DOUBLE_EQ(Rotation(37000).degreesInTurn(), 10);
    EXPECT_DOUBLE_EQ(Rotation(-1000).degreesInTurn(), -10);
    EXPECT_DOUBLE_EQ(Rotation(-37050).degreesInTurn(), -10.5);
    EXPECT_EQ(Rotation(71999).turns(), 1);
    EXPECT_EQ(Rotation(-71999).turns(), -1);

    struct Case
    {
        int value, step, expected;
    };
    // An exact half goes toward zero: 750 lies midway between 500 and 1000 and gives 500, while
    // 751 gives 1000. A zero or negative step leaves the value alone. The last two cases probe the
    // int limits: the minimum is nearest to -59652 turns, which still fits, but the maximum is
    // nearest to 2 * 1200000000, which does not, so it stays at the int maximum.
    for (const Case& c :
        { Case { 760, 500, 1000 }, Case { 750, 500, 500 }, Case { 751, 500, 1000 }, Case { -750, 500, -500 },
            Case { -760, 500, -1000 }, Case { 0, 500, 0 }, Case { 1234, 1, 1234 }, Case { 1234, 0, 1234 },
            Case { 1234, -500, 1234 }, Case { std::numeric_limits<int>::min(), 36000, -2147472000 },
            Case { std::numeric_limits<int>::max(), 1200000000, std::numeric_limits<int>::max() } })
        EXPECT_EQ(Rotation(c.value).roundedTo(Rotation(c.step)).value(), c.expected) << c.value << " by " << c.step;
    EXPECT_EQ((Rotation(std::numeric_limits<int>::max()) + Rotation(36000)).value(), std::numeric_limits<int>::max());
}

// One key press: the rotation before and after, whether rotationChanged is expected, and the
// action to be reported. The action is expected even when the clamp leaves the rotation where it
// was.
struct KeyCase
{
    const char* name;
    int start;
    int key;
    int expected;
    bool changes;
    Dial::Action action;
};

TEST(TrigonometricCircleWidget, KeysStepSnapTurnAndClamp)
{
    // The expected snaps fit rounding to the nearest multiple first and then moving by one snap.
    // Up from 760 rounds to 1000 and ends at 1500, while Up from 520 rounds to 500 and ends at
    // 1000. The clamped rows run into the default bounds: Home from 1000 would reach 37000 and
    // stops at 36000, End would reach -35000 and stops at 0.
    const KeyCase cases[] = {
        { "Up from 0", 0, Qt::Key_Up, 500, true, Dial::FineSnapUp },
        { "Up from 520", 520, Qt::Key_Up, 1000, true, Dial::FineSnapUp },
        { "Up from 760", 760, Qt::Key_Up, 1500, true, Dial::FineSnapUp },
        { "Down from 760", 760, Qt::Key_Down, 500, true, Dial::FineSnapDown },
        { "PageUp from 100", 100, Qt::Key_PageUp, 4500, true, Dial::BigSnapUp },
        { "PageDown from 4500", 4500, Qt::Key_PageDown, 0, true, Dial::BigSnapDown },
        { "Right from 0", 0, Qt::Key_Right, 100, true, Dial::StepUp },
        { "Left from 0, clamped", 0, Qt::Key_Left, 0, false, Dial::StepDown },
        { "Home from 1000, clamped", 1000, Qt::Key_Home, 36000, true, Dial::TurnUp },
        { "End from 1000, clamped", 1000, Qt::Key_End, 0, true, Dial::TurnDown },
        { "Backspace from 1234", 1234, Qt::Key_Backspace, 0, true, Dial::ResetAction },
    };
    TestWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto* dial = new Dial(&window);
    layout->addWidget(dial);
    ASSERT_TRUE(window.showActive(QRect(100, 100, 200, 200)));
    dial->setFocus();
    for (const KeyCase& c : cases) {
        // The start is set before the spies exist, so its own rotationChanged is not counted. The
        // check after it catches a start value that the clamp has altered, which would make the
        // rest of the row meaningless.
        dial->setRotation(Rotation(c.start));
        ASSERT_EQ(dial->rotation().value(), c.start) << c.name;
        QSignalSpy changed(dial, &Dial::rotationChanged);
        QSignalSpy actions(dial, &Dial::actionTriggered);
        QTest::keyClick(dial, Qt::Key(c.key));
        EXPECT_EQ(dial->rotation().value(), c.expected) << c.name;
        ASSERT_EQ(changed.count(), c.changes ? 1 : 0) << c.name;
        if (c.changes) {
            EXPECT_EQ(changed.at(0).at(0).value<Rotation>().value(), c.start) << c.name;
            EXPECT_EQ(changed.at(0).at(1).value<Rotation>().value(), c.expected) << c.name;
        }
        ASSERT_EQ(actions.count(), 1) << c.name;
        EXPECT_EQ(actions.at(0).at(0).value<Dial::Action>(), c.action) << c.name;
    }

    // Another key is left to the parent; NoAction does nothing at all.
    QSignalSpy actions(dial, &Dial::actionTriggered);
    // The event is built by hand because the test has to read isAccepted after delivery, which
    // QTest::keyClick does not expose.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(dial, &other);
    EXPECT_FALSE(other.isAccepted());
    dial->triggerAction(Dial::NoAction);
    EXPECT_EQ(actions.count(), 0);
}

TEST(TrigonometricCircleWidget, BoundsAndSnapsSignalOnlyWhenTheyMove)
{
    Dial dial;
    QSignalSpy changed(&dial, &Dial::rotationChanged);
    dial.setRotation(Rotation(20000));
    // Lowering the maximum below the current rotation pulls the rotation down with it, hence two
    // signals: 0 to 20000, then 20000 to 10000.
    dial.setMax(Rotation(10000));
    EXPECT_EQ(dial.rotation().value(), 10000);
    EXPECT_EQ(changed.count(), 2);
    dial.setClamped(false);
    dial.setRotation(Rotation(-50000));
    EXPECT_EQ(dial.rotation().value(), -50000);
    dial.setClamped(true);
    EXPECT_EQ(dial.rotation().value(), -50000) << "switching the clamp on does not re-clamp";

    QSignalSpy fine(&dial, &Dial::fineSnapChanged);
    // 500 is already the fine snap, so only the following call signals.
    dial.setFineSnap(Rotation(500));
    dial.setFineSnap(Rotation(1000));
    ASSERT_EQ(fine.count(), 1);
    EXPECT_EQ(fine.at(0).at(0).value<Rotation>().value(), 500);
    QSignalSpy origin(&dial, &Dial::originPositionAngleChanged);
    // Zero is the stored origin and stays silent; the two NaNs after it each signal, which makes
    // two.
    dial.setOriginPositionAngleInDeg(0);
    dial.setOriginPositionAngleInDeg(std::nan(""));
    dial.setOriginPositionAngleInDeg(std::nan(""));
    EXPECT_EQ(origin.count(), 2) << "a NaN never equals the stored origin";
    QSignalSpy direction(&dial, &Dial::positiveRotationDirectionChanged);
    dial.setPositiveRotationDirection(Rotation::Clockwise);
    dial.setPositiveRotationDirection(Rotation::Clockwise);
    EXPECT_EQ(direction.count(), 1);
}

TEST(TrigonometricCircleWidget, DiameterAndMinimumSize)
{
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    const double zero = QFontMetricsF(font).horizontalAdvance(QStringLiteral("0"));
    // The margin at each side is 10 pixels plus the width of a digit, and 14 pixels above and
    // below. In 300 by 200 the height decides: 200 - 28 = 172. In 4 by 4 the margins exceed the
    // rectangle and the result stops at 0.
    EXPECT_DOUBLE_EQ(Dial::dialDiameter(font, QRect(0, 0, 300, 200)), std::min(300 - 2 * (10 + zero), 200 - 2 * 14.0));
    EXPECT_DOUBLE_EQ(Dial::dialDiameter(font, QRect(0, 0, 4, 4)), 0);
    Dial dial;
    dial.setFont(font);
    dial.resize(20, 20);
    EXPECT_EQ(dial.minimumSizeHint(), QSize(60, 60));
    dial.resize(300, 200);
    // The size hint follows the widget's present size: the same 172 as computed from 300 by 200
    // above.
    EXPECT_EQ(dial.sizeHint(), QSize(172, 172));
}

// A press, moves and a release as the window system sends them, at points off the pixel grid.
void sendMouseAt(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The local position keeps its fraction, which QTest's mouse helpers would lose by taking a
    // QPoint; only the global one is rounded. `button` is the one that caused the event and
    // `buttons` those held afterwards, so a move passes NoButton with the left button held, and a
    // release the left button with none held.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos.toPoint()), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The point at `degrees` counter-clockwise from 3 o'clock, a quarter of the dial's diameter from the centre.
QPointF onFace(const Dial* dial, double degrees)
{
    // The rectangle is converted to QRectF first because QRect::center works in whole pixels: for
    // a width of 240 it gives 119, not 120, enough to skew the angles.
    const QPointF centre = QRectF(dial->rect()).center();
    const double r = Dial::dialDiameter(dial->font(), dial->rect()) / 4;
    const double a = qDegreesToRadians(degrees);
    // The sine is negated because y grows downward in a widget.
    return centre + QPointF(r * std::cos(a), -r * std::sin(a));
}

// One widget of type W filling a test window.
template <typename W> struct InWindow
{
    // The window is the widget's parent and deletes it, so `widget` is a plain pointer that must
    // not be used after the window is gone.
    InWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        widget = new W(&window);
        layout->addWidget(widget);
    }
    TestWindow window;
    W* widget;
};

TEST(TrigonometricCircleWidget, PressAndDragTurnByWholeDegreesAndTheReleaseFoldsTheTurn)
{
    InWindow<Dial> w;
    ASSERT_TRUE(w.window.showActive(QRect(100, 100, 240, 240)));
    Dial* dial = w.widget;
    QSignalSpy pressed(dial, &Dial::mousePressed);
    QSignalSpy finished(dial, &Dial::editingFinished);

    // Straight above the centre is 90 degrees counter-clockwise; clockwise that is -90, clamped to 0.
    QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, QRectF(dial->rect()).center().toPoint() - QPoint(0, 30));
    EXPECT_EQ(dial->rotation().value(), 9000);
    QTest::mouseRelease(dial, Qt::LeftButton, Qt::NoModifier, QRectF(dial->rect()).center().toPoint() - QPoint(0, 30));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    dial->setRotation(Rotation(0));
    dial->setPositiveRotationDirection(Rotation::Clockwise);
    QSignalSpy changed(dial, &Dial::rotationChanged);
    // The same point now asks for -90 degrees, and the clamp holds the rotation at 0. As nothing
    // moves, no rotationChanged may appear.
    QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, QRectF(dial->rect()).center().toPoint() - QPoint(0, 30));
    EXPECT_EQ(dial->rotation().value(), 0);
    EXPECT_EQ(changed.count(), 0);
    QTest::mouseRelease(dial, Qt::LeftButton, Qt::NoModifier, QRectF(dial->rect()).center().toPoint() - QPoint(0, 30));
    dial->setPositiveRotationDirection(Rotation::CounterClockwise);

    // Without modifiers the hundredths stay; Control snaps to 5 degrees, Shift to 45.
    dial->setRotation(Rotation(1025));
    // The steps follow from the rotation, not from zero. The press at 10.5 is 0.25 from 10.25 and
    // turns nothing; 33.6 is 23.35 away and adds 23 degrees, giving 33.25. With Control, 14 more
    // degrees make 47.25, which snaps to 45; with Shift, 118 snaps to 135, the third multiple of
    // 45.
    sendMouseAt(dial, QEvent::MouseButtonPress, onFace(dial, 10.5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(dial->rotation().value(), 1025) << "a move below one degree does nothing";
    sendMouseAt(dial, QEvent::MouseMove, onFace(dial, 33.6), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dial->rotation().value(), 3325);
    sendMouseAt(dial, QEvent::MouseMove, onFace(dial, 47.6), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(dial->rotation().value(), 4500);
    sendMouseAt(dial, QEvent::MouseMove, onFace(dial, 118), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(dial->rotation().value(), 13500);
    sendMouseAt(dial, QEvent::MouseButtonRelease, onFace(dial, 118), Qt::LeftButton, Qt::NoButton);

    // Unclamped, a drag past a full turn goes on to 370 degrees; the release folds it into the press turn.
    dial->setClamped(false);
    dial->setRotation(Rotation(35000));
    sendMouseAt(dial, QEvent::MouseButtonPress, onFace(dial, 350.5), Qt::LeftButton, Qt::LeftButton);
    // Crossing 3 o'clock must go on upward by 15 degrees to 365, not jump back by about 345. The
    // next move adds 5, and the release takes 370 to 10.
    sendMouseAt(dial, QEvent::MouseMove, onFace(dial, 5.5), Qt::NoButton, Qt::LeftButton);
    sendMouseAt(dial, QEvent::MouseMove, onFace(dial, 10.5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dial->rotation().value(), 37000);
    sendMouseAt(dial, QEvent::MouseButtonRelease, onFace(dial, 10.5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dial->rotation().value(), 1000);
}

// True when the pixel is the palette's Mid colour, as the hand draws it.
bool isHand(const QImage& image, QPointF p, QColor mid)
{
    const QColor c = image.pixelColor(p.toPoint());
    return std::abs(c.red() - mid.red()) <= 8 && std::abs(c.green() - mid.green()) <= 8
        && std::abs(c.blue() - mid.blue()) <= 8;
}

TEST(TrigonometricCircleWidget, TheHandPointsAtTheRotation)
{
    InWindow<Dial> w;
    ASSERT_TRUE(w.window.showActive(QRect(100, 100, 240, 240)));
    Dial* dial = w.widget;
    const QColor mid = dial->palette().color(QPalette::Mid);
    const QPointF centre = QRectF(dial->rect()).center();
    // 0.35 of the diameter is 0.7 of the radius, a point well away from the centre, where the
    // directions can be told apart.
    const double r = Dial::dialDiameter(dial->font(), dial->rect()) * 0.35;
    struct Case
    {
        int rotation;
        QPointF along;
    };
    for (const Case& c : { Case { 0, QPointF(1, 0) }, Case { 9000, QPointF(0, -1) } }) {
        dial->setRotation(Rotation(c.rotation));
        const QImage image = dial->grab().toImage();
        // The centre lies on a pixel corner: the pixel up and left of each sample lies wholly on a 2-pixel line.
        const QPointF offAxis(-0.5, -0.5);
        EXPECT_TRUE(isHand(image, centre + c.along * r + offAxis, mid)) << c.rotation;
        // The opposite and both perpendicular directions must be empty, which catches a hand that
        // is mirrored or a quarter turn off.
        for (const QPointF& other : { QPointF(-c.along.x(), -c.along.y()), QPointF(c.along.y(), c.along.x()),
                 QPointF(-c.along.y(), -c.along.x()) })
            EXPECT_FALSE(isHand(image, centre + other * r + offAxis, mid)) << c.rotation;
    }

    // A big snap below one degree draws no minor ticks, as a whole turn does, instead of dividing by zero.
    dial->setBigSnap(Rotation(36000));
    // The rotation stays at 9000 through all these grabs, so a difference between the images can
    // only come from the snap. The last comparison, at 45 degrees, proves that minor ticks do show
    // up; without it, the equality would also hold for a dial that draws none at all.
    const QImage noMinorTicks = dial->grab().toImage();
    dial->setBigSnap(Rotation(50));
    EXPECT_EQ(dial->grab().toImage(), noMinorTicks);
    dial->setBigSnap(Rotation(4500));
    EXPECT_NE(dial->grab().toImage(), noMinorTicks);
}

TEST(TrigonometricCircleWidget, TheClockwiseArrowMirrorsTheCounterClockwiseOne)
{
    InWindow<Dial> w;
    ASSERT_TRUE(w.window.showActive(QRect(100, 100, 240, 240)));
    Dial* dial = w.widget;
    const QImage counterClockwise = dial->grab().toImage();
    dial->setPositiveRotationDirection(Rotation::Clockwise);
    dial->update();
    const QImage clockwise = dial->grab().toImage();
    // The arrow runs just outside the ring, from the origin tick 5 to 40 degrees round: above 3 o'clock for
    // counter-clockwise, below it for clockwise, the head at the far end either way.
    const QRectF face(dial->rect());
    const double ring = Dial::dialDiameter(dial->font(), dial->rect()) / 2;
    const int centreY = static_cast<int>(face.center().y());
    int differing = 0;
    int drawn = 0;
    // The loop covers the upper right quarter, stopping 4 rows short of the horizontal axis, and
    // keeps only a band 3 to 30 pixels outside the ring.
    for (int y = 0; y < centreY - 4; ++y) {
        for (int x = static_cast<int>(face.center().x()); x < clockwise.width(); ++x) {
            const QPointF offset = QPointF(x + 0.5, y + 0.5) - face.center();
            const double radius = std::hypot(offset.x(), offset.y());
            if (radius < ring + 3 || radius > ring + 30)
                continue;
            const QColor above = counterClockwise.pixelColor(x, y);
            // Row y and row 2 * centreY - 1 - y lie equally far from the axis: with centreY 120,
            // rows 100 and 139 have their middles 19.5 pixels above and below it.
            const QColor mirrored = clockwise.pixelColor(x, 2 * centreY - 1 - y);
            // Comparing the counter-clockwise image with its own reflection cancels whatever is
            // symmetric about the axis and leaves the arrow to be counted.
            if (above != counterClockwise.pixelColor(x, 2 * centreY - 1 - y))
                ++drawn;
            // The brightness tolerance of 40 lets smoothed edges differ slightly between the two
            // drawings.
            if (std::abs(above.value() - mirrored.value()) > 40)
                ++differing;
        }
    }
    EXPECT_GT(drawn, 20) << "the counter-clockwise arrow is drawn above 3 o'clock";
    // The allowance grows with the arrow: for 300 counted pixels, fewer than 20 may differ. If the
    // direction had no effect on the drawing, nearly all the arrow's pixels would differ and this
    // would fail.
    EXPECT_LT(differing, drawn / 15) << "the clockwise arrow is its mirror image: " << differing << " of " << drawn;
}

TEST(AngleWidget, StartsAtZeroAndSetValueEmitsOnceWithTheSlidersValue)
{
    InWindow<AngleWidget> w;
    AngleWidget* angle = w.widget;
    EXPECT_EQ(angle->objectName(), QStringLiteral("AngleWidget"));
    // The children are looked up by object name, so renaming them breaks this as well as other
    // lookups by name.
    ASSERT_NE(angle->findChild<Dial*>(QStringLiteral("mTrigonometricCircleWidget")), nullptr);
    ASSERT_NE(angle->findChild<Slider*>(QStringLiteral("mAngleValueSlider")), nullptr);
    EXPECT_EQ(angle->value(), 0);
    EXPECT_EQ(angle->min(), 0);
    EXPECT_EQ(angle->max(), 359);
    EXPECT_EQ(angle->precision(), 0);
    EXPECT_EQ(angle->step(), 1);
    EXPECT_FALSE(angle->dial()->isClamped());

    QSignalSpy spy(angle, &AngleWidget::valueChanged);
    QSignalSpy dialSpy(angle->dial(), &Dial::rotationChanged);
    QSignalSpy sliderSpy(angle->slider(), qOverload<double>(&Slider::valueChanged));
    angle->setValue(0);
    EXPECT_EQ(spy.count(), 0);
    angle->setValue(90);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toDouble(), 90);
    EXPECT_EQ(angle->dial()->rotation().value(), 9000);
    angle->setValue(500);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toDouble(), 359) << "the slider's range holds, and its value is the one emitted";
    // setValue moves the dial to 90 degrees without a signal from the dial or the slider, so
    // listeners on the children hear nothing and valueChanged comes once per call.
    EXPECT_EQ(dialSpy.count(), 0);
    EXPECT_EQ(sliderSpy.count(), 0);
    angle->setMin(10);
    angle->setMax(20);
    angle->dial()->setRotation(Rotation(30000));
    EXPECT_EQ(angle->dial()->rotation().value(), 30000) << "the bounds never stop the dial";
}

TEST(AngleWidget, DraggingTheDialWrapsAndControlSnapsToFiveDegrees)
{
    InWindow<AngleWidget> w;
    ASSERT_TRUE(w.window.showActive(QRect(100, 100, 504, 200)));
    AngleWidget* angle = w.widget;
    Dial* dial = angle->dial();
    QSignalSpy spy(angle, &AngleWidget::valueChanged);

    // Clockwise from 1 degree by 2.
    angle->setValue(1);
    spy.clear();
    // The press is 0.4 from the value and turns nothing. The move to -0.6 is 1.6 degrees back and
    // turns the dial by 2, to -1, which the widget must show as 359.
    sendMouseAt(dial, QEvent::MouseButtonPress, onFace(dial, 1.4), Qt::LeftButton, Qt::LeftButton);
    sendMouseAt(dial, QEvent::MouseMove, onFace(dial, -0.6), Qt::NoButton, Qt::LeftButton);
    sendMouseAt(dial, QEvent::MouseButtonRelease, onFace(dial, -0.6), Qt::LeftButton, Qt::NoButton);
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toDouble(), 359);
    EXPECT_EQ(angle->value(), 359);
    EXPECT_EQ(dial->rotation().value(), 35900);
    // The -1 must not leak out in an earlier signal either, so each emitted value is checked, not
    // just the last.
    for (const QList<QVariant>& args : spy)
        EXPECT_GE(args.at(0).toDouble(), 0);

    // Counter-clockwise from 359 by 1: a press exactly at 3 o'clock.
    spy.clear();
    // At angle 0 the point sits exactly on the seam between 359 and 0. The step up from 359 must
    // come out as 0, not 360, and the release must not signal again.
    const QPointF right = onFace(dial, 0);
    sendMouseAt(dial, QEvent::MouseButtonPress, right, Qt::LeftButton, Qt::LeftButton);
    sendMouseAt(dial, QEvent::MouseButtonRelease, right, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toDouble(), 0);

    // Control snaps to the dial's 5 degrees whatever the slider's step.
    angle->setStep(15);
    spy.clear();
    sendMouseAt(dial, QEvent::MouseButtonPress, right, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    sendMouseAt(dial, QEvent::MouseMove, onFace(dial, 12.5), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    sendMouseAt(dial, QEvent::MouseButtonRelease, onFace(dial, 12.5), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toDouble(), 10);

    // A whole turn up or down changes nothing the widget shows.
    dial->setFocus();
    spy.clear();
    // Home takes the dial a full turn on and End brings it back; the angle within the turn is 10
    // throughout, so valueChanged has nothing to report.
    QTest::keyClick(dial, Qt::Key_Home);
    QTest::keyClick(dial, Qt::Key_End);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(angle->value(), 10);
}

} // namespace
} // namespace Qvx::test
