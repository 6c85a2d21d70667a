// The paint document's save of a large painting into a memory archive, against the bare encoding of the same
// root into memory, timed in the same iteration: what the save adds is the URL passes, the entry and the
// default material.

#include "archive/src/MemoryArchive.h"
#include "data/src/DataContext.h"
#include "data/src/TranslatedValue.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "log/src/LogManager.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataSerializer.h"
#include "painteditor/src/PaintDocument.h"
#include "resources/src/ResourcesManager.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sstream>

namespace {

using namespace Qvx;

// `layers` paint layers; the first `strokes` of them hold one paint action with a stroke of `points` points.
void paint(PaintDocument& document, int layers, int strokes, int points)
{
    // The document owns this context. The material, layers, actions, strokes and keys are all
    // created in it and hung under its root, which the bare encoding walks as well.
    DataContext& context = *document.dataContext();
    Object root = context.root();
    Object material = document.createMaterialFromDefault(1, "Body");
    root.appendObject("materials", material);
    Object stack = MaterialPresenter(material).defaultStack().getObject("stack");
    for (int l = 0; l < layers; ++l) {
        Object layer = createPaintLayer(context);
        stack.appendObject("items", layer);
        // Layers past the first `strokes` stay without an action. With the arguments 1000, 100,
        // 1000, layers 0 to 99 get one stroke each and layers 100 to 999 none, which makes 100 x
        // 1,000 = 100,000 keys.
        if (l >= strokes)
            continue;
        Object action = context.createObject("DataActionPaint");
        Object stroke = context.createObject("DataStroke");
        for (int p = 0; p < points; ++p) {
            Struct key = context.createStruct("DataStrokeKey");
            // The point index and the layer index form the position, so no two keys share one:
            // point 2 of layer 5 lies at (2, 5) with time 0.02.
            key.setPrimitive("position", PaintData::Float2(float(p), float(l)));
            key.setPrimitive("time", float(p) * 0.01f);
            stroke.appendStruct("points", key);
        }
        action.appendObject("strokes", stroke);
        layer.getObject("actions").appendObject("items", action);
    }
}

void BM_PaintDocumentSave(benchmark::State& state)
{
    // The project takes the address of the settings and the document that of the project, so this
    // order of declaration keeps each alive until its user is destroyed.
    ProjectSettings settings;
    K7PaintProject project(QStringLiteral("bench"), &settings, K7PaintProject::NewProject());
    PaintDocument document(&project);
    // Built once before the loop, so the time of building is not measured and the iterations save
    // the same painting.
    paint(document, int(state.range(0)), int(state.range(1)), int(state.range(2)));
    double save = 0;
    double encode = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A fresh archive for each iteration, so a save does not meet the entries of the one
        // before. It is made and mounted before t0, which keeps both out of save_s.
        MemoryArchive target(QStringLiteral("bench-target"));
        target.mount();
        const auto t0 = std::chrono::steady_clock::now();
        document.save(project.archive(), &target);
        const auto t1 = std::chrono::steady_clock::now();
        // The stream starts empty and grows while encoding, so its allocations count towards
        // encode_s.
        std::ostringstream out;
        PaintDataSerializer::instance().binaryEncode(out, TranslatedValue(document.dataContext()->root()));
        const auto t2 = std::chrono::steady_clock::now();
        // str() copies the whole encoding, hence it comes after t2. The value is overwritten in
        // each iteration, so the counter shows the last size and not a sum.
        bytes = out.str().size();
        save += std::chrono::duration<double>(t1 - t0).count();
        encode += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(bytes);
    }
    // Seconds per save. The benchmark's own time column is wider: it covers the loop body, with
    // the archive, the save, the encoding and the copy of the string.
    state.counters["save_s"] = save / double(state.iterations());
    state.counters["encode_s"] = encode / double(state.iterations());
    // The iteration count cancels out, so the totals suffice: 6 s of saving and 4 s of encoding
    // over 3 iterations give 2 s, 1.33 s and a ratio of 1.5.
    state.counters["ratio"] = save / encode;
    state.counters["bytes"] = double(bytes);
}

// 1,000 layers, 100 strokes of 1,000 points.
BENCHMARK(BM_PaintDocumentSave)->Args({ 1000, 100, 1000 })->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    LogManager_::createInstance();
    ResourcesManager_ resources;
    // Has to precede the benchmarks, which create their objects and structs by class name.
    PaintData::registerPaintDataClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
