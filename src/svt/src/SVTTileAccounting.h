#pragma once

// The paired changes of a tile record's state word and the shared byte counters: each operation sets or clears
// its bits and charges or gives back the record's bytes, so that `vramUsed` and `ramUsed` stay the sums of the
// charges of the current states. Every subtraction stops at zero. Built on the stack by the pass that uses it,
// on the pool's owner thread; nothing is locked or atomic.
#include "svt/src/SVTPageTileRecord.h"
#include "svt/src/SVTSharedState.h"

#include <cstdint>

namespace Qvx::SVT {

class SVTPageTexture;

class SVTTileAccounting
{
public:
    // Each record is charged its page texture's record bytes (its level's bytes for whole levels).
    SVTTileAccounting(SVTPageTexture& pageTexture, SVTSharedState& shared);
    // Every record is charged `fixedBytes` (a hardware-sparse page's tile bytes).
    SVTTileAccounting(uint64_t fixedBytes, SVTSharedState& shared);

    void markInVideoMemory(SVTPageTileRecord& r);
    void dropFromVideoMemory(SVTPageTileRecord& r);
    void markUploadPending(SVTPageTileRecord& r);
    void cancelUploadPending(SVTPageTileRecord& r);
    void markInRam(SVTPageTileRecord& r);
    // Also drops the record's buffer reference.
    void freeRam(SVTPageTileRecord& r);
    void markReadbackPending(SVTPageTileRecord& r);
    void cancelReadbackPending(SVTPageTileRecord& r);
    void cancelReadbackKeepInVideoMemory(SVTPageTileRecord& r);
    void markDiskReadPending(SVTPageTileRecord& r);
    void cancelDiskReadPending(SVTPageTileRecord& r);
    void releaseRamCharge(SVTPageTileRecord& r);
    void restoreRamCharge(SVTPageTileRecord& r);
    void markDiskWritePending(SVTPageTileRecord& r);
    void clearDiskWritePending(SVTPageTileRecord& r);
    void cancelDiskWriteKeepInRam(SVTPageTileRecord& r);
    // Releases the disk block to the pool's disk cache and clears OnHDD and HDDCompressed.
    void dropDiskCopy(SVTPageTileRecord& r);
    uint64_t byteSize(const SVTPageTileRecord& r) const;

    // AwaitingPost with neither an upload nor a disk read in flight.
    static bool isStaleAndIdle(uint32_t state) { return (state & 0x490) == 0x400; }
    // In video memory, held for a post, not waiting for one.
    static bool isFreshSource(uint32_t state) { return (state & 0x602) == 0x202; }

private:
    void cancelRamPending(SVTPageTileRecord& r, uint32_t pendingBit);

    SVTPageTexture* pageTexture_ = nullptr;
    uint64_t fixedBytes_ = 0;
    SVTSharedState& shared_;
};

} // namespace Qvx::SVT
