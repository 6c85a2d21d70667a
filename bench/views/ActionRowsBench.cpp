// Effect rows built on real effects, against bare copies of the same widget tree built in the same iteration.
//
//   BM_ActionRows/1000   1,000 ActionView rows, each set on its fill (name, icon, blending editor with its menus)
//                        over 1,000 bare trees: frame, icon label, EditLabel, three tool buttons, a 32-action menu
//                        and the opacity menu with its slider                               aim: ratio <= 1.5
//
// Run under xvfb-run.
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "data/src/Struct.h"
#include "datautils/src/DocumentBuilders.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7widgets/src/EditLabel.h"
#include "k7widgets/src/Slider.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "views/src/ActionView.h"
#include "views/src/ViewsResources.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Effects
{
    explicit Effects(int count)
    {
        PaintData::registerPaintDataClasses();
        document = context.createObject("DataDocument");
        context.setRoot(document);
        Object material = context.createObject("DataMaterial");
        document.appendObject("materials", material);
        Object stack = context.createObject("DataMaterialStack");
        material.appendObject("stacks", stack);
        Object layers = context.createObject("DataStackLayers");
        stack.setObject("stack", layers);
        Object layer = createPaintLayer(context);
        layers.appendObject("items", layer);
        Object actions = layer.getObject("actions");
        for (int i = 0; i < count; ++i) {
            Object fill = context.createObject("DataActionFill");
            fill.setPrimitive("label", Primitive("Fill " + std::to_string(i + 1)));
            Struct entry = context.createStruct("DataBlending");
            entry.setPrimitive("blendingMode", Primitive(PaintData::EnumBase(2)));
            entry.setPrimitive("opacity", Primitive(0.5f));
            fill.appendStruct("perChannelBlending", entry);
            actions.appendObject("items", fill);
            effects.push_back(fill);
        }
        K7AppState::instance()->setDocument(document);
        K7AppState::instance()->setEditedStack(stack);
    }
    DataContext context;
    Object document;
    std::vector<Object> effects;
};

// The same widgets without data, views or wiring.
QWidget* bareRow()
{
    auto* row = new QFrame();
    auto* layout = new QHBoxLayout(row);
    auto* zone = new QFrame(row);
    auto* inner = new QHBoxLayout(zone);
    inner->addWidget(new QLabel(zone));
    inner->addWidget(new EditLabel(zone), 1);
    auto* blending = new QToolButton(zone);
    auto* opacity = new QToolButton(zone);
    inner->addWidget(blending);
    inner->addWidget(opacity);
    inner->addWidget(new QToolButton(zone));
    layout->addWidget(zone);
    auto* modes = new QMenu(blending);
    for (int i = 0; i < 32; ++i)
        modes->addAction(new QAction(QStringLiteral("Mode %1").arg(i), modes));
    blending->setMenu(modes);
    auto* opacityMenu = new QMenu(opacity);
    auto* holder = new QWidgetAction(opacity);
    auto* container = new QWidget();
    auto* containerLayout = new QHBoxLayout(container);
    containerLayout->addWidget(new Slider(container));
    holder->setDefaultWidget(container);
    opacityMenu->addAction(holder);
    opacity->setMenu(opacityMenu);
    return row;
}

void BM_ActionRows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Effects effects(count);
    double rowsTime = 0, floorTime = 0;
    for (auto _ : state) {
        // Each side is built while the other does not exist: widget creation slows down as the number of live
        // widgets grows, which would favour whichever side came first.
        double floor = 0, made = 0;
        {
            std::vector<std::unique_ptr<QWidget>> bare;
            bare.reserve(count);
            const auto start = Clock::now();
            for (int i = 0; i < count; ++i)
                bare.emplace_back(bareRow());
            floor = seconds(start);
        }
        {
            std::vector<std::unique_ptr<QWidget>> rows;
            rows.reserve(count);
            const auto start = Clock::now();
            for (const Object& effect : effects.effects) {
                auto row = std::make_unique<ActionView>(nullptr, nullptr);
                row->setData(effect);
                rows.push_back(std::move(row));
            }
            made = seconds(start);
        }
        rowsTime += made;
        floorTime += floor;
        state.SetIterationTime(made);
    }
    state.counters["floor_ms"] = 1000.0 * floorTime / static_cast<double>(state.iterations());
    state.counters["ratio"] = rowsTime / floorTime;
}

} // namespace

BENCHMARK(BM_ActionRows)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Qvx::initViewsResources();
    // The kind pictures resolve through the style's search path, as in the application.
    QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
    Qvx::K7AppState::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
