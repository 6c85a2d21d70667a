/*
 * Keeps pointers to loaded resources in order of last use and unloads from the stale end of that
 * list when their summed sizes exceed the budget. The slots turn a weak reference into a short
 * lock before they put a pointer in the list or take one out. Loads, changed budgets and explicit
 * checks then run an eviction pass over the list. Code that needs both mutexes takes the eviction
 * mutex first, and a call made from inside a pass on its own thread skips that mutex, because the
 * thread already holds it.
 */
#include "resources/src/MemoryManager.h"

#include "resources/src/ResourceLockGuard.h"

#include <QThread>
#include <atomic>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <mutex>
#include <vector>

namespace Qvx {

namespace {
namespace bmi = boost::multi_index;

// Most recently used first; constant-time move to front and removal by pointer.
using UseList = bmi::multi_index_container<AbstractResource*,
    bmi::indexed_by<bmi::sequenced<>, bmi::hashed_unique<bmi::identity<AbstractResource*>>>>;
} // namespace

struct MemoryManager::Impl_
{
    UseList useList;
    uint64_t budget = 0;
    mutable std::mutex listMutex;
    std::mutex evictionMutex;
    // The thread running a pass, so that slots it re-enters do not start a second one.
    std::atomic<QThread*> passThread { nullptr };

    // Inserts a resource it does not find, so callers must make sure it is loaded. The caller
    // holds the list mutex.
    void touch(AbstractResource* resource)
    {
        auto& byPointer = useList.get<1>();
        if (!useList.empty() && useList.front() == resource)
            return;
        auto found = byPointer.find(resource);
        if (found == byPointer.end()) {
            useList.push_front(resource);
            return;
        }
        // The hashed index finds the element, and `project<0>` turns that position into one of the
        // sequence, which `relocate` needs; no element is copied or freed.
        useList.relocate(useList.begin(), useList.project<0>(found));
    }

    // Erasing by key does nothing when the pointer is absent, so an unload followed by `forget` is
    // harmless.
    void remove(AbstractResource* resource) { useList.get<1>().erase(resource); }

    // Runs with both mutexes held (eviction first); releases the list mutex before it unloads anything.
    void evictIfNeeded(std::unique_lock<std::mutex>& list)
    {
        uint64_t total = 0;
        for (AbstractResource* resource : useList)
            total += resource->memorySize();
        if (total <= budget)
            return;
        // With a budget of 1000 and a total of 1100, this is 1100 - 800 = 300. Freeing below the
        // budget itself leaves room, so that the next small load does not start another pass.
        const uint64_t toFree = total - budget * 4 / 5;
        std::vector<AbstractResource*> candidates;
        uint64_t freed = 0;
        // Walks from the least recently used end and stops once the collected sizes reach the
        // goal; pinned resources count in the total but are passed over.
        for (auto it = useList.rbegin(); it != useList.rend() && freed < toFree; ++it) {
            AbstractResource* resource = *it;
            if (resource->pinCount() != 0)
                continue;
            candidates.push_back(resource);
            freed += resource->memorySize();
        }
        if (candidates.empty())
            return;
        // A slot re-entered on this thread during an unload takes the list mutex, which is not
        // recursive, so it must be free by now. The eviction mutex stays held and makes `forget`
        // on other threads wait, which keeps the candidates valid.
        list.unlock();
        passThread.store(QThread::currentThread());
        for (AbstractResource* resource : candidates) {
            ResourceLockGuard guard(ResourceLockGuard::Write, resource, true, 0);
            // A candidate that could not be locked stays loaded and is not replaced by another, so
            // a pass may free less than planned.
            if (guard.isLocked())
                resource->unload();
        }
        passThread.store(nullptr);
    }

