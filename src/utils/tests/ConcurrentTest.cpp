/*
 * Checks how a callable handed to Concurrent::run reaches its target thread and how the outcome
 * comes back through a std::future. The fixture gives each of its tests a live worker thread and
 * joins it in TearDown, while the plain tests target the calling thread or null. Return values,
 * exceptions and the missing thread are observed through the future.
 */
#include "utils/src/Concurrent.h"

#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace Qvx;

namespace {
class WorkerThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        thread.setObjectName("Concurrent test worker");
        thread.start();
    }
    void TearDown() override
    {
        thread.quit();
        thread.wait();
    }
    QThread thread;
};
} // namespace

TEST_F(WorkerThread, WorkRunsOnTheTargetThreadInPostingOrder)
{
    // No lock is needed: the worker appends one task after another, and the get() calls below
    // finish before the test thread reads the vector.
    std::vector<int> order;
    std::vector<std::future<QThread*>> futures;
    for (int i = 0; i < 5; ++i)
        futures.push_back(Concurrent::run(&thread, [&order, i] {
            order.push_back(i);
            return QThread::currentThread();
        }));
    for (auto& future : futures)
        EXPECT_EQ(future.get(), &thread);
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4 }));

    std::future<void> done = Concurrent::run(&thread, [] {});
    EXPECT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST_F(WorkerThread, ThrowingWorkCompletesTheFutureWithItsException)
{
    std::future<int> future = Concurrent::run(&thread, []() -> int { throw std::runtime_error("no context"); });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_THROW(future.get(), std::runtime_error);
    // The thread keeps serving work afterwards.
    EXPECT_EQ(Concurrent::run(&thread, [] { return 7; }).get(), 7);
}

TEST(Concurrent, WorkPostedFromTheTargetThreadRunsAtOnce)
{
    bool ran = false;
    std::future<int> future = Concurrent::run(QThread::currentThread(), [&] {
        ran = true;
        return 5;
    });
    // Checked with no event loop turning on this thread, so a call that was merely queued would
    // leave ran false.
    EXPECT_TRUE(ran);
    EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(future.get(), 5);
}

TEST(Concurrent, NoThreadGivesAFailedFuture)
{
    std::future<void> future = Concurrent::run(nullptr, [] {});
    EXPECT_THROW(future.get(), std::invalid_argument);
}
