/*
 * Splits one entry of the engine's budgets between the two stamp page pools, at construction and
 * again in setBudgets; both shares round down, so 7 bytes give limits of 1 and 5.
 */
#include "paintengine/src/strokes/EngineStampPagePools.h"

namespace Qvx::PaintEngine {

namespace {
constexpr int kRamStampsBudget = 4;
}

EngineStampPagePools::EngineStampPagePools(EngineBackEnd* backEnd, const EngineBudgets& budgets)
    : pool3D_(backEnd, kStampItem3DBytes, limit3D(budgets[kRamStampsBudget]))
    , poolUV_(backEnd, kStampItemUVBytes, limitUV(budgets[kRamStampsBudget]))
{
}

void EngineStampPagePools::setBudgets(const EngineBudgets& budgets)
{
    pool3D_.setLimit(limit3D(budgets[kRamStampsBudget]));
    poolUV_.setLimit(limitUV(budgets[kRamStampsBudget]));
}

} // namespace Qvx::PaintEngine
