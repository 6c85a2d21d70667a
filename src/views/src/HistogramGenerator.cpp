/*
 * Turns a request for a channel's histogram into an asynchronous render followed by a GPU count of
 * its texture. setSource marks the work dirty; generate clears that, sets busy and queues the
 * render; the completion counts the texture, keeps the render result to hear when it goes stale,
 * and emits the histogram. A stale result sets dirty again and tells the owner. The serial ties a
 * completion to its request: a new source or a cleanup raises it, so an older completion returns
 * without effect.
 */
#include "views/src/HistogramGenerator.h"

#include "datautils/src/DataHelpers.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "gpgpu/src/Context.h"
#include "gpgpu/src/Histogram.h"
#include "gpgpu/src/MinMax.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/OpenGlManager.h"
#include "renderservice/src/RenderService.h"

#include <QPointer>
#include <algorithm>

namespace Qvx {

namespace {

constexpr size_t kFixedBins = 256;
constexpr size_t kFloatBins = 1024;

// Counts the result's texture on the calling thread's GL context; null when there is no texture or no context.
QSharedPointer<Histogram> countTexture(const RenderResultPtr& result, bool floating, bool colour)
{
    QSharedPointer<Histogram> out;
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& glData) {
        const std::shared_ptr<GpGpu::Context> gpu = GpGpu::createContext(glData);
        const OglUtils::OglTexture texture = result->texture();
        if (texture.id == 0)
            return;
        std::pair<float, float> range { 0.f, 1.f };
        size_t bins = kFixedBins;
        if (floating) {
            const GpGpu::MinMax extremes = GpGpu::minMax(*gpu, texture);
            // Only the first three channels set the range; a fourth one has no influence on it.
            range.first = std::min({ extremes.min[0], extremes.min[1], extremes.min[2] });
            range.second = std::max({ extremes.max[0], extremes.max[1], extremes.max[2] });
            // A flat image would leave the bins without width, so its range is widened: a constant
            // 0.5 is counted over 0.5 .. 1.5.
            if (range.first == range.second)
                range.second = range.first + 1.f;
            bins = kFloatBins;
        }
        GpGpu::HistogramResult counted;
        GpGpu::histogram(*gpu, texture.id, texture.desc, counted, bins, range);
        out = QSharedPointer<Histogram>::create(counted, colour);
    });
    return out;
}

} // namespace

struct HistogramGenerator::Impl_
{
    // busy means that a request is out and its completion still counts; dirty means that something
    // changed since the last one was sent. Both can be true at once, when the image goes stale
    // during a request.
    bool busy = false;
    bool dirty = false;
    Object source;
    int channelType = 0;
    int renderMode = 0;
    RenderResultPtr renderResult;
    QMetaObject::Connection resultDirty;
    // Numbers the requests: only the completion of the latest one counts.
    quint64 serial = 0;
    bool cleanupConnected = false;

    void releaseResult()
    {
        // Disconnects before letting go, so that a result still held elsewhere can no longer mark
        // this generator dirty.
        QObject::disconnect(resultDirty);
        renderResult.reset();
    }
};

HistogramGenerator::HistogramGenerator()
    : impl_(std::make_unique<Impl_>())
{
    registerHistogramDataForSource();
}

HistogramGenerator::~HistogramGenerator()
{
    // The notice connection calls back through a raw pointer to this object, so it is broken here,
    // while impl_ still exists.
    impl_->releaseResult();
}

void HistogramGenerator::setSource(const Object& source, int channelType, int renderMode)
{
    if (source == impl_->source && channelType == impl_->channelType && renderMode == impl_->renderMode)
        return;
    impl_->source = source;
    impl_->channelType = channelType;
    impl_->renderMode = renderMode;
    impl_->dirty = true;
    // Clearing busy lets generate send a request for the new source at once, and the raised serial
    // makes the old completion return at its first check.
    impl_->busy = false;
    ++impl_->serial;
}

bool HistogramGenerator::isBusy() const
{
    return impl_->busy;
}

