#pragma once

#include "oglutils/src/OglTexture.h"
#include "renderservice/src/MaterialRenderRequest.h"
#include "renderservice/src/RenderCallbacks.h"

#include <boost/core/noncopyable.hpp>

namespace Qvx {

// What the render service hands its requests to. The application installs one implementation, which renders
// with the open project's engine integration. Every operation is called on the main thread.
class IRenderServiceDelegate : private boost::noncopyable
{
public:
    virtual ~IRenderServiceDelegate() = default;

    // Queue the descs; call the callback once, later, with the descs and one result per desc.
    virtual void render(const RenderDescList& descs, TextureRenderCallback callback) = 0;
    // The same, delivering CPU copies of the rendered outputs.
    virtual void render(const RenderDescList& descs, SurfaceRenderCallback callback) = 0;
    // Runs the padding operation synchronously; name 0 when nothing was rendered.
    virtual OglUtils::OglAutoTexture fillWithPadding(
        const PaintEngine::EnginePaddingOperation& operation, const PaintEngine::EngineRenderOptions& options)
        = 0;
    // Installs (or, with an empty function, removes) the one callback receiving the real-time results.
    virtual void setRealtimeCallback(TextureRenderCallback callback) = 0;
    // Adds descs to the real-time list (duplicates are listed once); their results reach the real-time
    // callback each time the engine integration pushes document changes and the outputs finish.
    virtual void requestRealtimeRender(const RenderDescList& descs) = 0;

    // The names other parts of the application use for the real-time pair.
    void setFrameRenderCallback(TextureRenderCallback callback) { setRealtimeCallback(std::move(callback)); }
    void addFrameRenders(const RenderDescList& descs) { requestRealtimeRender(descs); }
    void setAsyncCallback(TextureRenderCallback callback) { setRealtimeCallback(std::move(callback)); }
    void renderAsync(const RenderDescList& descs) { requestRealtimeRender(descs); }
};

} // namespace Qvx
