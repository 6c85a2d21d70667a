#pragma once

#include "tavrelair/src/RenderResultBase.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace TavrelAir {
namespace Details {

// One request to compute one output, shared by the output instance that waits for it and the render job that
// fills it. The render thread stores results while host threads take them and cancel: the result and the
// counters change only atomically, so a result has exactly one owner at any time.
class RenderToken
{
public:
    using SPtr = std::shared_ptr<RenderToken>;

    RenderToken() = default;
    RenderToken(const RenderToken&) = delete;
    RenderToken& operator=(const RenderToken&) = delete;
    // A result still held is destroyed with the token.
    ~RenderToken();

    static SPtr create();

    // A render job takes the token: one more user and one more request.
    void attach();
    // Takes ownership of the result; a previous one not taken is destroyed.
    void setResult(RenderResultBase* result);
    // A cancelled job gives up its claim.
    void cancelRequest();
    // The result, when there is one and it is still requested; the caller owns it.
    RenderResultBase* takeResult();
    // May the output's queue drop the token: computed and taken, used by a later request too, or no longer
    // requested. Answering yes counts one user off.
    bool releaseFromQueue();
    // Destroys an image result made by the engine binding of this uid; answers whether it did.
    bool evictEngine(std::int32_t engineUid);

    bool isComputed() const { return computed_; }
    std::uint64_t useCount() const { return useCount_; }
    std::uint64_t requestCount() const { return requestCount_; }
    bool hasResult() const { return result_.load() != nullptr; }

private:
    std::atomic<RenderResultBase*> result_ { nullptr };
    std::atomic<bool> computed_ { false };
    // Atomic: cancelRequest runs on a host thread while the render thread attaches and releases.
    std::atomic<std::uint64_t> useCount_ { 1 };
    std::atomic<std::uint64_t> requestCount_ { 1 };
};

} // namespace Details
} // namespace TavrelAir
