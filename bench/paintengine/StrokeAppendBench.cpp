// A growing brush stroke at 1024 x 1024: the stamps of 8 appended points drawn by the UV consumer with the
// engine's stamp renderer, until the GPU is done (glFinish). BM_AppendToLongStroke appends to a stroke of
// 5,000 points, BM_AppendToShortStroke to one of 50 (aim: the long one within 1.5x the short one), and
// BM_FreshShortStroke draws a stroke of those 8 points alone from nothing (aim: the long append within 2x).
// Only the appended render is timed; rebuilding the stroke and its first render are not.
#include "GlBenchEngine.h"
#include "GlBenchMain.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineRoiBlockMask.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampsConsumerHost.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoiUV.h"
#include "paintengine/src/tiles/EngineStampsRenderer.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace Qvx::PaintEngine::Bench {
namespace {

using namespace PaintData;

constexpr int32_t kSize = 1024;

// One R8 surface over the whole output, the draw target of the consumer.
class Host : public EngineStampsConsumerHost
{
public:
    explicit Host(GlEngine& gl)
        : gl_(gl)
        , target(&gl.pool, 0, desc())
    {
        roi.shift = 4;
        roi.columns = roi.rows = kSize >> 4;
        roi.init();
    }
    static OglUtils::OglTextureDesc desc()
    {
        OglUtils::OglTextureDesc d;
        d.width = d.height = uint32_t(kSize);
        d.internalFormat = GL_R8;
        return d;
    }
    EngineTileGrid stampsTileGrid() const override { return { 1, 1, kSize, kSize }; }
    EngineRenderContext* glRenderContext() const override { return &gl_.context; }
    bool openTarget(boost::optional<EngineTileWriteCursor>& slot, int options) override
    {
        const bool empty = target.isEmpty();
        const EngineRect rect = (options & WholeTarget) ? EngineRect::make(0, 0, kSize, kSize) : roi.markedBoundsAll();
        slot = boost::none;
        slot.emplace(EngineTilePassDesc {
            &target, target.tileRect(0, 0), rect, EngineTilePassDesc::UnpackedOutput | EngineTilePassDesc::Preserve });
        slot->openStorage();
        return empty;
    }
    bool targetFullyAllocated() const override { return true; }
    void commitTouchedPages() override { }
    void setDirtyBounds3D(const std::array<float, 6>&) override { }
    void dropFrameDirtyBounds3D() override { }
    EngineStampDrawing& stampDrawing() override { return drawing; }

    GlEngine& gl_;
    EngineRoiBlockMask roi;
    EngineStampsDrawing drawing;
    EngineTiledSurface target;
};

struct Stroke
{
    Stroke()
        : pools(nullptr, budgets())
    {
        brush.flow = 0.5f;
        brush.brushSize = 0.04f;
        brush.brushSizeSpace = DataBrushSizeSpace_Texture;
        data.spacing = 0.25f;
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
    // Points along a zig-zag through the square, one every 1/400 of its width.
    void addPoints(int n)
    {
        for (int i = 0; i < n; ++i) {
            const int k = int(stroke.points.size());
            DataStrokeKey key;
            const float x = 0.1f + 0.8f * float(k % 400) / 400.f;
            const float y = 0.1f + 0.8f * float((k / 400) % 20) / 20.f;
            key.position = { (k / 400) % 2 ? 1.f - x : x, y };
            key.time = float(k);
            stroke.points.push_back(key);
        }
    }
    uint64_t render(Host& host, EngineStampsFlattenCache& holder, uint64_t position)
    {
        host.roi.init();
        EngineStampsRenderContext stamps;
        stamps.renderContext = host.glRenderContext();
        stamps.position = position;
        EngineStampsConsumerRoiUV consumer(&host, &host.roi, &stamps);
        auto& evaluator = *static_cast<EngineEmitterStroke::EvaluatorUV*>(emitter->evaluators().back().get());
        EngineBrushContext brushContext(brush, EngineBrushContext::StrokesIn2D, nullptr);
        evaluator.prepare(brushContext);
        EngineStampRequest<EngineStampPageUV> request;
        request.consumer = &consumer;
        request.target = position;
        request.strokesBegin = &pointer;
        request.strokesEnd = &pointer + 1;
        request.strokeFirst = 0;
        request.strokeLast = 1;
        request.brush = &brushContext;
        consumer.beginEvaluator(holder, &evaluator, request);
        const uint64_t end = evaluator.evaluate(request);
        consumer.endEvaluator();
        return end;
    }

    DataBrush brush;
    DataEmitterStroke data;
    EngineStampPagePools pools;
    std::unique_ptr<EngineEmitterStroke> emitter;
    DataStroke stroke;
    const DataStroke* pointer = nullptr;
};

// Each iteration: a stroke of `points` rendered untimed, then 8 more points rendered and timed to glFinish.
void appendBench(benchmark::State& state, int points)
{
    GlEngine gl;
    uint64_t stamps = 0;
    for (auto _ : state) {
        Host host(gl);
        Stroke s;
        EngineStampsFlattenCache holder;
        uint64_t position = 0;
        if (points > 0) {
            s.addPoints(points);
            position = s.render(host, holder, 0);
        }
        glFinish();
        s.addPoints(8);
        const auto start = std::chrono::steady_clock::now();
        const uint64_t end = s.render(host, holder, position);
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        stamps += end - position;
    }
    state.counters["stamps"] = benchmark::Counter(double(stamps), benchmark::Counter::kAvgIterations);
}

void BM_AppendToLongStroke(benchmark::State& state)
{
    appendBench(state, 5000);
}
BENCHMARK(BM_AppendToLongStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AppendToShortStroke(benchmark::State& state)
{
    appendBench(state, 50);
}
BENCHMARK(BM_AppendToShortStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FreshShortStroke(benchmark::State& state)
{
    appendBench(state, 0);
}
BENCHMARK(BM_FreshShortStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Qvx::PaintEngine::Bench

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlBenchmarks(argc, argv);
}
