#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// The control block shared by an owner, the owned object's self reference and every weak or locked
// reference to it. Any thread may use it; every operation is a sequentially consistent atomic, so an owner
// that sets `released` and then reads `users` and a locker that raises `users` and then reads `released`
// cannot both miss each other.
namespace Qvx {

struct OwnerBlock
{
    std::atomic<int32_t> refs { 1 };
    std::atomic<int32_t> users { 0 };
    std::atomic<uint8_t> released { 0 };

    void addRef() { refs.fetch_add(1); }
    // Frees the block with its last holder.
    void dropRef()
    {
        if (refs.fetch_sub(1) == 1)
            delete this;
    }
    bool isReleased() const { return released.load() != 0; }

    // One unit of `users`, kept only while the owner has not started releasing.
    bool tryUse()
    {
        users.fetch_add(1);
        if (released.load()) {
            users.fetch_sub(1);
            return false;
        }
        return true;
    }
    void endUse() { users.fetch_sub(1); }

    // The owner's side: forbid new users, then wait for those that came first. Locks are held for short
    // spans, so the wait spins with a pause hint instead of sleeping.
    void releaseAndWait()
    {
        released.exchange(1);
        while (users.load() != 0)
            pause();
    }

    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
};

} // namespace Qvx
