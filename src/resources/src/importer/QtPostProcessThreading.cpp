/*
 * Runs a batch of jobs on a thread pool and combines their answers into one. prepare sets up one
 * future and one started flag per slot plus the mutexes, run fills a slot, and waitAll then blocks
 * on the filled slots in turn. A slot or mutex index outside the prepared batch is refused instead
 * of being accessed.
 */
#include "resources/src/importer/QtPostProcessThreading.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace Qvx {

QtPostProcessThreading::QtPostProcessThreading(QThreadPool* pool)
    : pool_(pool)
{
}

QtPostProcessThreading::~QtPostProcessThreading() = default;

void QtPostProcessThreading::prepare(unsigned jobCount, unsigned mutexCount)
{
    jobs_ = QVector<QFuture<bool>>(int(jobCount));
    started_ = QVector<bool>(int(jobCount), false);
    mutexes_.reset(mutexCount ? new QMutex[mutexCount] : nullptr);
    mutexCount_ = mutexCount;
}

void QtPostProcessThreading::run(const std::function<bool()>& job, unsigned slot)
{
    if (slot >= unsigned(jobs_.size()))
        return;
    QThreadPool* pool = pool_ ? pool_ : QThreadPool::globalInstance();
    // The lambda keeps its own copy of the job, so the caller's function may be gone before a pool
    // thread starts it.
    jobs_[int(slot)] = QtConcurrent::run(pool, [job] { return job(); });
    started_[int(slot)] = true;
}

bool QtPostProcessThreading::waitAll()
{
    bool any = false;
    for (int i = 0; i < jobs_.size(); ++i) {
        // An unfilled slot holds a default future, which has no result to read.
        if (!started_[i])
            continue;
        jobs_[i].waitForFinished();
        any = jobs_[i].result() || any;
    }
    return any;
}

bool QtPostProcessThreading::lock(unsigned index)
{
    if (index >= mutexCount_)
        return false;
    mutexes_[index].lock();
    return true;
}

bool QtPostProcessThreading::unlock(unsigned index)
{
    if (index >= mutexCount_)
        return false;
    mutexes_[index].unlock();
    return true;
}

bool QtPostProcessThreading::allFinished() const
{
    for (const QFuture<bool>& future : jobs_) {
        if (!future.isFinished())
            return false;
    }
    return true;
}

bool QtPostProcessThreading::noMutexHeld() const
{
    for (unsigned i = 0; i < mutexCount_; ++i) {
        // A successful tryLock takes the mutex, so it must be released again.
        if (!mutexes_[i].tryLock())
            return false;
        mutexes_[i].unlock();
    }
    return true;
}

} // namespace Qvx
