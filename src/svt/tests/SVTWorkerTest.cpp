// The worker threads: a test job type shows the order, the done notifications, cancelling, stopping and the
// drains' snapshot; the four named workers run their handlers on their own thread, the GL ones with a context
// of their own current.

#include "svt/src/SVTWorker.h"

#include "log/src/LogManager.h"
#include "oglutils/src/ContextGuards.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/QGLManager_.h"
#include "svt/src/SVTDiskCache.h"
#include "svt/src/SVTWorkerHDD.h"
#include "svt/src/SVTWorkerVRAMReadback.h"
#include "svt/src/SVTWorkerVRAMUpload.h"
#include "svt/src/SVTWorkerVisibility.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Qvx::SVT {
namespace {

// A gate a job body waits at; opened from the test.
class Gate
{
public:
    // The gate never closes again, so a job that arrives after this passes at once.
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers an open that came before the wait, as well as spurious wake-ups.
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Counts destructions on whichever thread they happen, hence atomic. It outlives a single test, so
// a test that reads it resets it first.
std::atomic<int> destroyedJobs { 0 };

struct TestJob : SVTJob
{
    explicit TestJob(int v, Gate* g = nullptr)
        : value(v)
        , gate(g)
    {
    }
    ~TestJob() override { ++destroyedJobs; }
    int value;
    Gate* gate;
};

class TestWorker : public SVTWorker<TestJob>
{
public:
    explicit TestWorker(Handler handler)
        : SVTWorker<TestJob>(QStringLiteral("SVT_Test"))
    {
        // The loop gets its own copy of the handler, since the constructor's parameter is gone by
        // the time the thread uses it.
        startWith([this, handler] { runLoop(handler); });
    }
    // Stopping here ends the thread while the base parts its loop uses still exist.
    ~TestWorker() override { stop(); }
};

// What the pool's side sees: the handler's order, and one entry per done notification, under the pool mutex.
class SVTWorkerTest : public ::testing::Test
{
protected:
    TestWorker::Handler handler()
    {
        return [this](TestJob& job) {
            {
                // The lock covers only the record and is released before the gate. A job waiting
                // at the gate with the pool mutex held would block waitRan and the test could
                // never open the gate.
                std::lock_guard<std::mutex> lock(poolMutex);
                ran.push_back(job.value);
                changed.notify_all();
            }
            if (job.gate)
                job.gate->pass();
            // The handler itself marks the job finished, and the drains below check for that
            // state.
            job.state = SVTJob::Finished;
        };
    }
    void install(TestWorker& worker)
    {
        // The notifier is called with the pool mutex already locked, so it may write `done`
        // directly; locking again would deadlock. `processed` is false for a job that was
        // cancelled.
        worker.setDoneNotifier(&poolMutex, [this](std::unique_lock<std::mutex>& lock, bool processed) {
            EXPECT_TRUE(lock.owns_lock());
            done.push_back(processed);
            changed.notify_all();
        });
    }
    void waitDone(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(poolMutex);
        // The count runs from the start of the test, not from this call, and includes cancelled
        // jobs.
        changed.wait(lock, [&] { return done.size() >= count; });
    }
    void waitRan(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(poolMutex);
        // This returns once a job has begun, which may be long before it is reported done.
        changed.wait(lock, [&] { return ran.size() >= count; });
    }

