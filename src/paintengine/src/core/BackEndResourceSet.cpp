/*
 * Builds the engine's GPU working state from one set of budgets and passes later budget changes on
 * to the members that can follow them.
 */
#include "paintengine/src/core/BackEndResourceSet.h"

#include "oglutils/src/OglTexturePool.h"
#include "paintengine/src/tiles/EngineStampsRenderer.h"

namespace Qvx::PaintEngine {

BackEndResourceSet::BackEndResourceSet(EngineBackEnd* backEnd, const EngineBudgets& budgets,
    const std::string& engineName, EngineReadbackWorker& readbackWorker)
    : glObjects_(std::make_unique<OglUtils::OglTexturePool>(budgets[kVramSurfaces] / 8))
    , renderContext_(this, engineName, budgets[kRamStamps] / 4)
    , surfacePool_(&renderContext_, budgets[kVramSurfaces], &readbackWorker)
    , sourceRenderCache_(&surfacePool_, budgets[kSourceSurfaces])
    , stampStore_(backEnd, budgets)
    , stampDrawing_(std::make_unique<EngineStampsDrawing>())
    , budgets_(budgets)
{
}

// Defined here because destroying the unique_ptr needs the complete OglTexturePool type, which the
// header only declares.
BackEndResourceSet::~BackEndResourceSet() = default;

void BackEndResourceSet::flushDeferredGl()
{
    pendingReleases_.flush();
    EngineSurfacePool::PurgeScope scope(surfacePool_);
}

void BackEndResourceSet::applyBudgetsInForce()
{
    // The texture pool and the render context keep the sizes they were built with; these three
    // members follow the new budgets.
    sourceRenderCache_.setBudget(budgets_[kSourceSurfaces]);
    surfacePool_.setVramBudget(budgets_[kVramSurfaces]);
    stampStore_.setBudgets(budgets_);
}

} // namespace Qvx::PaintEngine
