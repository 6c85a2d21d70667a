// The baking samplers as the detail bakers use them: a 2048 x 2048 PF_RGBA8 texture read at 16 M random
// positions by 15 threads at once, bilinear and nearest, each against a plain scalar loop that reads and blends
// the same texels for the same positions (the floor of a sampler: one virtual call and its loads). The aim is
// a sampler within 1.3 x of its loop per sample.
#include "baking/src/BakingSamplers.h"
#include "image/src/PixelFormat.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace Qvx;
using Surfaces::Color4f;

namespace {

constexpr int kSize = 2048;
constexpr std::size_t kSamples = 16u << 20;
constexpr int kThreads = 15;

const Image::Surface& texture()
{
    static const Image::Surface surface = [] {
        Image::Surface s = Image::Surface::allocate(Image::SurfaceDescriptor(kSize, kSize, Image::RGBA8));
        std::uint32_t x = 1;
        for (std::int32_t y = 0; y < kSize; ++y)
            for (std::int64_t i = 0; i < s.rowSize(); ++i) {
                x = x * 1664525u + 1013904223u;
                s.row(y)[i] = std::uint8_t(x >> 24);
            }
        return s;
    }();
    return surface;
}

// Positions in [-0.5, 1.5): the hits of a texture transfer reach past the unit square.
const std::vector<float>& positions()
{
    static const std::vector<float> values = [] {
        std::vector<float> v(2 * kSamples);
        std::uint32_t x = 12345;
        for (float& f : v) {
            x = x * 1664525u + 1013904223u;
            f = float(x >> 8) / 16777216.0f * 2.f - 0.5f;
        }
        return v;
    }();
    return values;
}

// Runs body(first, last) on kThreads threads over the positions; returns the sum of their colours.
template <class Body> void onThreads(Body body)
{
    std::vector<std::thread> threads;
    std::vector<Color4f> sums(kThreads);
    const std::size_t share = kSamples / kThreads;
    for (int t = 0; t < kThreads; ++t) {
        const std::size_t first = share * std::size_t(t);
        const std::size_t last = t + 1 == kThreads ? kSamples : first + share;
        threads.emplace_back([&, t, first, last] { sums[std::size_t(t)] = body(first, last); });
    }
    for (std::thread& thread : threads)
        thread.join();
    benchmark::DoNotOptimize(sums);
}

void sampled(benchmark::State& state, bool bilinear)
{
    const auto sampler = bilinear ? Baking::createBilinearSampler(texture()) : Baking::createNearestSampler(texture());
    const std::vector<float>& uv = positions();
    for (auto _ : state)
        onThreads([&](std::size_t first, std::size_t last) {
            Color4f sum;
            for (std::size_t i = first; i < last; ++i) {
                const Color4f c = sampler->sample(uv[2 * i], uv[2 * i + 1]);
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
                sum.a += c.a;
            }
            return sum;
        });
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSamples));
}

// The same texels straight from the rows: masks for the repeat, the last row as row 0.
inline const std::uint8_t* texel(const Image::Surface& s, std::int32_t x, std::int32_t y)
{
    return s.data() + std::int64_t(~y & (kSize - 1)) * s.pitch() + std::int64_t(x & (kSize - 1)) * 4;
}

inline std::int32_t integerPart(float t)
{
    const auto truncated = std::int32_t(t);
    return std::signbit(t) ? truncated - 1 : truncated;
}

void plainBilinear(benchmark::State& state)
{
    const Image::Surface& s = texture();
    const std::vector<float>& uv = positions();
    const float scale = 1.f / 255.f;
    for (auto _ : state)
        onThreads([&](std::size_t first, std::size_t last) {
            Color4f sum;
            for (std::size_t i = first; i < last; ++i) {
                const float px = uv[2 * i] * float(kSize) - 0.5f;
                const float py = uv[2 * i + 1] * float(kSize) - 0.5f;
                const std::int32_t x0 = integerPart(px);
                const std::int32_t y0 = integerPart(py);
                const float fx = px - float(x0);
                const float fy = py - float(y0);
                const std::uint8_t* t00 = texel(s, x0, y0);
                const std::uint8_t* t10 = texel(s, x0 + 1, y0);
                const std::uint8_t* t01 = texel(s, x0, y0 + 1);
                const std::uint8_t* t11 = texel(s, x0 + 1, y0 + 1);
                float c[4];
                for (int k = 0; k < 4; ++k)
                    c[k] = ((1.f - fx) * (1.f - fy) * float(t00[k]) + fx * (1.f - fy) * float(t10[k])
                               + (1.f - fx) * fy * float(t01[k]) + fx * fy * float(t11[k]))
                        * scale;
                sum.r += c[0];
                sum.g += c[1];
                sum.b += c[2];
                sum.a += c[3];
            }
            return sum;
        });
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSamples));
}

void plainNearest(benchmark::State& state)
{
    const Image::Surface& s = texture();
    const std::vector<float>& uv = positions();
    for (auto _ : state)
        onThreads([&](std::size_t first, std::size_t last) {
            Color4f sum;
            for (std::size_t i = first; i < last; ++i) {
                const std::uint8_t* t
                    = texel(s, integerPart(uv[2 * i] * float(kSize)), integerPart(uv[2 * i + 1] * float(kSize)));
                sum.r += float(t[0]) / 255.f;
                sum.g += float(t[1]) / 255.f;
                sum.b += float(t[2]) / 255.f;
                sum.a += float(t[3]) / 255.f;
            }
            return sum;
        });
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSamples));
}

} // namespace

BENCHMARK_CAPTURE(sampled, bilinear_sampler, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plainBilinear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(sampled, nearest_sampler, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plainNearest)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
