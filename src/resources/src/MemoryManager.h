#pragma once

#include "resources/src/AbstractResource.h"

#include <QObject>
#include <cstdint>
#include <memory>

namespace Qvx {

// Keeps the memory held by loaded resources under a byte budget. It follows every load, unload and lock
// of the registered resources (their `loaded`, `unloaded` and `touched` signals), keeps the loaded ones in
// order of last use and, when a load pushes the total over the budget, unloads the least recently used
// unpinned ones until the total is back to four fifths of the budget. A resource locked by someone else at
// that moment is skipped, never waited for.
//
// Threads: the slots run on the manager's thread (the "Loading Thread"); `forget` on any thread, inside
// the registry's write lock; `setBudget` on the caller's thread. Two mutexes: the eviction mutex (a pass,
// and `forget` waiting for one) is always taken before the list mutex (the use list and the budget), and
// the list mutex is never held while a pass locks or unloads a resource. A resource collected by a pass
// is therefore not deleted before the pass ends. Never call the registry while holding either.
class MemoryManager : public QObject
{
    Q_OBJECT

public:
    explicit MemoryManager(uint64_t budgetBytes);
    ~MemoryManager() override;

    uint64_t budget() const;
    // A different value is stored and checked at once, on the caller's thread.
    void setBudget(uint64_t bytes);
    // Removes the resource from the use list, after any running pass.
    void forget(AbstractResource* resource);
    void checkBudget();

    // The use list, most recently used first (for tests and the memory views).
    QList<AbstractResource*> resourcesInUseOrder() const;
    uint64_t loadedMemorySize() const;

public slots:
    void onResourceLoaded(const WeakResourcePtr& resource);
    void onResourceUnloaded(const WeakResourcePtr& resource);
    void onResourceTouched(const WeakResourcePtr& resource);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The budget start-up gives the manager: 1 GiB below 8 GiB of physical memory, else an eighth of it.
uint64_t memoryBudgetForPhysicalMemory(uint64_t physicalBytes);

} // namespace Qvx