bool HistogramGenerator::isDirty() const
{
    return impl_->dirty;
}

void HistogramGenerator::generate()
{
    Impl_& d = *impl_;
    // An invalid source leaves dirty set, so the work waits for a valid one.
    if (!d.dirty || d.busy || !d.source.isValid())
        return;

    RenderDesc desc;
    desc.uid = d.source.uid();
    const auto [width, height] = MaterialPresenter(MaterialPresenter::findMaterial(d.source)).resolutionLog2();
    desc.resolutionLog2 = { { width, height } };
    desc.channel = d.channelType;
    desc.output = d.renderMode;
    desc.renderOptions.kind = 1;
    desc.renderOptions.option0 = 0;
    desc.renderOptions.option1 = d.channelType != 0 ? 2 : 0;
    desc.renderOptions.option2 = 0;
    desc.renderOptions.flag0 = 0;
    desc.renderOptions.flag1 = 0;

    // dirty is cleared when the request is sent, not when it completes, so a change that arrives
    // during the render sets it again and is not lost. Both flags are set before render is called,
    // so the completion finds them in place however soon it runs.
    d.dirty = false;
    d.busy = true;
    const quint64 serial = ++d.serial;
    RenderService& service = RenderService::instance();
    // Connected on the first request only; a second connection would run resetRenderResult twice
    // for each signal.
    if (!d.cleanupConnected) {
        connect(&service, &RenderService::renderResultCleanupNeeded, this, &HistogramGenerator::resetRenderResult);
        d.cleanupConnected = true;
    }

    // The QPointer turns null when the generator is destroyed. The source, channel and mode are
    // copied so that the published data describes the request as it was sent.
    QPointer<HistogramGenerator> self(this);
    const Object source = d.source;
    const int channelType = d.channelType;
    const int renderMode = d.renderMode;
    const TextureRenderCallback completion
        = [self, serial, source, channelType, renderMode](const RenderDescList&, const RenderResultList& results) {
              // The pointer is tested first, because the serial lives in the generator.
              if (!self || self->impl_->serial != serial)
                  return;
              Impl_& g = *self->impl_;
              g.releaseResult();
              HistogramDataForSource data;
              // Without a result, data.histogram stays null and nothing is emitted; another
              // request then needs a new change.
              if (!results.empty() && results.front()) {
                  g.renderResult = results.front();
                  g.resultDirty = g.renderResult->result()->connectDirty(
                      self, [generator = self.data()] { generator->renderResultDirty(); });
                  const bool floating = isStackChannelFloat(MaterialStackPresenter::findStack(source), channelType);
                  data.histogram = countTexture(g.renderResult, floating, isRgbChannel(channelType));
                  data.source = source;
                  data.channelType = channelType;
                  data.renderMode = renderMode;
              }
              // busy has to be cleared first, or generate would return at once. If something
              // changed meanwhile, the follow-up request goes out here. The emit comes last and
              // sends the local copy, so a slot may call setSource or generate without altering
              // what is delivered.
              g.busy = false;
              self->generate();
              if (data.histogram)
                  emit self->histogramGenerated(data);
          };
    if (!service.render(RenderDescList { desc }, completion)) {
        // Nothing was queued, so nothing will complete: the work stays pending for the next call.
        d.busy = false;
        d.dirty = true;
    }
}

void HistogramGenerator::renderResultDirty()
{
    // Set before the signal, so an owner that answers directly with generate finds work to do.
    // During a request that call does nothing, and the completion sends the next one.
    impl_->dirty = true;
    emit inputImageDirty();
}

void HistogramGenerator::resetRenderResult()
{
    // The result is released even when idle, but dirty is set only if a request was lost: a
    // histogram already published needs no recount.
    impl_->releaseResult();
    if (impl_->busy) {
        // The delegate that held the request is going: its completion will not come, or not count.
        impl_->busy = false;
        impl_->dirty = true;
        ++impl_->serial;
    }
}

} // namespace Qvx
