#pragma once

#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/strokes/EngineStampPagePool.h"

namespace Qvx::PaintEngine {

class EngineBackEnd;

// The two stamp page pools of an engine, 3-D items and UV items, sharing the "RAM Stamps" budget: a quarter
// for the 3-D pages, three quarters for the UV pages.
//
// Threads: the engine thread only.
class EngineStampPagePools
{
public:
    EngineStampPagePools(EngineBackEnd* backEnd, const EngineBudgets& budgets);

    // New limits from the budgets; a pool above its new limit is trimmed to it at once.
    void setBudgets(const EngineBudgets& budgets);

    EngineStampPagePool& pool3D() { return pool3D_; }
    EngineStampPagePool& poolUV() { return poolUV_; }

    static uint64_t limit3D(uint64_t stampBytes) { return stampBytes / 4; }
    // (3 s) / 4 without overflowing for any s.
    static uint64_t limitUV(uint64_t stampBytes) { return 3 * (stampBytes >> 2) + ((3 * (stampBytes & 3)) >> 2); }

private:
    EngineStampPagePool pool3D_;
    EngineStampPagePool poolUV_;
};

} // namespace Qvx::PaintEngine
