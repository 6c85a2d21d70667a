#pragma once

#include "tavrelair/src/GlobalCallbacks.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>

// A host allocator that remembers every live block and the alignment it was asked for.
class CountingCallbacks : public TavrelAir::GlobalCallbacks
{
public:
    void* memoryAlloc(std::size_t size, std::size_t alignment) override
    {
        void* block = GlobalCallbacks::memoryAlloc(size, alignment);
        std::lock_guard<std::mutex> guard(lock);
        live[block] = alignment;
        ++allocations;
        return block;
    }
    void memoryFree(void* pointer) override
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_EQ(live.erase(pointer), 1u) << "a block the hook did not hand out";
        }
        GlobalCallbacks::memoryFree(pointer);
    }
    std::mutex lock;
    std::map<void*, std::size_t> live;
    int allocations = 0;
};

// Installs a callbacks object for one scope; the default comes back on every path out.
class InstalledCallbacks
{
public:
    explicit InstalledCallbacks(TavrelAir::GlobalCallbacks* callbacks)
    {
        TavrelAir::GlobalCallbacks::setInstance(callbacks);
    }
    ~InstalledCallbacks() { TavrelAir::GlobalCallbacks::setInstance(nullptr); }
    InstalledCallbacks(const InstalledCallbacks&) = delete;
    InstalledCallbacks& operator=(const InstalledCallbacks&) = delete;
};
