// The 1024 x 1024 shape output rendered by the CPU engine on 2 cores (RGBA8), against a plain two-thread loop
// computing the same closed form into the same bytes. Aim: within 3x of the loop.
#include "engines/materialengine/src/TavrelEngine.h"
#include "engines/materialengine/src/TvarWriter.h"
#include "tavrelair/src/EngineBinding.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/GraphState.h"
#include "tavrelair/src/PackageDesc.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Times three things: an engine handle that is given a new hardness, rendered and read back; a
// hand-written loop that fills the same picture on two threads; and a graph that is linked again
// and again through one binding. Set-up stays outside the timed loops, so the figures hold only
// the repeated work. The output size in this graph text is given as powers of two: 10 10 means
// 2^10 = 1024 on each side, and the size in the plain loop has to match it.
const char* const shapeGraph = "tavrel-graph 1\ninput 1 0 hardness 0.5\ninput 2 8 $outputsize 10 10\n"
                               "node disc shape @1\noutput 3 shape image disc 0 1\n";

void BM_EngineShape1024TwoCores(benchmark::State& state)
{
    TavrelContext* context = nullptr;
    tavrelContextInitImpl(&context, nullptr, TAVREL_REQUEST_VERSION, 0);
    std::array<std::uint8_t, 112> hardware {};
    // Sets bytes 6 to 35 and leaves bytes 4 and 5 at zero, one for each of the two cores of this
    // run.
    for (int k = 2; k < 32; ++k)
        hardware[std::size_t(4 + k)] = 1;
    const std::uint64_t budget = (256ull << 20) | 0x4000;
    // Copied bytewise, because a byte array promises no alignment for a 64-bit value; it fills
    // bytes 72 to 79.
    std::memcpy(&hardware[72], &budget, 8);
    TavrelHandle* handle = nullptr;
    tavrelHandleInit(&handle, context, shapeGraph, std::strlen(shapeGraph), hardware.data());
    const std::uint32_t output = 0;
    float hardness = 0.5f;
    for (auto _ : state) {
        // A new value each time: the engine keeps node images, and an unchanged request would be a cache hit.
        hardness = hardness == 0.5f ? 0.5000001f : 0.5f;
        tavrelHandlePushSetInput(handle, 0, 0, 0, &hardness, nullptr);
        tavrelHandlePushOutputs(handle, 0, &output, 1, nullptr);
        tavrelHandleStart(handle, 0);
        TavrelTextureDescriptor descriptor {};
        tavrelHandleGetOutputs(handle, 0, 0, 1, &descriptor);
        benchmark::DoNotOptimize(descriptor.texture.buffer);
        // Each iteration gives back the texture it fetched, so results don't pile up over the run.
        tavrelContextTextureRelease(context, &descriptor);
    }
    // The handle was made from the context, so it is released first.
    tavrelHandleRelease(handle);
    tavrelContextRelease(context);
}
// Wall-clock time, because the default CPU time covers the main thread alone and would miss work
// done on other threads.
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
                // Twice the distance from the centre, so r is about 1 at the middle of an edge and
                // 1.41 in a corner. With hardness 0.5, r = 0.75 gives s = 0.25 / 0.5 = 0.5, stored
                // as lround(127.5) = 128.
                const float r = 2.f * std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
                const float s = r <= hardness ? 1.f : (r >= 1.f ? 0.f : (1.f - r) / (1.f - hardness));
                std::uint8_t* p = &pixels[(std::size_t(y) * size + x) * 4];
                p[0] = p[1] = p[2] = std::uint8_t(std::lround(s * 255.f));
                p[3] = 255;
            }
    };
    for (auto _ : state) {
        // The halves are rows 0 to 511 and 512 to 1023, so the threads never write the same byte
        // and need no lock. The join has to come before the next iteration writes the buffer
        // again.
        std::thread other(rows, 0, size / 2);
        rows(size / 2, size);
        other.join();
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PlainLoopShape1024TwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// Linking an unchanged 10-node graph again through the binding (a new handle that takes the old one's cache).
// Aim: at most 1 ms.
void BM_RelinkUnchanged10NodeGraph(benchmark::State& state)
{
    std::string graph = "tavrel-graph 1\npackage ten\ngraph ten/ten\ninput 1 0 hardness 0.5\n"
                        "input 2 8 $outputsize 8 8\nnode n0 shape @1\n";
    // Chains n1 to n9, each reading the node before it, so the output taken from n9 depends on all
    // ten nodes.
    for (int i = 1; i < 10; ++i)
        graph += "node n" + std::to_string(i) + " levels n" + std::to_string(i - 1) + " 0.1 0.9\n";
    graph += "output 3 out image n9 0 0\n";
    std::string error;
    const std::string bytes = TavrelEngine::writeTvar(graph, error);
    TavrelAir::PackageDesc package(bytes.data(), bytes.size(), TavrelAir::FormatOptions());
    TavrelAir::GraphInstance::SPtr instance = TavrelAir::GraphInstance::create(&package.graphs[0]);
    auto graphState = TavrelAir::Details::GraphState::create(*instance);
    // Lives across the iterations, so only the first link has no earlier handle to take a cache
    // from.
    TavrelAir::Details::EngineBinding binding(TavrelAir::RendererOptions {});
    for (auto _ : state)
        benchmark::DoNotOptimize(binding.link(nullptr, { graphState.get() }));
}
BENCHMARK(BM_RelinkUnchanged10NodeGraph)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
