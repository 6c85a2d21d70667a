/*
 * Runs render requests one at a time on an attached renderer. A request is submitted at once or
 * queued; submitting registers its outputs and starts a frame, whose end delivers the results to
 * the callback. The renderer's status signal then lets the next queued request go. Attaching also
 * tries the queue, and releasing drains it before letting go of the renderer.
 */
#include "engineintegration/src/RenderServiceDelegate.h"

#include "engineintegration/src/EngineIntegrationLog.h"
#include "engineintegration/src/RenderServiceDelegateImpl.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglInclude.h"
#include "renderservice/src/RenderResultWrapper.h"
#include "renderservice/src/RenderService.h"

#include <QCoreApplication>
#include <QPointer>
#include <boost/make_shared.hpp>

namespace Qvx {

namespace detail {

namespace {

// A complete result read back into a surface; null when it is incomplete, has no texture or cannot be read.
boost::shared_ptr<Surfaces::Surface> surfaceOf(const RenderResultPtr& result)
{
    // Each failure gives a null surface instead of an error, so one bad output does not spoil the
    // rest of the request.
    if (!result || !result->isComplete())
        return {};
    const OglUtils::OglTexture texture = result->texture();
    if (texture.id == 0)
        return {};
    auto surface = boost::make_shared<Surfaces::Surface>();
    if (!Image::surfaceFromGLTexture(texture, *surface, 0) || surface->isEmpty())
        return {};
    return surface;
}

// Picks the delivery by the type the variant holds. It keeps only references, so the lists must
// stay unchanged until the visit is over.
struct Deliver : boost::static_visitor<void>
{
    Deliver(const RenderDescList& d, const RenderResultList& r)
        : descs(d)
        , results(r)
    {
    }

    const RenderDescList& descs;
    const RenderResultList& results;

