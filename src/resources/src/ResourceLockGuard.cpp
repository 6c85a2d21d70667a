/*
 * Pairs each content lock taken on a resource with one unlock, using state_ to remember which side
 * is held. The constructors, relocks and public calls acquire through tryLockForRead or
 * tryLockForWrite, which change state_ only after the resource grants the lock. The destructor
 * gives back whatever is still held, unless release has passed that duty to a callable.
 */
#include "resources/src/ResourceLockGuard.h"

#include "resources/src/AbstractResource.h"

#include <utility>

namespace Qvx {

ResourceLockGuard::ResourceLockGuard(ReadTag, AbstractResource* resource, bool onlyIfLoaded, int timeoutMs)
    : resource_(resource)
{
    if (!resource_ || (onlyIfLoaded && !resource_->isLoaded()))
        return;
    // One exit covers two outcomes: no lock within the time, or a read lock on a loaded resource.
    // Otherwise the write lock gets its own wait, so 100 ms can mean two waits of up to 100 ms,
    // and the last step down waits without limit.
    if (!tryLockForRead(timeoutMs) || resource_->isLoaded())
        return;
    unlock();
    if (!tryLockForWrite(timeoutMs))
        return;
    resource_->load();
    relockForRead(-1);
}

ResourceLockGuard::ResourceLockGuard(WriteTag, AbstractResource* resource, bool onlyIfLoaded, int timeoutMs)
    : resource_(resource)
{
    if (!resource_ || (onlyIfLoaded && !resource_->isLoaded()))
        return;
    if (tryLockForWrite(timeoutMs) && !resource_->isLoaded())
        resource_->load();
}

ResourceLockGuard::ResourceLockGuard(TryReadTag, AbstractResource* resource, int timeoutMs)
    : resource_(resource)
{
    tryLockForRead(timeoutMs);
}

ResourceLockGuard::ResourceLockGuard(TryWriteTag, AbstractResource* resource, int timeoutMs)
    : resource_(resource)
{
    tryLockForWrite(timeoutMs);
}

ResourceLockGuard::ResourceLockGuard(ResourceLockGuard&& other) noexcept
    : resource_(std::exchange(other.resource_, nullptr))
    , state_(std::exchange(other.state_, Unlocked))
{
}

// The old lock ends up in `taken` and is released on return; self-assignment swaps the same state
// back.
ResourceLockGuard& ResourceLockGuard::operator=(ResourceLockGuard&& other) noexcept
{
    ResourceLockGuard taken(std::move(other));
    swap(taken);
    return *this;
}

ResourceLockGuard::~ResourceLockGuard()
{
    unlock();
}

void ResourceLockGuard::swap(ResourceLockGuard& other) noexcept
{
    std::swap(resource_, other.resource_);
    std::swap(state_, other.state_);
}

void ResourceLockGuard::unlock()
{
    if (state_ != Unlocked && resource_) {
        resource_->unlock();
        state_ = Unlocked;
    }
}

bool ResourceLockGuard::tryLockForRead(int timeoutMs)
{
    if (state_ != Unlocked || !resource_ || !resource_->tryLockForRead(timeoutMs))
        return false;
    state_ = ReadLocked;
    return true;
}

bool ResourceLockGuard::tryLockForWrite(int timeoutMs)
{
    if (state_ != Unlocked || !resource_ || !resource_->tryLockForWrite(timeoutMs))
        return false;
    state_ = WriteLocked;
    return true;
}

// A timeout returns false with the read lock already gone, so check isLocked after a failure.
bool ResourceLockGuard::relockForWrite(int timeoutMs)
{
    if (state_ != ReadLocked)
        return false;
    unlock();
    return tryLockForWrite(timeoutMs);
}

bool ResourceLockGuard::relockForRead(int timeoutMs)
{
    if (state_ != WriteLocked)
        return false;
    resource_->pin();
    unlock();
    const bool locked = tryLockForRead(timeoutMs);
    resource_->unpin();
    return locked;
}

// The guard forgets the resource as well as the lock. If the callable is never called, the lock
// stays held.
std::function<void()> ResourceLockGuard::release()
{
    if (state_ == Unlocked || !resource_)
        return [] {};
    AbstractResource* resource = std::exchange(resource_, nullptr);
    state_ = Unlocked;
    // Unlocks once, however often it is called.
    return [resource]() mutable {
        if (resource)
            std::exchange(resource, nullptr)->unlock();
    };
}

} // namespace Qvx
