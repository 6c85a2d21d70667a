/*
 * Carries readback jobs from the engine thread to completion through a chain of queues. submit and
 * submitLater feed a batch; flushBatch issues its reads and places one fence; the jobs then go to
 * the poll ring (polling mode) or straight to the worker queue (context mode), and come back
 * through the finished queue, where collectCompleted completes and deletes them. Job and byte
 * counts throttle the engine thread, which sleeps on the owner condition until a job finishes or
 * bytes are released. The same object pools pixel buffers and scratch textures, and its GL calls
 * on the engine thread need that engine's context current.
 */
#include "paintengine/src/core/EngineReadbackWorker.h"

#include "oglutils/src/ContextGuards.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineReadbackJobBase.h"
#include "paintengine/src/core/EngineSurface.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <boost/circular_buffer.hpp>
#include <boost/lockfree/spsc_queue.hpp>
#include <vector>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

// -1: the capability record decides; 0 or 1: forced by a test.
std::atomic<int> bufferStorageOverride { -1 };
// Same encoding as above, but -1 here falls back to whether both invalidate entry points were
// loaded.
std::atomic<int> invalidateOverride { -1 };

// A pixel buffer the worker thread has finished with. Its name may join the free list only after
// the fence, because the worker's context may still have commands on it; drainPendingBuffers does
// that on the engine thread.
struct PendingBuffer
{
    GLuint name = 0;
    uint32_t size = 0;
    GLsync fence = nullptr;
};

// A pixel-pack buffer ready for reuse, with the byte size of the storage it still has (0: none yet).
struct FreePixelBuffer
{
    GLuint name = 0;
    uint32_t storageBytes = 0;
};

using JobQueue
    = boost::lockfree::spsc_queue<EngineReadbackJobBase*, boost::lockfree::capacity<EngineReadbackWorker::kMaxJobs>>;

} // namespace

// The alignas(64) members start new cache lines, so that the two threads do not slow each other by
// writing neighbouring fields.
struct EngineReadbackWorker::Impl_
{
    std::function<void()> callback;
    std::atomic<bool> callbackEnabled { false };
    uint64_t byteBudget = 0;
    // Charged on the engine thread and lowered from any thread, hence atomic.
    alignas(64) std::atomic<uint64_t> bytesInFlight { 0 };
    // A plain integer because only the engine thread touches it: addToBatch raises it and
    // onJobDestroyed lowers it.
    alignas(64) uint32_t jobsInFlight = 0;
    std::vector<EngineReadbackJobBase*> batch;
    std::vector<EngineReadbackJobBase*> deferred;
    // Polling mode only: issued jobs in issue order, waiting for their fence.
    boost::circular_buffer<EngineReadbackJobBase*> pollRing { kMaxJobs };
    alignas(64) JobQueue workerQueue;
    // The queue type allows one producer at a time, yet several threads finish jobs; pushFinished
    // therefore pushes under ownerMutex. Pops happen only on the engine thread and need no lock.
    alignas(64) JobQueue finishedQueue;
    alignas(64) boost::lockfree::spsc_queue<PendingBuffer, boost::lockfree::capacity<kMaxJobs>> pendingBuffers;
    boost::circular_buffer<FreePixelBuffer> freePixelBuffers { kMaxJobs };
    boost::circular_buffer<OglTexture> freeScratchTextures { kMaxJobs };
    bool stagingExists = false;
    GLuint stagingBuffer = 0;
    uint8_t* stagingPointer = nullptr;
    uint32_t stagingSlot = 0;
    alignas(64) QMutex workerMutex;
    QWaitCondition workerCondition;
    alignas(64) QMutex ownerMutex;
    QWaitCondition ownerCondition;
    bool cpuOnlyWorker = true;
    bool recycleObjects = true;
    // Guarded by workerMutex and false only while the worker sleeps in its wait, so a wake-up is
    // sent just when someone is there to receive it.
    bool workerAwake = true;
    std::atomic<bool> quitRequested { false };
    std::atomic<bool> ownerWaiting { false };
    // Outlives the destructor's wait for running compressions, which may still take from it.
    BufferRecycler rawCopies { 0, kRecycledRawCopyBytes };
};

EngineReadbackWorker::CallbackSuspension::CallbackSuspension(EngineReadbackWorker& worker)
    : worker_(&worker)
{
    // The worker tests this flag before each call, so a callback that has already begun still runs
    // to its end.
    worker_->impl_->callbackEnabled = false;
}

