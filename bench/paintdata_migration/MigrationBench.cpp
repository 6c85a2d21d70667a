// The paint-data chain from version 0 (every registered step) on a stored tree of about 10k and 100k
// dictionaries: the cost should grow linearly with the tree. Each run also times a bare walk over the lifted
// tree, which every value of it once: the chain's cost in bare walks ("chainPerBareWalk") says how far the
// steps are from touching the tree once each. The peak resident size of the process ("peakRssMiB", VmHWM)
// covers the stored tree, its copy and the lift.

#include "data/src/DynamicValue.h"
#include "paintdata/src/PaintDataSerializer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Qvx::DynamicValue;

DynamicValue dictionary(const char* typeName)
{
    DynamicValue d = DynamicValue::emptyDictionary();
    d.setTypeName(typeName);
    return d;
}

// A version-0 document whose stack holds `layers` colour layers of five actions, each action with a brush,
// a stroke and a source: about 20 dictionaries per layer.
DynamicValue versionZeroDocument(int layers)
{
    DynamicValue document = dictionary("DataDocument");
    document.member("resolutionLog2") = DynamicValue::fromInt2(11, 11);
    DynamicValue& stack = document.member("stack");
    stack = dictionary("DataStackLayers");
    DynamicValue& items = stack.member("items");
    items = DynamicValue::emptyArray();
    for (int l = 0; l < layers; ++l) {
        DynamicValue layer = dictionary("DataLayerColor");
        layer.member("label") = DynamicValue::fromByteArray("layer");
        DynamicValue& actions = layer.member("actions");
        actions = dictionary("DataStackActions");
        DynamicValue& list = actions.member("items");
        list = DynamicValue::emptyArray();
        for (int a = 0; a < 5; ++a) {
            DynamicValue paint = dictionary("DataActionPaint");
            DynamicValue& brush = paint.member("brush");
            brush = dictionary("DataBrush");
            brush.member("stampsEmitter") = dictionary("DataEmitterStroke");
            brush.member("stampsEmitter").member("rotation") = DynamicValue::fromFloat(15.0f);
            DynamicValue stroke = dictionary("DataStroke");
            stroke.member("randomSeed") = DynamicValue::fromUInt(7);
            paint.member("strokes") = DynamicValue::emptyArray();
            paint.member("strokes").append(stroke);
            DynamicValue source = dictionary("DataSourceUniform");
            source.member("color") = DynamicValue::fromFloat3(1, 0, 0);
            paint.member("sourceColor") = DynamicValue::emptyArray();
            paint.member("sourceColor").append(source);
            list.append(paint);
        }
        items.append(layer);
    }
    return document;
}

// Every value of the tree once, depth first: what one walk of a step costs at the least.
std::size_t bareWalk(const DynamicValue& value)
{
    std::size_t dictionaries = 0;
    if (const DynamicValue::Array* elements = value.array()) {
        for (const DynamicValue& element : *elements)
            dictionaries += bareWalk(element);
    } else if (value.isDictionary()) {
        ++dictionaries;
        for (const auto& entry : value.dictionary().members)
            dictionaries += bareWalk(entry.second);
    } else if (const Qvx::Primitive* primitive = value.primitive()) {
        benchmark::DoNotOptimize(primitive->type());
    }
    return dictionaries;
}

// The peak resident size of the process so far, in MiB (VmHWM of /proc/self/status); 0 when unreadable.
double peakResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // in kB
    }
    return 0;
}

void BM_ChainFromVersionZero(benchmark::State& state)
{
    const int layers = static_cast<int>(state.range(0));
    const DynamicValue stored = versionZeroDocument(layers);
    const Qvx::PaintDataSerializer& serializer = Qvx::PaintDataSerializer::instance();
    double chainSeconds = 0;
    double bareSeconds = 0;
    std::size_t dictionaries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DynamicValue tree = stored;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        serializer.updateData(tree, 0, nullptr);
        const auto lifted = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        const auto walkStart = std::chrono::steady_clock::now();
        dictionaries = bareWalk(tree);
        const auto walked = std::chrono::steady_clock::now();
        chainSeconds += std::chrono::duration<double>(lifted - start).count();
        bareSeconds += std::chrono::duration<double>(walked - walkStart).count();
        tree = DynamicValue();
        state.ResumeTiming();
    }
    state.SetComplexityN(layers * 20);
    state.counters["steps"] = serializer.version();
    state.counters["liftedDictionaries"] = static_cast<double>(dictionaries);
    state.counters["bareWalkMs"] = benchmark::Counter(bareSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["chainPerBareWalk"] = bareSeconds > 0 ? chainSeconds / bareSeconds : 0;
    state.counters["peakRssMiB"] = peakResidentMiB();
}
BENCHMARK(BM_ChainFromVersionZero)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Every step in turn on the tree of 5000 layers lifted to its source version, the time of each in a counter
// ("step 7" in milliseconds), so that the costly steps show.
void BM_EachStepInTurn(benchmark::State& state)
{
    const Qvx::PaintDataSerializer& serializer = Qvx::PaintDataSerializer::instance();
    std::vector<Qvx::IDataUpdater*> steps(serializer.version(), nullptr);
    for (const auto& step : serializer.updaters())
        if (step->sourceVersion() < steps.size())
            steps[step->sourceVersion()] = step.get();
    for (auto _ : state) {
        DynamicValue tree = versionZeroDocument(5000);
        for (std::size_t v = 0; v < steps.size(); ++v) {
            const auto start = std::chrono::steady_clock::now();
            steps[v]->update(tree, nullptr);
            const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
            state.counters["step " + std::to_string(v)] = spent.count();
        }
    }
}
BENCHMARK(BM_EachStepInTurn)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
