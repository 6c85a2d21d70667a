// The tool panel of a paint tool with five channel sources and a procedural alpha, shown:
//
//   BM_BrushSizeDrag   a 100-step drag of the Brush page's "size" slider (press, 100 moves, release), each step a
//                      request through the panel's DataController, over the same 100 "brushSize" requests applied
//                      by a bare DataController with no panel watching, timed in the same iteration
//                      aim: (drag - bare) / 100 <= 1 ms per step; one undo entry per drag
#include "data/src/DataContext.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/SourceBuilders.h"
#include "dataviews/src/DataController.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/Slider.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "utils/src/SignalConnections.h"
#include "views/src/BrushParametersView.h"
#include "views/src/ToolView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Qvx::Object;
using Qvx::Primitive;

constexpr int kSteps = 100;

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Called twice, once for the panel and once for the bare controller, so that both sides edit equal
// but separate tools.
Object paintTool(Qvx::DataContext& context)
{
    Object tool = context.createObject("DataActionPaint");
    Qvx::initializePaintAction(tool);
    tool.setObject("brush", Qvx::createBrush(context));
    // Each value has a single bit set, so each of the five sources feeds one channel of its own.
    for (uint32_t channel : { 0x1u, 0x2u, 0x4u, 0x80u, 0x400000u }) {
        Object source = Qvx::createUniformSource(context, 0.5f, 0.5f, 0.5f);
        source.setPrimitive("channelTypes", Primitive(channel));
        tool.appendObject("sourceColor", source);
    }
    // Any alpha sources already on the tool are removed from the front, where the next one moves
    // up after each removal, so the procedural one added below is the only one left.
    while (tool.arraySize("sourceTransparent") > 0)
        tool.removeAt("sourceTransparent", 0);
    Object alpha = context.createObject("DataSourceProcedural");
    alpha.setObject("procedural", context.createObject("DataProcedural"));
    tool.appendObject("sourceTransparent", alpha);
    return tool;
}

// Press at 10 % of the track, `kSteps` moves to 90 %, release.
void drag(Qvx::Slider* slider)
{
    // The mouse events go to the inner track widget, which handles the dragging, and not to the
    // Slider around it.
    QWidget* track = slider->track();
    QStyleOptionSlider option;
    option.initFrom(track);
    option.rect = track->rect();
    option.orientation = Qt::Horizontal;
    option.maximum = 100;
    // Positions are taken along the groove that the style reports, which can be narrower than the
    // widget, so 10 % and 90 % refer to the usable length.
    const QRect groove = track->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, nullptr);
    // For a groove starting at x = 10 and 300 pixels wide, t = 0.1 gives x = 40.
    const auto at
        = [&](double t) { return QPoint(groove.left() + static_cast<int>(t * groove.width()), track->height() / 2); };
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, at(0.1));
    // The fraction goes from 0.108 at the first move through 0.5 at the 50th to 0.9 at the last,
    // where the release follows. On a 300-pixel groove a step is 2.4 pixels; below 125 pixels some
    // neighbouring steps would land on the same pixel.
    for (int i = 1; i <= kSteps; ++i) {
        const QPoint p = at(0.1 + 0.8 * i / kSteps);
        // A move is caused by no button, hence NoButton, while the held left button is passed in
        // the button state, which marks it as a drag. sendEvent returns after delivery, so the
        // track's handling of each step falls within the timing.
        QMouseEvent move(QEvent::MouseMove, p, track->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(track, &move);
    }
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, at(0.9));
}

void BM_BrushSizeDrag(benchmark::State& state)
{
    Qvx::PaintData::registerPaintDataClasses();
    Qvx::DataContext context;
    const Object tool = paintTool(context);
    const Object bareTool = paintTool(context);
    // The histories are declared before the controllers that point to them, and the view comes
    // last, so destruction runs from the view back to the histories.
    QUndoStack panelHistory, bareHistory;
    Qvx::DataController panelController(nullptr), bareController(nullptr);
    panelController.setUndoStack(&panelHistory);
    bareController.setUndoStack(&bareHistory);
    Qvx::ToolView view;
    Qvx::connectSlotsByName(&view, &panelController);
    view.resize(400, 1200);
    view.show();
    view.setData(tool);
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("the panel's window was not exposed");
        return;
    }
    Qvx::Slider* size = view.findChild<Qvx::BrushParametersView*>()->findChild<Qvx::Slider*>(QStringLiteral("size"));
    const Object bareBrush = bareTool.getObject("brush");
    double ours = 0, bare = 0;
    int entries = 0;
    for (auto _ : state) {
        // Clearing both histories makes count() after the drag the entries of that drag alone, and
        // keeps the stacks from growing over the iterations.
        panelHistory.clear();
        bareHistory.clear();
        auto start = std::chrono::steady_clock::now();
        drag(size);
        ours += seconds(start);
        entries += panelHistory.count();
        start = std::chrono::steady_clock::now();
        // The bare side calls the controller's slot directly, with no signal or widget involved.
        // The values climb from 0.001 to 0.1, so each request changes the brush size.
        for (int i = 1; i <= kSteps; ++i)
            bareController.on_set_object_primitive_requested(
                bareBrush, QStringLiteral("brushSize"), Primitive(float(i) / 1000.f));
        bare += seconds(start);
    }
    const double n = double(state.iterations());
    state.counters["drag_ms"] = 1e3 * ours / n;
    state.counters["bare_ms"] = 1e3 * bare / n;
    // The difference is averaged over iterations and then over steps: a 60 ms drag against 10 ms
    // bare gives 0.5 ms per step.
    state.counters["above_per_step_ms"] = 1e3 * (ours - bare) / n / kSteps;
    state.counters["undo_entries"] = entries / n;
}

} // namespace

// The library's own time covers the drag and the bare requests together, so the counters are what
// the aim is read from.
BENCHMARK(BM_BrushSizeDrag)->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Qvx::K7AppState::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
