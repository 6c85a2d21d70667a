#pragma once

#include "paintengine/src/core/EngineReadbackJobBase.h"
#include "utils/src/AlignedBuffer.h"
#include "utils/src/PackedBuffer.h"

#include <QRunnable>

namespace Qvx::PaintEngine {

// Reads the texture that holds a surface's content completely, gives that texture back to the pool as soon
// as the read is issued, copies the bytes to RAM, compresses them with LZ4 on the global thread pool and
// stores the result (or the raw bytes, when they do not shrink) as the surface's RAM copy. When the engine
// thread polls, the bytes are not copied there: the compression reads the mapped pixel buffer, and only
// bytes that do not shrink are copied, by the compressing thread. The thread pool never deletes it
// (auto-delete off).
class EngineReadbackJobEvict : public EngineReadbackJobBase, public QRunnable
{
public:
    explicit EngineReadbackJobEvict(EngineSurface* surface);
    ~EngineReadbackJobEvict() override;

    void issueReadback(EngineReadbackWorker::BoundBuffer& bound) override;
    void complete() override;
    void finishNow() override;
    bool runCpuStage(int32_t previous) override;
    void copyFromMapped(const void* source) override;
    bool readsMappedBuffer() const override { return true; }
    void run() override;

    bool fromPacked() const { return fromPacked_; }
    const AlignedBuffer& rawCopy() const { return rawCopy_; }

private:
    void storeRaw();
    // A copy of the bytes, in storage of a dropped raw copy of the same size where the worker keeps one.
    AlignedBuffer rawCopyOf(const void* source, std::size_t length) const;
    // The raw bytes as they stand: the mapped pixel buffer, else rawCopy.
    const uint8_t* rawBytes() const;
    std::size_t rawSize() const;

    AlignedBuffer rawCopy_;
    Lz4Block compressed_;
    bool fromPacked_ = false;
};

} // namespace Qvx::PaintEngine