EngineReadbackWorker::CallbackSuspension::~CallbackSuspension()
{
    // Set from whether a callback exists, not from the value found on entry, so scopes must not be
    // nested: the first to end switches the callback on again.
    worker_->impl_->callbackEnabled = bool(worker_->impl_->callback);
}

EngineReadbackWorker::EngineReadbackWorker(const char* engineName, std::function<void()> callback, uint64_t byteBudget)
    : impl_(std::make_unique<Impl_>())
{
    // The two vendor tests are independent: a driver that is neither NVIDIA nor AMD runs in
    // polling mode and still recycles its buffers and textures.
    const EngineConfiguration& config = engineConfiguration();
    impl_->cpuOnlyWorker = !config.isNvidia;
    impl_->recycleObjects = !config.isAmd;
    impl_->callback = std::move(callback);
    // Tests the member, because the parameter has just been moved from.
    impl_->callbackEnabled = bool(impl_->callback);
    impl_->byteBudget = byteBudget;
    impl_->rawCopies.setCapacity(size_t(byteBudget / 4));
    // The context has to exist before start, since run enters it through the manager as soon as
    // the thread begins.
    if (!impl_->cpuOnlyWorker) {
        if (QGLManager_* manager = OpenGlManager::manager())
            manager->createThreadContext(this, false);
    }
    setObjectName(QStringLiteral("Engine %1 Readback").arg(QString::fromUtf8(engineName), 0, QLatin1Char(' ')));
    start(QThread::InheritPriority);
    impl_->batch.reserve(kMaxJobs);
    impl_->deferred.reserve(kMaxJobs);
}

// The thread is stopped first, then each queue is emptied, then running compressions are waited
// for, and only then do the GL objects go, because jobs may give buffers and textures back while
// they are being dropped.
EngineReadbackWorker::~EngineReadbackWorker()
{
    {
        // The flag is set under workerMutex so that the worker cannot test it, miss the change and
        // then go to sleep for good.
        QMutexLocker lock(&impl_->workerMutex);
        impl_->quitRequested.exchange(true);
        if (!impl_->workerAwake)
            impl_->workerCondition.wakeOne();
    }
    wait();
    for (EngineReadbackJobBase* job : impl_->batch)
        delete job;
    impl_->batch.clear();
    // Jobs handed in by completions and never batched go with the batch.
    for (EngineReadbackJobBase* job : impl_->deferred)
        delete job;
    impl_->deferred.clear();
    // Unlike the jobs in the batch, these have been through issueReadback, so those with bytes to
    // read release their resources before deletion.
    const auto dropIssued = [](EngineReadbackJobBase* job) {
        if (job->readBytes() != 0)
            job->releaseResources();
        delete job;
    };
    while (!impl_->pollRing.empty()) {
        dropIssued(impl_->pollRing.front());
        impl_->pollRing.pop_front();
    }
    EngineReadbackJobBase* job = nullptr;
    while (impl_->workerQueue.pop(job))
        dropIssued(job);
    // Compressions still running on the thread pool come back through the finished queue.
    while (impl_->jobsInFlight != 0) {
        // The queue is tested under the mutex pushFinished holds, so a push cannot slip in between
        // the test and the wait. Deleting the jobs lowers jobsInFlight, which ends the outer loop.
        QMutexLocker lock(&impl_->ownerMutex);
        while (impl_->finishedQueue.empty()) {
            impl_->ownerWaiting = true;
            impl_->ownerCondition.wait(&impl_->ownerMutex);
            impl_->ownerWaiting = false;
        }
        // Unlocked before deleting, so a pool thread with another finished job is not held up
        // meanwhile.
        lock.unlock();
        while (impl_->finishedQueue.pop(job))
            delete job;
    }
    while (impl_->finishedQueue.pop(job))
        delete job;
    // Must come before the free list is emptied, since it moves the pending names into that list.
    drainPendingBuffers();
    for (const FreePixelBuffer& b : impl_->freePixelBuffers)
        glDeleteBuffers(1, &b.name);
    impl_->freePixelBuffers.clear();
    for (const OglTexture& t : impl_->freeScratchTextures)
        glDeleteTextures(1, &t.id);
    impl_->freeScratchTextures.clear();
    if (impl_->stagingPointer) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, impl_->stagingBuffer);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    if (impl_->stagingBuffer != 0)
        glDeleteBuffers(1, &impl_->stagingBuffer);
}

