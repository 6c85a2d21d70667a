/*
 * Looks up the callbacks on each call, so a block must be freed under callbacks that accept it.
 */
#include "tavrelair/src/FrameworkMemory.h"

#include "tavrelair/src/GlobalCallbacks.h"

namespace TavrelAir {

void* allocMemory(std::size_t size, std::size_t alignment)
{
    return GlobalCallbacks::getInstance()->memoryAlloc(size, alignment);
}

void freeMemory(void* pointer)
{
    GlobalCallbacks::getInstance()->memoryFree(pointer);
}

} // namespace TavrelAir
