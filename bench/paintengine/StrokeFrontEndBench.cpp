// A growing brush stroke through the front end at 1024 x 1024: one paint layer, one paint action with a
// plain colour and a UV brush (size 0.04, flow 0.5), one stroke. Each iteration sets the stroke back to its
// first `points` points and renders (untimed), then appends 8 points, pushes the change, registers the
// basecolor output and waits for `finished` (timed). BM_PushAppendToLongStroke: a stroke of 5,000 points
// (aim: within 1.5x BM_PushAppendToShortStroke, a stroke of 50, and within 2x BM_PushFreshShortStroke, where
// the 8 points are the whole stroke and its first render is timed).
#include "BrushStrokePainting.h"
#include "GlBenchMain.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace Qvx::PaintEngine::Bench {
namespace {

using namespace PaintData;

// Points along a zig-zag through the square, one every 1/500 of its width.
void addPoints(DataStroke& stroke, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const size_t k = stroke.points.size();
        DataStrokeKey key;
        const float x = 0.1f + 0.8f * float(k % 400) / 400.f;
        const float y = 0.1f + 0.8f * float((k / 400) % 20) / 20.f;
        key.position = Float2((k / 400) % 2 ? 1.f - x : x, y);
        key.time = float(k) * 0.01f;
        stroke.points.push_back(key);
    }
}

void pushBench(benchmark::State& state, size_t points)
{
    Painting painting(10, 0.04f);
    painting.waitForGl = false;
    for (auto _ : state) {
        // Back to the first points (none for the fresh stroke): not an append, so the stroke is drawn anew
        // (untimed).
        painting.stroke->points.clear();
        addPoints(*painting.stroke, points);
        painting.pushAndRender();
        addPoints(*painting.stroke, 8);
        const auto start = std::chrono::steady_clock::now();
        painting.pushAndRender();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_PushAppendToLongStroke(benchmark::State& state)
{
    pushBench(state, 5000);
}
BENCHMARK(BM_PushAppendToLongStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PushAppendToShortStroke(benchmark::State& state)
{
    pushBench(state, 50);
}
BENCHMARK(BM_PushAppendToShortStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PushFreshShortStroke(benchmark::State& state)
{
    pushBench(state, 0);
}
BENCHMARK(BM_PushFreshShortStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Qvx::PaintEngine::Bench

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlManagerBenchmarks(argc, argv);
}
