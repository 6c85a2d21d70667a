#pragma once

#include <cstdint>

namespace Qvx::PaintEngine {

// What a stamp consumer hears from the page writer while an evaluator writes stamps for it.
//
// Engine thread only.
template <typename Page> class EngineStampsConsumerInterface
{
public:
    virtual ~EngineStampsConsumerInterface() = default;
    // Items [from, to) of `page` (positions within the page) are written and will not change.
    virtual void consumeStamps(Page* page, uint64_t from, uint64_t to) = 0;
    // The writer is about to recycle the pool's least recently used page, whose stamp is `serial`: a consumer
    // whose cached stamps start in that page finishes with them now.
    virtual void pageRecycling(int64_t serial) = 0;
    // The evaluator's pages were dropped and it restarts: everything announced before is void.
    virtual void resetStamps() = 0;
};

} // namespace Qvx::PaintEngine
