#pragma once

#include <cstddef>
#include <cstdint>

namespace Qvx {

// Aligned raw storage; `alignment` must be a power of two. Null when size is 0 or the allocation fails.
void* alignedAlloc(std::size_t size, std::size_t alignment);
void alignedFree(void* block);

// Copies of at least this many bytes are spread over the thread pool.
constexpr std::size_t ParallelCopyThreshold = 0x800000;

// An owned byte buffer with a chosen alignment (64 bytes everywhere in the application). Movable, not copyable.
class AlignedBuffer
{
public:
    AlignedBuffer() = default;
    AlignedBuffer(AlignedBuffer&& other) noexcept;
    AlignedBuffer& operator=(AlignedBuffer&& other) noexcept;
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    ~AlignedBuffer();

    // Same size: nothing happens, contents kept. Otherwise the old storage is freed and, for a non-zero size,
    // fresh uninitialised storage allocated. A failed allocation leaves the buffer empty.
    void resize(std::size_t size, std::size_t alignment);
    // Resizes to `length` (alignment 64) and copies the bytes in, in parallel from 8 MiB on.
    void assign(const void* source, std::size_t length);
    // Frees the storage; the buffer is empty afterwards.
    void clear();

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return data_ == nullptr; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace Qvx
