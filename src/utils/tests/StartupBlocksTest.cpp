// The blocks start-up holds its services and worker threads with: named threads with their own event loop, and
// the scoped holders of single service instances (sole and shared ownership with the status notifier).

#include "utils/src/RunningThread.h"
#include "utils/src/ServiceHolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSemaphore>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

using namespace Qvx;

namespace {

QStringList systemThreadNames()
{
    QStringList names;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

// A fake service that records its construction and destruction in a shared journal.
struct FakeService
{
    explicit FakeService(std::vector<std::string>* journal, std::string name = "service")
        : journal(journal)
        , name(std::move(name))
    {
        journal->push_back("create " + this->name);
    }
    ~FakeService() { journal->push_back("delete " + name); }
    std::vector<std::string>* journal;
    std::string name;
};

FakeService* g_first = nullptr;
FakeService* g_second = nullptr;
FakeService* g_shared = nullptr;

void countCall(void* counter)
{
    ++*static_cast<int*>(counter);
}

} // namespace

TEST(RunningThread, NamedStartedAndRunningItsOwnLoop)
{
    auto thread = std::make_unique<RunningThread>("Material Sampling Thread");
    EXPECT_EQ(thread->objectName(), "Material Sampling Thread");
    EXPECT_TRUE(thread->isRunning());

    // A queued call to an object living on the thread runs there.
    QObject worker;
    worker.moveToThread(thread.get());
    QSemaphore done;
    QThread* ranOn = nullptr;
    QMetaObject::invokeMethod(&worker, [&] {
        ranOn = QThread::currentThread();
        done.release();
    });
    ASSERT_TRUE(done.tryAcquire(1, 10000));
    EXPECT_EQ(ranOn, thread.get());
    // The system name is cut to 15 bytes.
    EXPECT_TRUE(systemThreadNames().contains("Material Sampli")) << systemThreadNames().join(",").toStdString();

    // Only the thread an object lives on may push it elsewhere: hand it back from there before it ends.
    QThread* const testThread = QThread::currentThread();
    QMetaObject::invokeMethod(
        &worker, [&] { worker.moveToThread(testThread); }, Qt::BlockingQueuedConnection);
    EXPECT_EQ(worker.thread(), testThread);
    thread.reset(); // exits with 0 and joins
    // The kernel drops the task a moment after the join returns.
    QDeadlineTimer gone(10000);
    while (systemThreadNames().contains("Material Sampli") && !gone.hasExpired())
        QThread::msleep(5);
    EXPECT_FALSE(systemThreadNames().contains("Material Sampli"));
}

TEST(RunningThread, DestroyedAtOnceAfterConstruction)
{
    for (int i = 0; i < 20; ++i) {
        RunningThread thread("Short");
        EXPECT_TRUE(thread.isRunning() || thread.isFinished());
    }
}

TEST(ServiceHolder, CreatesOnlyWhenMissingAndReleasesOnce)
{
    std::vector<std::string> journal;
    {
        ServiceHolder<FakeService> holder(g_first, &journal, "first");
        ASSERT_NE(g_first, nullptr);
        FakeService* made = g_first;
        ServiceHolder<FakeService> again(g_first, &journal, "second");
        EXPECT_EQ(g_first, made); // the first instance is kept
        again.release(); // any holder's release deletes it
        EXPECT_EQ(g_first, nullptr);
        EXPECT_TRUE(again.isReleased());
        again.release();
        holder.release();
        EXPECT_TRUE(holder.isReleased());
    }
    EXPECT_EQ(journal, (std::vector<std::string> { "create first", "delete first" }));
}

TEST(ServiceHolder, HoldersReleaseInReverseOrder)
{
    std::vector<std::string> journal;
    {
        ServiceHolder<FakeService> a(g_first, &journal, "a");
        ServiceHolder<FakeService> b(g_second, &journal, "b");
        ServiceHolder<FakeService> c(g_shared, &journal, "c");
        b.release(); // early, like the shelf agent at quit
    }
    EXPECT_EQ(
        journal, (std::vector<std::string> { "create a", "create b", "create c", "delete b", "delete c", "delete a" }));
    EXPECT_EQ(g_first, nullptr);
    EXPECT_EQ(g_second, nullptr);
}

// A service with its own slot is held through the instance its creator answered and its own destroy call: the
// call runs once, however often the holder is released, and an early release leaves the holder empty.
TEST(ServiceHolder, OwnSlotFormDestroysThroughTheServicesOwnCall)
{
    std::vector<std::string> journal;
    std::atomic<FakeService*> slot { nullptr };
    int destroyed = 0;
    const auto destroy = [&] {
        ++destroyed;
        delete slot.exchange(nullptr);
    };
    {
        slot = new FakeService(&journal, "own");
        ServiceHolder<FakeService> holder(slot.load(), destroy);
        EXPECT_EQ(holder.get(), slot.load());
        EXPECT_FALSE(holder.isReleased());
        holder.release(); // early
        EXPECT_EQ(holder.get(), nullptr);
        EXPECT_EQ(slot.load(), nullptr);
        holder.release();
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(journal, (std::vector<std::string> { "create own", "delete own" }));

    // The slot form answers the instance the same way.
    ServiceHolder<FakeService> plain(g_first, &journal, "plain");
    EXPECT_EQ(plain.get(), g_first);
    plain.release();
    EXPECT_EQ(plain.get(), nullptr);
}

TEST(ServiceHolder, SharedFormDrivesTheStatusNotifier)
{
    std::vector<std::string> journal;
    ServiceStatus<FakeService> status;
    int early = 0, late = 0, stopped = 0;
    EXPECT_FALSE(status.whenStarted(&countCall, &early));
    QObject::connect(
        status.notifier(), &QtServiceStatusNotifier_details::QtServiceStatusNotifier_Impl::stopped, [&] { ++stopped; });
    std::shared_ptr<FakeService> keptByAUser;
    {
        SharedServiceHolder<FakeService> holder(g_shared, status, &journal, "gl");
        ASSERT_NE(g_shared, nullptr);
        EXPECT_EQ(holder.shared().get(), g_shared);
        EXPECT_EQ(early, 1);
        EXPECT_TRUE(status.isRunning());
        EXPECT_TRUE(status.whenStarted(&countCall, &late)); // after creation: at once
        EXPECT_EQ(late, 1);

        SharedServiceHolder<FakeService> second(g_shared, status, &journal, "other");
        EXPECT_EQ(second.shared(), nullptr);
        second.release(); // not the creator: nothing ends
        EXPECT_TRUE(status.isRunning());
        keptByAUser = holder.shared();
        holder.release();
        EXPECT_EQ(g_shared, nullptr);
        EXPECT_FALSE(status.isRunning());
        EXPECT_EQ(stopped, 1);
        EXPECT_EQ(status.notifier(), nullptr);
        holder.release();
        EXPECT_EQ(stopped, 1);
    }
    EXPECT_EQ(early, 1); // waiters ran once only
    EXPECT_EQ(journal, (std::vector<std::string> { "create gl" }));
    keptByAUser.reset();
    EXPECT_EQ(journal, (std::vector<std::string> { "create gl", "delete gl" }));
}