void EngineReadbackWorker::setGlFeatureOverrideForTests(int bufferStorage, int invalidate)
{
    bufferStorageOverride = bufferStorage;
    invalidateOverride = invalidate;
}

bool EngineReadbackWorker::hasBufferStorage()
{
    // An override of 1 answers true without consulting the capability record or the entry point; 0
    // answers false.
    const int o = bufferStorageOverride;
    return o >= 0 ? o == 1 : (glCapabilities().bufferStorage && glBufferStorage != nullptr);
}

bool EngineReadbackWorker::hasInvalidate()
{
    const int o = invalidateOverride;
    return o >= 0 ? o == 1 : (glInvalidateBufferData != nullptr && glInvalidateTexImage != nullptr);
}

// Without buffer storage stagingPointer stays null, and addToBatch then flushes every job on its
// own. A second call replaces the earlier staging buffer.
void EngineReadbackWorker::prepareStaging()
{
    if (hasBufferStorage()) {
        if (impl_->stagingBuffer != 0) {
            if (impl_->stagingPointer) {
                glBindBuffer(GL_PIXEL_PACK_BUFFER, impl_->stagingBuffer);
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            }
            glDeleteBuffers(1, &impl_->stagingBuffer);
        }
        glGenBuffers(1, &impl_->stagingBuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, impl_->stagingBuffer);
        // A persistent mapping stays valid while the GPU writes to the buffer. As it is not
        // coherent, GL shows those writes through the pointer only after a client-mapped-buffer
        // barrier followed by a completed fence.
        const GLbitfield bits = GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT;
        glBufferStorage(GL_PIXEL_PACK_BUFFER, kStagingBytes, nullptr, bits);
        impl_->stagingPointer = static_cast<uint8_t*>(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, kStagingBytes, bits));
        impl_->stagingExists = impl_->stagingPointer != nullptr;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    // All 16 are acquired before any is given back: acquireScratchTexture takes from the free list
    // first, so returning each at once would hand out the same texture again.
    std::vector<OglTexture> ready;
    for (int i = 0; i < 16; ++i)
        ready.push_back(acquireScratchTexture());
    for (const OglTexture& t : ready)
        impl_->freeScratchTextures.push_back(t);
}

// Finished jobs are collected first, which may free enough room to avoid blocking. The bytes are
// charged before the job is counted, so chargeInFlight sees only the jobs ahead of it.
void EngineReadbackWorker::submit(EngineReadbackJobBase* job)
{
    collectCompleted();
    chargeInFlight(job->readBytes());
    while (impl_->jobsInFlight >= kMaxJobs)
        waitForOneFinished(false);
    addToBatch(job);
}

// Completions run inside collectCompleted, which submit would enter again; queuing here avoids
// that. No bytes are charged on this path.
void EngineReadbackWorker::submitLater(EngineReadbackJobBase* job)
{
    impl_->deferred.push_back(job);
}

void EngineReadbackWorker::addToBatch(EngineReadbackJobBase* job)
{
    ++impl_->jobsInFlight;
    impl_->batch.push_back(job);
    // Small reads wait for company so that they share a fence. A read of 4096 bytes fits a slot
    // and may wait; one of 4097 needs its own buffer and flushes the batch at once, as does the
    // 32nd job.
    if (!impl_->stagingPointer || job->readBytes() > kSlotBytes || impl_->batch.size() >= kBatchFlush)
        flushBatch();
}

// In polling mode no other thread watches the fences, so the engine thread must not sleep on
// ownerCondition while all work is still in the poll ring: nothing would wake it. This blocks on
// the oldest fence until a job has reached the worker or finished queue, or the ring is empty.
void EngineReadbackWorker::pollFirstFence()
{
    if (!impl_->cpuOnlyWorker)
        return;
    while (impl_->finishedQueue.empty() && impl_->workerQueue.empty() && !impl_->pollRing.empty()) {
        impl_->pollRing.front()->waitFenceBlocking();
        collectCompleted();
    }
}

