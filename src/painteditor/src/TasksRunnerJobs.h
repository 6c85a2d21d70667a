#pragma once

// A first-in, first-out queue of jobs run on the application's global thread pool, with at most `maxRunners`
// of them running at once. The queue owns no thread: it starts itself on the pool once per runner it needs,
// and each runner keeps taking jobs until it finds the queue empty.
//
// Threads: addJob from any thread, jobs of this or another queue included; waitForDone from the thread that
// owns the queue, one thread at a time. `mutex` guards `jobs` and `activeRunners` and is never held while a
// job runs, so a job may add jobs to any queue. Destroy a queue only after waitForDone: the pool must not be
// running it any more.

#include <QRunnable>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace Qvx {

class TasksRunnerJobs : public QRunnable
{
public:
    // With a limit below 1 no runner is ever started; jobs then stay queued until destruction.
    explicit TasksRunnerJobs(int maxRunners);
    TasksRunnerJobs(const TasksRunnerJobs&) = delete;
    TasksRunnerJobs& operator=(const TasksRunnerJobs&) = delete;
    // Jobs still queued are dropped without running.
    ~TasksRunnerJobs() override;

    // Queues the job and starts a runner when fewer than maxRunners are active; returns at once.
    void addJob(std::function<void()> job);
    // Blocks until no runner is active (at once when none is). The queue is then empty and may be filled again.
    void waitForDone();

    // One runner: takes and runs jobs until the queue is empty. A job that throws is logged and the runner
    // goes on with the next one.
    void run() override;

private:
    std::condition_variable runnerDone;
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
    int maxRunners;
    int activeRunners = 0;
};

} // namespace Qvx
