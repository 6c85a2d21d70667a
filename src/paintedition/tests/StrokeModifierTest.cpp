// How a press paints: classification by the bindings, modes committed after the gesture, the status flags
// (first key wins), the reference position across views and resizes, snapping and the signals.

#include "paintedition/src/StrokeModifier.h"

#include "paintedition/src/StrokeBindings.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Distinct values that name the view an event comes from. The modifier compares them to decide
// whether a press, a focus change or a preview concerns its current view; 0 stands for no view
// under the cursor.
constexpr int k3D = 4;
constexpr int k2D = 8;

// The pressed button also serves as the set of held buttons, as for a press with no other button
// down. The fixed position does not matter here: the tests set reference positions themselves.
QMouseEvent press(Qt::KeyboardModifiers modifiers, Qt::MouseButton button = Qt::LeftButton)
{
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), button, button, modifiers);
}

// The defaults fall into two kinds: painting modes, which have a mouse button and no key, and
// flags, which have a key and no button. An unknown name yields a binding with an empty name.
TEST(StrokeBindings, DefaultsAndLabels)
{
    const StrokeBindings bindings;
    struct Row
    {
        const char* name;
        const char* label;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButtons buttons;
        int key;
    };
    const Row rows[] = {
        { "STROKE_FREE_FORM", "Use tool", Qt::NoModifier, Qt::LeftButton, 0 },
        { "STROKE_STRAIGHT_LINES", "Draw straight lines", Qt::ShiftModifier, Qt::LeftButton, 0 },
        { "STROKE_SNAPPED_LINES", "Draw snapped straight lines", Qt::ShiftModifier | Qt::ControlModifier,
            Qt::LeftButton, 0 },
        { "STROKE_WITHOUT_STENCIL", "Ignore stencil mask", Qt::NoModifier, Qt::NoButton, Qt::Key_N },
        { "CONTINUE_ACTION", "Resume previous stroke", Qt::NoModifier, Qt::NoButton, Qt::Key_A },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const StrokeBinding b = bindings.binding(row.name);
        EXPECT_EQ(b.label, row.label);
        EXPECT_EQ(b.modifiers, row.modifiers);
        EXPECT_EQ(b.buttons, row.buttons);
        EXPECT_EQ(b.key, row.key);
    }
    EXPECT_TRUE(bindings.binding("NO_SUCH_BINDING").name.isEmpty());
}

// The button and the modifiers choose the mode. The two flag keys may be held without disturbing
// the match, but another key, another button or Alt makes the press refused and leaves the mode
// idle.
TEST(StrokeModifier, ClassifiesPressesByTheirBindings)
{
    struct Case
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button;
        int key;
        bool accepted;
        int mode;
    };
    const Case cases[] = {
        { "left button", Qt::NoModifier, Qt::LeftButton, 0, true, StrokeModifier::FreeForm },
        { "with the continue key", Qt::NoModifier, Qt::LeftButton, Qt::Key_A, true, StrokeModifier::FreeForm },
        { "with the stencil key", Qt::ShiftModifier, Qt::LeftButton, Qt::Key_N, true, StrokeModifier::StraightLines },
        { "shift", Qt::ShiftModifier, Qt::LeftButton, 0, true, StrokeModifier::StraightLines },
        { "shift ctrl", Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton, 0, true,
            StrokeModifier::SnappedLines },
        { "another key held", Qt::NoModifier, Qt::LeftButton, Qt::Key_B, false, StrokeModifier::Idle },
        { "right button", Qt::NoModifier, Qt::RightButton, 0, false, StrokeModifier::Idle },
        { "alt", Qt::AltModifier, Qt::LeftButton, 0, false, StrokeModifier::Idle },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrokeModifier modifier;
        modifier.setReferencePosition(QPoint(3, 3));
        // A first press from a view drops the reference position. Making that press here and then
        // setting the reference again lets the final check show that the tested press keeps it.
        modifier.acceptPress(press(Qt::NoModifier), 0, k3D); // the view is known
        modifier.endStroke();
        modifier.setReferencePosition(QPoint(3, 3));
        // Attached after the preparing press, so its count covers the tested press alone.
        QSignalSpy paintable(&modifier, &StrokeModifier::updatePaintable);
        EXPECT_EQ(modifier.acceptPress(press(c.modifiers, c.button), c.key, k3D), c.accepted);
        EXPECT_EQ(modifier.mode(), c.mode);
        EXPECT_EQ(paintable.count(), c.accepted ? 1 : 0) << "a refused press changes nothing";
        EXPECT_TRUE(modifier.hasReferencePosition());
    }
}

