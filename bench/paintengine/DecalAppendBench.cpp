// A growing geometry fill through the front end at 1024 x 1024: one colour layer, one decal action of UV clicks
// with UV-chunk granularity over a scene of 20 x 20 separate quads (one UV chunk each). Each iteration sets the
// action back to its first `hits` clicks and renders (untimed), then appends one click on the next quad,
// pushes the change, registers the basecolor output and waits for `finished` (timed); the untimed frame's GL
// work has ended (its result's fence) before the clock starts.
// BM_AppendHitTo200: 200 clicks before the new one (aim: within 1.5x BM_FirstHit, where the new click is the
// action's only one: the clicks already in the kept output are not drawn again).
#include "../../src/paintengine/tests/support/DecalDocumentFixture.h"
#include "../../src/paintengine/tests/support/QuadSceneFixture.h"
#include "GlBenchMain.h"
#include "data/src/UidIndex.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineResult.h"

#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace Qvx::PaintEngine::Bench {
namespace {

using namespace PaintData;

constexpr int kGrid = 20;

EngineBudgets budgets()
{
    EngineBudgets b {};
    b.fill(uint64_t(512) << 20);
    return b;
}

// kGrid x kGrid quads apart from each other.
std::vector<Test::DecalPolygon> quadGrid()
{
    std::vector<Test::DecalPolygon> quads;
    const float cell = 1.f / kGrid;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            Test::DecalPolygon q;
            for (const auto& c :
                { std::array<float, 2> { 0.1f, 0.1f }, { 0.9f, 0.1f }, { 0.9f, 0.9f }, { 0.1f, 0.9f } })
                q.push_back({ (float(x) + c[0]) * cell, (float(y) + c[1]) * cell });
            quads.push_back(std::move(q));
        }
    return quads;
}

struct Decals
{
    Decals()
    {
        if (!scene.load(Test::polygonsObj(quadGrid()).c_str()))
            std::fprintf(stderr, "the quad grid did not load\n");
        thread.setObjectName(QStringLiteral("GL Render Thread"));
        QGLManager_::instance()->createThreadContext(&thread, false);
        thread.start();
        frontEnd = std::make_unique<EngineFrontEnd>(budgets(), &thread, "BENCH");
        QObject::connect(
            frontEnd.get(), &EngineFrontEnd::finished, frontEnd.get(), [this] { ++finished; }, Qt::DirectConnection);
        build();
        frontEnd->setDocument(document);
        EngineSceneResources resources;
        resources.meshScene = scene.scene.get();
        resources.collisionMesh = scene.collision.get();
        frontEnd->setSceneResources(resources);
    }
    ~Decals()
    {
        result.reset();
        frontEnd.reset();
        thread.quit();
        thread.wait();
        scene.reset();
    }
    void build()
    {
        auto decal = std::make_unique<DataActionDecal>();
        action = decal.get();
        document.materials.pushBack(Test::decalTextureSet(uid, scene.materialUid, 10,
            { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } }, std::move(decal), stackUid));
        uids.registerObject(action);
    }
    // A UV click on quad i of the grid, in a colour of its own.
    std::unique_ptr<DataDecalHitPunctual> click(int i)
    {
        const float cell = 1.f / kGrid;
        return Test::uvClick(uid++, { float(i % 7) / 7.f, float(i % 5) / 5.f, float(i % 3) / 3.f },
            DataDecalGranularity_UVChunk,
            { (float(i % kGrid) + 0.5f) * cell, (float(i / kGrid % kGrid) + 0.5f) * cell });
    }
    // Pushes the change of the hits and renders the basecolor output until `finished`.
    void pushAndRender()
    {
        frontEnd->update(document, { { action->uid, DataActionDecal::staticDescriptor(), 0 } }, uids);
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

    Test::QuadScene scene;
    QThread thread;
    std::unique_ptr<EngineFrontEnd> frontEnd;
    DataDocument document;
    UidIndex uids;
    uint64_t uid = 1;
    DataActionDecal* action = nullptr;
    uint64_t stackUid = 0;
    std::unique_ptr<EngineResult> result;
    std::atomic<int> finished { 0 };
};

void appendBench(benchmark::State& state, int hits)
{
    Decals decals;
    for (auto _ : state) {
        // Back to the first clicks: a removal, so they are all drawn anew (untimed).
        while (decals.action->hits.size() > 0)
            decals.action->hits.erase(decals.action->hits.size() - 1);
        for (int i = 0; i < hits; ++i)
            decals.action->hits.pushBack(decals.click(i));
        decals.pushAndRender();
        // The engine's GL work of the untimed frame ends before the clock starts.
        if (decals.result && decals.result->status() == EngineResult::TextureDelivered)
            decals.result->waitFence();
        decals.action->hits.pushBack(decals.click(hits));
        const auto start = std::chrono::steady_clock::now();
        decals.pushAndRender();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_AppendHitTo200(benchmark::State& state)
{
    appendBench(state, 200);
}
BENCHMARK(BM_AppendHitTo200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstHit(benchmark::State& state)
{
    appendBench(state, 0);
}
BENCHMARK(BM_FirstHit)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Qvx::PaintEngine::Bench

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlManagerBenchmarks(argc, argv);
}
