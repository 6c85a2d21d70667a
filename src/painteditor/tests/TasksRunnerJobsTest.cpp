// The job queue on the global thread pool: order, the runner limit, jobs adding jobs, dropping at destruction
// and failing jobs.

#include "painteditor/src/TasksRunnerJobs.h"

#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Qvx {
namespace {

// Counts the jobs running at the same moment and remembers the highest count.
class Overlap
{
public:
    void enter()
    {
        const int now = ++running_;
        int seen = highest_.load();
        while (now > seen && !highest_.compare_exchange_weak(seen, now)) { }
    }
    void leave() { --running_; }
    int highest() const { return highest_.load(); }

private:
    std::atomic<int> running_ { 0 };
    std::atomic<int> highest_ { 0 };
};

class TasksRunnerJobsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Enough pool threads that the queue's own limit is what holds jobs back.
        QThreadPool::globalInstance()->setMaxThreadCount(std::max(16, QThreadPool::globalInstance()->maxThreadCount()));
    }
};

TEST_F(TasksRunnerJobsTest, WaitingOnAnEmptyQueueReturnsAtOnce)
{
    TasksRunnerJobs queue(2);
    queue.waitForDone();
    queue.waitForDone();
}

TEST_F(TasksRunnerJobsTest, OneRunnerRunsJobsInOrderWithoutOverlap)
{
    TasksRunnerJobs queue(1);
    Overlap overlap;
    std::mutex mutex;
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        queue.addJob([&, i] {
            overlap.enter();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            {
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(i);
            }
            overlap.leave();
        });
    }
    queue.waitForDone();
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(overlap.highest(), 1);
}

TEST_F(TasksRunnerJobsTest, NoMoreThanTheLimitRunAtOnce)
{
    TasksRunnerJobs queue(3);
    Overlap overlap;
    std::atomic<int> done { 0 };
    for (int i = 0; i < 10; ++i) {
        queue.addJob([&] {
            overlap.enter();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            overlap.leave();
            ++done;
        });
    }
    queue.waitForDone();
    EXPECT_EQ(done.load(), 10);
    EXPECT_LE(overlap.highest(), 3);
    EXPECT_GE(overlap.highest(), 2) << "the jobs never ran side by side";
}

TEST_F(TasksRunnerJobsTest, AJobAddingToItsOwnQueueIsWaitedFor)
{
    TasksRunnerJobs queue(1);
    std::atomic<int> depth { 0 };
    std::function<void()> job = [&] {
        if (++depth < 5)
            queue.addJob(job);
    };
    queue.addJob(job);
    queue.waitForDone();
    EXPECT_EQ(depth.load(), 5);
}

TEST_F(TasksRunnerJobsTest, FollowUpsAddedFromAnotherQueueAreWaitedFor)
{
    // As the texture cache does: steps on the cache file, one at a time, feed compression jobs to a second
    // queue; the pass waits for the feeding queue first, then for the other.
    for (int round = 0; round < 50; ++round) {
        TasksRunnerJobs files(1);
        TasksRunnerJobs work(3);
        std::atomic<int> finished { 0 };
        for (int i = 0; i < 8; ++i)
            files.addJob([&] { work.addJob([&] { ++finished; }); });
        files.waitForDone();
        work.waitForDone();
        ASSERT_EQ(finished.load(), 8) << "round " << round;
    }
}

TEST_F(TasksRunnerJobsTest, AJobAddedAsTheOnlyRunnerRetiresStillRuns)
{
    // Another queue's job adds to `queue` while its only runner is finding the queue empty.
    for (int round = 0; round < 200; ++round) {
        TasksRunnerJobs queue(1);
        TasksRunnerJobs other(1);
        std::atomic<bool> ran { false };
        queue.addJob([] {});
        other.addJob([&] { queue.addJob([&] { ran = true; }); });
        other.waitForDone();
        queue.waitForDone();
        ASSERT_TRUE(ran.load()) << "round " << round;
    }
}

TEST_F(TasksRunnerJobsTest, QueuedJobsAreDroppedUnrunAtDestruction)
{
    std::atomic<int> ran { 0 };
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    {
        // No runner is ever started below a limit of 1.
        TasksRunnerJobs queue(0);
        for (int i = 0; i < 3; ++i)
            queue.addJob([&ran, token] { ++ran; });
        token.reset();
        EXPECT_FALSE(watch.expired()) << "the queue holds its jobs";
        queue.waitForDone();
    }
    EXPECT_EQ(ran.load(), 0);
    EXPECT_TRUE(watch.expired()) << "dropped jobs are destroyed";
}

TEST_F(TasksRunnerJobsTest, AThrowingJobIsLoggedAndTheNextOneRuns)
{
    TasksRunnerJobs queue(1);
    std::atomic<int> ran { 0 };
    queue.addJob([] { throw std::runtime_error("disk full"); });
    queue.addJob([] { throw 42; });
    queue.addJob([&] { ++ran; });
    queue.waitForDone();
    EXPECT_EQ(ran.load(), 1);
    // The runner retired normally: the queue serves again.
    queue.addJob([&] { ++ran; });
    queue.waitForDone();
    EXPECT_EQ(ran.load(), 2);
}

TEST_F(TasksRunnerJobsTest, AQueueFillsAgainAfterWaiting)
{
    TasksRunnerJobs queue(2);
    std::atomic<int> ran { 0 };
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < 20; ++i)
            queue.addJob([&] { ++ran; });
        queue.waitForDone();
        EXPECT_EQ(ran.load(), 20 * (pass + 1));
    }
}

TEST_F(TasksRunnerJobsTest, AddingFromManyThreadsLosesNothing)
{
    TasksRunnerJobs queue(4);
    std::atomic<int> ran { 0 };
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                queue.addJob([&] { ++ran; });
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    queue.waitForDone();
    EXPECT_EQ(ran.load(), 2000);
}

} // namespace
} // namespace Qvx
