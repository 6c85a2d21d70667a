// The structural digest of tool preset data against the binary encoding it lets a save skip, on the same tree
// in the same run: a paint tool with 10 procedural sources of 50 tweaks each, and a tool whose one stroke holds
// 50,000 pressure keys (100,000 Floats). The floor is the serial chain of combine steps the digest is made of:
// one step per mixed value, each depending on the last.

#include "AllocationCounter.h"
#include "data/src/DataContext.h"
#include "data/src/TranslatedValue.h"
#include "paintdata/src/DataToolPreset.h"
#include "paintdata/src/DataToolsLibrarySerializer.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/StructuralHash.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <sstream>
#include <string>

using namespace Qvx;
using namespace Qvx::PaintData;

namespace {

struct Tree
{
    DataContext context;
    Object root;
    uint64_t values = 0; // combine steps one digest makes, counted by hand for the floor
};

Object newPreset(Tree& tree)
{
    registerPaintDataClasses();
    registerToolPresetClasses();
    Object root = tree.context.createObject("DataToolPreset");
    Object paint = tree.context.createObject("DataActionPaint");
    root.setObject("preset", paint);
    tree.context.setRoot(root);
    tree.root = root;
    return paint;
}

void proceduralTree(Tree& tree)
{
    Object paint = newPreset(tree);
    for (int s = 0; s < 10; ++s) {
        Object source = tree.context.createObject("DataSourceProcedural");
        Object graph = tree.context.createObject("DataProcedural");
        graph.setPrimitive("urlToTvsRes", Primitive(ByteArray("resource://shelf/noise.tvar?version=3")));
        for (int t = 0; t < 50; ++t) {
            Object tweak = tree.context.createObject("DataTweakFloat");
            tweak.setPrimitive("identifier", Primitive(ByteArray("parameter_" + std::to_string(t))));
            tweak.setPrimitive("value", Primitive(float(t) * 0.5f));
            graph.appendObject("tweaks", tweak);
        }
        source.setObject("procedural", graph);
        paint.appendObject("sourceColor", source);
    }
    // Per tweak: class, uid, about 12 identifier bytes, the end step, the value.
    tree.values = 10 * 50 * 16;
}

void floatTree(Tree& tree)
{
    Object paint = newPreset(tree);
    Object stroke = tree.context.createObject("DataStroke");
    stroke.as<DataStroke>()->pressure.resize(50000);
    for (int i = 0; i < 50000; ++i) {
        stroke.as<DataStroke>()->pressure[std::size_t(i)].x = float(i);
        stroke.as<DataStroke>()->pressure[std::size_t(i)].value = 0.5f;
    }
    paint.appendObject("strokes", stroke);
    // Per key: class, type, x, value.
    tree.values = 50000 * 4;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Both in each iteration, so that the ratio compares one run's costs.
void digestAgainstEncoding(benchmark::State& state, void (*build)(Tree&))
{
    Tree tree;
    build(tree);
    const DataToolPreset& data = *tree.root.as<DataToolPreset>();
    double digestTime = 0, encodeTime = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const long long before = Bench::allocationCount();
        benchmark::DoNotOptimize(structuralHash(data));
        allocations += Bench::allocationCount() - before;
        const auto t1 = std::chrono::steady_clock::now();
        std::ostringstream out;
        DataToolsLibrarySerializer::instance().binaryEncode(out, TranslatedValue(tree.root));
        benchmark::DoNotOptimize(out.tellp());
        const auto t2 = std::chrono::steady_clock::now();
        digestTime += seconds(t1 - t0);
        encodeTime += seconds(t2 - t1);
    }
    const double n = double(state.iterations());
    state.counters["digest_us"] = digestTime / n * 1e6;
    state.counters["encode_us"] = encodeTime / n * 1e6;
    state.counters["digest_over_encode"] = digestTime / encodeTime; // aim: <= 0.2
    state.counters["digest_allocations"] = double(allocations) / n; // aim: 0
    state.counters["ns_per_value"] = digestTime / n * 1e9 / double(tree.values);
}

void proceduralPreset(benchmark::State& state)
{
    digestAgainstEncoding(state, proceduralTree);
}

void hundredThousandFloats(benchmark::State& state)
{
    digestAgainstEncoding(state, floatTree);
}

// The floor: the same number of dependent combine steps on values already in registers.
void serialCombineChain(benchmark::State& state)
{
    const uint64_t steps = uint64_t(state.range(0));
    for (auto _ : state) {
        uint64_t h = 0;
        for (uint64_t i = 0; i < steps; ++i)
            hashCombine(h, i);
        benchmark::DoNotOptimize(h);
    }
    // Time per (steps / 1e9) units: nanoseconds per step.
    state.counters["ns_per_value"] = benchmark::Counter(
        double(steps) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(proceduralPreset)->Unit(benchmark::kMicrosecond);
BENCHMARK(hundredThousandFloats)->Unit(benchmark::kMicrosecond);
BENCHMARK(serialCombineChain)->Arg(200000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
