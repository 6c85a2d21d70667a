// The stroke emitter's mesh plain producer: a 3-D stroke across a 100,352-triangle surface against the collision
// stand-in's bare ray query, cast through the same stamp centres from the same eye. Both are timed in every
// iteration, one after the other, so the counter `ratio` (producer time / query time) compares them under the
// same machine load. Aim: ratio at most 3.
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/tests/support/MirrorFixture.h"
#include "paintengine/tests/support/SceneFixture.h"

#include <Eigen/LU>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::PaintData;

namespace {

using Page3D = EngineStampPage<EngineStampItem3D>;
using Clock = std::chrono::steady_clock;

constexpr unsigned kCells = 224; // 2 · 224² = 100,352 triangles
constexpr float kSide = 4.0f;
constexpr uint64_t kSceneUid = 3;

// A gently rolling square [0, 4]² (height at most 0.05) with u = x / 4 and v = y / 4, so rays meet it at varying
// angles and the tree is not the degenerate one of a flat sheet.
MeshSpec rollingSquare()
{
    MeshSpec spec;
    for (unsigned j = 0; j <= kCells; ++j)
        for (unsigned i = 0; i <= kCells; ++i) {
            const float x = kSide * float(i) / float(kCells);
            const float y = kSide * float(j) / float(kCells);
            spec.positions.emplace_back(x, y, 0.05f * std::sin(3.0f * x) * std::cos(2.0f * y));
            spec.uvs.emplace_back(x / kSide, y / kSide);
        }
    for (unsigned j = 0; j < kCells; ++j)
        for (unsigned i = 0; i < kCells; ++i) {
            const unsigned a = j * (kCells + 1) + i;
            const unsigned b = a + kCells + 1;
            spec.faces.push_back({ a, a + 1, b });
            spec.faces.push_back({ a + 1, b + 1, b });
        }
    return spec;
}

class CountingConsumer : public EngineStampsConsumerInterface<Page3D>
{
public:
    void consumeStamps(Page3D* page, uint64_t from, uint64_t to) override
    {
        stamps += to - from;
        if (items)
            items->insert(items->end(), page->items() + from, page->items() + to);
    }
    void pageRecycling(int64_t) override { }
    void resetStamps() override { }
    uint64_t stamps = 0;
    std::vector<EngineStampItem3D>* items = nullptr;
};

// One texture set on the rolling square, seen from (2, 2, 5) looking down -z, and a stroke across its middle.
struct MeshRun
{
    MeshRun()
    {
        budgets.fill(uint64_t(1) << 32);
        backEnd.budgets = &budgets;
        source.uid = 1;
        uint64_t uid = 100;
        source.materials.pushBack(Test::makeTextureSet(uid, { DataChannelType_BaseColor }, 0, kSceneUid));
        engine.setDocument(source);
        frame = std::make_unique<EngineFrameContext>(scene.request(), backEnd, engine.root.get(), 1);
        context = &frame->textureSetContext(*engine.root->materialMirrors()[0]);

        stroke.randomSeed = 11;
        Test::viewDownZ(stroke, Eigen::Vector3f(2.0f, 2.0f, 5.0f));
        // Screen x from 0.25 to 0.75 covers object x from about 0.33 to 3.67; a curve in y keeps the rays apart.
        for (int i = 0; i <= 20; ++i) {
            DataStrokeKey key;
            key.position = { 0.25f + 0.025f * float(i), 0.5f + 0.1f * std::sin(0.3f * float(i)) };
            key.time = float(i);
            stroke.points.push_back(key);
        }
        brush.flow = 1.0f;
        brush.brushSize = 0.001f; // viewport units
        brush.brushSizeSpace = DataBrushSizeSpace_Viewport;
        data.spacing = 0.1f;
        emitter = std::make_unique<EngineEmitterStroke>(nullptr, &data);
    }
    ~MeshRun()
    {
        emitter.reset();
        frame.reset();
        engine.root.reset();
    }

