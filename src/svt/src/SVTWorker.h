#pragma once

// One long-lived thread that runs owned jobs of one type, one at a time and first in, first out, and reports
// each to the pool through a done notifier. The list runs from processed jobs (before `cursor`, waiting for a
// drain) to pending ones (from `cursor` on).
//
// Threads: the pool's thread constructs, enqueues, drains, cancels and stops; the worker thread moves `cursor`,
// sets `idle` and touches only the job it runs. Both change the list under `queueMutex`; drains walk the
// processed part without it (the worker never goes back there, and only the pool's thread erases). Lock order:
// `queueMutex`, then the pool's mutex, held together only around the done notification. No handler runs under
// `queueMutex`.
#include "svt/src/SVTThread.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Qvx::SVT {

template <typename Job> class SVTWorker : public SVTThread
{
public:
    using Handler = std::function<void(Job&)>;
    // Called on the worker thread with the pool's mutex locked (it may unlock it) and whether the job ran.
    using DoneCallback = std::function<void(std::unique_lock<std::mutex>&, bool processed)>;

    ~SVTWorker() override
    {
        stop();
        doneCallback_ = nullptr;
        jobs_.clear();
    }

    // Installed once every worker of the pool exists. Without it the worker keeps `idle` up to date under its
    // own mutex and notifies nobody.
    void setDoneNotifier(std::mutex* poolMutex, DoneCallback callback)
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        poolMutex_ = poolMutex;
        doneCallback_ = std::move(callback);
    }

    // Takes ownership of the jobs of [first, last) (pointers to Job) and queues them in order. A null job
    // throws std::invalid_argument ("Null pointer in 'insert()'" for the first, "Null pointer in 'push_back()'"
    // for a later one) before anything is queued; the caller then still owns the range.
    template <typename Iterator> void enqueue(Iterator first, Iterator last)
    {
        if (first == last)
            return;
        for (Iterator it = first; it != last; ++it) {
            if (*it == nullptr)
                throw std::invalid_argument(
                    it == first ? "Null pointer in 'insert()'" : "Null pointer in 'push_back()'");
        }
        for (Iterator it = first; it != last; ++it)
            (*it)->state.store(Job::Enqueued);
        std::lock_guard<std::mutex> lock(queueMutex_);
        const bool wasWaiting = cursor_ == jobs_.end();
        auto firstAdded = jobs_.end();
        for (Iterator it = first; it != last; ++it) {
            jobs_.emplace_back(*it);
            if (firstAdded == jobs_.end())
                firstAdded = std::prev(jobs_.end());
        }
        idle_.store(false);
        if (wasWaiting) {
            cursor_ = firstAdded;
            ++wakeUps_;
            wakeUp_.notify_one();
        }
    }
    void enqueue(Job* job) { enqueue(&job, &job + 1); }

    // Hands the jobs processed before this call to `handle` on the calling thread, skipping cancelled ones, then
    // deletes them. A job the worker finishes meanwhile waits for the next drain. True when one was handed over.
    bool drainFinished(const std::function<void(Job&)>& handle)
    {
        auto snapshot = processedEnd();
        bool handed = false;
        for (auto it = jobs_.begin(); it != snapshot; ++it) {
            if ((*it)->isCancelled())
                continue;
            handle(**it);
            handed = true;
        }
        std::lock_guard<std::mutex> lock(queueMutex_);
        jobs_.erase(jobs_.begin(), snapshot);
        return handed;
    }

    // Hands every job processed before this call (cancelled ones too) to `visit`, keeping them; pool's thread.
    template <typename Visit> void visitProcessed(Visit visit)
    {
        auto snapshot = processedEnd();
        for (auto it = jobs_.begin(); it != snapshot; ++it)
            visit(**it);
    }
    // Every job, processed or not, without the queue's mutex: only the pool's thread adds or erases. Pool's thread.
    template <typename Visit> void visitAll(Visit visit)
    {
        for (const auto& job : jobs_)
            visit(*job);
    }
    // Deletes the leading processed jobs for which `done` holds. Pool's thread.
    template <typename Done> void eraseLeadingWhile(Done done)
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        while (!jobs_.empty() && jobs_.begin() != cursor_ && done(*jobs_.front()))
            jobs_.pop_front();
    }
    // Whether any job, processed or pending, is still listed. Pool's thread.
    bool hasJobs() const { return !jobs_.empty(); }
    // Cancels every job, wakes the thread if it waits and returns once it has ended: a running job finishes and
    // is reported first; pending ones are deleted later without running and without a report.
    void stop()
    {
        for (const auto& job : jobs_)
            job->cancelled.exchange(true);
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            stopRequested_ = true;
            if (cursor_ == jobs_.end()) {
                ++wakeUps_;
                wakeUp_.notify_one();
            }
        }
        wait();
    }

    // Every queued job has been processed. Under the pool's mutex once the notifier is installed.
    bool isIdle() const { return idle_.load(); }
    // Times the thread was woken; the pool's thread only.
    uint64_t wakeUpCount()
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        return wakeUps_;
    }

protected:
    explicit SVTWorker(const QString& name) { setObjectName(name); }

    // Starts the thread on `body`, which ends by running the job loop; called once, by the concrete worker's
    // constructor when it is ready.
    void startWith(std::function<void()> body)
    {
        setRunFunction(std::move(body));
        start(QThread::InheritPriority);
    }

    // The job loop of the thread body. With a null handler every job is reported as not processed.
    void runLoop(const Handler& handler)
    {
        std::unique_lock<std::mutex> lock(queueMutex_);
        for (;;) {
            wakeUp_.wait(lock, [this] { return stopRequested_ || cursor_ != jobs_.end(); });
            if (stopRequested_)
                return;
            Job& job = **cursor_;
            const bool processed = !job.isCancelled() && handler;
            if (processed) {
                job.running.store(true);
                lock.unlock();
                handler(job);
                lock.lock();
                job.running.store(false);
            }
            ++cursor_;
            if (poolMutex_) {
                std::unique_lock<std::mutex> poolLock(*poolMutex_);
                idle_.store(cursor_ == jobs_.end());
                if (doneCallback_)
                    doneCallback_(poolLock, processed);
            } else {
                idle_.store(cursor_ == jobs_.end());
            }
        }
    }

private:
    using List = std::list<std::unique_ptr<Job>>;

    typename List::iterator processedEnd()
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        return cursor_;
    }

    List jobs_;
    bool stopRequested_ = false;
    std::atomic<bool> idle_ { true };
    std::mutex* poolMutex_ = nullptr;
    DoneCallback doneCallback_;
    typename List::iterator cursor_ = jobs_.end();
    uint64_t wakeUps_ = 0;
    alignas(64) std::mutex queueMutex_;
    alignas(64) std::condition_variable wakeUp_;
};

} // namespace Qvx::SVT
