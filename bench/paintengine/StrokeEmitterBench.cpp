// The stroke emitter's UV plain producer: a straight 100,000-stamp stroke evaluated from its start (aim: at most
// 200 ns a stamp on one core), and 10 points appended to a stroke of 50,000 stamps against the same append to
// one of 5,000 (aim: at most 1.2 times as long).
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace Qvx::PaintEngine;
using namespace Qvx::PaintData;

namespace {

using PageUV = EngineStampPage<EngineStampItemUV>;

class CountingConsumer : public EngineStampsConsumerInterface<PageUV>
{
public:
    void consumeStamps(PageUV*, uint64_t from, uint64_t to) override { stamps += to - from; }
    void pageRecycling(int64_t) override { }
    void resetStamps() override { }
    uint64_t stamps = 0;
};

struct Run
{
    explicit Run(float size)
        : pools(nullptr, budgets())
    {
        brush.flow = 1.0f;
        brush.brushSize = size;
        brush.brushSizeSpace = DataBrushSizeSpace_Texture;
        data.spacing = 0.25f;
        data.positionJitter = 0.1f;
        data.rotationJitter = 0.2f;
        emitter = std::make_unique<EngineEmitterStroke>(nullptr, &data);
        emitter->appendEvaluator(emitter->createEvaluatorUV(pools, 0));
        stroke.randomSeed = 7;
        pointer = &stroke;
    }
    static EngineBudgets budgets()
    {
        EngineBudgets b {};
        b.fill(uint64_t(1) << 32);
        return b;
    }
    void point(float x, float t)
    {
        DataStrokeKey key;
        key.position = { x, 0.5f };
        key.time = t;
        stroke.points.push_back(key);
    }
    uint64_t evaluate(uint64_t target)
    {
        EngineBrushContext context(brush, EngineBrushContext::StrokesIn2D, nullptr);
        EngineStampRequest<PageUV> request;
        request.consumer = &consumer;
        request.target = target;
        request.strokesBegin = &pointer;
        request.strokesEnd = &pointer + 1;
        request.strokeLast = 1;
        request.brush = &context;
        return static_cast<EngineEmitterEvalUV&>(*emitter->evaluators().back()).evaluate(request);
    }

    DataBrush brush;
    DataEmitterStroke data;
    EngineStampPagePools pools;
    std::unique_ptr<EngineEmitterStroke> emitter;
    DataStroke stroke;
    const DataStroke* pointer;
    CountingConsumer consumer;
};

void BM_UVPlainStroke100k(benchmark::State& state)
{
    uint64_t stamps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>(1.0f / 25000.0f); // 0.25 x size per step: 100,000 steps over 1
        run->point(0.0f, 0.0f);
        run->point(1.0f, 1.0f);
        state.ResumeTiming();
        stamps += run->evaluate(0);
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(stamps));
}

// A stroke of `state.range(0)` stamps, then 10 more points (400 stamps).
void BM_AppendTenPoints(benchmark::State& state)
{
    const float stampsPerUnit = 4.0f / 0.001f;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>(0.001f);
        const int points = int(float(state.range(0)) / stampsPerUnit * 100.0f);
        for (int i = 0; i <= points; ++i)
            run->point(0.01f * float(i), float(i));
        const uint64_t end = run->evaluate(0);
        for (int i = points + 1; i <= points + 10; ++i)
            run->point(0.01f * float(i), float(i));
        state.ResumeTiming();
        benchmark::DoNotOptimize(run->evaluate(end));
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_UVPlainStroke100k)->Unit(benchmark::kMillisecond);
// The setup of every iteration (the whole stroke, with the clock paused) costs far more than the timed append, so
// the iteration count is fixed: chosen by the timed part alone, the 50,000-stamp case would run for minutes.
BENCHMARK(BM_AppendTenPoints)->Arg(5000)->Arg(50000)->Iterations(400)->Unit(benchmark::kMicrosecond);
