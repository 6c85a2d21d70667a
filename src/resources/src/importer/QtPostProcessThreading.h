#pragma once

#include "resources/src/importer/PostProcessThreadHandler.h"

#include <QFuture>
#include <QMutex>
#include <QVector>
#include <memory>

class QThreadPool;

namespace Qvx {

// Runs post-processing jobs as Qt concurrent tasks on a thread pool (the global one when none is given).
// prepare, run and waitAll belong to the importing thread; lock and unlock to the jobs. The importing thread
// does not run jobs itself while it waits, so a job must never wait for another importer's jobs.
class QtPostProcessThreading : public PostProcessThreadHandler
{
public:
    explicit QtPostProcessThreading(QThreadPool* pool = nullptr);
    ~QtPostProcessThreading() override;

    // Drops the previous batch without waiting for it (its results are lost).
    void prepare(unsigned jobCount, unsigned mutexCount) override;
    void run(const std::function<bool()>& job, unsigned slot) override;
    // A slot that never received a job reads false.
    bool waitAll() override;
    bool lock(unsigned index) override;
    bool unlock(unsigned index) override;

    bool allFinished() const;
    bool noMutexHeld() const;

private:
    QThreadPool* pool_;
    QVector<QFuture<bool>> jobs_;
    QVector<bool> started_;
    unsigned mutexCount_ = 0;
    std::unique_ptr<QMutex[]> mutexes_;
};

} // namespace Qvx
