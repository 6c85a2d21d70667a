#pragma once

// The GPU-side working state of one engine back end: the texture pool every engine texture comes from, the
// render context, the surface pool, the objects whose deletion waits for the next GL flush, the source render
// cache (budget 1), the stamp store and the budgets in force. Each member is sized from the back end's six budgets: the
// texture pool keeps an eighth of the VRAM-surface budget, the render context streams through a quarter of the
// RAM-stamp budget, the surface pool spends the VRAM-surface budget, the stamp store splits the RAM-stamp budget one
// quarter (3-D items) to three quarters (UV items).
//
// Built by the back end's first frame and kept until the back end goes. Engine thread only, with the engine's
// context current: its members create and delete GL objects.

#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineDeferredDeletionQueue.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"
#include "paintengine/src/strokes/EngineStampDrawers.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::OglUtils {
class OglTexturePool;
}

namespace Qvx::PaintEngine {

class EngineBackEnd;
class EngineReadbackWorker;

class BackEndResourceSet : public EngineResourceOwner
{
public:
    static constexpr int kResultSurfaces = 0;
    static constexpr int kSourceSurfaces = 1;
    static constexpr int kVramSurfaces = 2;
    static constexpr int kMeshBuffers = 3;
    static constexpr int kRamStamps = 4;

    // From the back end's own budgets (never a frame's override). A member that throws takes the members
    // built before it down in reverse order.
    BackEndResourceSet(EngineBackEnd* backEnd, const EngineBudgets& budgets, const std::string& engineName,
        EngineReadbackWorker& readbackWorker);
    // Members in reverse order of construction.
    ~BackEndResourceSet() override;
    BackEndResourceSet(const BackEndResourceSet&) = delete;
    BackEndResourceSet& operator=(const BackEndResourceSet&) = delete;

    OglUtils::OglTexturePool& texturePool() override { return *glObjects_; }
    EngineRenderContext& renderContext() { return renderContext_; }
    EngineSurfacePool& surfacePool() { return surfacePool_; }
    EngineDeferredDeletionQueue& pendingReleases() { return pendingReleases_; }
    EngineSourceRenderCache& sourceRenderCache() { return sourceRenderCache_; }
    EngineStampPagePools& stampStore() { return stampStore_; }
    EngineStampPagePools* stampPagePools() override { return &stampStore_; }
    // The drawing of the engine's stamps (the stamp renderer's); a test may install its own.
    EngineStampDrawing* stampDrawing() override { return stampDrawing_.get(); }
    void setStampDrawing(std::unique_ptr<EngineStampDrawing> drawing) { stampDrawing_ = std::move(drawing); }
    // The frame the back end renders now; null between frames.
    EngineFrameContext* currentFrame() override { return currentFrame_; }
    void setCurrentFrame(EngineFrameContext* frame) { currentFrame_ = frame; }
    EngineBudgets& budgetsInForce() { return budgets_; }
    const EngineBudgets& budgetsInForce() const { return budgets_; }

    // Deletion waits, in the pending-release vector or in the surface pool's release list.
    bool hasDeferredGlWork() const { return !pendingReleases_.empty() || !surfacePool_.released().empty(); }
    // Deletes every pending object, then one purge scope on the surface pool clears its release list.
    void flushDeferredGl();
    // What a frame's budgets override changes beyond scheduling: the source render cache's budget (then trimmed),
    // the surface pool's VRAM budget and the stamp store's limits, from the budgets in force.
    void applyBudgetsInForce();

private:
    std::unique_ptr<OglUtils::OglTexturePool> glObjects_;
    EngineRenderContext renderContext_;
    EngineSurfacePool surfacePool_;
    EngineDeferredDeletionQueue pendingReleases_;
    EngineSourceRenderCache sourceRenderCache_;
    EngineStampPagePools stampStore_;
    std::unique_ptr<EngineStampDrawing> stampDrawing_;
    EngineFrameContext* currentFrame_ = nullptr;
    // Open: nothing fills it yet.
    std::vector<void*> secondary_;
    EngineBudgets budgets_;
};

} // namespace Qvx::PaintEngine