void EngineReadbackWorker::waitForOneFinished(bool throttleBytes)
{
    // Jobs still in the batch have not been issued and could never finish, so they are sent off
    // before waiting.
    flushBatch();
    pollFirstFence();
    {
        QMutexLocker lock(&impl_->ownerMutex);
        // A finished job always ends the wait. When throttling bytes, the wait also ends once the
        // total is back within the budget, which can happen before any job finishes because
        // releaseInFlightAndNotify wakes this thread too.
        const auto mustWait = [&] {
            if (!impl_->finishedQueue.empty())
                return false;
            if (!throttleBytes)
                return true;
            return impl_->jobsInFlight != 0 && impl_->bytesInFlight.load() > impl_->byteBudget;
        };
        while (mustWait()) {
            impl_->ownerWaiting = true;
            impl_->ownerCondition.wait(&impl_->ownerMutex);
            impl_->ownerWaiting = false;
        }
    }
    collectCompleted();
}

// Adds the bytes, then blocks while the total is over budget. With nothing in flight it lets any
// size through: given a budget of 100 and an idle worker, a job of 150 goes ahead, where waiting
// would never end.
void EngineReadbackWorker::chargeInFlight(uint64_t bytes)
{
    impl_->bytesInFlight += bytes;
    while (impl_->jobsInFlight != 0 && impl_->bytesInFlight.load() > impl_->byteBudget)
        waitForOneFinished(true);
}

void EngineReadbackWorker::releaseInFlight(uint64_t bytes)
{
    uint64_t current = impl_->bytesInFlight.load();
    // Stops at zero instead of wrapping: releasing 5000 with 4096 in flight leaves 0. A failed
    // exchange reloads `current`, and the difference is computed afresh.
    while (!impl_->bytesInFlight.compare_exchange_weak(current, current > bytes ? current - bytes : 0)) { }
}

void EngineReadbackWorker::releaseInFlightAndNotify(uint64_t bytes)
{
    // Lowered under the mutex, so the engine thread cannot read the old total and fall asleep
    // after the wake-up was sent.
    QMutexLocker lock(&impl_->ownerMutex);
    releaseInFlight(bytes);
    if (impl_->ownerWaiting)
        impl_->ownerCondition.wakeAll();
}

void EngineReadbackWorker::onJobDestroyed()
{
    // The test keeps the unsigned count from wrapping below zero.
    if (impl_->jobsInFlight != 0)
        --impl_->jobsInFlight;
}

// Drops jobs whose surface is gone or pinned, issues the rest and closes the gaps in place, so
// `kept` never overtakes the job being read and the order is preserved.
void EngineReadbackWorker::flushBatch()
{
    BoundBuffer bound;
    std::vector<EngineReadbackJobBase*>& batch = impl_->batch;
    size_t kept = 0;
    for (EngineReadbackJobBase* job : batch) {
        EngineSurface* surface = job->surface();
        if (!surface) {
            delete job;
            continue;
        }
        if (surface->isPinned()) {
            job->cancel();
            delete job;
            continue;
        }
        job->issueReadback(bound);
        // A job may refuse its surface before reading (a grid too large to pack); it is done at once.
        batch[kept++] = job;
    }
    batch.resize(kept);
    // While a pixel-pack buffer is bound, glReadPixels writes into it instead of client memory, so
    // the binding must not leak into other code.
    if (bound.bound)
        glBindBuffer(bound.target, 0);
    if (!batch.empty()) {
        // Only the first job carries the fence. It is placed after the last read and the queues
        // keep their order, so once it has signalled every read of the batch is done. The mode is
        // 3 for two or more jobs, 2 for a lone staging read and 1 for a lone job with its own
        // buffer.
        EngineReadbackJobBase* first = batch.front();
        const uint32_t mode = batch.size() >= 2 ? 3u : (first->usesStaging() ? 2u : 1u);
        first->placeFence(mode);
        if (impl_->cpuOnlyWorker) {
            for (EngineReadbackJobBase* job : batch)
                impl_->pollRing.push_back(job);
        } else {
            enqueueForWorker(batch.data(), batch.size());
        }
    }
    batch.clear();
}

void EngineReadbackWorker::enqueueForWorker(EngineReadbackJobBase* const* jobs, size_t count)
{
    QMutexLocker lock(&impl_->workerMutex);
    impl_->workerQueue.push(jobs, count);
    if (!impl_->workerAwake)
        impl_->workerCondition.wakeOne();
}

