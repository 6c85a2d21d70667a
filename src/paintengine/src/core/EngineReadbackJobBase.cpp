/*
 * Carries a readback from glReadPixels to RAM and back to the worker. readTextureInto queues the
 * read into a shared staging slot or a pixel buffer of the job's own, and placeFence marks its
 * end. After that either takeIssued fetches the bytes and processWithoutContext runs the CPU
 * stage, or processWithContext waits, copies and starts the CPU stage in one go. A stage is
 * claimed by exchanging state_ and checking the previous value, which reveals a cancel or forced
 * finish in between.
 */
#include "paintengine/src/core/EngineReadbackJobBase.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"

namespace Qvx::PaintEngine {

using namespace OglUtils;

// The worker is stored separately because detach clears surface_ while the destructor and the
// release paths still need the worker.
EngineReadbackJobBase::EngineReadbackJobBase(EngineSurface* surface)
    : surface_(surface)
    , worker_(surface->pool()->readbackWorker())
{
}

EngineReadbackJobBase::~EngineReadbackJobBase()
{
    releaseMappedBuffer();
    worker_->onJobDestroyed();
    if (fenceValid_)
        glDeleteSync(fence_);
}

void EngineReadbackJobBase::releaseResources()
{
    if (pixelBuffer_ != 0) {
        worker_->recyclePixelBuffer(pixelBuffer_, readBytes_);
        pixelBuffer_ = 0;
    }
    worker_->releaseInFlight(heldBytes_ + readBytes_);
    // Zeroed so that a second call gives nothing back twice.
    heldBytes_ = 0;
    readBytes_ = 0;
}

void EngineReadbackJobBase::cancel()
{
    const int32_t previous = state_.exchange(Cancelled);
    // Before Copied the pixel buffer and read bytes still belong to the job and go back here. From
    // Copied on, the thread that fetched the bytes deals with them, and only the held bytes are
    // left.
    if (previous < Copied) {
        releaseResources();
    } else if (heldBytes_ != 0) {
        worker_->releaseInFlight(heldBytes_);
        heldBytes_ = 0;
    }
    detach();
}

void EngineReadbackJobBase::detach()
{
    if (surface_ && surface_->pendingJob() == this)
        surface_->setPendingJob(nullptr);
    surface_ = nullptr;
}

void EngineReadbackJobBase::takeOverBytes(uint64_t bytes)
{
    heldBytes_ += bytes;
    worker_->chargeInFlight(bytes);
}

void EngineReadbackJobBase::readTextureInto(
    EngineReadbackWorker::BoundBuffer& bound, GLuint texture, GLenum internalFormat, uint32_t width, uint32_t height)
{
    uint32_t storageBytes = 0;
    if (readBytes_ <= EngineReadbackWorker::kSlotBytes && worker_->stagingMapped()) {
        stagingOffset_ = worker_->nextStagingSlot();
        stagingPointer_ = worker_->stagingPointer() + stagingOffset_;
    } else {
        pixelBuffer_ = worker_->acquirePixelBuffer(&storageBytes);
    }
    // Consecutive staging reads share one binding, which is left in place for the next job.
    const bool stagingBound = bound.bound && pixelBuffer_ == 0 && bound.name == worker_->stagingBuffer();
    if (!stagingBound) {
        if (bound.bound)
            glBindBuffer(bound.target, 0);
        const GLuint name = pixelBuffer_ != 0 ? pixelBuffer_ : worker_->stagingBuffer();
        glBindBuffer(GL_PIXEL_PACK_BUFFER, name);
        bound = { true, GL_PIXEL_PACK_BUFFER, name };
        // Storage of the right size is written again as it is: new storage would be allocated and zeroed.
        if (pixelBuffer_ != 0 && storageBytes != readBytes_)
            glBufferData(GL_PIXEL_PACK_BUFFER, readBytes_, nullptr, GL_STREAM_READ);
    }
    EngineRenderContext& rc = surface_->renderContext();
    rc.attachTargets(OglTexture { texture, OglTextureDesc { width, height, 0, internalFormat } });
    const OglFormatInfo info = internalFormatInfo(internalFormat);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Rows must be packed tightly to match readBytes_: with alignment 4, a row of three one-byte
    // pixels would take 4 bytes instead of 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, the last argument is a byte offset into it, not an address.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), pixelFormat(info), info.type,
        reinterpret_cast<void*>(uintptr_t(pixelBuffer_ != 0 ? 0 : stagingOffset_)));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (pixelBuffer_ != 0) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        bound = {};
    }
    state_.exchange(Issued);
}

