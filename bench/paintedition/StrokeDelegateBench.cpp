// The cost of one pointer move of a brush stroke: 1,000 and 10,000 moves through the stroke delegate on a real document
// context, against creating and appending the same stroke and pressure keys directly. Aim: at most 3 us per
// point and within 4x of the direct appends.

#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintedition/src/Stroke3DCamera.h"
#include "paintedition/src/StrokeEditionDelegate.h"
#include "paintedition/src/StrokeModifier.h"

#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qvx;

namespace {

// Builds the tool that the delegate strokes with: a paint action at opacity 1 whose brush carries
// a stroke emitter. All its objects are created in the given context, the same one the caller
// hands to the delegate.
Object makeTool(DataContext& context)
{
    Object tool = context.createObject("DataActionPaint");
    tool.setPrimitive("opacity", Primitive(1.f));
    Object brush = context.createObject("DataBrush");
    brush.setObject("stampsEmitter", context.createObject("DataEmitterStroke"));
    tool.setObject("brush", brush);
    return tool;
}

void BM_DelegateMoves(benchmark::State& state)
{
    PaintData::registerPaintDataClasses();
    const int points = int(state.range(0));
    StrokeModifier modifier;
    const auto camera = std::make_shared<Stroke3DCamera>(
        QSize(1600, 900), PaintData::Matrix4::Identity(), PaintData::Matrix4::Identity());
    for (auto _ : state) {
        state.PauseTiming();
        {
            // Made and torn down outside the timed moves.
            DataContext context;
            // Locals die in reverse order, so the delegate goes first, while the undo stack and
            // context it holds pointers to still exist.
            QUndoStack undo;
            const Object stack = context.createObject("DataStackActions");
            StrokeEditionDelegate delegate(makeTool(context), &context, &undo, &modifier);
            // Runs while the timer is paused, so the cost of opening the stroke is not counted;
            // the moves and the closing endEdition are.
            delegate.beginEdition(QPointF(0, 0), 0.5f, stack, Object(), camera);
            state.ResumeTiming();
            // The wrap keeps every position inside the camera's 1600 x 900 view: move 1000 lands
            // at (1000, 100), move 1600 at (0, 700).
            for (int i = 0; i < points; ++i)
                delegate.continueEdition(QPointF(i % 1600, i % 900), 0.5f);
            delegate.endEdition(QPointF(0, 0));
            state.PauseTiming();
            benchmark::DoNotOptimize(stack.getObjectAt("items", 0).getObjectAt("strokes", 0).arraySize("points"));
        }
        // Resumes only after the inner scope has closed, which keeps the destructors of the
        // delegate, undo stack and context out of the time.
        state.ResumeTiming();
    }
    // Items are single moves, so the reported rate reads as moves per second: 1,000 moves in 3 ms,
    // or 3 us each, show as about 333,000 items per second.
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_DelegateMoves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DirectAppends(benchmark::State& state)
{
    PaintData::registerPaintDataClasses();
    const int points = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto context = std::make_unique<DataContext>();
        Object stroke = context->createObject("DataStroke");
        state.ResumeTiming();
        // Each point costs two structs, a stroke key and a pressure key, at the same positions and
        // constant 0.5 pressure that the delegate benchmark uses.
        for (int i = 0; i < points; ++i) {
            Struct key = context->createStruct("DataStrokeKey");
            key.setPrimitive("position", Primitive(PaintData::Float2(float(i % 1600), float(i % 900))));
            key.setPrimitive("type", Primitive(PaintData::EnumBase(0)));
            key.setPrimitive("time", Primitive(float(i) * 0.001f));
            stroke.appendStruct("points", key);
            Struct pressure = context->createStruct("DataTimelineKey");
            pressure.setPrimitive("x", Primitive(float(i) * 0.001f));
            pressure.setPrimitive("value", Primitive(0.5f));
            pressure.setPrimitive("type", Primitive(PaintData::EnumBase(0)));
            stroke.appendStruct("pressure", pressure);
        }
        benchmark::DoNotOptimize(stroke.arraySize("points"));
        state.PauseTiming();
        // The stroke handle is dropped before the context it was created in, and both go while the
        // timer is paused.
        stroke = Object();
        context.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_DirectAppends)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
