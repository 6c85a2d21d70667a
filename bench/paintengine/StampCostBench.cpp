// What one stamp costs through the front end: a paint layer with a plain colour and a UV brush over a texture set
// of 1024 x 1024 or 4096 x 4096, one stroke growing by one stamp of 10 or 200 pixels per iteration, pushed,
// rendered and its result's GL work finished (fence waited, glFinish). A stamp's cost must follow the texels it
// covers, not the surface: the 10-pixel stamp costs the same on both sets, the 200-pixel one no more than its
// area asks. BM_StampCost/<set log2>/<stamp pixels>/<sampling>/<tiled>: sampling 0 lets the device decide
// (trilinear on a CPU rasteriser), 1 forces the GPU's anisotropic filtering; tiled 0 asks every frame for a single
// whole texture (a new texture of the set's size handed over each time, so its cost follows the set), 1 for the
// changed tiles, as the application does once the stroke's first result is published.
#include "BrushStrokePainting.h"
#include "GlBenchMain.h"
#include "paintengine/src/core/EngineSamplingCost.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace Qvx::PaintEngine::Bench {
namespace {

using namespace PaintData;

// One point a stamp's spacing after the last, along rows across the square: one more stamp.
void addPoint(Painting& painting)
{
    const float size = painting.brushSize_;
    const float step = kStrokeSpacing * size;
    const int perRow = std::max(1, int(0.8f / step));
    const int k = int(painting.stroke->points.size());
    DataStrokeKey key;
    const int row = k / perRow;
    key.position = Float2(0.1f + step * float(k % perRow), 0.1f + std::fmod(float(row) * 2.f * size, 0.8f));
    key.time = float(k) * 0.01f;
    painting.stroke->points.push_back(key);
}

void BM_StampCost(benchmark::State& state)
{
    setEngineSamplingMode(state.range(2) ? EngineSamplingMode::GpuQuality : EngineSamplingMode::FromDevice);
    const int32_t log2 = int32_t(state.range(0));
    Painting painting(log2, float(state.range(1)) / float(1 << log2));
    if (state.range(3))
        painting.strokeKind = PostProcessSettings::Tiled;
    // The stroke's first stamp allocates the layer's surfaces: not what a stamp of a stroke costs.
    addPoint(painting);
    painting.pushAndRender();
    for (auto _ : state) {
        addPoint(painting);
        const auto start = std::chrono::steady_clock::now();
        painting.pushAndRender();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    setEngineSamplingMode(EngineSamplingMode::FromDevice);
}
BENCHMARK(BM_StampCost)
    ->ArgNames({ "log2", "px", "gpu", "tiled" })
    ->Args({ 10, 10, 0, 0 })
    ->Args({ 12, 10, 0, 0 })
    ->Args({ 10, 200, 0, 0 })
    ->Args({ 12, 200, 0, 0 })
    ->Args({ 10, 200, 1, 0 })
    ->Args({ 12, 200, 1, 0 })
    ->Args({ 10, 10, 0, 1 })
    ->Args({ 12, 10, 0, 1 })
    ->Args({ 10, 200, 0, 1 })
    ->Args({ 12, 200, 0, 1 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Qvx::PaintEngine::Bench

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlManagerBenchmarks(argc, argv);
}