    // Another thread reads either null or a pointer that is not its own, so the answer is right
    // for the calling thread without a mutex.
    bool insidePass() const { return passThread.load() == QThread::currentThread(); }
};

MemoryManager::MemoryManager(uint64_t budgetBytes)
    : impl_(std::make_unique<Impl_>())
{
    impl_->budget = budgetBytes;
}

MemoryManager::~MemoryManager() = default;

uint64_t MemoryManager::budget() const
{
    std::lock_guard<std::mutex> list(impl_->listMutex);
    return impl_->budget;
}

void MemoryManager::setBudget(uint64_t bytes)
{
    std::unique_lock<std::mutex> eviction(impl_->evictionMutex, std::defer_lock);
    // Inside a pass the new budget is only stored; the running pass keeps the goal it has already
    // computed.
    if (!impl_->insidePass())
        eviction.lock();
    std::unique_lock<std::mutex> list(impl_->listMutex);
    if (bytes == impl_->budget)
        return;
    impl_->budget = bytes;
    if (eviction.owns_lock())
        impl_->evictIfNeeded(list);
}

void MemoryManager::forget(AbstractResource* resource)
{
    std::unique_lock<std::mutex> eviction(impl_->evictionMutex, std::defer_lock);
    // A resource released from inside a pass of this very thread (a kind that drops an owner while it
    // unloads) must not wait for the pass it is part of.
    if (!impl_->insidePass())
        eviction.lock();
    std::lock_guard<std::mutex> list(impl_->listMutex);
    impl_->remove(resource);
}

void MemoryManager::checkBudget()
{
    if (impl_->insidePass())
        return;
    std::lock_guard<std::mutex> eviction(impl_->evictionMutex);
    std::unique_lock<std::mutex> list(impl_->listMutex);
    impl_->evictIfNeeded(list);
}

QList<AbstractResource*> MemoryManager::resourcesInUseOrder() const
{
    // The copy holds bare pointers and no locks, so it does not keep the resources alive once this
    // returns.
    std::lock_guard<std::mutex> list(impl_->listMutex);
    return QList<AbstractResource*>(impl_->useList.begin(), impl_->useList.end());
}

uint64_t MemoryManager::loadedMemorySize() const
{
    std::lock_guard<std::mutex> list(impl_->listMutex);
    uint64_t total = 0;
    for (AbstractResource* resource : impl_->useList)
        total += resource->memorySize();
    return total;
}

void MemoryManager::onResourceLoaded(const WeakResourcePtr& resource)
{
    if (resource.isNull() || resource.isReleased())
        return;
    std::unique_lock<std::mutex> eviction(impl_->evictionMutex, std::defer_lock);
    const bool mayEvict = !impl_->insidePass();
    if (mayEvict)
        eviction.lock();
    std::unique_lock<std::mutex> list(impl_->listMutex);
    // While this lock is held the owner cannot run its release function, so the pointer entering
    // the list is alive. It is held through the pass as well.
    LockedRef<AbstractResource> locked = resource.lock();
    if (!locked)
        return;
    impl_->touch(locked.get());
    if (mayEvict)
        impl_->evictIfNeeded(list);
}

void MemoryManager::onResourceUnloaded(const WeakResourcePtr& resource)
{
    if (resource.isNull() || resource.isReleased())
        return;
    std::lock_guard<std::mutex> list(impl_->listMutex);
    LockedRef<AbstractResource> locked = resource.lock();
    if (locked)
        impl_->remove(locked.get());
}

void MemoryManager::onResourceTouched(const WeakResourcePtr& resource)
{
    // The hot path of every content lock: the lock below already refuses null and released references.
    std::lock_guard<std::mutex> list(impl_->listMutex);
    LockedRef<AbstractResource> locked = resource.lock();
    // Without the `isLoaded` test, a touch handled after an unload would put the resource back in
    // the list.
    if (locked && locked->isLoaded())
        impl_->touch(locked.get());
}

uint64_t memoryBudgetForPhysicalMemory(uint64_t physicalBytes)
{
    constexpr uint64_t kGiB = 1073741824ull;
    // Both branches meet at 8 GiB, where the shift gives 1 GiB; 32 GiB gives 4 GiB.
    return physicalBytes < 8 * kGiB ? kGiB : physicalBytes >> 3;
}

} // namespace Qvx
