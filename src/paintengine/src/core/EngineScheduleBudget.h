#pragma once

// The two byte budgets the scheduler spends on flattened caches in one frame: the primary one is the result
// surfaces' budget; the secondary one, for caches held outside video memory, is half of what the result
// surfaces may use beyond the video-memory surfaces. It is 0 when the result budget is the smaller one (as
// with preview budgets) instead of wrapping round to an unbounded amount.

#include <cstdint>

namespace Qvx::PaintEngine {

struct EngineScheduleBudget
{
    uint64_t primary = 0;
    uint64_t secondary = 0;
};

inline EngineScheduleBudget scheduleBudget(uint64_t resultSurfaces, uint64_t videoMemorySurfaces)
{
    const uint64_t beyond = resultSurfaces > videoMemorySurfaces ? resultSurfaces - videoMemorySurfaces : 0;
    return EngineScheduleBudget { resultSurfaces, beyond / 2 };
}

} // namespace Qvx::PaintEngine
