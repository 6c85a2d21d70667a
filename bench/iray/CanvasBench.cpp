// Filling the render outputs pixel by pixel through their tiles, as the renderer does each step, beside a plain
// loop storing the same values into the same memory (memory bandwidth is the floor); and the render target's
// unchanged `setCanvases`, which must allocate nothing.

#include "iray/src/IRayRenderTarget.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {

// Measures writing pixels through the tile interface against direct stores into a canvas, and
// checks that repeating setCanvases with equal arguments leaves the heap alone. For the check, the
// global operator new is replaced for the whole program and raises this counter, which is atomic
// because any thread may allocate. Both kinds of fill take their values from the same function, so
// the difference between them is the cost of going through the tile.
std::atomic<std::uint64_t> allocations { 0 };

} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    // malloc may return null for zero bytes, while operator new must return a usable pointer or
    // throw, so an empty request asks for one byte.
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

// Both forms of delete must be replaced along with new, since memory from malloc has to go back
// through free.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using namespace Qvx::IRay;

constexpr std::uint32_t side = 1024;

// A cheap pattern in [0, 1] that repeats every 256 pixels: x = 5, y = 3 gives 6 / 255, about
// 0.024.
float shade(std::uint32_t x, std::uint32_t y)
{
    return float((x ^ y) & 255u) * (1.0f / 255.0f);
}

void fillThroughTile(benchmark::State& state, CanvasKind kind)
{
    ptsdk::Handle<IRayRenderTarget> target(new IRayRenderTarget());
    target->setCanvases({ kind }, side, side);
    ptsdk::Handle<ptsdk::ICanvas> canvas(target->get_canvas(0));
    ptsdk::Handle<ptsdk::ITile> tile(canvas->get_tile(0, 0));
    for (auto _ : state) {
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) {
                const float v = shade(x, y);
                // The tile takes four floats whatever the canvas kind, so for an 8-bit canvas the
                // conversion is part of the measured time.
                const float pixel[4] = { v, v, v, 1.0f };
                tile->set_pixel(x, y, pixel);
            }
        benchmark::DoNotOptimize(tile->get_data());
        benchmark::ClobberMemory();
    }
    // The 64-bit iteration count comes first, so the whole product is computed in 64 bits. At 16
    // bytes a pixel, one pass is 16,777,216 bytes.
    state.SetBytesProcessed(state.iterations() * side * side * bytesPerPixel(canvasPixelType(kind)));
}

void BM_FillResultFpThroughTile(benchmark::State& state)
{
    fillThroughTile(state, CanvasKinds::ResultFp);
}
BENCHMARK(BM_FillResultFpThroughTile)->Unit(benchmark::kMillisecond);

void BM_FillResultFpPlainLoop(benchmark::State& state)
{
    const std::shared_ptr<Canvas> canvas = Canvas::create(CanvasKinds::ResultFp, side, side);
    float* out = reinterpret_cast<float*>(canvas->data());
    for (auto _ : state) {
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) {
                const float v = shade(x, y);
                // Rows are packed without padding: pixel x = 2, y = 1 starts at float (1024 + 2) *
                // 4 = 4104.
                float* pixel = out + (std::size_t(y) * side + x) * 4;
                pixel[0] = pixel[1] = pixel[2] = v;
                pixel[3] = 1.0f;
            }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * side * side * 16);
}
BENCHMARK(BM_FillResultFpPlainLoop)->Unit(benchmark::kMillisecond);

void BM_FillResultThroughTile(benchmark::State& state)
{
    fillThroughTile(state, CanvasKinds::Result);
}
BENCHMARK(BM_FillResultThroughTile)->Unit(benchmark::kMillisecond);

void BM_FillResultPlainLoop(benchmark::State& state)
{
    const std::shared_ptr<Canvas> canvas = Canvas::create(CanvasKinds::Result, side, side);
    std::uint8_t* out = canvas->data();
    for (auto _ : state) {
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) {
                const std::uint8_t v = std::uint8_t(shade(x, y) * 255.0f);
                std::uint8_t* pixel = out + (std::size_t(y) * side + x) * 4;
                pixel[0] = pixel[1] = pixel[2] = v;
                pixel[3] = 255;
            }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * side * side * 4);
}
BENCHMARK(BM_FillResultPlainLoop)->Unit(benchmark::kMillisecond);

void BM_UnchangedSetCanvases(benchmark::State& state)
{
    ptsdk::Handle<IRayRenderTarget> target(new IRayRenderTarget());
    const std::vector<CanvasKind> kinds = { CanvasKinds::Result, CanvasKinds::ResultFp };
    // The first call builds the canvases and may allocate, so it comes before the count is read.
    // The list of kinds is also made once, outside the loop, to keep its own allocation out of the
    // result.
    target->setCanvases(kinds, side, side);
    const std::uint64_t before = allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(target->setCanvases(kinds, side, side));
    // Read straight after the loop, before the counter entry and the error message below can
    // allocate themselves.
    const std::uint64_t made = allocations.load() - before;
    state.counters["allocations"] = double(made);
    if (made != 0)
        state.SkipWithError("an unchanged setCanvases allocated");
}
BENCHMARK(BM_UnchangedSetCanvases);

} // namespace
