#pragma once

// One tile queued for compression, on a cache line of its own. The disk write that owns it fills it, the
// compression run sets `block` and then `done`; `cancelled` and `done` change only by atomic exchange.
#include "svt/src/SVTTileBuffer.h"

#include <atomic>
#include <cstdint>

namespace Qvx::SVT {

class SVTCompressedBlockPool;
struct SVTCompressedBlock;

struct alignas(64) SVTCompressionSlot
{
    SVTCompressedBlockPool* pool = nullptr;
    // Borrowed: the write entry that owns the slot holds the buffer's reference.
    SVTTileBuffer* source = nullptr;
    // Set only when the tile shrank to at most half its bytes.
    SVTCompressedBlock* block = nullptr;
    std::atomic<uint8_t> cancelled { 0 };
    std::atomic<uint8_t> done { 0 };

    bool isDone() const { return done.load(std::memory_order_acquire) != 0; }
};

} // namespace Qvx::SVT
