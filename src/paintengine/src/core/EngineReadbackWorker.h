#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"
#include "utils/src/BufferRecycler.h"

#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Qvx::PaintEngine {

class EngineReadbackJobBase;

// The readback worker of one engine: a thread that, with the engine thread, carries readback jobs from
// video memory to RAM. Jobs are batched on the engine thread and read with glReadPixels into a slot of a
// persistently mapped staging buffer (4096 bytes or fewer) or into a pixel-pack buffer of their own; one
// fence covers each flushed batch.
//
// Two modes, chosen at construction from the engine configuration: in context mode (NVIDIA) the thread has
// an offscreen context of its own, sharing objects with the engine's, and waits on the fences and maps the
// buffers itself; in polling mode the engine thread polls the fences and copies, and the thread only runs
// each job's CPU stage. On AMD/ATI no pixel buffer or scratch texture is used twice.
//
// Threads: the engine thread calls everything but run (worker thread), recyclePixelBufferAfterFence and
// releaseInFlightAndNotify (worker thread), releaseInFlight and pushFinished (any thread). The worker mutex
// guards the hand-over queue with the awake and quit flags; the owner mutex guards pushes to the finished
// queue, the owner-waiting flag and the byte releases that wake the engine thread. No code holds both.
// At most 128 jobs are in flight, and submit blocks beyond that; bytes in flight are throttled by a budget.
class EngineReadbackWorker : public QThread
{
public:
    static constexpr uint32_t kMaxJobs = 128;
    static constexpr uint32_t kStagingBytes = 524288;
    static constexpr uint32_t kSlotBytes = 4096;
    static constexpr uint32_t kBatchFlush = 32;

    // The record shared by the jobs of one flush: which pixel-pack buffer is bound.
    struct BoundBuffer
    {
        bool bound = false;
        GLenum target = 0;
        GLuint name = 0;
    };

    // Suspends the callback for a scope (the frame).
    class CallbackSuspension
    {
    public:
        explicit CallbackSuspension(EngineReadbackWorker& worker);
        ~CallbackSuspension();
        CallbackSuspension(const CallbackSuspension&) = delete;
        CallbackSuspension& operator=(const CallbackSuspension&) = delete;

    private:
        EngineReadbackWorker* worker_;
    };

    EngineReadbackWorker(const char* engineName, std::function<void()> callback, uint64_t byteBudget);
    ~EngineReadbackWorker() override;

    // The first frame: the staging buffer and 16 scratch textures.
    void prepareStaging();
    // Takes a new job; may block while 128 jobs are in flight or the bytes exceed the budget.
    void submit(EngineReadbackJobBase* job);
    // Takes a job handed in by a completion, without throttling; batched at the end of collectCompleted.
    void submitLater(EngineReadbackJobBase* job);
    void flushBatch();
    // The engine thread's pump: finished jobs complete and are deleted; queued ones go on.
    void collectCompleted();
    void chargeInFlight(uint64_t bytes);
    void releaseInFlight(uint64_t bytes);
    void releaseInFlightAndNotify(uint64_t bytes);
    void onJobDestroyed();
    // Jobs counted from entering the batch until destroyed.
    uint32_t queuedCount() const;
    uint32_t jobsInFlight() const { return queuedCount(); }
    uint64_t bytesInFlight() const;
    uint64_t byteBudget() const;

    // The storage of dropped raw RAM copies, which evictions copy into again: a surface's raw copy is
    // written into memory already faulted in. Any thread. Holds at most a quarter of the byte budget, and
    // only copies of kRecycledRawCopyBytes or more (smaller blocks the allocator keeps and reuses itself).
    static constexpr size_t kRecycledRawCopyBytes = size_t(256) << 10;
    BufferRecycler& rawCopyRecycler();

    uint32_t nextStagingSlot();
    bool stagingMapped() const;
    uint8_t* stagingPointer() const;
    GLuint stagingBuffer() const;
    bool cpuOnlyWorker() const;
    bool recycleObjects() const;

    // The oldest free name; `storageBytes`, when given, receives the size of the storage it already has.
    GLuint acquirePixelBuffer(uint32_t* storageBytes = nullptr);
    void recyclePixelBuffer(GLuint name, uint32_t size);
    void recyclePixelBufferAfterFence(GLuint name, uint32_t size);
    void drainPendingBuffers();
    uint32_t freePixelBufferCount() const;

    OglUtils::OglTexture acquireScratchTexture();
    void releaseScratchTexture(const OglUtils::OglTexture& texture);
    uint32_t freeScratchTextureCount() const;

    void pushFinished(EngineReadbackJobBase* job);
    // The owner mutex and condition, for a job that must wait for the worker thread's last step.
    void lockOwner();
    void unlockOwner();
    void waitOwner();
    void notifyOwner();
    bool ownerWaiting() const;

    // Tests: whether the capability record offers buffer storage and the two invalidate calls.
    static void setGlFeatureOverrideForTests(int bufferStorage, int invalidate);
    static bool hasBufferStorage();
    static bool hasInvalidate();

protected:
    void run() override;

private:
    void enqueueForWorker(EngineReadbackJobBase* const* jobs, size_t count);
    void addToBatch(EngineReadbackJobBase* job);
    void waitForOneFinished(bool throttleBytes);
    void pollFirstFence();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::PaintEngine
