/*
 * Wraps posix_memalign storage in a move-only owner. Null data and size 0 go together: resize,
 * clear and both moves set the pair at once, so each block has one owner and is freed once.
 */
#include "utils/src/AlignedBuffer.h"

#include "utils/src/ParallelMemcpy.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Qvx {

void* alignedAlloc(std::size_t size, std::size_t alignment)
{
    if (size == 0)
        return nullptr;
    // posix_memalign rejects alignments below pointer size, so on a 64-bit platform a request for
    // 4 becomes 8.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size) != 0)
        return nullptr;
    return block;
}

void alignedFree(void* block)
{
    std::free(block);
}

AlignedBuffer::AlignedBuffer(AlignedBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
{
}

AlignedBuffer& AlignedBuffer::operator=(AlignedBuffer&& other) noexcept
{
    // Without this check a self-move would free the storage it is about to take.
    if (this != &other) {
        clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

AlignedBuffer::~AlignedBuffer()
{
    alignedFree(data_);
}

void AlignedBuffer::resize(std::size_t size, std::size_t alignment)
{
    if (size == size_)
        return;
    clear();
    data_ = static_cast<std::uint8_t*>(alignedAlloc(size, alignment));
    // Size 0 after a failed allocation lets a retry with the same size allocate again instead of
    // returning early.
    size_ = data_ ? size : 0;
}

void AlignedBuffer::assign(const void* source, std::size_t length)
{
    resize(length, 64);
    if (!data_ || length == 0)
        return;
    copyMemory(data_, source, length);
}

void AlignedBuffer::clear()
{
    alignedFree(data_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace Qvx
