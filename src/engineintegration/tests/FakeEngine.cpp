/*
 * Simulates rendering with a worker object on the given thread, with shared state kept under one
 * mutex. Registering an output marks it pending, a render request posts a frame, and the frame
 * delivers pending results in registration order until none is left or it is cancelled. One
 * condition variable serves stalled frames, held outputs, idle waiters and results being
 * destroyed, so a change that can end one of these waits must notify all. Callers own the results;
 * the engine keeps raw pointers, which each result removes in its destructor.
 */
#include "FakeEngine.h"

#include <QOpenGLContext>
#include <algorithm>
#include <chrono>

namespace EngineIntegrationTest {

FakeResult::FakeResult(FakeEngine* engine, uint64_t id, const OutputRequest& request, const OutputOptions& options)
    : engine_(engine)
    , id_(id)
    , request_(request)
    , options_(options)
{
}

FakeResult::~FakeResult()
{
    // A result a test still holds (a kept subset) may outlive its engine, which then has let go of it; it is
    // counted all the same.
    if (engine_) {
        engine_->forget(this);
    } else if (orphanCounts_) {
        ++orphanCounts_->deleted;
        if (QOpenGLContext::currentContext())
            ++orphanCounts_->inContext;
    }
}

uint64_t FakeResult::textureBytes() const
{
    if (engine_ && engine_->bytesPerOutput_)
        return engine_->bytesPerOutput_;
    // Four bytes per texel: log2 sizes 9 and 9 give 4 << 9 = 2048, then 2048 << 9 = 1048576 bytes.
    return (uint64_t(4) << request_.resolutionLog2[0]) << request_.resolutionLog2[1];
}

void FakeResult::collectDirty(DirtyRegion& region) const
{
    if (status() == NothingDelivered)
        return;
    // Reports the whole texture whatever dirty_ says; only an undelivered result adds nothing.
    region.dirty = true;
    region.rects.append(QRect(0, 0, 1 << request_.resolutionLog2[0], 1 << request_.resolutionLog2[1]));
}

EngineTexture FakeResult::texture()
{
    return takeTexture();
}

EngineTexture FakeResult::takeTexture()
{
    // No GL texture is created: the name is just the result's id, so it must not be bound or
    // deleted as a real one.
    EngineTexture t;
    t.id = uint32_t(id_);
    t.width = 1 << request_.resolutionLog2[0];
    t.height = 1 << request_.resolutionLog2[1];
    return t;
}

FakeEngine::FakeEngine(QThread* thread, ReleaseCounts* counts)
    : thread_(thread)
    , counts_(counts)
    , worker_(new QObject)
{
    worker_->moveToThread(thread_);
}

FakeEngine::~FakeEngine()
{
    // Cancelling first lets a stalled or held frame end, and waitIdle then sees every posted frame
    // through. The worker is deleted on its own thread by a blocking call, so that thread must
    // still run its event loop and must not be the one destroying the engine.
    cancelRender();
    releaseOutputs();
    waitIdle();
    QObject* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    std::lock_guard<std::mutex> lock(mutex_);
    // Surviving results are detached so that their destructors do not call into a dead engine;
    // they count in counts_ instead, which must outlive them.
    for (FakeResult* r : results_) {
        r->engine_ = nullptr;
        r->orphanCounts_ = counts_;
    }
}

void FakeEngine::update(const Object&, const DocumentChanges&)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++updates_;
    // Forgetting the deliveries makes the next one of each output coarse again. Nothing becomes
    // pending here, so an update alone delivers nothing until outputs are registered anew.
    deliveredSinceUpdate_.clear();
    // Every change may touch every delivered result.
    for (FakeResult* r : results_) {
        if (r->status() != IEngineResult::NothingDelivered)
            r->markDirty();
    }
}

std::unique_ptr<IEngineResult> FakeEngine::registerOutput(const OutputRequest& request, const OutputOptions& options)
{
    std::lock_guard<std::mutex> lock(mutex_);
    registrations_.push_back({ request, options });
    // A refused request is already recorded, but takes no id and leaves no result.
    if (refused_.count(request.uid))
        return nullptr;
    auto result = std::make_unique<FakeResult>(this, nextId_++, request, options);
    result->pending_ = options.kind != 0;
    results_.push_back(result.get());
    return result;
}

