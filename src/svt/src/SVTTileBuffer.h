#pragma once

// A reference-counted block of tile pixels, shared without copying by tile records, transfers in flight and the
// pool's thread: one 16-byte-aligned allocation with the count at byte 0, the length at byte 8 and the data
// from byte 16. The last holder to let go frees it, or, for 65,536-byte buffers, hands it to the process-wide
// pool for reuse. Every function here is safe from any thread; each holder slot belongs to one thread at a time.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Qvx::SVT {

struct SVTTileBuffer
{
    std::atomic<int64_t> referenceCount;
    uint64_t length;

    uint8_t* data() { return reinterpret_cast<uint8_t*>(this) + kDataOffset; }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(this) + kDataOffset; }

    static constexpr std::size_t kDataOffset = 16;
    // The only length the pool recycles.
    static constexpr uint64_t kPooledLength = 65536;
};

static_assert(sizeof(SVTTileBuffer) == SVTTileBuffer::kDataOffset, "the data starts right after the header");

// One reference; the data bytes are not initialised (a recycled buffer keeps its last user's bytes). Null when
// memory is exhausted.
SVTTileBuffer* allocateTileBuffer(uint64_t length);
void retain(SVTTileBuffer* buffer);
// Drops the holder's reference and nulls the holder; a null holder is left alone.
void release(SVTTileBuffer*& holder);

} // namespace Qvx::SVT
