// The 1024 x 1024 shape output rendered by the CPU engine on 2 cores (RGBA8), against a plain two-thread loop
// computing the same closed form into the same bytes. Aim: within 3x of the loop.
#include "engines/materialengine/src/TavrelEngine.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const shapeGraph = "tavrel-graph 1\ninput 1 0 hardness 0.5\ninput 2 8 $outputsize 10 10\n"
                               "node disc shape @1\noutput 3 shape image disc 0 1\n";

void BM_EngineShape1024TwoCores(benchmark::State& state)
{
    TavrelContext* context = nullptr;
    tavrelContextInitImpl(&context, nullptr, TAVREL_REQUEST_VERSION, 0);
    std::array<std::uint8_t, 112> hardware {};
    for (int k = 2; k < 32; ++k)
        hardware[std::size_t(4 + k)] = 1;
    const std::uint64_t budget = (256ull << 20) | 0x4000;
    std::memcpy(&hardware[72], &budget, 8);
    TavrelHandle* handle = nullptr;
    tavrelHandleInit(&handle, context, shapeGraph, std::strlen(shapeGraph), hardware.data());
    const std::uint32_t output = 0;
    for (auto _ : state) {
        tavrelHandlePushOutputs(handle, 0, &output, 1, nullptr);
        tavrelHandleStart(handle, 0);
        TavrelTextureDescriptor descriptor {};
        tavrelHandleGetOutputs(handle, 0, 0, 1, &descriptor);
        benchmark::DoNotOptimize(descriptor.texture.buffer);
        tavrelContextTextureRelease(context, &descriptor);
    }
    tavrelHandleRelease(handle);
    tavrelContextRelease(context);
}
BENCHMARK(BM_EngineShape1024TwoCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainLoopShape1024TwoThreads(benchmark::State& state)
{
    constexpr int size = 1024;
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * 4);
    const float hardness = 0.5f;
    const auto rows = [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            for (int x = 0; x < size; ++x) {
                const float u = (float(x) + 0.5f) / size, v = (float(y) + 0.5f) / size;
                const float r = 2.f * std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
                const float s = r <= hardness ? 1.f : (r >= 1.f ? 0.f : (1.f - r) / (1.f - hardness));
                std::uint8_t* p = &pixels[(std::size_t(y) * size + x) * 4];
                p[0] = p[1] = p[2] = std::uint8_t(std::lround(s * 255.f));
                p[3] = 255;
            }
    };
    for (auto _ : state) {
        std::thread other(rows, 0, size / 2);
        rows(size / 2, size);
        other.join();
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PlainLoopShape1024TwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
