#pragma once

// What one disk write hands the compression service: its slots, at stable addresses in chunks of 256, and the
// block pool their outputs come from. Slots are added on the disk write's thread; destruction cancels the
// slots still waiting and waits until the service has finished with every one of them.
#include "svt/src/SVTCompressedBlockPool.h"
#include "svt/src/SVTCompressionSlot.h"

#include <memory>
#include <vector>

namespace Qvx::SVT {

class SVTCompressionJob;
struct SVTSharedState;

class alignas(64) SVTCompressionContext
{
public:
    static constexpr std::size_t kChunkSize = 256;

    // The pool's compression job, from its shared state.
    explicit SVTCompressionContext(SVTSharedState& shared);
    // A job of the caller's (tests that hold its runs).
    explicit SVTCompressionContext(SVTCompressionJob& job);
    ~SVTCompressionContext();
    SVTCompressionContext(const SVTCompressionContext&) = delete;
    SVTCompressionContext& operator=(const SVTCompressionContext&) = delete;

    // Queues the tile; the buffer must outlive the slot's compression (the caller holds its reference).
    SVTCompressionSlot* addSlot(SVTTileBuffer* buffer);
    // Returns once every slot added so far is done.
    void waitUntilDone() const;

    SVTCompressedBlockPool& blocks() { return blocks_; }

private:
    struct alignas(64) Chunk
    {
        std::array<SVTCompressionSlot, kChunkSize> entries;
        std::size_t used = 0;
    };
    SVTCompressionJob& job_;
    std::vector<std::unique_ptr<Chunk>> slots_;
    SVTCompressedBlockPool blocks_;
};

} // namespace Qvx::SVT