std::unique_ptr<IEngineResult> FakeEngine::registerOutput(
    const MaterialRenderRequest& request, const OutputOptions& options)
{
    OutputRequest r = request.request;
    return registerOutput(r, options);
}

void FakeEngine::requestRender(const RenderOptions& options)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        renders_.push_back(options);
        // Counted before the frame is posted, so a waitIdle right after this call already waits
        // for it. Clearing cancel_ also drops a cancel that an earlier frame has not yet seen.
        ++framesWaiting_;
        cancel_ = false;
    }
    QMetaObject::invokeMethod(
        worker_, [this] { runFrame(); }, Qt::QueuedConnection);
}

void FakeEngine::runFrame()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !stalled_ || cancel_; });
    for (;;) {
        FakeResult* next = nullptr;
        // The search restarts after each delivery or hold, because results_ can change while the
        // mutex is released.
        for (FakeResult* r : results_) {
            if (r->pending_) {
                next = r;
                break;
            }
        }
        if (!next || cancel_)
            break;
        if (held_) {
            waitingUnderHold_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_ || cancel_; });
            waitingUnderHold_ = false;
            continue; // the result may be gone meanwhile
        }
        next->pending_ = false;
        next->inDelivery_ = true;
        // The insert runs only for kind 2 with coarse delivery on, and succeeds once per uid and
        // channel. The first delivery of uid 7, channel 0 is thus tiled; a second result
        // registered for the same pair gets the whole texture.
        const bool coarse = coarseFirst_ && next->options_.kind == 2
            && deliveredSinceUpdate_.insert({ next->request_.uid, next->request_.channel }).second;
        next->status_ = coarse ? IEngineResult::TiledDelivered : IEngineResult::TextureDelivered;
        // Cleared before the signal, so an update arriving while the mutex is free can mark the
        // result dirty again without being overwritten.
        next->dirty_ = false;
        // Slots may call back into the engine, whose mutex is not recursive. inDelivery_ keeps the
        // result alive meanwhile.
        lock.unlock();
        emit outputFinished(*next);
        lock.lock();
        next->inDelivery_ = false;
        changed_.notify_all();
    }
    lock.unlock();
    emit finished();
    lock.lock();
    // Lowered only after finished() has been emitted, so directly connected slots have run by the
    // time waitIdle returns.
    --framesWaiting_;
    changed_.notify_all();
}

void FakeEngine::cancelRender()
{
    std::lock_guard<std::mutex> lock(mutex_);
    cancel_ = true;
    changed_.notify_all();
}

void FakeEngine::waitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return framesWaiting_ == 0; });
}

void FakeEngine::holdOutputs()
{
    // Takes effect before the next delivery; one already under way completes.
    held_ = true;
}

void FakeEngine::releaseOutputs()
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
    changed_.notify_all();
}

void FakeEngine::setStalled(bool stalled)
{
    std::lock_guard<std::mutex> lock(mutex_);
    stalled_ = stalled;
    changed_.notify_all();
}

bool FakeEngine::waitUntilHeld(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Needs a frame with a pending result: a hold with nothing to deliver ends in the timeout and
    // false.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return waitingUnderHold_; });
}

void FakeEngine::forget(FakeResult* result)
{
    const bool inContext = QOpenGLContext::currentContext() != nullptr;
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits until the frame no longer uses the result. Destroying it from a slot connected
    // directly to outputFinished would therefore wait forever.
    changed_.wait(lock, [result] { return !result->inDelivery_; });
    results_.erase(std::remove(results_.begin(), results_.end(), result), results_.end());
    ++counts_->deleted;
    if (inContext)
        ++counts_->inContext;
}

std::vector<Registration> FakeEngine::registrations() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return registrations_;
}

std::vector<RenderOptions> FakeEngine::renders() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return renders_;
}

void FakeEngine::setLiveParticles(uint64_t emitterUid, uint64_t count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    liveParticles_[emitterUid] = count;
}

uint64_t FakeEngine::liveParticleCount(uint64_t emitterUid) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = liveParticles_.find(emitterUid);
    return it == liveParticles_.end() ? 0 : it->second;
}

int FakeEngine::updateCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return updates_;
}

int FakeEngine::liveResults() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(results_.size());
}

} // namespace EngineIntegrationTest
