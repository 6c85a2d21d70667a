// A growing brush stroke through the front end at 1024 x 1024: one paint layer, one paint action with a
// plain colour and a UV brush (size 0.04, flow 0.5), one stroke. Each iteration sets the stroke back to its
// first `points` points and renders (untimed), then appends 8 points, pushes the change, registers the
// basecolor output and waits for `finished` (timed). BM_PushAppendToLongStroke: a stroke of 5,000 points
// (aim: within 1.5x BM_PushAppendToShortStroke, a stroke of 50, and within 2x BM_PushFreshShortStroke, where
// the 8 points are the whole stroke and its first render is timed).
#include "../../src/paintengine/tests/support/FrontEndDocumentBuilder.h"
#include "GlBenchMain.h"
#include "data/src/UidIndex.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineResult.h"

#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace Qvx::PaintEngine::Bench {
namespace {

using namespace PaintData;

// DataStroke's "points" in its field table.
constexpr uint32_t kPointsField = 4;

EngineBudgets budgets()
{
    EngineBudgets b {};
    b.fill(uint64_t(512) << 20);
    return b;
}

// Points along a zig-zag through the square, one every 1/500 of its width.
void addPoints(DataStroke& stroke, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const size_t k = stroke.points.size();
        DataStrokeKey key;
        const float x = 0.1f + 0.8f * float(k % 400) / 400.f;
        const float y = 0.1f + 0.8f * float((k / 400) % 20) / 20.f;
        key.position = Float2((k / 400) % 2 ? 1.f - x : x, y);
        key.time = float(k) * 0.01f;
        stroke.points.push_back(key);
    }
}

struct Painting
{
    Painting()
    {
        thread.setObjectName(QStringLiteral("GL Render Thread"));
        QGLManager_::instance()->createThreadContext(&thread, false);
        thread.start();
        frontEnd = std::make_unique<EngineFrontEnd>(budgets(), &thread, "BENCH");
        QObject::connect(
            frontEnd.get(), &EngineFrontEnd::finished, frontEnd.get(), [this] { ++finished; }, Qt::DirectConnection);
        build();
        frontEnd->setDocument(document);
    }
    ~Painting()
    {
        result.reset();
        frontEnd.reset();
        thread.quit();
        thread.wait();
    }
    void build()
    {
        uint64_t uid = 1;
        Test::TextureSetSkeleton set
            = Test::textureSetSkeleton(uid, 0, Int2(10, 10), { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } });
        stackUid = set.layers->uid;
        DataStackActions& actions = Test::addPaintLayer(uid, *set.layers);
        auto paint = std::make_unique<DataActionPaint>();
        paint->uid = uid++;
        paint->enabled = true;
        paint->channelTypes = ~0u;
        paint->opacity = 1.f;
        paint->projMatrix = Matrix3::Identity();
        auto colour = std::make_unique<DataSourceUniform>();
        colour->uid = uid++;
        colour->channelTypes = ~0u;
        colour->opacity = 1.f;
        colour->color = Float3(0.8f, 0.3f, 0.1f);
        paint->sourceColor.pushBack(std::move(colour));
        auto brush = std::make_unique<DataBrush>();
        brush->uid = uid++;
        brush->flow = 0.5f;
        brush->brushSize = 0.04f;
        brush->brushSizeSpace = DataBrushSizeSpace_Texture;
        brush->alignment = DataBrushAlignment_UV;
        auto emitter = std::make_unique<DataEmitterStroke>();
        emitter->uid = uid++;
        emitter->spacing = 0.25f;
        brush->stampsEmitter.reset(std::move(emitter));
        paint->brush.reset(std::move(brush));
        auto s = std::make_unique<DataStroke>();
        s->uid = uid++;
        s->randomSeed = 5;
        s->viewType = DataViewType_2D;
        s->viewMatrix = Matrix4::Identity();
        s->projectionMatrix = Matrix4::Identity();
        s->duplicateMatrix = Matrix4::Identity();
        stroke = s.get();
        uids.registerObject(stroke);
        paint->strokes.pushBack(std::move(s));
        actions.items.pushBack(std::move(paint));
        document.materials.pushBack(std::move(set.material));
    }
    // Pushes the stroke's change and renders the basecolor output until `finished`.
    void pushAndRender()
    {
        frontEnd->update(document, { { stroke->uid, DataStroke::staticDescriptor(), kPointsField } }, uids);
        EngineChannelOutputRequest request;
        request.objectUid = stackUid;
        request.channelType = DataChannelType_BaseColor;
        PostProcessSettings settings;
        settings.kind = PostProcessSettings::Single;
        result = frontEnd->registerOutput(request, settings);
        const int before = finished.load();
        frontEnd->requestRender();
        while (finished.load() == before)
            QThread::usleep(50);
    }

    QThread thread;
    std::unique_ptr<EngineFrontEnd> frontEnd;
    DataDocument document;
    UidIndex uids;
    DataStroke* stroke = nullptr;
    uint64_t stackUid = 0;
    std::unique_ptr<EngineResult> result;
    std::atomic<int> finished { 0 };
};

void pushBench(benchmark::State& state, size_t points)
{
    Painting painting;
    for (auto _ : state) {
        // Back to the first points (none for the fresh stroke): not an append, so the stroke is drawn anew
        // (untimed).
        painting.stroke->points.clear();
        addPoints(*painting.stroke, points);
        painting.pushAndRender();
        addPoints(*painting.stroke, 8);
        const auto start = std::chrono::steady_clock::now();
        painting.pushAndRender();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_PushAppendToLongStroke(benchmark::State& state)
{
    pushBench(state, 5000);
}
BENCHMARK(BM_PushAppendToLongStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PushAppendToShortStroke(benchmark::State& state)
{
    pushBench(state, 50);
}
BENCHMARK(BM_PushAppendToShortStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PushFreshShortStroke(benchmark::State& state)
{
    pushBench(state, 0);
}
BENCHMARK(BM_PushFreshShortStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Qvx::PaintEngine::Bench

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlManagerBenchmarks(argc, argv);
}
