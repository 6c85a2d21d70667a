#include "renderer/src/TreeBuilds.h"

#include <QThreadPool>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace Qvx {
namespace detail {

class TreeBuilds::Task final : public QRunnable
{
public:
    explicit Task(std::function<void()> work)
        : work_(std::move(work))
    {
        setAutoDelete(false); // owned by TreeBuilds, which waits before deleting
    }

    void run() override
    {
        // A build that throws (out of memory) still finishes, so no waiter is left waiting for it.
        std::exception_ptr failure;
        try {
            work_();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = failure;
        done_ = true;
        finished_.notify_all();
    }

    std::exception_ptr wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return done_; });
        return failure_;
    }

private:
    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::exception_ptr failure_;
};

TreeBuilds::TreeBuilds() = default;

TreeBuilds::~TreeBuilds()
{
    try {
        waitForAll();
    } catch (...) {
        // Only reached when the owner did not wait itself; every build has finished by now.
    }
}

void TreeBuilds::start(std::function<void()> work)
{
    tasks_.push_back(std::make_unique<Task>(std::move(work)));
    QThreadPool::globalInstance()->start(tasks_.back().get());
}

void TreeBuilds::waitForAll()
{
    std::exception_ptr failure;
    // First every build not started yet, here, so this thread does not sit waiting while some still queue.
    for (const std::unique_ptr<Task>& task : tasks_) {
        if (QThreadPool::globalInstance()->tryTake(task.get()))
            task->run();
    }
    for (const std::unique_ptr<Task>& task : tasks_) {
        if (std::exception_ptr own = task->wait(); own && !failure)
            failure = own;
    }
    tasks_.clear();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace detail
} // namespace Qvx
