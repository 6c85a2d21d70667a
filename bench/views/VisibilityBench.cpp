// The visibility pass the procedural view runs after every change of a procedural: updateVisibility for each
// input of a graph of 1,000 inputs, each with a 15-token expression that reads two other inputs, against the
// 2,000 bare reads of the tweak values those expressions need (the floor) in the same run.
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"
#include "resources/tests/TavrelTestSupport.h"
#include "tavrelair/src/GraphDesc.h"
#include "views/src/TavrelTweaksDelegate.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sstream>

namespace {

using namespace Qvx;

// Sets the number of graph inputs, the number of tweaks and the wrap-around of the indices, so
// these stay in step.
constexpr int kInputs = 1000;

// The package description and the tweaks both take their names from here, so input i and tweak i
// share one identifier.
std::string identifier(int i)
{
    return "i" + std::to_string(i);
}

// Input i reads inputs i + 1 and i + 2 (wrapping): ( a + 1 ) * 2 > 1 && b != 0.25 || false.
std::string description()
{
    std::ostringstream xml;
    xml << R"(<?xml version="1.0" encoding="UTF-8"?><tvsdescription asmuid="7"><graphs count="1">)"
        << R"(<graph pkgurl="pkg://many" label="Many"><outputs>)"
        << R"(<output uid="1" identifier="basecolor" type="5" format="0" width="64" height="64"/></outputs><inputs>)";
    for (int i = 0; i < kInputs; ++i) {
        // Uids start at 2 because the output already holds uid 1. The modulo closes the ring:
        // input 999 reads i0 and i1. Inside the attribute, ">" and "&&" are written as XML
        // entities.
        xml << "<input type=\"0\" identifier=\"" << identifier(i) << "\" uid=\"" << i + 2
            << "\" default=\"0.5\"><inputgui widget=\"slider\" visibleif=\"( input." << identifier((i + 1) % kInputs)
            << " + 1 ) * 2 &gt; 1 &amp;&amp; input." << identifier((i + 2) % kInputs)
            << " != 0.25 || false\"/></input>";
    }
    xml << "</inputs></graph></graphs></tvsdescription>";
    return xml.str();
}

// Members are built in declaration order and destroyed in reverse, so dir must stay above folder,
// whose initialiser calls dir.path(), and registry above the package made in its context.
struct Fixture
{
    Fixture()
    {
        PaintData::registerPaintDataClasses();
        folder.mount();
        shelf = registry.createContext(QStringLiteral("shelf"), &folder);
        // The file must be on disk before ResourceTavrelPackage::create is asked for it by its
        // path below the folder's root.
        ResourcesTest::writeFile(dir.filePath(QStringLiteral("p.tvar")), ResourcesTest::packageWith(description()));
        package = ResourceTavrelPackage::create(QStringLiteral("p"), QUrl(QStringLiteral("/p.tvar")), shelf, "v1");
        // Stays null when the package could not be created; BM_UpdateVisibility tests for that
        // before it uses the graph.
        graph = package ? package->graphs().front().get() : nullptr;
        procedural = context.createObject("DataProcedural");
        for (int i = 0; i < kInputs; ++i) {
            Object tweak = context.createObject("DataTweakFloat");
            tweak.setPrimitive("identifier", Primitive(identifier(i)));
            // The values cycle through 0, 1/7 up to 6/7; tweak 8 gets 1/7. With these, ( a + 1 ) *
            // 2 is at least 2 and b is never 0.25, so each expression comes out true.
            tweak.setPrimitive("value", Primitive(float(i % 7) / 7.f));
            procedural.appendObject("tweaks", tweak);
            tweaks.push_back(tweak);
        }
    }

    QTemporaryDir dir;
    ResourcesManager_ registry;
    FileSystemArchive folder { QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite };
    ResourceContext* shelf = nullptr;
    Owner<ResourceTavrelPackage> package;
    ResourceTavrel* graph = nullptr;
    DataContext context;
    Object procedural;
    std::vector<Object> tweaks;
};

// Built on the first call and shared by both benchmarks; each calls it before its timed loop, so
// the setup is not measured.
Fixture& fixture()
{
    static Fixture made;
    return made;
}

void BM_UpdateVisibility(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.graph) {
        state.SkipWithError("the package did not open");
        return;
    }
    TavrelTweaksDelegate delegate(*f.graph, f.procedural);
    const TavrelAir::GraphDesc graph = f.graph->graphDesc();
    // The item count below assumes kInputs updates per iteration, so a graph with another number
    // of inputs would give wrong figures.
    if (graph.inputs.size() != size_t(kInputs)) {
        state.SkipWithError("the graph lacks inputs");
        return;
    }
    for (auto _ : state) {
        for (const auto& input : graph.inputs)
            delegate.updateVisibility(*input);
    }
    state.SetItemsProcessed(state.iterations() * kInputs);
    // kIsRate divides the inputs by the measured seconds and kInvert turns the quotient over,
    // which gives seconds per input: 10 iterations in 0.5 s are 10,000 inputs at 0.00005 s, or 50
    // us, each.
    state.counters["us_per_input"] = benchmark::Counter(
        double(state.iterations()) * kInputs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateVisibility)->Unit(benchmark::kMillisecond);

// The floor: the two tweak values each expression reads, read bare.
void BM_BareTweakReads(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        for (int i = 0; i < kInputs; ++i) {
            // The indices are those the expression of input i names. DoNotOptimize keeps the
            // compiler from dropping a read whose result is unused.
            benchmark::DoNotOptimize(f.tweaks[size_t((i + 1) % kInputs)].getPrimitive("value"));
            benchmark::DoNotOptimize(f.tweaks[size_t((i + 2) % kInputs)].getPrimitive("value"));
        }
    }
    // Counts inputs, not reads, so that both benchmarks report the cost per input on the same
    // scale.
    state.SetItemsProcessed(state.iterations() * kInputs);
    state.counters["us_per_input"] = benchmark::Counter(
        double(state.iterations()) * kInputs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareTweakReads)->Unit(benchmark::kMillisecond);

} // namespace
