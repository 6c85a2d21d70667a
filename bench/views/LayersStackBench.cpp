// The layer stack panel over 1,000 paint layers, against the row-widget floor timed in the same iteration: a bare
// model of 1,000 flat rows reset into a second list view that makes the same LayerView rows.
//
//   BM_PanelSetData/1000       the panel shown the stack (model, watchers, rows)          aim: ratio <= 1.5
//   BM_MoveDropTopToBottom     a move through the controller, one row moved, no widget    aim: ratio <= 0.1
//   BM_MoveDropBottomToTop     the same upwards: 999 rows move down one place             aim: ratio <= 0.5
//
// ratio is the measured operation over the floor; widgets counts the row widgets the moves made (0). Run under
// xvfb-run.
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "datautils/src/DocumentBuilders.h"
#include "dataviews/src/DataController.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/ListView.h"
#include "k7widgets/src/ListViewModel.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "utils/src/SignalConnections.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"

#include <QApplication>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

constexpr int kLayers = 1000;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// `rows` holds the same layer objects, in the same order, as the "items" of `layers`, so the floor
// and the panel show identical data.
struct Document
{
    Document()
    {
        PaintData::registerPaintDataClasses();
        document = context.createObject("DataDocument");
        context.setRoot(document);
        Object material = context.createObject("DataMaterial");
        document.appendObject("materials", material);
        Object stack = context.createObject("DataMaterialStack");
        material.appendObject("stacks", stack);
        layers = context.createObject("DataStackLayers");
        stack.setObject("stack", layers);
        for (int i = 0; i < kLayers; ++i) {
            Object layer = createPaintLayer(context);
            layer.setPrimitive("label", Primitive("Layer " + std::to_string(i + 1)));
            layers.appendObject("items", layer);
            rows.push_back(layer);
        }
    }
    // The context is declared first and so destroyed last, after the handles to the objects it
    // created.
    DataContext context;
    Object document, layers;
    std::vector<Object> rows;
};

// The floor: flat rows of the same row widget, made by the list view from a model reset.
class FlatModel : public ListViewModel, public ListViewItemDelegate
{
public:
    explicit FlatModel(QWidget* owner)
        : owner_(owner)
    {
    }
    // The rows are swapped between the two reset calls, and the attached view answers
    // endResetModel by making its row widgets, so a caller can time the whole rebuild around this
    // call.
    void reset(const std::vector<Object>& rows)
    {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    // hasIndex checks against rowCount, so with 1,000 rows row 1,000 gives an invalid index, as
    // does a row under a valid parent.
    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& parent) const override
    {
        // A valid parent is one of the rows, and rows have no children; without this test each row
        // would claim the full list beneath it.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    // A row outside a panel, as the floor has none.
    QWidget* createWidget(const QModelIndex&) override
    {
        auto* row = new LayerView(nullptr);
        row->setParent(owner_);
        return row;
    }
    void initWidget(QWidget* widget, const QModelIndex& index) override
    {
        // The cast holds because createWidget makes nothing but LayerView. The row's content comes
        // from here, which is why data() can return nothing.
        static_cast<LayerView*>(widget)->setData(rows_[static_cast<std::size_t>(index.row())]);
    }
    void beginEnabledToggle(const QModelIndex&) override { }
    void applyEnabledToggle(const QModelIndex&) override { }
    void endEnabledToggle() override { }

private:
    QWidget* owner_ = nullptr;
    std::vector<Object> rows_;
};

struct Floor
{
    Floor()
    {
        list.setItemDelegate(&model);
        list.setModel(&model);
        list.resize(340, 600);
        list.show();
    }
    // Only the filling is timed. The model is then emptied so that the next call again starts from
    // no rows.
    double time(const std::vector<Object>& rows)
    {
        const Clock::time_point start = Clock::now();
        model.reset(rows);
        const double elapsed = seconds(start);
        model.reset({});
        // Widgets released with deleteLater go away only when their deferred delete events are
        // delivered, and no event loop runs here. Without this call old rows would pile up from
        // one pass to the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return elapsed;
    }
    QWidget owner;
    ListView list;
    FlatModel model { &owner };
};

// Edits travel from the view's request signals to the controller's slots, matched by name, and
// from there onto the undo stack. Members are destroyed in reverse order, so the view goes before
// the controller, stack and document it works with.
struct Panel
{
    Panel()
    {
        // The application state is a singleton, so it is reset to keep one benchmark's document
        // from reaching the next.
        K7AppState::resetInstance();
        K7AppState::instance()->setDocument(doc.document);
        controller.setUndoStack(&undo);
        connectSlotsByName(&view, &controller);
        view.resize(340, 600);
        view.show();
    }
    int rowWidgets() const { return static_cast<int>(view.findChildren<LayerView*>().size()); }

    Document doc;
    QUndoStack undo;
    DataController controller { nullptr };
    LayersStackView view;
};

void BM_PanelSetData(benchmark::State& state)
{
    Panel panel;
    Floor floor;
    double measured = 0;
    double base = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        panel.view.setData(panel.doc.layers);
        // The interval is measured by hand and reported with SetIterationTime, so clearing the
        // panel and running the floor do not count as the operation's time.
        const double elapsed = seconds(start);
        state.SetIterationTime(elapsed);
        measured += elapsed;
        state.PauseTiming();
        // A null object empties the panel, and the deferred deletes are flushed, so each iteration
        // builds all its rows from nothing.
        panel.view.setData(Object());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        base += floor.time(panel.doc.rows);
        state.ResumeTiming();
    }
    state.counters["ratio"] = measured / base;
}
// The argument only puts "/1000" in the benchmark's name; the body takes its count from kLayers.
BENCHMARK(BM_PanelSetData)->Arg(kLayers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The last item stands for the top of the stack: topToBottom takes item 999 to index 0, and the
// opposite case takes item 0 to index 999.
void moveDrop(benchmark::State& state, bool topToBottom)
{
    Panel panel;
    Floor floor;
    panel.view.setData(panel.doc.layers);
    const int widgets = panel.rowWidgets();
    double measured = 0;
    double base = 0;
    for (auto _ : state) {
        const int last = kLayers - 1;
        const Object moved = panel.doc.layers.getObjectAt("items", topToBottom ? last : 0);
        const Clock::time_point start = Clock::now();
        panel.view.moveItems({ SelectionItem(moved, 0) }, { panel.doc.layers, topToBottom ? 0 : last });
        const double elapsed = seconds(start);
        state.SetIterationTime(elapsed);
        measured += elapsed;
        state.PauseTiming();
        // Undoing outside the measured interval restores the order, so each iteration moves the
        // same layer from the same place. A single undo() is enough only while a move makes a
        // single undo entry.
        panel.undo.undo();
        base += floor.time(panel.doc.rows);
        state.ResumeTiming();
    }
    state.counters["ratio"] = measured / base;
    // This compares with the count taken after the panel was filled and before the first move, so
    // 0 means the number of rows did not change.
    state.counters["widgets"] = panel.rowWidgets() - widgets;
}

void BM_MoveDropTopToBottom(benchmark::State& state)
{
    moveDrop(state, true);
}
BENCHMARK(BM_MoveDropTopToBottom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MoveDropBottomToTop(benchmark::State& state)
{
    moveDrop(state, false);
}
BENCHMARK(BM_MoveDropBottomToTop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
