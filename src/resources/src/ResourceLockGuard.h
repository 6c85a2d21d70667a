#pragma once

#include <functional>

namespace Qvx {

class AbstractResource;

// Holds one side of a resource's content lock for a scope, loading the resource when it must. The read
// form never loads under a read lock: it loads under the write lock and steps down to the read lock with
// the resource pinned, so the memory manager cannot unload it in between. Movable, not copyable; one
// thread uses a guard at a time, and a thread that holds a guard on a resource must not make a second one
// on it (the content locks are not recursive).
class ResourceLockGuard
{
public:
    enum State : int
    {
        ReadLocked = 0,
        WriteLocked = 1,
        Unlocked = 2,
    };
    enum ReadTag
    {
        Read
    };
    enum WriteTag
    {
        Write
    };
    enum TryReadTag
    {
        TryRead
    };
    enum TryWriteTag
    {
        TryWrite
    };

    ResourceLockGuard() = default;
    // Ends holding the read (or write) lock of a loaded resource, unless `onlyIfLoaded` finds it unloaded
    // or the lock cannot be had within `timeoutMs` (-1 waits, 0 does not).
    ResourceLockGuard(ReadTag, AbstractResource* resource, bool onlyIfLoaded = false, int timeoutMs = -1);
    ResourceLockGuard(WriteTag, AbstractResource* resource, bool onlyIfLoaded = false, int timeoutMs = -1);
    // Only takes the lock; never loads.
    ResourceLockGuard(TryReadTag, AbstractResource* resource, int timeoutMs = -1);
    ResourceLockGuard(TryWriteTag, AbstractResource* resource, int timeoutMs = -1);
    ResourceLockGuard(ResourceLockGuard&& other) noexcept;
    ResourceLockGuard& operator=(ResourceLockGuard&& other) noexcept;
    ResourceLockGuard(const ResourceLockGuard&) = delete;
    ResourceLockGuard& operator=(const ResourceLockGuard&) = delete;
    ~ResourceLockGuard();

    void swap(ResourceLockGuard& other) noexcept;

    AbstractResource* resource() const { return resource_; }
    State state() const { return state_; }
    bool isLocked() const { return state_ != Unlocked; }

    // Harmless when nothing is held.
    void unlock();
    bool tryLockForRead(int timeoutMs = -1);
    bool tryLockForWrite(int timeoutMs = -1);
    // From read to write. The lock is free for a moment: another thread may change the resource meanwhile.
    bool relockForWrite(int timeoutMs = -1);
    // From write to read, pinned across the gap.
    bool relockForRead(int timeoutMs = -1);
    // Hands the held lock to the returned callable, which unlocks when called; the guard forgets it.
    std::function<void()> release();

private:
    AbstractResource* resource_ = nullptr;
    State state_ = Unlocked;
};

} // namespace Qvx
