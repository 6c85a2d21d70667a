// The anchor panel open on an anchor of a 1,000-layer stack whose 500 fill layers reference it from their fills,
// against the bare walk of the stack's reference sources (referencesList) timed in the same iteration:
//
//   BM_AnchorPanelPush   one push on the edited stack's undo stack (a label of a layer that references nothing),
//                        which makes the panel list its references again
//                        aim: panel / walk <= 2 (ratio), and no widget made when the list is the same (widgets 0)
//
// panel_ms is the push with the panel listening less the same push with nothing listening; walk_ms the bare
// walk. Run under xvfb-run.
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/LayerLabels.h"
#include "datautils/src/SourceBuilders.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "views/src/AnchorView.h"

#include <QApplication>
#include <QPushButton>
#include <QSet>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

constexpr int kLayers = 1000;
constexpr int kReferences = 500;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Document
{
    Document()
    {
        PaintData::registerPaintDataClasses();
        document = context.createObject("DataDocument");
        context.setRoot(document);
        Object material = context.createObject("DataMaterial");
        document.appendObject("materials", material);
        stack = context.createObject("DataMaterialStack");
        material.appendObject("stacks", stack);
        layers = context.createObject("DataStackLayers");
        stack.setObject("stack", layers);
        // Layers 1 to 500 are fill layers whose fill references the anchor; the others paint layers.
        for (int i = 0; i < kLayers; ++i) {
            Object layer = i >= 1 && i <= kReferences ? createFillLayer(context, 1, {}) : createPaintLayer(context);
            layer.setPrimitive("label", Primitive("Layer " + std::to_string(i + 1)));
            layers.appendObject("items", layer);
        }
        anchor = context.createObject("DataActionAnchor");
        anchor.setPrimitive("label", Primitive(std::string("Base")));
        layers.getObjectAt("items", 0).getObject("actions").appendObject("items", anchor);
        for (int i = 1; i <= kReferences; ++i) {
            Object fill = layers.getObjectAt("items", i).getObject("actions").getObjectAt("items", 0);
            fill.appendObject("sources", createReferenceSource(context, anchor));
        }
        // A layer that nothing in the list depends on: its label is what each push changes.
        untouched = layers.getObjectAt("items", kLayers - 1);
    }

    DataContext context;
    Object document, stack, layers, anchor, untouched;
};

QSet<QPushButton*> entries(const QWidget& view)
{
    const QList<QPushButton*> all = view.findChildren<QPushButton*>();
    return QSet<QPushButton*>(all.begin(), all.end());
}

void BM_AnchorPanelPush(benchmark::State& state)
{
    K7AppState::resetInstance();
    Document doc;
    K7AppState* app = K7AppState::instance();
    app->setDocument(doc.document);
    app->setEditedStack(doc.stack);
    QUndoStack* undo = app->undoStackFor(doc.stack);
    DataModifier modifier(undo);
    int push = 0;
    const auto rename = [&] {
        modifier.setPrimitive(doc.untouched, QStringLiteral("label"), Primitive("Renamed " + std::to_string(++push)));
    };
    // Pushes with nothing listening: the cost of the edit itself.
    double bare = 0;
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        rename();
        bare += seconds(start) / 5;
    }

    auto view = std::make_unique<AnchorView>();
    view->setData(doc.anchor);
    const QSet<QPushButton*> listed = entries(*view);
    double panel = 0, walk = 0;
    int made = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        rename();
        const double pushed = seconds(start);
        start = Clock::now();
        const QVector<Object> sources = referencesList(doc.stack);
        benchmark::DoNotOptimize(sources.size());
        const double walked = seconds(start);
        state.SetIterationTime(pushed);
        panel += pushed - bare;
        walk += walked;
        made += int((entries(*view) - listed).size());
    }
    const double n = double(state.iterations());
    state.counters["entries"] = double(listed.size());
    state.counters["panel_ms"] = 1e3 * panel / n;
    state.counters["walk_ms"] = 1e3 * walk / n;
    state.counters["ratio"] = panel / walk;
    state.counters["widgets"] = made;
    view.reset();
    K7AppState::resetInstance();
}
BENCHMARK(BM_AnchorPanelPush)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