    // Guards `ran` and `done`, which the worker's thread writes and the test reads.
    std::mutex poolMutex;
    std::condition_variable changed;
    std::vector<int> ran;
    std::vector<bool> done;
};

TEST_F(SVTWorkerTest, JobsRunInOrderAndEachIsReportedOnce)
{
    TestWorker worker(handler());
    install(worker);
    EXPECT_EQ(worker.objectName(), QStringLiteral("SVT_Test"));
    EXPECT_TRUE(worker.isIdle());
    const uint64_t wakeUps = worker.wakeUpCount();
    // Two null pointers form an empty range; the casts are needed because a bare nullptr has no
    // iterator type.
    worker.enqueue(static_cast<TestJob**>(nullptr), static_cast<TestJob**>(nullptr));
    EXPECT_EQ(worker.wakeUpCount(), wakeUps) << "an empty range changes nothing";

    Gate gate;
    std::vector<TestJob*> jobs { new TestJob(0, &gate), new TestJob(1), new TestJob(2), new TestJob(3) };
    worker.enqueue(jobs.begin(), jobs.end());
    // Job 0 waits at the gate, so job 1 cannot have started and its state is stable to read.
    EXPECT_EQ(jobs[1]->state.load(), uint32_t(SVTJob::Enqueued));
    waitRan(1);
    // The worker is busy: these join the queue without waking it.
    std::vector<TestJob*> more { new TestJob(4), new TestJob(5) };
    worker.enqueue(more.begin(), more.end());
    // One wake-up for the first four jobs and none for the two added while the worker was inside
    // job 0. Without the waitRan above, this count would depend on timing.
    EXPECT_EQ(worker.wakeUpCount(), wakeUps + 1);
    EXPECT_FALSE(worker.isIdle());
    EXPECT_TRUE(jobs[2]->cancel());
    // Only the call that does the cancelling returns true.
    EXPECT_FALSE(jobs[2]->cancel());
    gate.open();
    waitDone(6);
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        EXPECT_EQ(ran, (std::vector<int> { 0, 1, 3, 4, 5 }));
        // Job 2 was cancelled while queued: it keeps its place among the six reports, as false,
        // but never reaches `ran`.
        EXPECT_EQ(done, (std::vector<bool> { true, true, false, true, true, true }));
        EXPECT_TRUE(worker.isIdle());
    }
    std::vector<int> handed;
    EXPECT_TRUE(worker.drainFinished([&](TestJob& job) {
        EXPECT_EQ(job.state.load(), uint32_t(SVTJob::Finished));
        handed.push_back(job.value);
    }));
    // The cancelled job is not handed over, and a drain that finds nothing returns false.
    EXPECT_EQ(handed, (std::vector<int> { 0, 1, 3, 4, 5 }));
    EXPECT_FALSE(worker.drainFinished([](TestJob&) {}));
}

TEST_F(SVTWorkerTest, ANullJobQueuesNothingOfItsRange)
{
    TestWorker worker(handler());
    install(worker);
    struct Row
    {
        std::vector<bool> null;
        const char* message;
    };
    // A null at the front of the range and one at its end give different messages, so both places
    // are tried.
    const Row rows[] = {
        { { true, false }, "Null pointer in 'insert()'" },
        { { false, false, true }, "Null pointer in 'push_back()'" },
    };
    for (const Row& row : rows) {
        std::vector<TestJob*> range;
        for (bool null : row.null)
            range.push_back(null ? nullptr : new TestJob(9));
        try {
            worker.enqueue(range.begin(), range.end());
            ADD_FAILURE() << "no error for " << row.message;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
        // A refused range stays with the caller, including the two good jobs ahead of the null in
        // the second row, so the test deletes them itself. Deleting the null is harmless.
        for (TestJob* job : range) {
            if (job) {
                EXPECT_EQ(job->state.load(), uint32_t(SVTJob::Created)) << "still the caller's";
            }
            delete job;
        }
        EXPECT_TRUE(worker.isIdle());
    }
    worker.enqueue(new TestJob(7));
    // The first report must be that of job 7, since the refused ranges left nothing behind to be
    // reported.
    waitDone(1);
    std::vector<int> handed;
    EXPECT_TRUE(worker.drainFinished([&](TestJob& job) { handed.push_back(job.value); }));
    EXPECT_EQ(handed, (std::vector<int> { 7 }));
}

TEST_F(SVTWorkerTest, ADrainHandsOverOnlyWhatWasProcessedWhenItStarted)
{
    TestWorker worker(handler());
    install(worker);
    Gate second;
    worker.enqueue(new TestJob(1));
    // Job 2 stops at the gate, so exactly one job is processed when the drain begins.
    worker.enqueue(new TestJob(2, &second));
    waitDone(1);
    std::vector<int> handed;
    EXPECT_TRUE(worker.drainFinished([&](TestJob& job) {
        handed.push_back(job.value);
        // The worker finishes the next job while this drain walks.
        second.open();
        // This wait ends only if the worker can finish and report a job during the drain; a drain
        // that blocked the worker would hang here.
        waitDone(2);
    }));
    // Job 2 is finished by now, but it came after the snapshot and is left to the next drain.
    EXPECT_EQ(handed, (std::vector<int> { 1 }));
    EXPECT_TRUE(worker.drainFinished([&](TestJob& job) { handed.push_back(job.value); }));
    EXPECT_EQ(handed, (std::vector<int> { 1, 2 }));
}

TEST_F(SVTWorkerTest, StopWaitsForTheRunningJobAndDropsThePendingOnes)
{
    // Idle: the stop wakes the thread, which ends.
    {
        TestWorker idle(handler());
        idle.stop();
        EXPECT_TRUE(idle.isFinished());
    }

    destroyedJobs = 0;
    Gate gate;
    {
        TestWorker worker(handler());
        install(worker);
        // The opener thread reads this job while stop runs. That is valid because stop only
        // cancels pending jobs and leaves their destruction to the worker's destructor.
        TestJob* pending = new TestJob(2);
        std::vector<TestJob*> jobs { new TestJob(1, &gate), pending, new TestJob(3) };
        worker.enqueue(jobs.begin(), jobs.end());
        waitRan(1);
        // stop blocks the test thread until the running job ends, so the gate has to be opened
        // from another thread. Opening it before the cancelling would let job 2 run.
        std::thread opener([&] {
            // Once stop has cancelled the queue, let the running job end.
            while (!pending->isCancelled())
                std::this_thread::yield();
            gate.open();
        });
        worker.stop();
        opener.join();
        EXPECT_TRUE(worker.isFinished());
        // Declared after the worker, so the mutex is released before the worker is destroyed.
        std::lock_guard<std::mutex> lock(poolMutex);
        EXPECT_EQ(ran, (std::vector<int> { 1 }));
        EXPECT_EQ(done, (std::vector<bool> { true })) << "the running job is reported, the pending ones are not";
        EXPECT_EQ(destroyedJobs.load(), 0);
    }
    // The destructor frees all three: the one that ran and was never drained, and the two that
    // were dropped.
    EXPECT_EQ(destroyedJobs.load(), 3);
}

TEST(SVTNamedWorkersTest, EachRunsItsJobsOnItsOwnThread)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SVTDiskCache cache { QDir(folder.path()) };
    const uint32_t released = cache.allocateBlock(12);
    std::mutex poolMutex;
    std::condition_variable changed;
    int reports = 0;
    const auto notifier = [&](std::unique_lock<std::mutex>&, bool processed) {
        // The pool mutex is held during this call, so `reports` can be a plain int.
        EXPECT_TRUE(processed);
        ++reports;
        changed.notify_all();
    };

    std::atomic<QThread*> ranOn { nullptr };
    {
        SVTWorkerHDD hdd(&cache, [&](SVTDiskCache& diskCache, SVTJob&) {
            ranOn = QThread::currentThread();
            diskCache.releaseBlock(released);
        });
        EXPECT_EQ(hdd.objectName(), QStringLiteral("SVT_HDD"));
        hdd.setDoneNotifier(&poolMutex, notifier);
        hdd.enqueue(new SVTJob);
        std::unique_lock<std::mutex> lock(poolMutex);
        changed.wait(lock, [&] { return reports == 1; });
        // The worker is itself the QThread, so the current thread inside its handler is the
        // worker's own address.
        EXPECT_EQ(ranOn.load(), &hdd);
    }
    // The worker applied the releases after its job.
    EXPECT_EQ(cache.slotTableCount(12), 0u);

    OGLHelpers::setDefaultSurfaceFormat();
    auto manager = std::make_unique<QGLManager_>();
    QString message;
    // Without a usable GL context only the GL half is skipped; the disk worker has been checked by
    // now.
    if (!manager->isInitialized(&message))
        GTEST_SKIP() << message.toStdString();
    std::atomic<int> withContext { 0 };
    const auto glHandler = [&](OglUtils::OglContextData&, SVTJob&) {
        if (hasCurrentQtContext() && manager->currentThreadContext().data)
            ++withContext;
    };
    {
        SVTWorkerVRAMUpload upload(glHandler);
        SVTWorkerVRAMReadback readback(glHandler);
        SVTWorkerVisibility visibility(glHandler);
        EXPECT_EQ(upload.objectName(), QStringLiteral("SVT_VRAM_Upload"));
        EXPECT_EQ(readback.objectName(), QStringLiteral("SVT_VRAM_Readback"));
        EXPECT_EQ(visibility.objectName(), QStringLiteral("SVT_Visibility"));
        for (SVTWorker<SVTJob>* worker :
            std::initializer_list<SVTWorker<SVTJob>*> { &upload, &readback, &visibility }) {
            // The notifier is set before the job is queued, so that no report can be missed.
            worker->setDoneNotifier(&poolMutex, notifier);
            worker->enqueue(new SVTJob);
        }
        std::unique_lock<std::mutex> lock(poolMutex);
        // `reports` still holds the one from the disk worker, so three more make four.
        changed.wait(lock, [&] { return reports == 4; });
    }
    EXPECT_EQ(withContext.load(), 3);
    manager.reset();
    // No event loop runs here, so objects marked with deleteLater would otherwise stay alive past
    // the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SVTNamedWorkersTest, AGlWorkerWithoutAContextReportsItsJobsUnprocessed)
{
    // The case depends on there being no manager, which another test in this process could have
    // left behind.
    ASSERT_EQ(QGLManager_::instance(), nullptr);
    std::mutex poolMutex;
    std::condition_variable changed;
    std::vector<bool> done;
    bool ran = false;
    SVTWorkerVisibility worker([&](OglUtils::OglContextData&, SVTJob&) { ran = true; });
    worker.setDoneNotifier(&poolMutex, [&](std::unique_lock<std::mutex>&, bool processed) {
        done.push_back(processed);
        changed.notify_all();
    });
    worker.enqueue(new SVTJob);
    std::unique_lock<std::mutex> lock(poolMutex);
    changed.wait(lock, [&] { return !done.empty(); });
    // The job was never cancelled: false here comes from the lack of a context. It is still
    // reported, so whoever counts reports does not wait forever.
    EXPECT_EQ(done, std::vector<bool> { false });
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace Qvx::SVT
