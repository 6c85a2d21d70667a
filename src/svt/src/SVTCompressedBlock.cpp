/*
 * Compresses one buffer with LZ4 into storage that is reused from run to run, and records the
 * sizes only after success.
 */
#include "svt/src/SVTCompressedBlock.h"

#include <lz4.h>
#include <lz4hc.h>

namespace Qvx::SVT {

bool SVTCompressedBlock::compress(int32_t codecId, const void* source, uint64_t size, uint64_t capacity)
{
    codec = codecId;
    compressedSize = 0;
    sourceSize = 0;
    if (size > uint64_t(LZ4_MAX_INPUT_SIZE))
        return false;
    const uint64_t limit = capacity ? capacity : size;
    if (storage.size() < limit)
        storage.resize(std::size_t(limit), 64);
    // The size is tested again because a failed resize shows only as storage that is still too
    // short.
    if (storage.size() < limit)
        return false;
    const auto* in = static_cast<const char*>(source);
    auto* out = reinterpret_cast<char*>(storage.data());
    const int written = codecId == kCodecLZ4HC ? LZ4_compress_HC(in, out, int(size), int(limit), 9)
                                               : LZ4_compress_default(in, out, int(size), int(limit));
    // LZ4 returns 0 when the output does not fit in `limit`.
    if (written <= 0)
        return false;
    compressedSize = uint64_t(written);
    sourceSize = size;
    return true;
}

} // namespace Qvx::SVT
