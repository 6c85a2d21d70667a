#pragma once

#include "tavrelair/src/FrameworkString.h"

#include <cstddef>
#include <cstdint>

namespace TavrelAir {

// The process-wide host interface of the framework: memory for every framework block and, when the host
// enables it, a store for engine cache data evicted under memory pressure.
//
// Threads: `memoryAlloc`/`memoryFree` are called from every thread that touches the framework, so overrides
// must be safe to call concurrently (the defaults are). The cache slots run on the render-loop thread.
// `setInstance` is a plain write, made once at start-up before any concurrent use; the installed object is
// not owned and must outlive every framework block.
class GlobalCallbacks
{
public:
    virtual ~GlobalCallbacks();

    virtual bool cacheEvictionEnabled();
    virtual void cacheEvict(std::uint64_t key, const void* data, std::size_t size);
    virtual void cacheFetch(std::uint64_t key, void* destination, std::size_t size);
    virtual void cacheRemove(std::uint64_t key);
    // Aligned at max(alignment, 16); null when the memory is not there.
    virtual void* memoryAlloc(std::size_t size, std::size_t alignment);
    virtual void memoryFree(void* pointer);
    virtual void extraHook();
    virtual string queryText();

    // Null restores the built-in default object, so the framework always has somewhere to allocate from.
    static void setInstance(GlobalCallbacks* callbacks);
    static GlobalCallbacks* getInstance();
};

} // namespace TavrelAir
