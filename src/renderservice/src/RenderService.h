#pragma once

// The one door through which the application asks the paint engine for rendered outputs.
//
// Threads: the service lives on the GUI thread. `render` and `fillWithPadding` are called there directly or
// invoked from worker threads through QMetaObject::invokeMethod (queued or blocking; the argument types are
// registered under the names "RenderDescList", "SurfaceRenderCallback", "TextureRenderCallback",
// "PaintEngine::EnginePaddingOperation" and "PaintEngine::EngineRenderOptions"). `setDelegate`,
// `setRealtimeCallback` and `requestRealtimeRender` are GUI-thread only. `hasDelegate` may be called from any
// thread; it reads an atomic flag that `setDelegate` keeps.
#include "oglutils/src/OglTexture.h"
#include "renderservice/src/IRenderServiceDelegate.h"
#include "renderservice/src/MaterialRenderRequest.h"
#include "renderservice/src/RenderCallbacks.h"

#include <QObject>
#include <memory>

namespace Qvx {

class RenderService : public QObject
{
    Q_OBJECT

public:
    // The single service, made on first use (on any thread; it always lives on the GUI thread) and destroyed
    // at program exit.
    static RenderService& instance();
    ~RenderService() override;

    // Takes ownership; the previous delegate, if any, is deleted first.
    void setDelegate(IRenderServiceDelegate* delegate);
    bool hasDelegate() const;

    // Forwarded to the delegate; without one nothing happens.
    void setRealtimeCallback(TextureRenderCallback callback);
    void requestRealtimeRender(const RenderDescList& descs);

    // Called by the delegate before the engine integration goes: every holder of results releases them.
    void notifyRenderResultCleanup();

signals:
    void renderResultCleanupNeeded();

public:
    // False, with the callback never called, without a delegate or with an empty callback. An empty list is
    // answered at once on the calling thread with empty results. Otherwise the delegate calls the callback
    // later, on the GUI thread.
    Q_INVOKABLE bool render(const RenderDescList& descs, SurfaceRenderCallback callback);
    Q_INVOKABLE bool render(const RenderDescList& descs, TextureRenderCallback callback);
    // A padded copy of a texture; name 0 without a delegate or when nothing was rendered.
    Q_INVOKABLE OglUtils::OglAutoTexture fillWithPadding(
        const PaintEngine::EnginePaddingOperation& operation, const PaintEngine::EngineRenderOptions& options);

private:
    RenderService();

    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