// The engine thread's pump, in three steps: hand on jobs whose fence has signalled, complete the
// finished ones, then batch what the completions deferred.
void EngineReadbackWorker::collectCompleted()
{
    if (impl_->cpuOnlyWorker) {
        EngineReadbackJobBase* copied[kMaxJobs];
        size_t count = 0;
        while (!impl_->pollRing.empty()) {
            EngineReadbackJobBase* job = impl_->pollRing.front();
            // Stops at the first unsignalled fence, since the jobs behind it belong to the same
            // batch or a later one. Jobs with wait mode 0 pass without a test of their own.
            if (job->waitMode() != 0 && !job->isFenceSignalled())
                break;
            impl_->pollRing.pop_front();
            // Jobs with data go to the worker for their CPU stage; the others skip it and are
            // completed by the loop below in this same call.
            if (job->takeIssued())
                copied[count++] = job;
            else
                pushFinished(job);
        }
        if (count != 0)
            enqueueForWorker(copied, count);
    }
    EngineReadbackJobBase* job = nullptr;
    while (impl_->finishedQueue.pop(job)) {
        job->complete();
        delete job;
    }
    if (!impl_->deferred.empty()) {
        std::vector<EngineReadbackJobBase*> deferred;
        // The swap walks a private vector, and the second swap returns the cleared storage with
        // its capacity.
        deferred.swap(impl_->deferred);
        for (EngineReadbackJobBase* d : deferred)
            addToBatch(d);
        deferred.clear();
        impl_->deferred.swap(deferred);
    }
}

uint32_t EngineReadbackWorker::queuedCount() const
{
    return impl_->jobsInFlight;
}

uint64_t EngineReadbackWorker::bytesInFlight() const
{
    return impl_->bytesInFlight.load();
}

uint64_t EngineReadbackWorker::byteBudget() const
{
    return impl_->byteBudget;
}

BufferRecycler& EngineReadbackWorker::rawCopyRecycler()
{
    return impl_->rawCopies;
}

// Hands out byte offsets in rotation: after slot 127, at 520192, comes 0 again. No slot is marked
// busy, so the rotation relies on at most 128 reads being in flight.
uint32_t EngineReadbackWorker::nextStagingSlot()
{
    const uint32_t slot = impl_->stagingSlot % kMaxJobs;
    impl_->stagingSlot = slot + 1;
    return slot * kSlotBytes;
}

bool EngineReadbackWorker::stagingMapped() const
{
    return impl_->stagingPointer != nullptr;
}

uint8_t* EngineReadbackWorker::stagingPointer() const
{
    return impl_->stagingPointer;
}

GLuint EngineReadbackWorker::stagingBuffer() const
{
    return impl_->stagingBuffer;
}

bool EngineReadbackWorker::cpuOnlyWorker() const
{
    return impl_->cpuOnlyWorker;
}

bool EngineReadbackWorker::recycleObjects() const
{
    return impl_->recycleObjects;
}

GLuint EngineReadbackWorker::acquirePixelBuffer(uint32_t* storageBytes)
{
    drainPendingBuffers();
    // New names come sixteen at a time with a storage size of 0, which tells the caller to
    // allocate storage before reading into them.
    if (impl_->freePixelBuffers.empty()) {
        for (int i = 0; i < 4; ++i) {
            GLuint names[4] = {};
            glGenBuffers(4, names);
            for (GLuint n : names)
                impl_->freePixelBuffers.push_back(FreePixelBuffer { n, 0 });
        }
    }
    const FreePixelBuffer b = impl_->freePixelBuffers.front();
    impl_->freePixelBuffers.pop_front();
    if (storageBytes)
        *storageBytes = b.storageBytes;
    return b.name;
}

