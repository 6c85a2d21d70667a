// Stamp-page churn: acquire and release of UV pages against an aligned allocation and free of the same block
// size (aim: at most 1.2 times as long).
#include "paintengine/src/strokes/EngineStampPagePool.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

using namespace Qvx::PaintEngine;

namespace {

constexpr int kLive = 64;

void BM_StampPageAcquireRelease(benchmark::State& state)
{
    EngineStampPagePool pool(nullptr, kStampItemUVBytes, uint64_t(1) << 30);
    EngineStampPageListBase list(&pool);
    std::vector<EngineStampPageHead*> live;
    for (int i = 0; i < kLive; ++i)
        live.push_back(pool.acquire());
    size_t k = 0;
    for (auto _ : state) {
        EngineStampPageHead*& slot = live[k++ % kLive];
        pool.release(slot);
        slot = pool.acquire();
        benchmark::DoNotOptimize(slot);
    }
    for (EngineStampPageHead* page : live)
        pool.release(page);
}

void BM_AlignedAllocFree(benchmark::State& state)
{
    const size_t bytes = kStampItemUVBytes * kStampsPerPage + sizeof(EngineStampPageHead);
    std::vector<void*> live;
    for (int i = 0; i < kLive; ++i)
        live.push_back(std::aligned_alloc(16, bytes));
    size_t k = 0;
    for (auto _ : state) {
        void*& slot = live[k++ % kLive];
        std::free(slot);
        slot = std::aligned_alloc(16, bytes);
        benchmark::DoNotOptimize(slot);
    }
    for (void* p : live)
        std::free(p);
}

// Over the limit with a full list: every request evicts the oldest page and reuses it.
void BM_StampPageEvictingAcquire(benchmark::State& state)
{
    EngineStampPagePool pool(nullptr, kStampItemUVBytes, kLive * kStampItemUVBytes * kStampsPerPage);
    EngineStampPageListBase list(&pool);
    for (int i = 0; i < kLive; ++i)
        list.appendPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.appendPage());
}

} // namespace

BENCHMARK(BM_StampPageAcquireRelease);
BENCHMARK(BM_AlignedAllocFree);
BENCHMARK(BM_StampPageEvictingAcquire);
