// The uniformity test of an all-zero 8192 x 8192 LUM8 surface (the worst case: every sample is read) against a
// memcmp of its bytes with a zero block of the same size, the memory floor.
#include "image/src/SurfaceUniformity.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

using namespace Qvx::Image;

namespace {

constexpr std::int32_t kSize = 8192;

Surface zeros()
{
    Surface surface = Surface::allocate(SurfaceDescriptor(kSize, kSize, LUM8));
    std::memset(surface.data(), 0, std::size_t(kSize) * kSize);
    return surface;
}

void BM_IsUniform(benchmark::State& state)
{
    const Surface surface = zeros();
    for (auto _ : state)
        benchmark::DoNotOptimize(Qvx::Surfaces::isUniform(surface, 0.f));
    state.SetBytesProcessed(state.iterations() * std::int64_t(kSize) * kSize);
}
BENCHMARK(BM_IsUniform)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcmpFloor(benchmark::State& state)
{
    const Surface surface = zeros();
    const std::vector<std::uint8_t> block(std::size_t(kSize) * kSize, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memcmp(surface.data(), block.data(), block.size()));
    state.SetBytesProcessed(state.iterations() * std::int64_t(kSize) * kSize);
}
BENCHMARK(BM_MemcmpFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
