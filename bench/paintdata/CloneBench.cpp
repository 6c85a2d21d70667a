// Deep copies of the paint classes that are copied most: strokes with their key arrays (undo of painting, the
// engine's mirrors), procedural sources with their tweak lists, and brushes with a particle emitter.

#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace Qvx::PaintData;

namespace {

// Builds paint objects of a chosen size once, then times copying them: strokes and procedural
// sources through clone(), a brush through assign() into a target that is used again. A stroke
// gets three arrays of equal length, with pressure and tilt samples placed at the times of the
// points. The clone loops also pay for freeing each copy, as it dies at the end of its iteration.
std::unique_ptr<DataStroke> makeStroke(int points)
{
    auto stroke = std::make_unique<DataStroke>();
    for (int i = 0; i < points; ++i) {
        DataStrokeKey key;
        key.position = Float2(float(i), float(i) * 0.5f);
        key.time = float(i) / 1000.0f;
        stroke->points.push_back(key);
        DataTimelineKey sample;
        sample.x = key.time;
        sample.value = 0.5f;
        stroke->pressure.push_back(sample);
        stroke->tilt.push_back(sample);
    }
    return stroke;
}

// Only the number of tweaks varies; the four inputs are the same for any size. Comparing 8 with
// 128 tweaks therefore shows the cost per tweak on top of a fixed share.
std::unique_ptr<DataSourceProcedural> makeProceduralSource(int tweaks)
{
    auto source = std::make_unique<DataSourceProcedural>();
    source->procedural.reset(std::make_unique<DataProcedural>());
    source->procedural->urlToTvsRes = "resource://shelf/procedurals/noise.graph?version=3";
    for (int i = 0; i < tweaks; ++i) {
        auto tweak = std::make_unique<DataTweakFloat3>();
        tweak->identifier = "parameter_" + std::to_string(i);
        tweak->value = Float3(1, 2, 3);
        source->procedural->tweaks.pushBack(std::move(tweak));
    }
    for (int i = 0; i < 4; ++i) {
        auto inputs = std::make_unique<DataProceduralInputsSource>();
        DataProceduralInput input;
        input.identifier = "input_" + std::to_string(i);
        inputs->inputs.push_back(input);
        // Each input entry owns a source of its own, so a deep copy has to go down one more level
        // here.
        inputs->source.reset(std::make_unique<DataSourceUniform>());
        source->procedural->sourcesInputs.pushBack(std::move(inputs));
    }
    return source;
}

void strokeClone(benchmark::State& state)
{
    const auto stroke = makeStroke(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The caller owns what clone() returns; the unique_ptr frees it through the base class.
        std::unique_ptr<DataContentBase> copy(stroke->clone());
        benchmark::DoNotOptimize(copy.get());
    }
    // Counts stroke points, so the rates for 64 and 4096 points can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(strokeClone)->Arg(64)->Arg(4096);

void proceduralSourceClone(benchmark::State& state)
{
    const auto source = makeProceduralSource(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<DataContentBase> copy(source->clone());
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(proceduralSourceClone)->Arg(8)->Arg(128);

// The emitter carries 16 float tweaks and 16 int tweaks, so both of its lists take part in the
// copy.
void physicsBrushAssign(benchmark::State& state)
{
    DataBrush brush;
    auto emitter = std::make_unique<DataEmitterPhysics>();
    emitter->urlEmitter = "resource://shelf/particles/rain.emitter";
    emitter->urlReceiver = "resource://shelf/particles/rain.receiver";
    for (int i = 0; i < 16; ++i) {
        auto tweak = std::make_unique<DataTweakFloat>();
        tweak->identifier = "parameter_" + std::to_string(i);
        emitter->tweaksEmitter.pushBack(std::move(tweak));
        auto receiverTweak = std::make_unique<DataTweakInt>();
        receiverTweak->identifier = "parameter_" + std::to_string(i);
        emitter->tweaksReceiver.pushBack(std::move(receiverTweak));
    }
    // Hands the emitter to the brush, so it has to be filled before this line; the local pointer
    // must not be used afterwards.
    brush.stampsEmitter.reset(std::move(emitter));
    // Kept across iterations: the first assign meets a fresh brush, the later ones a target that
    // already holds an emitter.
    DataBrush target;
    for (auto _ : state) {
        target.assign(brush);
        benchmark::DoNotOptimize(target.stampsEmitter.get());
    }
}
BENCHMARK(physicsBrushAssign);

} // namespace

BENCHMARK_MAIN();
