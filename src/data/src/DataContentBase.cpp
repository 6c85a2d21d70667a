/*
 * Hands out zero-filled, 16-byte aligned memory, from the thread's current arena when that yields
 * a block and from the heap otherwise. The allocating operators all go through allocateZeroed; the
 * throwing ones turn its null into std::bad_alloc. Deletion offers the block to the arena first
 * and calls free only when the arena does not take it.
 */
#include "data/src/DataContentBase.h"

#include "data/src/DataObjectArena.h"

#include <cstdlib>
#include <cstring>

namespace Qvx::PaintData {

namespace {

void* allocateZeroed(std::size_t size, const ClassDescriptor* objectClass = nullptr) noexcept
{
    // Rounded up to a multiple of 16 to suit aligned_alloc: 20 becomes 32. Zero stays 0, so 16 is
    // requested instead.
    const std::size_t rounded = (size + 15) / 16 * 16;
    if (void* memory = DataObjectArena::allocateInCurrent(rounded ? rounded : 16, objectClass))
        return memory; // arena blocks are zero until first handed out
    void* memory = std::aligned_alloc(16, rounded ? rounded : 16);
    if (memory)
        std::memset(memory, 0, rounded ? rounded : 16);
    return memory;
}

} // namespace

void* DataAllocZeroObject::operator new(std::size_t size)
{
    void* memory = allocateZeroed(size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void* DataAllocZeroObject::allocateFor(std::size_t size, const ClassDescriptor* objectClass)
{
    void* memory = allocateZeroed(size, objectClass);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void* DataAllocZeroObject::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateZeroed(size);
}

void DataAllocZeroObject::operator delete(void* memory) noexcept
{
    if (!DataObjectArena::release(memory))
        std::free(memory);
}

void DataAllocZeroObject::operator delete(void* memory, const std::nothrow_t&) noexcept
{
    operator delete(memory);
}

} // namespace Qvx::PaintData