void EngineReadbackJobBase::placeFence(uint32_t mode)
{
    if (fenceValid_)
        glDeleteSync(fence_);
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Without a flush, a wait on this fence in another context might never end.
    glFlush();
    fenceValid_ = true;
    waitMode_ = mode;
}

void EngineReadbackJobBase::copyToRam()
{
    // A staging slot is read through the worker's mapping with no GL call, so the GPU must already
    // be done; glMapBuffer below waits for that by itself.
    if (pixelBuffer_ == 0) {
        copyFromMapped(stagingPointer_);
        return;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pixelBuffer_);
    const void* mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    if (mapped)
        copyFromMapped(mapped);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void EngineReadbackJobBase::releaseMappedBuffer()
{
    if (!mapped_)
        return;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pixelBuffer_);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // takeIssued has already set readBytes_ to 0, so the size comes from mappedSize_.
    worker_->recyclePixelBuffer(pixelBuffer_, mappedSize_);
    pixelBuffer_ = 0;
    mapped_ = nullptr;
    mappedSize_ = 0;
}

bool EngineReadbackJobBase::takeIssued()
{
    const int32_t previous = state_.exchange(Copied);
    if (previous == Issued && pixelBuffer_ != 0 && readsMappedBuffer()) {
        // The bytes stay where the read put them: the CPU stage reads the mapping, not a copy of it.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pixelBuffer_);
        mapped_ = static_cast<const uint8_t*>(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, readBytes_, GL_MAP_READ_BIT));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        if (mapped_)
            mappedSize_ = readBytes_;
    }
    // The in-flight charge ends here although the buffer stays with the job until
    // releaseMappedBuffer. If mapping failed, the copying branch below takes over.
    if (previous == Issued && mapped_) {
        worker_->releaseInFlight(readBytes_);
        readBytes_ = 0;
    } else if (previous == Issued) {
        copyToRam();
        if (pixelBuffer_ != 0) {
            worker_->recyclePixelBuffer(pixelBuffer_, readBytes_);
            pixelBuffer_ = 0;
        }
        worker_->releaseInFlight(readBytes_);
        readBytes_ = 0;
    } else {
        // Someone else owned this stage (cancelled or forced): give it back.
        state_.exchange(previous);
    }
    waitMode_ = 0;
    return previous == Issued;
}

bool EngineReadbackJobBase::isFenceSignalled() const
{
    if (!fenceValid_)
        return true;
    GLint status = 0;
    glGetSynciv(fence_, GL_SYNC_STATUS, 1, nullptr, &status);
    return status == GL_SIGNALED;
}

void EngineReadbackJobBase::waitFenceBlocking()
{
    if (fenceValid_)
        glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    waitMode_ = 0;
}

void EngineReadbackJobBase::processWithContext()
{
    const int32_t previous = state_.exchange(Waiting);
    if (previous == Issued) {
        // Mode 1 only makes this context's later GL commands wait; modes 2 and 3 block the thread.
        if (waitMode_ == 1) {
            glFlush();
            glWaitSync(fence_, 0, GL_TIMEOUT_IGNORED);
        } else if (waitMode_ == 2 || waitMode_ == 3) {
            glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        }
        // A cancel or finishNow during the wait has replaced Waiting, and that caller then handles
        // the buffers, so they must not be touched here.
        if (state_.exchange(Copied) == Waiting) {
            copyToRam();
            if (pixelBuffer_ != 0) {
                worker_->recyclePixelBufferAfterFence(pixelBuffer_, readBytes_);
                pixelBuffer_ = 0;
            }
            worker_->releaseInFlightAndNotify(readBytes_);
            readBytes_ = 0;
            // On false another thread may already have returned the job and the engine thread
            // deleted it, so no member may be used afterwards.
            if (!runCpuStage(state_.exchange(CpuStage)))
                return;
        }
    } else {
        // Not ours (cancelled before the wait): put the state back and let the batch behind find the GPU done.
        state_.exchange(previous);
        if (waitMode_ == 3 && fenceValid_)
            glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    }
    returnToOwner();
}

void EngineReadbackJobBase::processWithoutContext()
{
    const int32_t previous = state_.exchange(CpuStage);
    if (previous != Copied) {
        state_.exchange(previous);
        returnToOwner();
        return;
    }
    if (runCpuStage(Copied))
        returnToOwner();
}

void EngineReadbackJobBase::returnToOwner()
{
    // Once pushed, the job may be deleted by the engine thread, so this has to be the last access.
    worker_->pushFinished(this);
}

} // namespace Qvx::PaintEngine
