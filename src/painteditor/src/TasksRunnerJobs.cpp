#include "painteditor/src/TasksRunnerJobs.h"

#include "log/src/LogManager.h"

#include <QThreadPool>
#include <exception>
#include <utility>

// Qt's pool hands a started runnable to its thread through futex-based locks that ThreadSanitizer cannot
// see; telling it about the hand-off keeps its reports to real races.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#define QVX_TSAN_HAND_OVER(address) __tsan_release(address)
#define QVX_TSAN_TAKE_OVER(address) __tsan_acquire(address)
#else
#define QVX_TSAN_HAND_OVER(address)
#define QVX_TSAN_TAKE_OVER(address)
#endif

namespace Qvx {

namespace {

const LogChannel& tasksChannel()
{
    static const LogChannel channel = QStringLiteral("Tasks runner");
    return channel;
}

// A job that throws would otherwise end the process from inside the pool, or leave its runner counted as
// active so that waitForDone never returns.
void runGuarded(const std::function<void()>& job)
{
    try {
        job();
    } catch (const std::exception& error) {
        logError(tasksChannel(), QStringLiteral("A queued job failed: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        logError(tasksChannel(), QStringLiteral("A queued job failed with an unknown exception"));
    }
}

} // namespace

TasksRunnerJobs::TasksRunnerJobs(int maxRunners)
    : maxRunners(maxRunners)
{
    // The pool runs this one object on several threads at once; its creator owns it.
    setAutoDelete(false);
}

TasksRunnerJobs::~TasksRunnerJobs() = default;

void TasksRunnerJobs::addJob(std::function<void()> job)
{
    std::lock_guard<std::mutex> lock(mutex);
    jobs.push_back(std::move(job));
    if (activeRunners < maxRunners) {
        ++activeRunners;
        QVX_TSAN_HAND_OVER(this);
        QThreadPool::globalInstance()->start(this, 0);
    }
}

void TasksRunnerJobs::waitForDone()
{
    std::unique_lock<std::mutex> lock(mutex);
    runnerDone.wait(lock, [this] { return activeRunners == 0; });
}

void TasksRunnerJobs::run()
{
    QVX_TSAN_TAKE_OVER(this);
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (jobs.empty()) {
                // Finding the queue empty and retiring happen under one lock: a job added meanwhile is either
                // taken here or sees this runner gone and starts another.
                --activeRunners;
                runnerDone.notify_all();
                return;
            }
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        runGuarded(job);
    }
}

} // namespace Qvx