// While a stroke is in progress a mode change is remembered and takes effect in endStroke().
// Outside a stroke, key and focus events change the mode at once.
TEST(StrokeModifier, ModesWaitForTheReleaseAndLinesStayWhileTheirModifiersAreHeld)
{
    StrokeModifier modifier;
    QSignalSpy viewers(&modifier, &StrokeModifier::updateViewers);
    QSignalSpy paintable(&modifier, &StrokeModifier::updatePaintable);

    ASSERT_TRUE(modifier.acceptPress(press(Qt::NoModifier), 0, k3D));
    EXPECT_EQ(paintable.count(), 1);
    EXPECT_EQ(viewers.count(), 0) << "idle to free form needs no redraw";
    modifier.notifyMove();
    EXPECT_EQ(viewers.count(), 1);
    modifier.keyPressed(0, Qt::ShiftModifier); // a mode change during the gesture waits
    EXPECT_EQ(modifier.mode(), StrokeModifier::FreeForm);
    // Shift is still held, so the waiting change is applied and the free-form stroke ends in
    // straight line mode instead of idle.
    modifier.endStroke();
    EXPECT_EQ(modifier.mode(), StrokeModifier::StraightLines);
    EXPECT_TRUE(modifier.isStraightLineMode());

    modifier.keyReleased(0, Qt::NoModifier);
    EXPECT_EQ(modifier.mode(), StrokeModifier::Idle);

    ASSERT_TRUE(modifier.acceptPress(press(Qt::ShiftModifier), 0, k3D));
    modifier.endStroke();
    EXPECT_EQ(modifier.mode(), StrokeModifier::StraightLines) << "after a line the mode stays";

    // Starts from straight line mode, but a press without modifiers paints free form. No modifier
    // is held at the end, so the mode falls back to idle.
    modifier.acceptPress(press(Qt::NoModifier), 0, k3D);
    modifier.endStroke();
    EXPECT_EQ(modifier.mode(), StrokeModifier::Idle) << "a free-form stroke ends idle";
    modifier.notifyMove();
    const int redraws = viewers.count();
    modifier.notifyMove();
    EXPECT_EQ(viewers.count(), redraws) << "no redraw outside a gesture";

    modifier.keyPressed(0, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(modifier.mode(), StrokeModifier::SnappedLines);
    modifier.focusOut(k2D); // another view's focus does not count
    EXPECT_EQ(modifier.mode(), StrokeModifier::SnappedLines);
    // Losing focus in the current view clears the line mode, as a key release could then go
    // unnoticed. When focus returns, the modifiers held at that moment set the mode again without
    // a key press.
    modifier.focusOut(k3D);
    EXPECT_EQ(modifier.mode(), StrokeModifier::Idle);
    modifier.focusIn(k3D, Qt::ShiftModifier);
    EXPECT_EQ(modifier.mode(), StrokeModifier::StraightLines);
}

// Holds N, then presses and releases A: neither event changes the status or sends a signal. Once N
// is released, A can set its own flag. The signals therefore carry just the real changes: 1, then
// 0, then 2.
TEST(StrokeModifier, TheFirstFlagKeyHeldWins)
{
    StrokeModifier modifier;
    QSignalSpy spy(&modifier, &StrokeModifier::updateStrokeStatus);
    modifier.keyPressed(Qt::Key_N, Qt::NoModifier);
    EXPECT_EQ(modifier.status(), StrokeModifier::WithoutStencil);
    modifier.keyPressed(Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(modifier.status(), StrokeModifier::WithoutStencil);
    modifier.keyReleased(Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(modifier.status(), StrokeModifier::WithoutStencil);
    modifier.keyReleased(Qt::Key_N, Qt::NoModifier);
    EXPECT_EQ(modifier.status(), 0u);
    modifier.keyPressed(Qt::Key_Shift, Qt::ShiftModifier); // a modifier key is no flag
    EXPECT_EQ(modifier.status(), 0u);
    modifier.keyPressed(Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(modifier.status(), StrokeModifier::ContinueAction);

    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(spy.at(1).at(0).toUInt(), 0u);
    EXPECT_EQ(spy.at(2).at(0).toUInt(), 2u);
}

// A line preview needs three things together: a line mode, a reference position, and the cursor
// over the view the reference belongs to. The test takes them away in turn.
TEST(StrokeModifier, TheReferencePositionBelongsToOneViewAndOneSize)
{
    StrokeModifier modifier;
    EXPECT_FALSE(modifier.hasReferencePosition());
    modifier.acceptPress(press(Qt::NoModifier), 0, k3D);
    modifier.setReferencePosition(QPoint(40, 50));
    modifier.endStroke();
    modifier.keyPressed(0, Qt::ShiftModifier);
    modifier.setHoverViewFlag(k3D);
    EXPECT_TRUE(modifier.showsPreview(k3D));
    EXPECT_FALSE(modifier.showsPreview(k2D));
    modifier.setHoverViewFlag(0);
    EXPECT_FALSE(modifier.showsPreview(k3D)) << "nothing paintable under the cursor";

    modifier.acceptPress(press(Qt::ShiftModifier), 0, k3D);
    EXPECT_EQ(modifier.referencePosition(), QPoint(40, 50)) << "the same view keeps it";
    modifier.endStroke();
    // The stroke in the 3D view is over, yet its reference must not be used here: a point measured
    // in one view means nothing in another.
    modifier.acceptPress(press(Qt::NoModifier), 0, k2D);
    EXPECT_FALSE(modifier.hasReferencePosition()) << "a press in another view forgets it";
    modifier.setReferencePosition(QPoint(1, 2));
    modifier.endStroke();
    modifier.resetReferencePosition();
    EXPECT_FALSE(modifier.hasReferencePosition());
    // Restores the line mode and the hover flag, so that the missing reference is the one reason
    // left for showing no preview.
    modifier.keyPressed(0, Qt::ShiftModifier);
    modifier.setHoverViewFlag(k2D);
    EXPECT_FALSE(modifier.showsPreview(k2D)) << "no line without a reference";
}

// Snapping turns the offset from the reference position to the nearest 15° step and keeps its
// length. In other modes the point is returned unchanged, as the first check shows while idle.
TEST(StrokeModifier, SnapsToFifteenDegreeStepsOnlyInSnappedMode)
{
    StrokeModifier modifier;
    modifier.setReferencePosition(QPoint(100, 100));
    EXPECT_EQ(modifier.snap(QPoint(110, 103)), QPoint(110, 103));
    modifier.keyPressed(0, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(modifier.mode(), StrokeModifier::SnappedLines);
    struct Case
    {
        // Both are offsets from the reference. Take (10, 3): its length is about 10.44 at 16.7°,
        // which snaps to 15° and gives (10.08, 2.70), truncated to (10, 2). The slight tilt of
        // (-50, -1) snaps away to (-50, 0).
        QPoint offset, snapped;
    };
    // Expected offsets: length · (cos, sin) of the nearest multiple of 15°, truncated toward zero.
    const Case cases[] = {
        { { 10, 3 }, { 10, 2 } },
        { { 10, 0 }, { 10, 0 } },
        { { 0, -20 }, { 0, -19 } }, // the step is a rounded π/12: truncation loses the last pixel
        { { -7, 7 }, { -7, 6 } },
        { { 30, 16 }, { 29, 17 } }, // 34 px at 28.07° snaps to 30°
        { { -50, -1 }, { -50, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x() << ", " << c.offset.y());
        // The reference is added on both sides, because snap() takes and returns view positions,
        // not offsets.
        EXPECT_EQ(modifier.snap(QPoint(100, 100) + c.offset), QPoint(100, 100) + c.snapped);
    }
}

} // namespace
} // namespace Qvx