    // Evaluates the whole stroke with a new evaluator; the stamps go to `consumer`.
    uint64_t evaluate(CountingConsumer& consumer)
    {
        EngineStampPagePools pools(nullptr, budgets);
        std::unique_ptr<EngineEmitterEvalTypedBase<Page3D>> evaluator = emitter->createEvaluator3D(pools, 0);
        EngineBrushContext brushContext(brush, EngineBrushContext::StrokesIn3D, context);
        const DataStroke* strokes[1] = { &stroke };
        EngineStampRequest<Page3D> request;
        request.consumer = &consumer;
        request.strokesBegin = strokes;
        request.strokesEnd = strokes + 1;
        request.strokeLast = 1;
        request.brush = &brushContext;
        return evaluator->evaluate(request);
    }

    Test::SceneFixture scene { kSceneUid, "Square", rollingSquare() };
    EngineBudgets budgets {};
    EngineFrameContext::BackEndReferences backEnd;
    DataDocument source;
    Test::MirrorHarness engine;
    std::unique_ptr<EngineFrameContext> frame;
    EngineTextureSetContext* context = nullptr;
    DataBrush brush;
    DataEmitterStroke data;
    DataStroke stroke;
    std::unique_ptr<EngineEmitterStroke> emitter;
};

void BM_MeshPlainStrokeVsRayQuery(benchmark::State& state)
{
    MeshRun run;
    // The rays of the stamps: from the eye through each stamp's centre (stamp space (0.5, 0.5, 0)).
    std::vector<EngineStampItem3D> items;
    {
        CountingConsumer consumer;
        consumer.items = &items;
        run.evaluate(consumer);
    }
    if (items.empty()) {
        state.SkipWithError("the stroke placed no stamp");
        return;
    }
    const Eigen::Vector3f eye(2.0f, 2.0f, 5.0f);
    std::vector<Eigen::Vector3f> directions;
    directions.reserve(items.size());
    for (const EngineStampItem3D& item : items) {
        const Eigen::Matrix4f toObject = Eigen::Map<const Eigen::Matrix4f>(item.transform).inverse();
        const Eigen::Vector3f centre = (toObject * Eigen::Vector4f(0.5f, 0.5f, 0.0f, 1.0f)).head<3>();
        directions.push_back((centre - eye).normalized());
    }
    MeshRayQuery& rays = *run.context->rayQuery();

    double producerSeconds = 0.0;
    double querySeconds = 0.0;
    uint64_t stamps = 0;
    uint64_t hits = 0;
    for (auto _ : state) {
        CountingConsumer consumer;
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(run.evaluate(consumer));
        const auto t1 = Clock::now();
        for (const Eigen::Vector3f& direction : directions) {
            const std::optional<FaceHit> hit = rays.query(eye, direction);
            hits += hit.has_value();
            benchmark::DoNotOptimize(hit);
        }
        const auto t2 = Clock::now();
        const double producer = std::chrono::duration<double>(t1 - t0).count();
        producerSeconds += producer;
        querySeconds += std::chrono::duration<double>(t2 - t1).count();
        stamps += consumer.stamps;
        state.SetIterationTime(producer);
    }
    if (hits != uint64_t(state.iterations()) * directions.size())
        state.SkipWithError("a stamp's ray missed the surface");
    state.SetItemsProcessed(int64_t(stamps));
    state.counters["stamps"] = double(items.size());
    state.counters["ns_per_stamp"] = producerSeconds * 1e9 / double(stamps);
    state.counters["ns_per_ray"] = querySeconds * 1e9 / double(state.iterations() * directions.size());
    state.counters["ratio"] = producerSeconds / querySeconds;
}

} // namespace

BENCHMARK(BM_MeshPlainStrokeVsRayQuery)->UseManualTime()->Unit(benchmark::kMillisecond);
