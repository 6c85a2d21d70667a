#pragma once

#include <condition_variable>
#include <mutex>

namespace Qvx {

// Pauses preview computations: while any hold remains, the "Preview Thread" waits before it computes.
// `hold` and `release` come in pairs from the main thread (the paint viewer, during interaction and while
// the paint engine computes) and never block for longer than the mutex is held; `waitUntilOpen` is called by
// the Preview Thread. The mutex guards the hold count.
class PreviewsComputingGate
{
public:
    static PreviewsComputingGate& instance();

    void hold();
    void release();
    void waitUntilOpen();
    int holds() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable open_;
    int holds_ = 0;
};

} // namespace Qvx
