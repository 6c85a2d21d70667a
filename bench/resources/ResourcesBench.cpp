// The resource spine's hot paths: weak-reference locking against std::weak_ptr on 8 threads, one
// over-budget pass of the memory manager among 10,000 loaded resources, and a content lock with its
// use-order bookkeeping against a bare QReadWriteLock pair.
#include "resources/src/MemoryManager.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"

#include <QReadWriteLock>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using namespace Qvx;

// A resource without a payload: loading and unloading only switch the size it reports between
// size_ and 0. The memory manager's accounting can thus be exercised with large figures and no
// matching allocations.
class BenchResource : public AbstractResource
{
public:
    BenchResource(const QString& name, uint64_t size)
        : AbstractResource(name, QByteArray())
        , size_(size)
    {
    }
    void doLoad() override { held_ = size_; }
    void doUnload() override { held_ = 0; }
    uint64_t computeMemorySize() const override { return held_; }
    // The lock is mutable because this const accessor hands out a non-const pointer to it.
    QReadWriteLock* readWriteLock() const override { return &lock_; }
    ResourceMetaData* metaDataStore() override { return nullptr; }
    ResourceUrl fileUrl(const ResourceUrl& hint) const override { return hint; }
    Usages allowedUsages() const override { return TEXTURE; }

private:
    uint64_t size_;
    uint64_t held_ = 0;
    mutable QReadWriteLock lock_;
};

struct Thing
{
    int value = 1;
};

// One owner for the whole process, so all benchmark threads work on the same reference state. The
// deleter does nothing because the object is a static, not a heap allocation.
Owner<Thing>& sharedOwner()
{
    static Thing thing;
    static Owner<Thing> owner(&thing, [](Thing*) {});
    return owner;
}

void BM_WeakRefLockUnlock(benchmark::State& state)
{
    const WeakRef<Thing> weak = sharedOwner().weakRef();
    int sum = 0;
    for (auto _ : state) {
        // The reference is dropped at the end of each iteration, so one pass covers both taking
        // and releasing it. It is used unchecked because the static owner outlives the loop.
        LockedRef<Thing> locked = weak.lock();
        sum += locked->value;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_WeakRefLockUnlock)->Threads(8)->UseRealTime();

void BM_StdWeakPtrLockRelease(benchmark::State& state)
{
    // Static, so the 8 threads share one control block and contend for its counter as they do for
    // the owner above.
    static const auto shared = std::make_shared<Thing>();
    const std::weak_ptr<Thing> weak = shared;
    int sum = 0;
    for (auto _ : state) {
        std::shared_ptr<Thing> locked = weak.lock();
        sum += locked->value;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_StdWeakPtrLockRelease)->Threads(8)->UseRealTime();

// 10,000 loaded resources: 10 large ones at the back of the use order and 9,990 of one byte. The budget
// is chosen so that one pass frees exactly the 10 large ones.
void BM_OverBudgetPass(benchmark::State& state)
{
    // Declared before the owners, so the resources are released while the registry still exists.
    ResourcesManager_ registry;
    MemoryManager& memory = *registry.memoryManager();
    constexpr uint64_t kLarge = 100000;
    std::vector<Owner<AbstractResource>> owners;
    std::vector<BenchResource*> large, small;
    // The largest signed 64-bit value, which keeps the setup from ever going over budget.
    memory.setBudget(~0ull >> 1);
    // The large resources are only created here; each timed iteration loads them anew, since the
    // pass before it has unloaded them.
    for (int i = 0; i < 10; ++i) {
        large.push_back(new BenchResource(QStringLiteral("large%1").arg(i), kLarge));
        owners.emplace_back(ownResource<AbstractResource>(large.back()));
    }
    for (int i = 0; i < 9990; ++i) {
        small.push_back(new BenchResource(QStringLiteral("small%1").arg(i), 1));
        owners.emplace_back(ownResource<AbstractResource>(small.back()));
        small.back()->load();
    }
    // total 1,009,990; budget 75,000 frees 1,009,990 - 60,000 = 949,990: the ten large ones.
    for (auto _ : state) {
        state.PauseTiming();
        memory.setBudget(~0ull >> 1);
        for (BenchResource* resource : large)
            resource->load();
        // Touching every small resource after the large ones were loaded leaves the large ones
        // least recently used, hence first to go.
        for (BenchResource* resource : small)
            memory.onResourceTouched(resource->selfReference());
        state.ResumeTiming();
        // The timed step. With nine large ones gone 109,990 bytes remain, still over budget; the
        // tenth brings it down to the 9,990 of the small ones.
        memory.setBudget(75000);
        state.PauseTiming();
        // Read straight after setBudget, so the pass must have finished by the time that call
        // returns. The check itself is not timed.
        if (large.front()->isLoaded() || !small.front()->isLoaded())
            state.SkipWithError("the pass did not unload the ten large resources");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OverBudgetPass)->Unit(benchmark::kMillisecond);

void BM_ResourceLockWithBookkeeping(benchmark::State& state)
{
    ResourcesManager_ registry;
    std::vector<Owner<AbstractResource>> owners;
    std::vector<BenchResource*> resources;
    for (int i = 0; i < 10000; ++i) {
        resources.push_back(new BenchResource(QStringLiteral("r%1").arg(i), 1));
        owners.emplace_back(ownResource<AbstractResource>(resources.back()));
        resources.back()->load();
    }
    size_t next = 0;
    for (auto _ : state) {
        BenchResource* resource = resources[next];
        // 7919 shares no factor with 10,000, so the walk 0, 7919, 5838, 3757 and so on visits each
        // resource once before repeating, and successive locks hit distant entries.
        next = (next + 7919) % resources.size();
        resource->tryLockForRead();
        resource->unlock();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResourceLockWithBookkeeping);

void BM_BareReadWriteLockPair(benchmark::State& state)
{
    // Held by pointer because a QReadWriteLock can be neither copied nor moved.
    std::vector<std::unique_ptr<QReadWriteLock>> locks;
    for (int i = 0; i < 10000; ++i)
        locks.push_back(std::make_unique<QReadWriteLock>());
    size_t next = 0;
    for (auto _ : state) {
        QReadWriteLock* lock = locks[next].get();
        // The same stride over the same number of locks as above, so the two benchmarks differ in
        // the bookkeeping and not in the access pattern.
        next = (next + 7919) % locks.size();
        lock->lockForRead();
        lock->unlock();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareReadWriteLockPair);

} // namespace

BENCHMARK_MAIN();
