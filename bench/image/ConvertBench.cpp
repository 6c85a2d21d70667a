// Pixel-format conversion of a 4096 x 4096 surface, vectorised against scalar, with a memcpy of the
// destination's bytes as the ceiling.
#include "image/src/PixelConversion.h"

#include <benchmark/benchmark.h>
#include <cstring>

using namespace Qvx::Image;

namespace {

// Measures how fast whole surfaces change pixel format. Each run fills a source with repeatable
// pseudo-random values, then converts it into one destination again and again, with the vector
// code either allowed or masked off. The mask is process-wide state, so a run sets it before its
// loop and opens it again afterwards. The memcpy runs move as many bytes as the conversion writes,
// which gives its upper bound.
constexpr std::int32_t kSize = 4096;

Surface sourceSurface(PixelFormat format)
{
    Surface s = Surface::allocate(SurfaceDescriptor(kSize, kSize, format));
    std::uint32_t x = 1;
    // The fill goes straight on from data() without stepping by pitch, so it counts on rows that
    // follow each other without padding.
    const auto bytes = static_cast<std::size_t>(s.rowSize()) * kSize;
    // Float components need real values, as random bits would include NaNs, infinities and
    // subnormals. The top 24 bits over 2^24 give an exact float in [0, 1): 0x80000000 becomes 0.5.
    // For integer components every byte pattern is a valid value.
    if (componentType(format) == LUM32F) {
        auto* f = reinterpret_cast<float*>(s.data());
        for (std::size_t i = 0; i < bytes / 4; ++i) {
            x = x * 1664525u + 1013904223u;
            f[i] = static_cast<float>(x >> 8) / 16777216.0f;
        }
    } else {
        for (std::size_t i = 0; i < bytes; ++i) {
            x = x * 1664525u + 1013904223u;
            s.data()[i] = static_cast<std::uint8_t>(x >> 24);
        }
    }
    return s;
}

void convertBench(benchmark::State& state, PixelFormat from, PixelFormat to, bool vector)
{
    const Surface source = sourceSurface(from);
    Surface destination = Surface::allocate(SurfaceDescriptor(kSize, kSize, to));
    // Zero masks off every vector feature, which leaves the scalar path; all ones allows whatever
    // the processor offers.
    setVectorFeatureMask(vector ? 0xFFFFFFFFu : 0u);
    for (auto _ : state) {
        convertPixels(source, destination);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    setVectorFeatureMask(0xFFFFFFFFu);
    // Counts destination bytes only. RGBA8 to RGBA32F therefore reports 256 MiB a pass, although
    // it reads just 64 MiB.
    state.SetBytesProcessed(state.iterations() * destination.rowSize() * kSize);
}

void memcpyBench(benchmark::State& state, PixelFormat to)
{
    const Surface source = sourceSurface(to);
    Surface destination = Surface::allocate(SurfaceDescriptor(kSize, kSize, to));
    const auto bytes = static_cast<std::size_t>(destination.rowSize()) * kSize;
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

} // namespace

BENCHMARK_CAPTURE(convertBench, RGBA8_to_RGBA32F_vector, RGBA8, RGBA32F, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertBench, RGBA8_to_RGBA32F_scalar, RGBA8, RGBA32F, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memcpyBench, memcpy_RGBA32F, RGBA32F)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertBench, RGBA32F_to_RGBA8_vector, RGBA32F, RGBA8, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertBench, RGBA32F_to_RGBA8_scalar, RGBA32F, RGBA8, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertBench, RGBA16_to_RGBA8_vector, RGBA16, RGBA8, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(convertBench, RGBA16_to_RGBA8_scalar, RGBA16, RGBA8, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memcpyBench, memcpy_RGBA8, RGBA8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
