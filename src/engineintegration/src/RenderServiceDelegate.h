#pragma once

// The paint-engine side of the render service: renders its requests with the open project's engine
// integration, one at a time in arrival order, and delivers engine results or CPU surfaces read back from
// them. Main thread only: the service forwards to it there, and the integration calls back there.

#include "renderservice/src/IRenderServiceDelegate.h"

#include <memory>

namespace Qvx {

class EngineIntegration;
class IOnDemandRenderer;

class RenderServiceDelegate : public IRenderServiceDelegate
{
public:
    RenderServiceDelegate();
    // Drops queued and in-flight requests without calling their callbacks.
    ~RenderServiceDelegate() override;

    // Queued while no integration is attached, the engine computes or earlier requests wait; a callback
    // must not be empty.
    void render(const RenderDescList& descs, TextureRenderCallback callback) override;
    void render(const RenderDescList& descs, SurfaceRenderCallback callback) override;
    // Name 0 while no integration is attached.
    OglUtils::OglAutoTexture fillWithPadding(
        const PaintEngine::EnginePaddingOperation& operation, const PaintEngine::EngineRenderOptions& options) override;
    // Kept and installed on every integration attached later.
    void setRealtimeCallback(TextureRenderCallback callback) override;
    // Dropped, with a debug line, while no integration is attached.
    void requestRealtimeRender(const RenderDescList& descs) override;

    // Attaches an integration (not owned); waiting requests go out at once when its engine is idle.
    void setEngineIntegration(EngineIntegration* integration);
    // The same for any on-demand renderer (not owned).
    void setRenderer(IOnDemandRenderer* renderer);
    // Serves every queued and in-flight request, detaches, then asks every holder of results to release them
    // (RenderService::renderResultCleanupNeeded, once). Runs the event loop meanwhile.
    void releaseEngineIntegration();

    // A request is queued or in flight.
    bool hasPendingRequests() const;

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
