// The settings hash that the stroke recording compares before adding a stroke to the last action: a paint tool
// carrying 100 strokes of 1,000 points against the same tool without strokes, in the same run. The strokes
// are skipped whole, so the two should cost about the same.

#include "data/src/DataContext.h"
#include "data/src/Struct.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <benchmark/benchmark.h>

using namespace Qvx;

namespace {

struct PaintTool
{
    explicit PaintTool(int strokes, int points)
    {
        PaintData::registerPaintDataClasses();
        tool = context.createObject("DataActionPaint");
        Object brush = context.createObject("DataBrush");
        brush.setObject("stampsEmitter", context.createObject("DataEmitterStroke"));
        tool.setObject("brush", brush);
        Object source = context.createObject("DataSourceUniform");
        source.setPrimitive("channelTypes", Primitive(uint32_t(1)));
        tool.appendObject("sourceColor", source);
        for (int s = 0; s < strokes; ++s) {
            Object stroke = context.createObject("DataStroke");
            tool.appendObject("strokes", stroke);
            for (int p = 0; p < points; ++p) {
                Struct key = context.createStruct("DataStrokeKey");
                key.setPrimitive("position", Primitive(PaintData::Float2(float(p), float(s))));
                key.setPrimitive("time", Primitive(float(p) * 0.01f));
                stroke.appendStruct("points", key);
            }
        }
    }
    DataContext context;
    Object tool;
};

void BM_SettingsHashWith100StrokesOf1000Points(benchmark::State& state)
{
    PaintTool paint(100, 1000);
    const ToolPresenter presenter(paint.tool);
    for (auto _ : state)
        benchmark::DoNotOptimize(presenter.settingsHash());
}

void BM_SettingsHashWithoutStrokes(benchmark::State& state)
{
    PaintTool paint(0, 0);
    const ToolPresenter presenter(paint.tool);
    for (auto _ : state)
        benchmark::DoNotOptimize(presenter.settingsHash());
}

} // namespace

BENCHMARK(BM_SettingsHashWith100StrokesOf1000Points)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsHashWithoutStrokes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
