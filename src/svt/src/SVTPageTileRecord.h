#pragma once

// One tile of a page texture: its RAM copy (a shared tile buffer), its 32-bit state word and the handle of
// its disk copy. The low 12 bits of the state persist; bits 12-23 belong to the one pass running on the page
// texture, which clears them when it ends. Read and written on the pool's owner thread only.
#include "svt/src/SVTTileBuffer.h"

#include <cstdint>

namespace Qvx::SVT {

namespace TileState {
enum : uint32_t
{
    Pinned = 0x1, // never evicted: the tail record, or the coarsest whole level
    InVRAM = 0x2, // in the GL texture; charged to video memory
    InRAM = 0x4, // `buffer` holds the tile; charged to RAM unless DropRAMAfterTransfer
    OnHDD = 0x8, // `diskBlock` names the disk copy
    VRAMUploadPending = 0x10, // charged to video memory
    VRAMReadbackPending = 0x20, // charged to RAM
    HDDWritePending = 0x40,
    HDDReadPending = 0x80, // charged to RAM
    DropRAMAfterTransfer = 0x100, // the RAM charge was given back; the copy goes when the transfer ends
    PostHold = 0x200,
    AwaitingPost = 0x400,
    HDDCompressed = 0x800,
    PersistentMask = 0xFFF,

    // Scratch of the update pass: bit 12 + i marks component i as rewritten.
    UpdatedChannels = 0xF000,
    // Scratch of the eviction passes (they share bits with UpdatedChannels; one pass at a time).
    WantedInVRAM = 0x1000,
    VRAMEvictWanted = 0x2000,
    InUploadBatch = 0x4000,
    // Further update-pass scratch.
    PartialUpdate = 0x10000,
    RegenerateFromFiner = 0x20000,
    NeededByParent = 0x40000,
    FetchReadInFlight = 0x80000,
    UploadNeedsPost = 0x100000,
    ReadNeedsPost = 0x200000,
    ReclaimWriteBuffer = 0x400000,
    ReleaseBlockAfterRead = 0x800000,
};
} // namespace TileState

struct SVTPageTileRecord
{
    SVTPageTileRecord() = default;
    ~SVTPageTileRecord() { release(buffer); }
    SVTPageTileRecord(const SVTPageTileRecord&) = delete;
    SVTPageTileRecord& operator=(const SVTPageTileRecord&) = delete;

    // Hands the record's reference to the caller; the record is left without a buffer.
    SVTTileBuffer* takeBuffer()
    {
        SVTTileBuffer* taken = buffer;
        buffer = nullptr;
        return taken;
    }
    // Makes the record hold `shared` too (one more reference), dropping what it held before.
    void shareBuffer(SVTTileBuffer* shared)
    {
        if (shared == buffer)
            return;
        if (shared)
            retain(shared);
        release(buffer);
        buffer = shared;
    }
    // Gives up the record's reference; the last one sends a 64 KiB buffer back to the pool.
    void dropBuffer() { release(buffer); }

    SVTTileBuffer* buffer = nullptr;
    uint32_t state = 0;
    uint32_t diskBlock = 0;
};

static_assert(sizeof(SVTPageTileRecord) == 16, "a tile record is a buffer pointer, a state word and a block handle");

} // namespace Qvx::SVT
