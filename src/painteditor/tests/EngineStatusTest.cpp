// How the viewer core follows the paint engine: the previews pause held while the engine computes and 300 ms
// after, the activity record, and the hang report (progress after 500 ms of computation, -1 on a new computing
// status, 0 125 ms after the end, computationEnd at every queued idle status). The table calls the slots in the
// order their timers would fire; one run goes through the real timers.

#include "painteditor/src/EngineComputingLocker.h"
#include "painteditor/src/EngineStatusMonitor.h"
#include "previews/src/PreviewsComputingGate.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Qvx::test {
namespace {

// An engine as the monitor and the locker see it: a computing flag, progress counters and the status signal.
struct FakeEngineStatus
{
    bool computing = false;
    uint64_t done = 0;
    uint64_t expected = 4;
    EngineStatusMonitor::Source source()
    {
        return { [this] { return computing; }, [this] { return std::pair<uint64_t, uint64_t>(done, expected); } };
    }
};

enum class Step
{
    Computing, // the engine starts computing: the direct slot, then the queued one
    Idle, // the engine stops
    HangTimer,
    ProgressTimer,
    StopHangTimer,
    OneOutputDone,
};

struct StatusCase
{
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> emitted;
};

TEST(EngineStatusMonitorTest, SignalsFollowTheHangPhases)
{
    const std::vector<StatusCase> cases {
        { "a computation of 400 ms ends with computationEnd only", { Step::Computing, Step::Idle }, { "end" } },
        { "a computation of 2 s reports its progress, then 0 125 ms after the end",
            { Step::Computing, Step::HangTimer, Step::OneOutputDone, Step::ProgressTimer, Step::OneOutputDone,
                Step::ProgressTimer, Step::Idle, Step::StopHangTimer },
            { "0", "0.25", "0.5", "end", "0" } },
        { "a second computing status during the report gives -1 and no more fractions",
            { Step::Computing, Step::HangTimer, Step::Computing, Step::HangTimer, Step::Idle, Step::StopHangTimer },
            { "0", "-1", "end", "0" } },
        { "computing again before the stop timer fires turns the report busy; the next end closes it at once",
            { Step::Computing, Step::HangTimer, Step::Idle, Step::Computing, Step::Idle },
            { "0", "end", "-1", "0", "end" } },
    };
    for (const StatusCase& c : cases) {
        FakeEngineStatus engine;
        EngineStatusMonitor monitor;
        monitor.setSource(engine.source());
        std::vector<std::string> seen;
        QObject::connect(&monitor, &EngineStatusMonitor::computationProgress,
            [&seen](float progress) { seen.push_back(QString::number(double(progress)).toStdString()); });
        QObject::connect(&monitor, &EngineStatusMonitor::computationEnd, [&seen] { seen.push_back("end"); });
        for (Step step : c.steps) {
            switch (step) {
            case Step::Computing:
            case Step::Idle:
                engine.computing = step == Step::Computing;
                monitor.onEngineStatusChanged();
                monitor.onEngineStatusChangedQueued();
                break;
            case Step::HangTimer:
                monitor.onHangDetected();
                break;
            case Step::ProgressTimer:
                monitor.updateComputationProgress();
                break;
            case Step::StopHangTimer:
                monitor.stopHang();
                break;
            case Step::OneOutputDone:
                ++engine.done;
                break;
            }
        }
        EXPECT_EQ(seen, c.emitted) << c.name;
        EXPECT_FALSE(monitor.isHang()) << c.name;
        EXPECT_FALSE(monitor.isProgressActive()) << c.name;
    }
}

TEST(EngineStatusMonitorTest, TheActivityRecordKeepsTheLastDurationAndAStrayIdleStatusKeepsIt)
{
    FakeEngineStatus engine;
    EngineStatusMonitor monitor;
    monitor.setSource(engine.source());
    EXPECT_TRUE(monitor.activity().idleSince.isValid());
    // Idle without an earlier computing status: the previous duration (0) stays.
    monitor.onEngineStatusChanged();
    EXPECT_EQ(monitor.activity().lastComputationMs, 0);
    engine.computing = true;
    monitor.onEngineStatusChanged();
    EXPECT_TRUE(monitor.activity().computing.isValid());
    QTest::qWait(60);
    engine.computing = false;
    monitor.onEngineStatusChanged();
    EXPECT_FALSE(monitor.activity().computing.isValid());
    const int64_t last = monitor.activity().lastComputationMs;
    EXPECT_GE(last, 50);
    monitor.onEngineStatusChanged();
    EXPECT_EQ(monitor.activity().lastComputationMs, last);
    EXPECT_LT(monitor.activity().idleSince.elapsed(), 50);
}

TEST(EngineStatusMonitorTest, ARealTwoSecondComputationIsReportedOnTheTimers)
{
    FakeEngineStatus engine;
    EngineStatusMonitor monitor;
    monitor.setSource(engine.source());
    QElapsedTimer clock;
    std::vector<std::pair<qint64, float>> progress;
    qint64 end = -1;
    QObject::connect(&monitor, &EngineStatusMonitor::computationProgress,
        [&](float value) { progress.emplace_back(clock.elapsed(), value); });
    QObject::connect(&monitor, &EngineStatusMonitor::computationEnd, [&] { end = clock.elapsed(); });
    clock.start();
    engine.computing = true;
    monitor.onEngineStatusChanged();
    QMetaObject::invokeMethod(&monitor, "onEngineStatusChangedQueued", Qt::QueuedConnection);
    QTest::qWait(1200);
    engine.computing = false;
    monitor.onEngineStatusChanged();
    QMetaObject::invokeMethod(&monitor, "onEngineStatusChangedQueued", Qt::QueuedConnection);
    const qint64 stopped = clock.elapsed();
    QTest::qWait(400);

    ASSERT_GE(progress.size(), 4u);
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(progress.front().first, 470);
    // Late timers (a loaded machine) only delay the reports.
    EXPECT_LT(progress.front().first, 1100);
    // About every 250 ms while it computes.
    EXPECT_GE(progress[1].first - progress[0].first, 200);
    EXPECT_GE(end, stopped);
    EXPECT_LT(end, stopped + 300);
    EXPECT_EQ(progress.back().second, 0.f);
    EXPECT_GE(progress.back().first, stopped + 110);
}

class StatusSource : public QObject
{
    Q_OBJECT

public:
    bool computing = false;
    void change(bool busy)
    {
        computing = busy;
        emit engineStatusChanged();
    }

signals:
    void engineStatusChanged();
};

TEST(EngineComputingLockerTest, TwoComputationsCloseTogetherTakeTheCountOnceAndReleaseItLate)
{
    const int before = PreviewsComputingGate::instance().holds();
    StatusSource engine;
    EngineComputingLocker locker;
    locker.setEngine(&engine, [&engine] { return engine.computing; });
    EXPECT_EQ(locker.state(), 0);

    engine.change(true);
    EXPECT_EQ(locker.state(), 1);
    EXPECT_EQ(PreviewsComputingGate::instance().holds(), before + 1);
    engine.change(false);
    EXPECT_EQ(locker.state(), 2);
    EXPECT_TRUE(locker.isTimerActive());
    QTest::qWait(100);
    engine.change(true);
    EXPECT_EQ(locker.state(), 1);
    EXPECT_FALSE(locker.isTimerActive());
    EXPECT_EQ(PreviewsComputingGate::instance().holds(), before + 1);
    engine.change(false);
    QElapsedTimer clock;
    clock.start();
    while (locker.state() != 0 && clock.elapsed() < 1000)
        QTest::qWait(5);
    EXPECT_EQ(locker.state(), 0);
    EXPECT_GE(clock.elapsed(), 280);
    EXPECT_EQ(PreviewsComputingGate::instance().holds(), before);

    // A busy engine handed over takes the count; removing it gives it back at once.
    engine.computing = true;
    locker.setEngine(&engine, [&engine] { return engine.computing; });
    EXPECT_EQ(PreviewsComputingGate::instance().holds(), before + 1);
    locker.setEngine(nullptr, {});
    EXPECT_EQ(locker.state(), 0);
    EXPECT_EQ(PreviewsComputingGate::instance().holds(), before);
}

} // namespace
} // namespace Qvx::test

#include "EngineStatusTest.moc"
