#pragma once

#include "tavrelair/src/FrameworkMemory.h"
#include "tavrelair/src/RenderResultBase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace Qvx::Tavrels {

class LockedInstance;
class TavrelsPool;

// The results of one submitted render: made under the instance's mutex, waited on without it, emptied by
// `takeResult` and destroyed by its user. Registered with the pool from `submit` to `finish`; the pool's
// render thread delivers into it.
//
// Threads: `deliver` runs on the render thread, the rest on the user's; results and the condition are
// guarded by the request's mutex, the pending count is atomic.
class RenderRequest
{
public:
    // Counts the locked instance's enabled image outputs as pending (marking them dirty, switching the other
    // outputs off) and submits the render. `budget` in bytes: the engine budget wanted while the request
    // lives, 0 for no change.
    static std::unique_ptr<RenderRequest> make(const LockedInstance& instance, std::uint64_t budget);

    RenderRequest(const RenderRequest&) = delete;
    RenderRequest& operator=(const RenderRequest&) = delete;
    // Cancels a run still delivering, then destroys the results not taken.
    ~RenderRequest();

    // Until every pending output has arrived, or the run ended without delivering the rest (they stay
    // missing); then the budget goes back and the engine is fenced.
    void wait();
    // The result delivered for that output uid, now the caller's; null when there is none.
    TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase> takeResult(std::uint32_t outputUid);
    void deliver(std::uint32_t outputUid, TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase> result);

    TavrelsPool* pool() const { return pool_; }
    bool done() const { return done_; }
    std::uint64_t id() const { return id_; }
    std::int32_t pending() const { return pending_.load(); }
    std::uint32_t runUid() const { return runUid_; }
    void setRunUid(std::uint32_t uid) { runUid_ = uid; }
    std::uint64_t budget() const { return budget_; }
    void setBudget(std::uint64_t budget) { budget_ = budget; }

private:
    RenderRequest() = default;

    TavrelsPool* pool_ = nullptr;
    bool done_ = true;
    std::uint64_t id_ = 0;
    std::atomic<std::int32_t> pending_ { 0 };
    std::map<std::uint32_t, TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase>> results_;
    std::condition_variable condition_;
    std::mutex mutex_;
    std::atomic<bool> waiting_ { false };
    std::uint32_t runUid_ = 0;
    std::uint64_t budget_ = 0;
};

} // namespace Qvx::Tavrels
