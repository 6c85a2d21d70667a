/*
 * Passes render, padding and real-time requests to one installed delegate, which the service owns.
 * Both `render` overloads meet in a single template that settles refusals and empty lists itself,
 * so the delegate sees only non-empty lists with a usable callback. The first use of the service
 * registers the argument types for queued calls and moves the object to the application's thread.
 */
#include "renderservice/src/RenderService.h"

#include "renderservice/src/RenderServiceLog.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace Qvx {

const char* const kRenderServiceChannel = "RenderService";

namespace {

// The lambda runs once, when the static is initialised. The two `PaintEngine::` names must be
// spelled as in the declaration of `fillWithPadding`, because Qt looks queued arguments up by that
// text.
void registerMetaTypesOnce()
{
    static const bool registered = [] {
        qRegisterMetaType<RenderDescList>("RenderDescList");
        qRegisterMetaType<RenderResultList>("RenderResultList");
        qRegisterMetaType<SurfaceRenderCallback>("SurfaceRenderCallback");
        qRegisterMetaType<TextureRenderCallback>("TextureRenderCallback");
        qRegisterMetaType<MaterialRenderRequest>("PaintEngine::EnginePaddingOperation");
        qRegisterMetaType<OutputOptions>("PaintEngine::EngineRenderOptions");
        OglUtils::registerOglAutoTextureMetaType();
        return true;
    }();
    (void)registered;
}

} // namespace

class RenderService::Impl_
{
public:
    std::unique_ptr<IRenderServiceDelegate> delegate;
    // Kept beside the pointer so that other threads can ask without touching `delegate`, which
    // changes on the GUI thread.
    std::atomic<bool> hasDelegate { false };

    template <typename Results, typename Callback> bool render(const RenderDescList& descs, Callback callback);
};

RenderService& RenderService::instance()
{
    static RenderService service;
    return service;
}

RenderService::RenderService()
    : impl_(std::make_unique<Impl_>())
{
    registerMetaTypesOnce();
    // Made on a worker's first use, it would otherwise live on that thread and queued calls would run there.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

RenderService::~RenderService() = default;

void RenderService::setDelegate(IRenderServiceDelegate* delegate)
{
    // Without this check the resets below would delete the object and then store its dangling
    // pointer.
    if (delegate == impl_->delegate.get())
        return;
    // The old one goes first: it may still hold results of the engine the new one replaces.
    impl_->hasDelegate = false;
    // A single `reset(delegate)` would store the new pointer before deleting the old one; this way
    // the service has no delegate while the old destructor runs.
    impl_->delegate.reset();
    impl_->delegate.reset(delegate);
    impl_->hasDelegate = delegate != nullptr;
}

bool RenderService::hasDelegate() const
{
    return impl_->hasDelegate.load();
}

void RenderService::setRealtimeCallback(TextureRenderCallback callback)
{
    if (!impl_->delegate) {
        logDebugInfo(kRenderServiceChannel) << "No render delegate: real-time callback not installed";
        return;
    }
    impl_->delegate->setRealtimeCallback(std::move(callback));
}

void RenderService::requestRealtimeRender(const RenderDescList& descs)
{
    if (!impl_->delegate) {
        logDebugInfo(kRenderServiceChannel) << "No render delegate:" << descs.size() << "real-time renders dropped";
        return;
    }
    impl_->delegate->requestRealtimeRender(descs);
}

void RenderService::notifyRenderResultCleanup()
{
    emit renderResultCleanupNeeded();
}

// Both render forms: refuse without a delegate or callback, answer an empty list at once, forward the rest.
template <typename Results, typename Callback>
bool RenderService::Impl_::render(const RenderDescList& descs, Callback callback)
{
    // Tested before the empty list, so an empty list with an empty callback returns false as well.
    if (!delegate || !callback)
        return false;
    if (descs.empty()) {
        // Runs before `render` returns, so the caller must be ready for its callback by then.
        callback(descs, Results());
        return true;
    }
    delegate->render(descs, std::move(callback));
    return true;
}

bool RenderService::render(const RenderDescList& descs, SurfaceRenderCallback callback)
{
    // The explicit type argument picks the kind of empty result list; the callback's type picks
    // the delegate's overload.
    return impl_->render<RenderSurfaceList>(descs, std::move(callback));
}

bool RenderService::render(const RenderDescList& descs, TextureRenderCallback callback)
{
    return impl_->render<RenderResultList>(descs, std::move(callback));
}

OglUtils::OglAutoTexture RenderService::fillWithPadding(
    const PaintEngine::EnginePaddingOperation& operation, const PaintEngine::EngineRenderOptions& options)
{
    if (!impl_->delegate)
        return OglUtils::OglAutoTexture();
    return impl_->delegate->fillWithPadding(operation, options);
}

} // namespace Qvx
