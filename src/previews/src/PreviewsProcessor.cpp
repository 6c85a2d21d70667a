#include "previews/src/PreviewsProcessor.h"

#include <condition_variable>
#include <mutex>

namespace Qvx {

namespace {

struct PauseLock
{
    std::mutex mutex;
    std::condition_variable released;
    int count = 0;
};

PauseLock& pauseLock()
{
    static PauseLock lock;
    return lock;
}

} // namespace

void PreviewsProcessor::lockComputing()
{
    PauseLock& lock = pauseLock();
    std::lock_guard<std::mutex> guard(lock.mutex);
    ++lock.count;
}

void PreviewsProcessor::unlockComputing()
{
    PauseLock& lock = pauseLock();
    {
        std::lock_guard<std::mutex> guard(lock.mutex);
        // An unbalanced release must not leave the counter negative: previews would never pause again.
        if (lock.count > 0)
            --lock.count;
    }
    lock.released.notify_all();
}

int PreviewsProcessor::computingLockCount()
{
    PauseLock& lock = pauseLock();
    std::lock_guard<std::mutex> guard(lock.mutex);
    return lock.count;
}

PreviewsProcessor::PreviewsProcessor(QObject* manager)
    : manager_(manager)
{
}

PreviewsProcessor::~PreviewsProcessor() = default;

void PreviewsProcessor::computePreviews(
    Qvx::PreviewsKey key, Qvx::IComputationCache* cache, Qvx::PreviewComputationHints hints)
{
    // The manager lives on the main thread and outlives this slot's reports: it drains the processor's
    // queue before it goes.
    QObject* manager = manager_;
    const bool resource = key.type == PreviewsKey::ResourceTarget;
    if (resource)
        QMetaObject::invokeMethod(manager, "thumbnailShelfComputation", Qt::QueuedConnection);
    {
        PauseLock& lock = pauseLock();
        std::unique_lock<std::mutex> guard(lock.mutex);
        lock.released.wait(guard, [&lock] { return lock.count == 0; });
    }
    cache->run(hints);
    QMetaObject::invokeMethod(manager, "previewsComputed", Qt::QueuedConnection, Q_ARG(Qvx::PreviewsKey, key),
        Q_ARG(Qvx::IComputationCache*, cache));
}

} // namespace Qvx
