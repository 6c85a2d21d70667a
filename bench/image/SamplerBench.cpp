// Nearest sampler reads at random positions of a square surface, one thread, against a hand-written loop that
// reads and converts the same texels in the same order: the memory access and the conversion bound both. The
// 2048 x 2048 runs are the aim's; the 256 x 256 ones keep the surface in the core's cache, so that they show
// the cost of a read itself.
#include "image/src/PixelFormat.h"
#include "image/src/Surface.h"
#include "image/src/SurfaceSamplers.h"
#include "utils/src/Half.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Qvx::Image;
using Qvx::Surfaces::Color4f;

namespace {

constexpr std::size_t kReads = 1u << 20;

Surface randomSurface(PixelFormat format, std::int32_t size)
{
    Surface s = Surface::allocate(SurfaceDescriptor(size, size, format));
    std::uint32_t x = 1;
    const auto bytes = static_cast<std::size_t>(s.rowSize()) * static_cast<std::size_t>(size);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        x = x * 1664525u + 1013904223u;
        // Halves of colours in [0, 1), as a texture holds (random bits would be one subnormal in 32, each a
        // slow multiply); any bytes for the 8-bit surface.
        const auto word = Qvx::floatToHalf(static_cast<float>(x >> 8) / 16777216.0f);
        std::memcpy(s.data() + i, &word, 2);
    }
    return s;
}

// Positions in [0, 1), the same for every run.
const std::vector<float>& positions()
{
    static const std::vector<float> values = [] {
        std::vector<float> v(2 * kReads);
        std::uint32_t x = 12345;
        for (float& f : v) {
            x = x * 1664525u + 1013904223u;
            f = static_cast<float>(x >> 8) / 16777216.0f;
        }
        return v;
    }();
    return values;
}

void samplerBench(benchmark::State& state, PixelFormat format)
{
    const Surface surface = randomSurface(format, static_cast<std::int32_t>(state.range(0)));
    const auto sampler = Qvx::Surfaces::createSampler(surface);
    const std::vector<float>& uv = positions();
    for (auto _ : state) {
        // One sum per channel: a single chain of four adds per read would be the bound instead of the reads.
        Color4f sum;
        for (std::size_t i = 0; i < kReads; ++i) {
            const Color4f c = sampler->sample(uv[2 * i], uv[2 * i + 1]);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
            sum.a += c.a;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kReads));
}

float convert(std::uint8_t v)
{
    return static_cast<float>(v) / 255.f;
}
float convert(std::uint16_t v)
{
    return Qvx::halfToFloat(v);
}

// The same texels read straight from the rows, with the same conversion.
template <typename Component> void handLoopBench(benchmark::State& state, PixelFormat format)
{
    const auto size = static_cast<std::int32_t>(state.range(0));
    const Surface surface = randomSurface(format, size);
    const std::vector<float>& uv = positions();
    const std::uint8_t* data = surface.data();
    const std::int64_t pitch = surface.pitch();
    for (auto _ : state) {
        Color4f sum;
        for (std::size_t i = 0; i < kReads; ++i) {
            const auto x = static_cast<std::int64_t>(std::floor(uv[2 * i] * float(size)));
            const auto y = static_cast<std::int64_t>(std::floor(uv[2 * i + 1] * float(size)));
            Component p[4];
            std::memcpy(p, data + (size - 1 - y) * pitch + x * std::int64_t(sizeof p), sizeof p);
            sum.r += convert(p[0]);
            sum.g += convert(p[1]);
            sum.b += convert(p[2]);
            sum.a += convert(p[3]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kReads));
}

// The floor: one byte of each of the same texels, no conversion.
void bareReadBench(benchmark::State& state, PixelFormat format)
{
    const auto size = static_cast<std::int32_t>(state.range(0));
    const Surface surface = randomSurface(format, size);
    const std::vector<float>& uv = positions();
    const std::uint8_t* data = surface.data();
    const std::int64_t pitch = surface.pitch();
    const std::int64_t pixel = bytesPerPixel(format);
    for (auto _ : state) {
        unsigned sum = 0;
        for (std::size_t i = 0; i < kReads; ++i) {
            const auto x = static_cast<std::int64_t>(uv[2 * i] * float(size));
            const auto y = static_cast<std::int64_t>(uv[2 * i + 1] * float(size));
            sum += data[(size - 1 - y) * pitch + x * pixel];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kReads));
}

void handLoopRGBA8(benchmark::State& state)
{
    handLoopBench<std::uint8_t>(state, RGBA8);
}
void handLoopRGBA16F(benchmark::State& state)
{
    handLoopBench<std::uint16_t>(state, RGBA16F);
}

} // namespace

BENCHMARK_CAPTURE(samplerBench, sample_RGBA8, RGBA8)->Arg(2048)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(handLoopRGBA8)->Arg(2048)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bareReadBench, bare_read_RGBA8, RGBA8)->Arg(2048)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(samplerBench, sample_RGBA16F, RGBA16F)->Arg(2048)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(handLoopRGBA16F)->Arg(2048)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bareReadBench, bare_read_RGBA16F, RGBA16F)->Arg(2048)->Arg(256)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