    void operator()(const SurfaceRenderCallback& callback) const
    {
        RenderSurfaceList surfaces;
        surfaces.reserve(results.size());
        // Nulls are kept, so surface i belongs to desc i: three descs with the second incomplete
        // give surface, null, surface.
        for (const RenderResultPtr& result : results)
            surfaces.push_back(surfaceOf(result));
        if (callback)
            callback(descs, surfaces);
    }
    void operator()(const TextureRenderCallback& callback) const
    {
        if (callback)
            callback(descs, results);
    }
};

} // namespace

void RenderServiceDelegateImpl::requestRender(const RenderDescList& descs, RenderCallback callback)
{
    // A non-empty queue also forces queuing, even with an idle engine, so that a new request
    // cannot overtake older ones.
    if (!engineIntegration || engineIntegration->isComputing() || inFlight || !queue.empty()) {
        queue.push_back({ descs, std::move(callback) });
        return;
    }
    submit(descs, std::move(callback));
}

void RenderServiceDelegateImpl::submit(const RenderDescList& descs, RenderCallback callback)
{
    // Set before anything is registered, so a request arriving during the submission is queued and
    // cannot overwrite the current lists.
    inFlight = true;
    currentResults.clear();
    currentResults.reserve(descs.size());
    for (const RenderDesc& desc : descs)
        currentResults.push_back(engineIntegration->registerRenderOutput(desc));
    currentDescs = descs;
    currentCallback = std::move(callback);
    if (!engineIntegration->hasEngine()) {
        // No frame will run to finish the request: it is answered now, with the null entries it has.
        onRenderFinished();
        return;
    }
    // The renderer may hold this function longer than the delegate lives; the guarded pointer then
    // turns the call into nothing.
    QPointer<RenderServiceDelegateImpl> self(this);
    engineIntegration->renderOnDemand([self] {
        if (self)
            self->onRenderFinished();
    });
}

void RenderServiceDelegateImpl::onRenderFinished()
{
    if (!inFlight)
        return;
    // The callback may queue more: it stays in flight until the callback is over, so that nothing is
    // submitted from inside the integration's end of frame.
    const RenderCallback callback = currentCallback;
    boost::apply_visitor(Deliver(currentDescs, currentResults), callback);
    // Cleared only after the visit, which reads these lists. Dropping the results here also ends
    // this object's share in them.
    currentDescs.clear();
    currentResults.clear();
    inFlight = false;
}

void RenderServiceDelegateImpl::engineStatusChanged()
{
    // Emitted at the start of a frame as well as at its end; the checks in serveFront make the
    // call harmless when nothing can be submitted.
    serveFront();
}

void RenderServiceDelegateImpl::serveFront()
{
    if (!engineIntegration || engineIntegration->isComputing() || inFlight || queue.empty())
        return;
    // Taken off the queue before submitting, because without an engine submit runs the callback at
    // once, and that callback may add to the queue.
    PendingRenderRequest front = std::move(queue.front());
    queue.pop_front();
    submit(front.descs, std::move(front.callback));
}

void RenderServiceDelegateImpl::attach(IOnDemandRenderer* renderer)
{
    // Drops the previous connection first, so a replaced renderer can no longer trigger
    // submissions. The queue is left alone and passes to the new renderer.
    detach();
    engineIntegration = renderer;
    if (!renderer)
        return;
    statusConnection = connect(
        renderer, &IOnDemandRenderer::engineStatusChanged, this, &RenderServiceDelegateImpl::engineStatusChanged);
    installRealtimeCallback();
    // Requests queued while detached would otherwise wait for a status change an idle engine never makes.
    serveFront();
}

void RenderServiceDelegateImpl::detach()
{
    disconnect(statusConnection);
    engineIntegration = nullptr;
}

void RenderServiceDelegateImpl::release()
{
    // Each turn submits what it can, then sleeps until events arrive. Pending work is checked
    // again before sleeping because a renderer without an engine answers inside serveFront, and
    // the wait could then last with nothing left to wake it. The pointer is tested on every turn
    // since events may detach the renderer.
    while (engineIntegration && hasPending()) {
        serveFront();
        if (hasPending())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Needs the pointer, so it comes before detach; the owned renderer is destroyed only once
    // nothing here points to it.
    if (engineIntegration)
        engineIntegration->setResultsCallback(nullptr);
    detach();
    ownedRenderer.reset();
    RenderService::instance().notifyRenderResultCleanup();
}

void RenderServiceDelegateImpl::installRealtimeCallback()
{
    if (!engineIntegration)
        return;
    // Tested before wrapping, since a lambda around an empty callback would itself count as a
    // callback and be called.
    if (!realtimeCallback) {
        engineIntegration->setResultsCallback(nullptr);
        return;
    }
    engineIntegration->setResultsCallback(
        [callback = realtimeCallback](const std::vector<RenderDesc>& descs,
            const std::vector<RenderResultPtr>& results) { callback(descs, results); });
}

} // namespace detail

class RenderServiceDelegate::Impl_ : public detail::RenderServiceDelegateImpl
{
};

RenderServiceDelegate::RenderServiceDelegate()
    : impl_(std::make_unique<Impl_>())
{
}

// Defined here because Impl_ is incomplete in the header, where the unique pointer could not
// delete it.
RenderServiceDelegate::~RenderServiceDelegate() = default;

void RenderServiceDelegate::render(const RenderDescList& descs, TextureRenderCallback callback)
{
    impl_->requestRender(descs, detail::RenderCallback(std::move(callback)));
}

void RenderServiceDelegate::render(const RenderDescList& descs, SurfaceRenderCallback callback)
{
    impl_->requestRender(descs, detail::RenderCallback(std::move(callback)));
}

// Goes straight to the renderer and returns the texture from this call, without looking at the
// queue or at a request in flight.
OglUtils::OglAutoTexture RenderServiceDelegate::fillWithPadding(
    const PaintEngine::EnginePaddingOperation& operation, const PaintEngine::EngineRenderOptions& options)
{
    if (!impl_->engineIntegration)
        return OglUtils::OglAutoTexture();
    TextureRecord record;
    impl_->engineIntegration->renderTextureNow(record, operation, options);
    if (record.id == 0)
        return OglUtils::OglAutoTexture();
    OglUtils::OglTextureDesc desc;
    desc.width = uint32_t(record.description.width);
    desc.height = uint32_t(record.description.height);
    desc.internalFormat = record.description.internalFormat;
    OglUtils::OglAutoTexture texture { OglUtils::OglTexture { record.id, desc } };
    if (record.ownsTexture)
        return texture;
    // A copy takes the ownership and leaves a view behind: the view is what a borrowed texture returns.
    const OglUtils::OglAutoTexture owner = texture;
    (void)owner;
    return texture;
}

void RenderServiceDelegate::setRealtimeCallback(TextureRenderCallback callback)
{
    impl_->realtimeCallback = std::move(callback);
    impl_->installRealtimeCallback();
}

void RenderServiceDelegate::requestRealtimeRender(const RenderDescList& descs)
{
    if (!impl_->engineIntegration) {
        logDebugInfo(kEngineIntegrationChannel)
            << "No engine integration:" << descs.size() << "real-time renders dropped";
        return;
    }
    impl_->engineIntegration->requestOutputs(descs);
}

void RenderServiceDelegate::setEngineIntegration(EngineIntegration* integration)
{
    // The new renderer is attached before the old owned one is replaced, so the old one is still
    // alive while attach disconnects from it.
    auto renderer = integration ? std::make_unique<EngineIntegrationRenderer>(integration) : nullptr;
    impl_->attach(renderer.get());
    impl_->ownedRenderer = std::move(renderer);
}

void RenderServiceDelegate::setRenderer(IOnDemandRenderer* renderer)
{
    impl_->attach(renderer);
    impl_->ownedRenderer.reset();
}

void RenderServiceDelegate::releaseEngineIntegration()
{
    impl_->release();
}

bool RenderServiceDelegate::hasPendingRequests() const
{
    return impl_->hasPending();
}

} // namespace Qvx
