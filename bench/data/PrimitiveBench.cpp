#include "data/src/Primitive.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

using namespace Qvx;
using namespace Qvx::PaintData;

// Typed read and in-place write of a Float primitive: the path of every member read and write.
static void BM_PrimitiveFloatReadWrite(benchmark::State& state)
{
    Primitive p(1.f);
    float field = 0.f;
    for (auto _ : state) {
        float& v = p.floatValue();
        v += 1.f;
        benchmark::DoNotOptimize(p.writeTo(&field));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrimitiveFloatReadWrite);

// Copying a Matrix4 primitive takes and gives back a pool node...
static void BM_PrimitiveMatrix4Copy(benchmark::State& state)
{
    const Primitive source(Matrix4(Matrix4::Identity()));
    for (auto _ : state) {
        Primitive copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrimitiveMatrix4Copy);

// ...against the same 64 bytes through malloc and free.
static void BM_Matrix4MallocFree(benchmark::State& state)
{
    const Matrix4 source = Matrix4::Identity();
    for (auto _ : state) {
        void* block = std::malloc(sizeof(Matrix4));
        std::memcpy(block, source.data(), sizeof(Matrix4));
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Matrix4MallocFree);
BENCHMARK_MAIN();
