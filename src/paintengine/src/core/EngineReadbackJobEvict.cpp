#include "paintengine/src/core/EngineReadbackJobEvict.h"

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTileMap.h"

#include <QThreadPool>

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

// Larger output buffers are freed after use: a thread of the global pool keeps at most this much.
constexpr std::size_t kKeptScratchBytes = std::size_t(16) << 20;

EngineTexture& sourceOf(EngineSurface* surface, bool fromPacked)
{
    return fromPacked ? surface->tileMap()->atlasTexture() : surface->texture();
}

} // namespace

EngineReadbackJobEvict::EngineReadbackJobEvict(EngineSurface* surface)
    : EngineReadbackJobBase(surface)
{
    setAutoDelete(false);
    EngineTileMap* map = surface->tileMap();
    fromPacked_ = map && map->atlasTexture().name() != 0;
    if (fromPacked_)
        map->setAtlasEvicted(true);
    setReadBytes(uint32_t(textureByteSize(sourceOf(surface, fromPacked_).desc())));
}

EngineReadbackJobEvict::~EngineReadbackJobEvict()
{
    compressed_.reset();
    worker_->rawCopyRecycler().give(std::move(rawCopy_));
}

AlignedBuffer EngineReadbackJobEvict::rawCopyOf(const void* source, std::size_t length) const
{
    // Fresh storage of this size would be faulted in and zeroed page by page while the bytes are copied.
    AlignedBuffer copy = worker_->rawCopyRecycler().take(length);
    copy.assign(source, length);
    return copy;
}

void EngineReadbackJobEvict::issueReadback(EngineReadbackWorker::BoundBuffer& bound)
{
    EngineTexture& source = sourceOf(surface_, fromPacked_);
    const OglTextureDesc& d = source.desc();
    readTextureInto(bound, source.name(), d.internalFormat, d.width, d.height);
    // GL runs the queued read before anything that reuses the name, so it can go back to the pool at once.
    source.release();
}

void EngineReadbackJobEvict::copyFromMapped(const void* source)
{
    rawCopy_ = rawCopyOf(source, readBytes_);
}

bool EngineReadbackJobEvict::runCpuStage(int32_t previous)
{
    if (previous == Copied) {
        QThreadPool::globalInstance()->start(this, 0);
        return false;
    }
    if (previous == Forced) {
        worker_->lockOwner();
        state_.exchange(Done);
        worker_->notifyOwner();
        worker_->unlockOwner();
    }
    return true;
}

const uint8_t* EngineReadbackJobEvict::rawBytes() const
{
    return mappedBytes() ? mappedBytes() : rawCopy_.data();
}

std::size_t EngineReadbackJobEvict::rawSize() const
{
    return mappedBytes() ? mappedSize() : rawCopy_.size();
}

void EngineReadbackJobEvict::run()
{
    if (state_.load() == CpuStage) {
        // A new output buffer per job would be new memory every time (over glibc's mmap threshold): each
        // compressing thread writes into one of its own and the job keeps only the compressed bytes.
        thread_local Lz4Block scratch;
        if (lz4MayShrink(rawBytes(), rawSize()) && scratch.compress(rawBytes(), rawSize(), PackedModeLz4, 0)) {
            compressed_.buffer.assign(scratch.buffer.data(), scratch.compressedSize);
            compressed_.mode = scratch.mode;
            compressed_.compressedSize = compressed_.buffer.size();
            compressed_.uncompressedSize = scratch.uncompressedSize;
        }
        if (scratch.buffer.size() > kKeptScratchBytes)
            scratch.reset();
        // Bytes that do not shrink are kept raw; the mapping goes back with the job.
        if (compressed_.compressedSize == 0 && mappedBytes())
            rawCopy_ = rawCopyOf(mappedBytes(), mappedSize());
        state_.exchange(Done);
    }
    returnToOwner();
}

void EngineReadbackJobEvict::storeRaw()
{
    if (mappedBytes() && rawCopy_.size() != mappedSize())
        surface_->ramCopy().adopt(rawCopyOf(mappedBytes(), mappedSize()));
    else
        surface_->ramCopy().adopt(std::move(rawCopy_));
    surface_->chargeRamCopy();
    detach();
}

void EngineReadbackJobEvict::complete()
{
    if (!surface_)
        return;
    if (compressed_.compressedSize != 0) {
        surface_->ramCopy().assignCompressed(compressed_);
        surface_->chargeRamCopy();
        detach();
    } else {
        storeRaw();
    }
    releaseMappedBuffer();
}

void EngineReadbackJobEvict::finishNow()
{
    const int32_t previous = state_.exchange(Forced);
    switch (previous) {
    case Issued:
    case Waiting:
        if (usesStaging()) {
            if (fenceValid_)
                glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
            else
                glFinish();
        }
        copyToRam();
        releaseResources();
        storeRaw();
        break;
    case Copied:
        if (!worker_->cpuOnlyWorker()) {
            worker_->lockOwner();
            while (state_.load() != Done)
                worker_->waitOwner();
            worker_->unlockOwner();
        }
        storeRaw();
        break;
    case CpuStage:
        // The compression still reads the raw bytes: the RAM copy gets its own.
        surface_->ramCopy().adopt(rawCopyOf(rawBytes(), rawSize()));
        surface_->chargeRamCopy();
        detach();
        break;
    case Created:
        releaseResources();
        detach();
        break;
    case Done:
        storeRaw();
        break;
    default:
        detach();
        break;
    }
}

} // namespace Qvx::PaintEngine
