/*
 * Holds the current callbacks object, or a default one when none is installed, whose cache hooks
 * do nothing and whose memory comes from the C heap.
 */
#include "tavrelair/src/GlobalCallbacks.h"

#include <cstdlib>

namespace TavrelAir {
namespace {

GlobalCallbacks& defaultCallbacks()
{
    static GlobalCallbacks callbacks;
    return callbacks;
}

GlobalCallbacks* installed = nullptr;

} // namespace

GlobalCallbacks::~GlobalCallbacks() = default;

bool GlobalCallbacks::cacheEvictionEnabled()
{
    return false;
}

void GlobalCallbacks::cacheEvict(std::uint64_t, const void*, std::size_t) { }

void GlobalCallbacks::cacheFetch(std::uint64_t, void*, std::size_t) { }

void GlobalCallbacks::cacheRemove(std::uint64_t) { }

void* GlobalCallbacks::memoryAlloc(std::size_t size, std::size_t alignment)
{
    std::size_t align = alignment > 16 ? alignment : 16;
    // aligned_alloc wants a power of two and a size that is a multiple of it.
    if (align & (align - 1))
        return nullptr;
    // For 20 bytes at 16 this gives 35 / 16 * 16 = 32. A sum that wraps ends up below size and is
    // refused.
    std::size_t rounded = (size + align - 1) / align * align;
    if (rounded < size)
        return nullptr;
    // A request for zero bytes still gets one alignment unit.
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

void GlobalCallbacks::memoryFree(void* pointer)
{
    std::free(pointer);
}

void GlobalCallbacks::extraHook() { }

string GlobalCallbacks::queryText()
{
    return string();
}

void GlobalCallbacks::setInstance(GlobalCallbacks* callbacks)
{
    // Ownership stays with the caller; null brings the default back.
    installed = callbacks;
}

GlobalCallbacks* GlobalCallbacks::getInstance()
{
    return installed ? installed : &defaultCallbacks();
}

} // namespace TavrelAir
