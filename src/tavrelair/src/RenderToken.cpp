/*
 * Moves one render result from the thread that computes it to the one that takes it. Ownership
 * follows an atomic swap of the pointer: whoever swaps it out must free it or pass it on.
 * setResult fills the token, takeResult empties it, and releaseFromQueue reads the counters to
 * tell whether a queue may let go.
 */
#include "tavrelair/src/RenderToken.h"

#include "tavrelair/src/FrameworkMemory.h"
#include "tavrelair/src/RenderResultImage.h"
#include "tavrelair/src/ValueTraits.h"

namespace TavrelAir {
namespace Details {

RenderToken::~RenderToken()
{
    frameworkDelete(result_.exchange(nullptr));
}

RenderToken::SPtr RenderToken::create()
{
    return frameworkMakeShared<RenderToken>();
}

void RenderToken::attach()
{
    ++useCount_;
    ++requestCount_;
}

void RenderToken::setResult(RenderResultBase* result)
{
    RenderResultBase* previous = result_.exchange(result);
    // Set after the pointer: in the other order releaseFromQueue could see a computed token
    // without a result and count it as taken.
    computed_.exchange(true);
    frameworkDelete(previous);
}

void RenderToken::cancelRequest()
{
    // Never below zero: a repeated cancel must not make the request live again by wrapping around.
    std::uint64_t count = requestCount_.load();
    while (count != 0 && !requestCount_.compare_exchange_weak(count, count - 1)) { }
}

RenderResultBase* RenderToken::takeResult()
{
    if (!result_.load() || requestCount_.load() == 0)
        return nullptr;
    // Still null if another thread emptied the token after the check above.
    return result_.exchange(nullptr);
}

bool RenderToken::releaseFromQueue()
{
    const bool taken = computed_.load() && !result_.load();
    if (taken || useCount_.load() > 1 || requestCount_.load() == 0) {
        --useCount_;
        return true;
    }
    return false;
}

bool RenderToken::evictEngine(std::int32_t engineUid)
{
    RenderResultBase* result = result_.load();
    if (!result || result->type != Image)
        return false;
    auto* image = static_cast<RenderResultImage*>(result);
    if (!image->engine || image->engine->bindingUid() != engineUid)
        return false;
    // Fails when the pointer has changed since it was read, so a result taken meanwhile is not
    // deleted here.
    if (!result_.compare_exchange_strong(result, nullptr))
        return false;
    frameworkDelete(result);
    return true;
}

} // namespace Details
} // namespace TavrelAir
