// Surface churn: createSurface, the last release and touchSurface over 10,000 live surfaces (aim: at most
// 50 ns an operation and no allocation after warm-up), against a std::list splice of the same count.
#include "../common/AllocationCounter.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"

#include <benchmark/benchmark.h>
#include <list>
#include <random>
#include <vector>

using namespace Qvx::PaintEngine;

namespace {

constexpr size_t kSurfaces = 10000;

void BM_SurfaceChurn(benchmark::State& state)
{
    EngineSurfacePool pool(nullptr, uint64_t(1) << 30, nullptr);
    std::vector<EngineSurfaceRef> live;
    live.reserve(kSurfaces);
    for (size_t i = 0; i < kSurfaces; ++i)
        live.push_back(pool.createSurface());
    std::mt19937 rng(3);
    std::vector<uint32_t> picks(4096);
    for (uint32_t& p : picks)
        p = uint32_t(rng() % kSurfaces);
    // Warm-up: one round of recycling fills the free list.
    for (size_t i = 0; i < kSurfaces; ++i)
        live[i] = pool.createSurface();
    const long long before = Qvx::Bench::allocationCount();
    size_t k = 0;
    for (auto _ : state) {
        const uint32_t i = picks[k++ & 4095];
        live[i].reset(); // the last release: back to the free list
        live[i] = pool.createSurface(); // reused first in, first out
        pool.touchSurface(live[picks[(k + 7) & 4095]].get());
    }
    state.counters["allocations"] = double(Qvx::Bench::allocationCount() - before);
    state.SetItemsProcessed(int64_t(state.iterations()) * 3);
}

void BM_ListSplice(benchmark::State& state)
{
    std::list<int> used(kSurfaces, 0);
    std::list<int> freeList;
    std::vector<std::list<int>::iterator> nodes;
    for (auto it = used.begin(); it != used.end(); ++it)
        nodes.push_back(it);
    std::mt19937 rng(3);
    std::vector<uint32_t> picks(4096);
    for (uint32_t& p : picks)
        p = uint32_t(rng() % kSurfaces);
    size_t k = 0;
    for (auto _ : state) {
        const uint32_t i = picks[k++ & 4095];
        freeList.splice(freeList.end(), used, nodes[i]);
        used.splice(used.begin(), freeList, freeList.begin());
        used.splice(used.begin(), used, nodes[picks[(k + 7) & 4095]]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 3);
}

} // namespace

BENCHMARK(BM_SurfaceChurn);
BENCHMARK(BM_ListSplice);
BENCHMARK_MAIN();
