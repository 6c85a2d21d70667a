/*
 * Counts holds under a mutex and wakes the waiting thread as they are released.
 */
#include "previews/src/PreviewsComputingGate.h"

namespace Qvx {

PreviewsComputingGate& PreviewsComputingGate::instance()
{
    static PreviewsComputingGate gate;
    return gate;
}

void PreviewsComputingGate::hold()
{
    std::lock_guard<std::mutex> locker(mutex_);
    ++holds_;
}

void PreviewsComputingGate::release()
{
    std::lock_guard<std::mutex> locker(mutex_);
    --holds_;
    // The Preview Thread is the only waiter.
    open_.notify_one();
}

void PreviewsComputingGate::waitUntilOpen()
{
    std::unique_lock<std::mutex> locker(mutex_);
    // The count is checked again at each wake-up, so with two holds the first release leaves the
    // waiter asleep.
    open_.wait(locker, [this] { return holds_ <= 0; });
}

int PreviewsComputingGate::holds() const
{
    std::lock_guard<std::mutex> locker(mutex_);
    return holds_;
}

} // namespace Qvx