void EngineReadbackWorker::recyclePixelBuffer(GLuint name, uint32_t size)
{
    // Pushing to a full circular buffer would overwrite its oldest entry and lose that GL name, so
    // the surplus name is deleted instead.
    if (!impl_->recycleObjects || impl_->freePixelBuffers.full()) {
        glDeleteBuffers(1, &name);
        return;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, name);
    // Both branches discard the old contents, so the driver need not wait for commands still using
    // them.
    if (hasInvalidate())
        glInvalidateBufferData(name);
    else
        glBufferData(GL_PIXEL_PACK_BUFFER, size, nullptr, GL_STREAM_READ);
    // Either way the name keeps storage of `size` bytes, which a read of the same size uses again.
    impl_->freePixelBuffers.push_back(FreePixelBuffer { name, size });
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

// Runs on the worker thread. The flush sends the fence to the GPU; without it, a wait in the
// engine's context might never end.
void EngineReadbackWorker::recyclePixelBufferAfterFence(GLuint name, uint32_t size)
{
    const GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    impl_->pendingBuffers.push(PendingBuffer { name, size, fence });
}

void EngineReadbackWorker::drainPendingBuffers()
{
    PendingBuffer p;
    while (impl_->pendingBuffers.pop(p)) {
        glFlush();
        // Makes the GPU wait, not this thread: later commands of this context run after the
        // worker's last use of the buffer.
        glWaitSync(p.fence, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(p.fence);
        recyclePixelBuffer(p.name, p.size);
    }
}

uint32_t EngineReadbackWorker::freePixelBufferCount() const
{
    return uint32_t(impl_->freePixelBuffers.size());
}

OglTexture EngineReadbackWorker::acquireScratchTexture()
{
    if (!impl_->freeScratchTextures.empty()) {
        const OglTexture t = impl_->freeScratchTextures.front();
        impl_->freeScratchTextures.pop_front();
        return t;
    }
    // Every scratch texture has this one description, so any free one will do. Its 8 by 128 texels
    // of 4 bytes make 4096 bytes, exactly one staging slot.
    const OglTexture t { createTexture(GL_TEXTURE_2D), OglTextureDesc { 8, 128, OglTextureDesc::Immutable, GL_R32UI } };
    setTextureData(t.id, t.desc, nullptr);
    return t;
}

void EngineReadbackWorker::releaseScratchTexture(const OglTexture& texture)
{
    if (!impl_->recycleObjects || impl_->freeScratchTextures.full()) {
        glDeleteTextures(1, &texture.id);
        return;
    }
    if (hasInvalidate())
        glInvalidateTexImage(texture.id, 0);
    impl_->freeScratchTextures.push_back(texture);
}

uint32_t EngineReadbackWorker::freeScratchTextureCount() const
{
    return uint32_t(impl_->freeScratchTextures.size());
}

void EngineReadbackWorker::pushFinished(EngineReadbackJobBase* job)
{
    QMutexLocker lock(&impl_->ownerMutex);
    impl_->finishedQueue.push(job);
    if (impl_->ownerWaiting)
        impl_->ownerCondition.wakeAll();
}

void EngineReadbackWorker::lockOwner()
{
    impl_->ownerMutex.lock();
}

void EngineReadbackWorker::unlockOwner()
{
    impl_->ownerMutex.unlock();
}

// The caller must hold the mutex through lockOwner; the wait gives it up while asleep. It can
// return before the awaited state is reached, so the caller has to test in a loop.
void EngineReadbackWorker::waitOwner()
{
    impl_->ownerWaiting = true;
    impl_->ownerCondition.wait(&impl_->ownerMutex);
    impl_->ownerWaiting = false;
}

// Takes no lock itself, so call it between lockOwner and unlockOwner. pushFinished and
// releaseInFlightAndNotify lock the same non-recursive mutex and would deadlock there.
void EngineReadbackWorker::notifyOwner()
{
    if (impl_->ownerWaiting)
        impl_->ownerCondition.wakeAll();
}

bool EngineReadbackWorker::ownerWaiting() const
{
    return impl_->ownerWaiting;
}

void EngineReadbackWorker::run()
{
    const auto loop = [this] {
        for (;;) {
            {
                QMutexLocker lock(&impl_->workerMutex);
                for (;;) {
                    // Tested before the queue, so on quitting the remaining jobs stay queued for
                    // the destructor to drop.
                    if (impl_->quitRequested)
                        return;
                    if (!impl_->workerQueue.empty())
                        break;
                    impl_->workerAwake = false;
                    impl_->workerCondition.wait(&impl_->workerMutex);
                    impl_->workerAwake = true;
                }
            }
            while (!impl_->quitRequested && !impl_->workerQueue.empty()) {
                // The job leaves the queue only after processing, so a busy worker never looks
                // idle to pollFirstFence. After processing it must not be touched: the engine
                // thread may already have completed and deleted it, and pop removes just the
                // pointer.
                EngineReadbackJobBase* job = impl_->workerQueue.front();
                if (impl_->cpuOnlyWorker)
                    job->processWithoutContext();
                else
                    job->processWithContext();
                impl_->workerQueue.pop();
                if (impl_->callbackEnabled && impl_->callback)
                    impl_->callback();
            }
        }
    };
    if (impl_->cpuOnlyWorker) {
        loop();
        return;
    }
    // Without a manager the loop runs directly, so jobs are still taken from the queue.
    QGLManager_* manager = OpenGlManager::manager();
    if (manager)
        manager->runInContext(loop);
    else
        loop();
}

} // namespace Qvx::PaintEngine
