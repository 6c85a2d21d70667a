#pragma once

#include "utils/src/AlignedBuffer.h"

#include <cstddef>
#include <cstdint>

namespace Qvx {

// How a packed block is stored.
enum PackedMode : std::uint32_t
{
    PackedModeRaw = 0,
    PackedModeLz4 = 17,
    PackedModeLz4Hc = 33,
};

// Inputs above this size are not compressed (LZ4's largest input).
constexpr std::size_t Lz4MaxInputSize = 2113929216;
constexpr int Lz4HcLevel = 9;

// The result of one LZ4 block compression. The buffer is reused: it grows, never shrinks, until reset().
struct Lz4Block
{
    std::uint32_t mode = PackedModeRaw;
    AlignedBuffer buffer;
    std::size_t compressedSize = 0;
    std::size_t uncompressedSize = 0;

    // Compresses `length` bytes in LZ4 block format (mode 33: high compression, level 9; any other mode: the
    // default compressor) into at most `capacity` bytes (0: `length`). False when the input is too large or
    // the output does not fit; both sizes are then 0.
    bool compress(const void* source, std::size_t length, std::uint32_t mode, std::size_t capacity = 0);
    void reset();
};

// Inputs from this size on are sampled before a whole compression pass (see lz4MayShrink).
constexpr std::size_t Lz4SampledInputSize = std::size_t(1) << 20;

// Whether a whole LZ4 pass over `length` bytes may shrink them. Smaller inputs than Lz4SampledInputSize always
// may; a larger one may unless none of eight 16 KiB samples spread evenly over it, the first and last included,
// shrinks on its own. Noise-like data then skips a pass that would only end in a raw copy. The cost of a wrong
// "no" is RAM, never bytes: data that would have shrunk a little is kept raw.
bool lz4MayShrink(const void* source, std::size_t length);

// Decodes an LZ4 block into at most `uncompressedSize` bytes; returns the bytes written, negative for a
// malformed block or sizes beyond LZ4's range. `mode` is not needed: both modes write the same block format.
int lz4Decompress(void* destination, std::size_t uncompressedSize, std::uint32_t mode, const void* compressed,
    std::size_t compressedSize);

// A stored copy of a block, raw or LZ4-compressed.
class PackedBuffer
{
public:
    PackedBuffer() = default;

    void assignCompressed(const Lz4Block& block);
    void assignRaw(const void* source, std::size_t length);
    // Takes over the buffer's storage as a raw block.
    void adopt(AlignedBuffer&& buffer);
    // Modes 17 and 33 compress and fall back to a raw copy when the block does not shrink; mode 0 stores raw.
    // Any other mode leaves the buffer unchanged and returns false.
    bool pack(const void* source, std::size_t length, std::uint32_t mode);
    // Writes uncompressedSize() bytes to `destination`. False, with the destination's content unspecified,
    // when the stored block is malformed or does not decode to exactly uncompressedSize() bytes, or for a
    // mode this class never stores.
    bool unpack(void* destination) const;
    void clear();
    // Hands the stored bytes' storage over and leaves the buffer empty.
    AlignedBuffer takeData();

    std::uint32_t mode() const { return mode_; }
    const AlignedBuffer& data() const { return data_; }
    std::uint64_t uncompressedSize() const { return uncompressedSize_; }

private:
    std::uint32_t mode_ = PackedModeRaw;
    AlignedBuffer data_;
    std::uint64_t uncompressedSize_ = 0;
};

} // namespace Qvx
