#include "k7paint/src/ServicesThreadSync.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "log/src/LogManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>
#include <thread>

namespace {

class KeyCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

class Capture : public Qvx::ILogDelegate
{
public:
    void log(Qvx::LogSeverity, const Qvx::LogChannel& channel, const QString& message) override
    {
        lines << channel + QStringLiteral(": ") + message;
    }
    QStringList lines;
};

// The sync hears the core application; one made here goes with the test.
class ServicesThreadSync : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (!hadCore_)
            Qvx::K7CoreApplication_::destroyInstance();
    }

private:
    bool hadCore_ = Qvx::K7CoreApplication_::existingInstance() != nullptr;
};

} // namespace

// Idle services let the lock go ahead at once: no sleep, and nothing posted meanwhile is processed.
TEST_F(ServicesThreadSync, IdleServicesReturnAtOnceWithoutProcessingEvents)
{
    Qvx::ServicesThreadSync sync;
    int loadAsks = 0;
    sync.setCounts([&loadAsks] { return ++loadAsks, 0; }, [] { return 0; });
    bool delivered = false;
    QTimer::singleShot(0, [&delivered] { delivered = true; });
    QElapsedTimer clock;
    clock.start();
    emit Qvx::K7CoreApplication_::instance()->projectAboutToLock();
    EXPECT_LT(clock.elapsed(), 15);
    EXPECT_EQ(loadAsks, 1);
    EXPECT_FALSE(delivered);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
}

// Loads finish on another thread while the GUI thread sleeps without processing events; then pending previews
// are waited for while events run: a preview delivered by a queued call arrives before the lock, a key press
// does not (it waits for the lock to be done).
TEST_F(ServicesThreadSync, WaitsForLoadsThenDeliversPreviewsButNoUserInput)
{
    Qvx::ServicesThreadSync sync;
    std::atomic<int> loads { 2 };
    int previews = 1;
    bool eventDuringLoads = false;
    sync.setCounts([&loads] { return loads.load(); }, [&previews] { return previews; });
    KeyCounter widget;
    widget.setFocusPolicy(Qt::StrongFocus);
    widget.show();
    QApplication::setActiveWindow(&widget);
    widget.setFocus();
    QCoreApplication::processEvents();
    std::thread loader([&loads] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        loads = 0;
    });
    // Input as the window system hands it over, queued for the next event processing.
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        widget.windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QTimer::singleShot(0, [&] {
        eventDuringLoads = loads.load() > 0;
        previews = 0; // the preview's delivery
    });
    QElapsedTimer clock;
    clock.start();
    sync.sync();
    loader.join();
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(eventDuringLoads);
    EXPECT_EQ(widget.presses, 0);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.presses, 1);
}

// A count that never goes down does not freeze the window: after the bound, a warning and the lock goes ahead.
TEST_F(ServicesThreadSync, ALostCountGivesUpAfterTheBoundWithAWarning)
{
    auto capture = QSharedPointer<Capture>::create();
    Qvx::LogManager_::createInstance()->addDelegate(capture);
    for (int stuck = 0; stuck < 2; ++stuck) {
        capture->lines.clear();
        Qvx::ServicesThreadSync sync;
        sync.setTimeout(std::chrono::milliseconds(100));
        sync.setCounts([stuck] { return stuck == 0 ? 1 : 0; }, [stuck] { return stuck == 1 ? 3 : 0; });
        QElapsedTimer clock;
        clock.start();
        sync.sync();
        EXPECT_GE(clock.elapsed(), 100) << stuck;
        EXPECT_LT(clock.elapsed(), 2000) << stuck;
        const QStringList warnings = capture->lines.filter(QStringLiteral("locked anyway"));
        ASSERT_EQ(warnings.size(), 1) << capture->lines.join('\n').toStdString();
        EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Application: "))) << stuck;
        EXPECT_TRUE(warnings.first().contains(
            stuck == 0 ? QStringLiteral("1 resource load(s)") : QStringLiteral("3 preview(s)")))
            << warnings.first().toStdString();
    }
    Qvx::LogManager_::instance()->removeDelegate(capture);
}
