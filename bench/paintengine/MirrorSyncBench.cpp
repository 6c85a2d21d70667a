// Child-list synchronisation of 10,000 children after one of them moved, against two sorts of the 10,000 uids
// (aim: at most 3 times as long, and no mirror made or removed, so no registry call).
#include "data/src/DataPointerArray.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/core/EngineObjectContext.h"
#include "paintengine/src/core/EngineObjectHollow.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/mirrors/EngineChildSync.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

using namespace Qvx::PaintEngine;
using namespace Qvx::PaintData;

namespace {

// Large enough for the cost per child to dominate, and used by both benchmarks, so the list sync
// and the sorts handle the same number of uids.
constexpr std::size_t kChildren = 10000;

struct Counts
{
    long long made = 0;
    long long destroyed = 0;
};
// The factory constructs the mirrors, so they count into a global rather than into something the
// benchmark passes them. It is never reset: a reader copies it first and reports the difference.
Counts gCounts;

class CountingMirror : public EngineObjectHollow
{
public:
    CountingMirror(EngineObjectBase* parent, DataObjectBase* snapshot)
        : EngineObjectHollow(parent, snapshot)
    {
        ++gCounts.made;
    }
    ~CountingMirror() override { ++gCounts.destroyed; }
};

std::vector<uint64_t> randomUids()
{
    // The fixed seed makes each call return the same sequence, so both benchmarks work on
    // identical uids.
    std::mt19937_64 rng(11);
    std::vector<uint64_t> uids(kChildren);
    // Setting the lowest bit keeps a uid from being zero: a draw of 0 becomes 1, a draw of 6
    // becomes 7.
    for (uint64_t& u : uids)
        u = rng() | 1;
    return uids;
}

DataPointerArray<DataLayerBase> arrayOf(const std::vector<uint64_t>& uids)
{
    DataPointerArray<DataLayerBase> array;
    for (uint64_t u : uids) {
        auto layer = std::make_unique<DataLayerColor>();
        layer->uid = u;
        array.pushBack(std::move(layer));
    }
    return array;
}

void BM_SyncChildListOneMoved(benchmark::State& state)
{
    std::vector<uint64_t> uids = randomUids();
    const DataPointerArray<DataLayerBase> before = arrayOf(uids);
    // The element at index 100 lands at index 8999, those at 101 to 8999 each step back by one,
    // and the rest stay where they are.
    std::rotate(uids.begin() + 100, uids.begin() + 101, uids.begin() + 9000); // one child moved far down
    const DataPointerArray<DataLayerBase> after = arrayOf(uids);

    EngineObjectRegistry registry;
    EngineFactory factory;
    factory.registerType<DataObjectBase, CountingMirror>();
    EngineObjectContext context;
    context.registry = &registry;
    context.factory = &factory;
    DataStackLayers ownerData;
    ownerData.uid = 1;
    EngineObjectHollow owner(nullptr, &ownerData);
    EngineChildList<EngineObjectBase> list;
    // The first sync fills the empty list and creates the mirrors, so it stays outside the timed
    // loop.
    syncChildList(list, before, &owner, context);

    // Copied after the filling sync, so that its creations do not appear in the counters.
    const Counts start = gCounts;
    bool flip = false;
    for (auto _ : state) {
        // The list matches "before" at the start, so the loop begins with "after" and alternates.
        // Syncing the same array twice in a row would leave no child to move.
        syncChildList(list, flip ? before : after, &owner, context);
        flip = !flip;
        benchmark::ClobberMemory();
    }
    state.counters["made"] = double(gCounts.made - start.made);
    state.counters["removed"] = double(gCounts.destroyed - start.destroyed);
    // The counters have been read by now, so this teardown does not show in them. Each mirror
    // leaves the registry while it still exists; the list frees it afterwards.
    for (auto& mirror : list)
        registry.removeSubtree(mirror.get(), context);
    list.clear();
}

void BM_TwoSortsOfTheUids(benchmark::State& state)
{
    std::vector<uint64_t> documentOrder = randomUids();
    std::vector<uint64_t> listOrder = documentOrder;
    std::rotate(documentOrder.begin() + 100, documentOrder.begin() + 101, documentOrder.begin() + 9000);
    std::vector<uint64_t> a;
    std::vector<uint64_t> b;
    for (auto _ : state) {
        // Sorting works in place, so both vectors are refilled each time; otherwise all iterations
        // after the first would sort sorted data. The copies are part of the measured time.
        a = documentOrder;
        b = listOrder;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
}

} // namespace

BENCHMARK(BM_SyncChildListOneMoved)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoSortsOfTheUids)->Unit(benchmark::kMicrosecond);
