#include "renderer/src/TreeBuilds.h"

#include <QThreadPool>
#include <condition_variable>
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
        work_();
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        finished_.notify_all();
    }

    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return done_; });
    }

private:
    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
};

TreeBuilds::TreeBuilds() = default;

TreeBuilds::~TreeBuilds()
{
    waitForAll();
}

void TreeBuilds::start(std::function<void()> work)
{
    tasks_.push_back(std::make_unique<Task>(std::move(work)));
    QThreadPool::globalInstance()->start(tasks_.back().get());
}

void TreeBuilds::waitForAll()
{
    for (const std::unique_ptr<Task>& task : tasks_) {
        if (QThreadPool::globalInstance()->tryTake(task.get()))
            task->run(); // not started yet: build it here
        else
            task->wait();
    }
    tasks_.clear();
}

} // namespace detail
} // namespace Qvx
