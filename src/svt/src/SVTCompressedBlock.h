#pragma once

// The output of one tile compression: its codec, its bytes and the sizes of its last run. Used by one thread
// at a time (the compression run that filled it, then the disk write that stores it).
#include "utils/src/AlignedBuffer.h"

#include <cstdint>

namespace Qvx::SVT {

struct SVTCompressedBlock
{
    // LZ4 block compression at default speed.
    static constexpr int32_t kCodecLZ4 = 17;
    // LZ4 high compression at level 9.
    static constexpr int32_t kCodecLZ4HC = 33;

    int32_t codec = 0;
    AlignedBuffer storage;
    // 0 when the last compression failed.
    uint64_t compressedSize = 0;
    uint64_t sourceSize = 0;

    // Compresses `size` bytes into at most `capacity` bytes (the whole size when 0); false, with both sizes 0,
    // when the output does not fit, the input is beyond LZ4's limit or no storage could be had.
    bool compress(int32_t codecId, const void* source, uint64_t size, uint64_t capacity);
};

} // namespace Qvx::SVT
