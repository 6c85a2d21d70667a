#pragma once

#include "oglutils/src/OglInclude.h"
#include "paintengine/src/core/EngineReadbackWorker.h"

#include <atomic>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineSurface;

// One move of a surface's content from video memory to RAM, through stages shared by every kind: issue the
// read (engine thread), wait for the GPU, copy the bytes into RAM, run the kind's CPU stage, and apply the
// result to the surface back on the engine thread. Every hand-over between threads is one atomic exchange
// of `state`, so exactly one thread acts on each stage; the loser only returns the job. Jobs are owned by
// the worker from submission and deleted on the engine thread (by the flush, collectCompleted or the
// worker's destructor), never by the surface or the thread pool.
class alignas(64) EngineReadbackJobBase
{
public:
    enum State : int32_t
    {
        Created = 0,
        Issued = 1,
        Waiting = 2,
        Copied = 3,
        CpuStage = 4,
        Done = 5,
        Forced = 6,
        Cancelled = 7,
    };

    explicit EngineReadbackJobBase(EngineSurface* surface);
    virtual ~EngineReadbackJobBase();
    EngineReadbackJobBase(const EngineReadbackJobBase&) = delete;
    EngineReadbackJobBase& operator=(const EngineReadbackJobBase&) = delete;

    virtual void issueReadback(EngineReadbackWorker::BoundBuffer& bound) = 0;
    virtual void complete() = 0;
    virtual void finishNow() = 0;
    virtual void releaseResources();
    // False: the job returns later by itself.
    virtual bool runCpuStage(int32_t previous) = 0;
    virtual void copyFromMapped(const void* source) = 0;
    // True: once the GPU is done, the kind reads its bytes from the job's own pixel buffer, kept mapped
    // until the job is deleted, instead of having them copied out on the engine thread (polling mode).
    virtual bool readsMappedBuffer() const { return false; }

    // The surface's content is dropped or replaced: buffers and bytes go back at once.
    void cancel();
    void detach();
    // The surface's VRAM charge is now in flight for this job (evict while pending). May block.
    void takeOverBytes(uint64_t bytes);

    void readTextureInto(EngineReadbackWorker::BoundBuffer& bound, GLuint texture, GLenum internalFormat,
        uint32_t width, uint32_t height);
    void placeFence(uint32_t mode);
    void copyToRam();
    // Polling mode, engine thread: copies once the fence signalled; whether the job had been issued.
    bool takeIssued();
    bool isFenceSignalled() const;
    void waitFenceBlocking();
    void processWithContext();
    void processWithoutContext();
    void returnToOwner();

    int32_t state() const { return state_.load(); }
    int32_t exchangeState(int32_t s) { return state_.exchange(s); }
    EngineSurface* surface() const { return surface_; }
    EngineReadbackWorker* worker() const { return worker_; }
    uint64_t heldBytes() const { return heldBytes_; }
    void setHeldBytes(uint64_t bytes) { heldBytes_ = bytes; }
    uint32_t readBytes() const { return readBytes_; }
    uint32_t waitMode() const { return waitMode_; }
    GLuint pixelBuffer() const { return pixelBuffer_; }
    bool usesStaging() const { return stagingPointer_ != nullptr; }
    // The mapped bytes of the own pixel buffer after takeIssued kept it (null otherwise).
    const uint8_t* mappedBytes() const { return mapped_; }
    uint32_t mappedSize() const { return mappedSize_; }
    bool fenceValid() const { return fenceValid_; }

protected:
    void setReadBytes(uint32_t bytes) { readBytes_ = bytes; }
    // Engine thread: unmaps a kept pixel buffer and gives it back to the worker.
    void releaseMappedBuffer();

    std::atomic<int32_t> state_ { Created };
    alignas(64) EngineSurface* surface_;
    EngineReadbackWorker* worker_;
    uint64_t heldBytes_ = 0;
    GLuint pixelBuffer_ = 0;
    uint32_t stagingOffset_ = 0;
    uint8_t* stagingPointer_ = nullptr;
    bool fenceValid_ = false;
    GLsync fence_ = nullptr;
    uint32_t waitMode_ = 0;
    uint32_t readBytes_ = 0;
    const uint8_t* mapped_ = nullptr;
    uint32_t mappedSize_ = 0;
};

} // namespace Qvx::PaintEngine
