#pragma once

// The part of every sparse-texture job that the workers use. A job is made and enqueued on the pool's thread,
// run on its worker's thread and handed back to the pool's thread by a drain. `cancelled` changes only by atomic
// exchange (the pool cancels while the worker may be picking the job up); the worker reads it once, at pick-up.
#include <atomic>
#include <cstdint>
#include <functional>

namespace Qvx::SVT {

struct SVTJob
{
    enum State : uint32_t
    {
        Created = 0,
        Enqueued = 1,
        Finished = 3,
    };

    SVTJob() = default;
    virtual ~SVTJob() = default;
    SVTJob(const SVTJob&) = delete;
    SVTJob& operator=(const SVTJob&) = delete;

    // True for the call that cancelled it.
    bool cancel() { return !cancelled.exchange(true); }
    bool isCancelled() const { return cancelled.load(); }

    uint64_t id = 0;
    std::atomic<uint32_t> state { Created };
    // While the worker runs its handler.
    std::atomic<bool> running { false };
    std::atomic<bool> cancelled { false };
    // Called by the job's finish step unless it was cancelled.
    std::function<void()> onFinished;
};

} // namespace Qvx::SVT
