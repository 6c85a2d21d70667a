// The small pieces of the paint viewers: the message frame, the previews pause of a repainting viewer, the
// interface pass's area, the frame-rate value and the texel the material-portion pick reads.

#include "WaitFor.h"
#include "painteditor/src/ErrorMessageFrame.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/PreviewsComputingLocker.h"
#include "previews/src/PreviewsComputingGate.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

// Shared setup for the message frame tests. The viewer is shown before the frame is made because
// Qt reports a child widget as visible only while its parents are, and the tests rely on
// isVisible().
class ErrorMessageFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        viewer.resize(400, 300);
        viewer.show();
        frame = new ErrorMessageFrame(&viewer);
    }
    QWidget viewer;
    ErrorMessageFrame* frame = nullptr;
};

TEST_F(ErrorMessageFrameTest, TheSameMessageKeepsItsWidgetsAndOnlyRestartsItsTimer)
{
    frame->showMessage({ QStringLiteral("Iray paused.") }, 0);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->objectName(), QStringLiteral("viewport_error_message"));
    QLabel* label = frame->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // Repeating the text must not rebuild the content, which the pointer comparison checks: the
    // label found after this call is the one the first call made.
    frame->showMessage({ QStringLiteral("Iray paused.") }, 0);
    EXPECT_EQ(frame->findChild<QLabel*>(), label);
    EXPECT_FALSE(frame->isTimerActive());
    // Timeout 0: the status stays until the viewer replaces it.
    QTest::qWait(50);
    EXPECT_TRUE(frame->isVisible());

    frame->showMessage({ QStringLiteral("Waiting..") }, 0);
    EXPECT_EQ(frame->key(), QStringLiteral("Waiting.."));
}

TEST_F(ErrorMessageFrameTest, AButtonHidesTheMessageOnlyWhenItsActionSaysSo)
{
    int runs = 0;
    bool close = false;
    // The action captures both locals by reference, so the test can change its answer between two
    // clicks on the same button.
    frame->showMessage({ QStringLiteral("Switched "),
                           ErrorMessageFrame::Button { QStringLiteral("Back"),
                               [&] {
                                   ++runs;
                                   return close;
                               } } },
        PaintViewer::kMessageTimeoutMs);
    // The key joins the text and the caption, with the caption wrapped in btn tags.
    EXPECT_EQ(frame->key(), QStringLiteral("Switched <btn>Back</btn>"));
    QPushButton* button = frame->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(frame->isVisible());
    close = true;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frame->key().isEmpty());
}

TEST_F(ErrorMessageFrameTest, AHoveredMessageWaitsAndGoesThirtyPercentOfItsTimeoutAfterTheMouseLeaves)
{
    frame->showMessage({ QStringLiteral("Timed") }, 1000);
    // The events are sent directly, so the test doesn't depend on where the real cursor is.
    // sendEvent returns after delivery, so the paused state can be checked at once.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(frame->isHoverPaused());
    EXPECT_FALSE(frame->isTimerActive());
    // Longer than the full 1000 ms timeout, so a timer still running under the hover would have
    // hidden the frame by now.
    QTest::qWait(1100);
    EXPECT_TRUE(frame->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(frame, &leave);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waitFor([this] { return !frame->isVisible(); }, 2000));
    // Thirty percent of 1000 ms is 300 ms. The lower bound leaves 20 ms of slack, and the upper
    // one stays below 1000 ms so that restarting the full timeout would fail.
    EXPECT_GE(clock.elapsed(), 280);
    EXPECT_LT(clock.elapsed(), 900);
}

TEST(PreviewsComputingLockerTest, RepaintsHoldOneCountUntilThreeHundredMillisecondsAfterTheLast)
{
    // The gate is shared by the whole process, so counts are compared with this starting value
    // instead of zero.
    const int before = PreviewsComputingGate::instance().holds();
    {
        PreviewsComputingLocker locker;
        // An animation frame leaves the lock alone.
        locker.setSkipNext(true);
        // The skip is used up by this one frame, so the frames below lock as usual.
        locker.onFrame();
        EXPECT_FALSE(locker.isLocked());
        EXPECT_FALSE(locker.skipNext());
        // The loop lasts about 500 ms, more than the 300 ms hold, so the lock survives only if
        // each frame restarts the wait. Five frames still add a single hold.
        for (int i = 0; i < 5; ++i) {
            locker.onFrame();
            QTest::qWait(100);
        }
        EXPECT_TRUE(locker.isLocked());
        EXPECT_EQ(PreviewsComputingGate::instance().holds(), before + 1);
        EXPECT_TRUE(waitFor([&] { return !locker.isLocked(); }, 1000));
        EXPECT_EQ(PreviewsComputingGate::instance().holds(), before);
        // Locks again just before the scope ends, so that the destructor has a hold to release.
        locker.onFrame();
        EXPECT_EQ(PreviewsComputingGate::instance().holds(), before + 1);
    }
    // The destructor gives back what it held.
    EXPECT_EQ(PreviewsComputingGate::instance().holds(), before);
}

TEST(PaintViewerFrameRateTest, TheSlowestFrameIsLeftOut)
{
    struct Case
    {
        std::vector<float> samples;
        int fps;
    };
    // Samples are frame times in milliseconds. For 10, 10, 10, 40 the 40 is dropped and 3 frames
    // in 30 ms give 100; keeping it would give about 57. Only one of two equal slowest samples
    // goes, so 20, 20 still yields 50. A single sample leaves nothing to average, hence 0.
    const std::vector<Case> cases {
        { {}, 0 },
        { { 16.f }, 0 },
        { { 10.f, 10.f, 10.f, 40.f }, 100 },
        { { 0.f, 0.f, 25.f }, 0 }, // the others took no time: no division by zero
        { { 20.f, 20.f }, 50 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaintViewer::framesPerSecond(c.samples), c.fps) << c.samples.size() << " samples";
}

TEST(PaintViewerCorePickTest, TheIdMapTexelWrapsAndStaysInsideTheMap)
{
    struct Case
    {
        float u, v;
        int x, y;
    };
    // A 4 x 4 map.
    const std::vector<Case> cases {
        { 2.25f, -0.75f, 1, 1 }, // samples (0.25, 0.25)
        { 1.0f, 0.5f, 0, 2 }, // samples (0.0, 0.5)
        { -1e-9f, 0.f, 3, 0 }, // u - floor(u) rounds to 1: the last column, not one past it
        { 0.999f, 0.999f, 3, 3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaintViewerCore::idMapTexel(c.u, c.v, 4, 4), std::make_pair(c.x, c.y)) << c.u << ", " << c.v;
}

} // namespace
} // namespace Qvx::test
