#include "resources/src/RenderRequest.h"

#include "resources/src/LockedInstance.h"
#include "resources/src/TavrelsPool.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/OutputDesc.h"
#include "tavrelair/src/OutputInstance.h"

#include <chrono>

namespace Qvx::Tavrels {

namespace {
constexpr std::int32_t kImageType = 5;
// How often a waiting thread asks whether the run still lives.
constexpr std::chrono::milliseconds kRunCheckInterval(5);
} // namespace

std::unique_ptr<RenderRequest> RenderRequest::make(const LockedInstance& instance, std::uint64_t budget)
{
    std::unique_ptr<RenderRequest> request(new RenderRequest());
    request->pool_ = instance.handle().pool();
    request->done_ = true;
    request->id_ = request->pool_->nextRequestId();
    request->budget_ = budget;
    for (TavrelAir::OutputInstance* output : instance.instance()->outputs) {
        if (output->desc->type != kImageType) {
            output->enabled = false;
        } else if (output->enabled) {
            request->pending_.fetch_add(1);
            // Computed again even when no input changed.
            output->dirty = true;
            request->done_ = false;
        }
    }
    request->pool_->submit(request.get(), instance.handle().entry());
    return request;
}

RenderRequest::~RenderRequest()
{
    if (!done_)
        pool_->finish(this);
    std::lock_guard<std::mutex> guard(mutex_);
    results_.clear();
}

void RenderRequest::wait()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_.exchange(true);
        while (pending_.load() > 0) {
            if (condition_.wait_for(lock, kRunCheckInterval, [this] { return pending_.load() <= 0; }))
                break;
            // A run that ended, or was cancelled, without delivering everything never will: what is
            // missing stays missing instead of blocking this thread for ever.
            lock.unlock();
            const bool live = pool_->isRunPending(runUid_);
            lock.lock();
            if (!live && pending_.load() > 0) {
                pending_.store(0);
                break;
            }
        }
        waiting_.exchange(false);
    }
    // Without the request's mutex: the render thread may still deliver into it while the pool drains.
    pool_->restoreMemoryBudget(this);
    pool_->fence();
}

TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase> RenderRequest::takeResult(std::uint32_t outputUid)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = results_.find(outputUid);
    if (found == results_.end())
        return nullptr;
    TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase> result = std::move(found->second);
    results_.erase(found);
    return result;
}

void RenderRequest::deliver(std::uint32_t outputUid, TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase> result)
{
    std::lock_guard<std::mutex> guard(mutex_);
    results_[outputUid] = std::move(result);
    pending_.fetch_sub(1);
    if (waiting_.load())
        condition_.notify_all();
}

} // namespace Qvx::Tavrels
