/*
 * Compresses blocks with LZ4 and stores them raw when that fails. Lz4Block is the working area for
 * one compression, and PackedBuffer keeps the stored bytes together with the mode and original
 * size needed to restore them. Those three members must change together, because unpack() picks
 * its path by the mode and checks the result against the size.
 */
#include "utils/src/PackedBuffer.h"

#include "utils/src/ParallelMemcpy.h"

#include <algorithm>
#include <climits>
#include <lz4.h>
#include <lz4hc.h>
#include <utility>

namespace Qvx {

bool Lz4Block::compress(const void* source, std::size_t length, std::uint32_t blockMode, std::size_t capacity)
{
    mode = blockMode;
    // Zeroed before the first early return, so a failed call cannot leave the sizes of an earlier
    // block behind.
    compressedSize = 0;
    uncompressedSize = 0;
    if (length > Lz4MaxInputSize)
        return false;
    const std::size_t c = capacity ? capacity : length;
    if (buffer.size() < c)
        buffer.resize(c, 64);
    // Checked again after the resize, because LZ4 is told it may write c bytes here.
    if (buffer.size() < c)
        return false;
    const auto* src = static_cast<const char*>(source);
    auto* dst = reinterpret_cast<char*>(buffer.data());
    const int n = static_cast<int>(length);
    // LZ4 counts in int; a larger capacity than it can address changes nothing.
    const int capacityBytes = static_cast<int>(std::min<std::size_t>(c, INT_MAX));
    const int result = blockMode == PackedModeLz4Hc ? LZ4_compress_HC(src, dst, n, capacityBytes, Lz4HcLevel)
                                                    : LZ4_compress_default(src, dst, n, capacityBytes);
    // LZ4 returns 0 when the output does not fit into the capacity.
    if (result <= 0)
        return false;
    compressedSize = static_cast<std::size_t>(result);
    uncompressedSize = length;
    return true;
}

bool lz4MayShrink(const void* source, std::size_t length)
{
    constexpr std::size_t kSample = std::size_t(16) << 10;
    constexpr int kSamples = 8;
    static_assert(Lz4SampledInputSize >= kSample * kSamples);
    if (length < Lz4SampledInputSize || length > Lz4MaxInputSize)
        return true;
    // LZ4's own state lives on the stack; only the output is kept per thread.
    thread_local char out[kSample];
    const auto* src = static_cast<const char*>(source);
    // Sets the samples so that the last one ends at the end of the input. For 1 MiB the step is
    // (1048576 - 16384) / 7 = 147456, and the last sample starts at 1032192. Rounding down can
    // leave it up to 6 bytes short, never past the end.
    const std::size_t step = (length - kSample) / (kSamples - 1);
    // The capacity is one byte less than the sample, so success means that the sample really
    // shrank. The first success ends the search.
    for (int i = 0; i < kSamples; ++i)
        if (LZ4_compress_default(src + std::size_t(i) * step, out, int(kSample), int(kSample) - 1) > 0)
            return true;
    return false;
}

void Lz4Block::reset()
{
    mode = PackedModeRaw;
    buffer.clear();
    compressedSize = 0;
    uncompressedSize = 0;
}

int lz4Decompress(
    void* destination, std::size_t uncompressedSize, std::uint32_t, const void* compressed, std::size_t compressedSize)
{
    // Larger sizes would not survive the casts to int below.
    if (uncompressedSize > static_cast<std::size_t>(INT_MAX) || compressedSize > static_cast<std::size_t>(INT_MAX))
        return -1;
    return LZ4_decompress_safe(static_cast<const char*>(compressed), static_cast<char*>(destination),
        static_cast<int>(compressedSize), static_cast<int>(uncompressedSize));
}

void PackedBuffer::assignCompressed(const Lz4Block& block)
{
    // Only the first compressedSize bytes belong to the block; the reused buffer may be longer.
    data_.assign(block.buffer.data(), block.compressedSize);
    uncompressedSize_ = block.uncompressedSize;
    mode_ = block.mode;
}

void PackedBuffer::assignRaw(const void* source, std::size_t length)
{
    mode_ = PackedModeRaw;
    data_.assign(source, length);
    uncompressedSize_ = length;
}

void PackedBuffer::adopt(AlignedBuffer&& buffer)
{
    data_ = std::move(buffer);
    // Read from data_ after the move, since the source no longer holds the bytes.
    uncompressedSize_ = data_.size();
    mode_ = PackedModeRaw;
}

bool PackedBuffer::pack(const void* source, std::size_t length, std::uint32_t packMode)
{
    if (packMode == PackedModeLz4 || packMode == PackedModeLz4Hc) {
        Lz4Block block;
        // A capacity equal to the input length makes compression fail once the output would be
        // longer than the input. The raw copy then also sets mode() to raw, whatever mode was
        // asked for.
        if (block.compress(source, length, packMode, length))
            assignCompressed(block);
        else
            assignRaw(source, length);
        return true;
    }
    if (packMode == PackedModeRaw) {
        assignRaw(source, length);
        return true;
    }
    return false;
}

bool PackedBuffer::unpack(void* destination) const
{
    if (mode_ == PackedModeRaw) {
        copyMemory(destination, data_.data(), data_.size());
        return data_.size() == uncompressedSize_;
    }
    if (mode_ == PackedModeLz4 || mode_ == PackedModeLz4Hc) {
        const int written = lz4Decompress(destination, uncompressedSize_, mode_, data_.data(), data_.size());
        // A short decode fails too: 4000 bytes written for a recorded 4096 returns false.
        return written >= 0 && static_cast<std::uint64_t>(written) == uncompressedSize_;
    }
    return false;
}

AlignedBuffer PackedBuffer::takeData()
{
    AlignedBuffer taken = std::move(data_);
    // Resets mode and size as well, so that they do not go on describing the bytes just handed
    // over.
    clear();
    return taken;
}

void PackedBuffer::clear()
{
    data_.clear();
    mode_ = PackedModeRaw;
    uncompressedSize_ = 0;
}

} // namespace Qvx
