// The front end's round trip and the cost of a frame over an unchanged graph.
//
// BM_BareRoundTrip: a queued GL task on the engine thread that wakes the waiting caller: the floor of any
// engine call. BM_EmptyFrameRoundTrip: requestRender on an empty document until the engine is idle again
// (aim: within 3x the bare round trip of the same run). BM_UnchangedGraphFrame: a frame of the back end over a
// stack of 1,000 layers whose nodes changed nothing, the one output asking again each frame; its
// "allocations" counter is what one frame allocates (aim: only the frame context, the queue and the job list).

#include "../common/AllocationCounter.h"
#include "GlBenchMain.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataClassMacros.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "paintengine/src/core/EngineOutput.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace Qvx::PaintEngine::Bench {
namespace {

using namespace PaintData;

EngineBudgets budgets()
{
    EngineBudgets b {};
    b.fill(uint64_t(512) << 20);
    return b;
}

// The engine thread of the round-trip benchmarks, with a context of the OpenGL manager.
struct EngineThread
{
    EngineThread()
    {
        thread.setObjectName(QStringLiteral("GL Render Thread"));
        QGLManager_::instance()->createThreadContext(&thread, false);
        thread.start();
        anchor.moveToThread(&thread);
    }
    ~EngineThread()
    {
        thread.quit();
        thread.wait();
    }
    QThread thread;
    QObject anchor;
};

void BM_BareRoundTrip(benchmark::State& state)
{
    EngineThread engine;
    QMutex mutex;
    QWaitCondition done;
    bool finished = false;
    for (auto _ : state) {
        QMutexLocker lock(&mutex);
        finished = false;
        QMetaObject::invokeMethod(
            &engine.anchor,
            [&] {
                OpenGlManager::runWithContextData([](OglUtils::OglContextData&) {});
                QMutexLocker inner(&mutex);
                finished = true;
                done.wakeAll();
            },
            Qt::QueuedConnection);
        while (!finished)
            done.wait(&mutex);
    }
}
BENCHMARK(BM_BareRoundTrip)->UseRealTime();

void BM_EmptyFrameRoundTrip(benchmark::State& state)
{
    EngineThread engine;
    DataDocument document;
    {
        EngineFrontEnd frontEnd(budgets(), &engine.thread, "BENCH");
        frontEnd.setDocument(document);
        for (auto _ : state) {
            frontEnd.requestRender();
            frontEnd.waitIdle();
        }
    }
}
BENCHMARK(BM_EmptyFrameRoundTrip)->UseRealTime();

// The back end's part of an empty frame, on the calling thread.
void BM_EmptyBackEndFrame(benchmark::State& state)
{
    QObject owner;
    EngineBackEnd backEnd(&owner, budgets(), "BENCH");
    DataDocument document;
    backEnd.setDocument(document);
    OglUtils::OglContextData glData;
    const EngineFrameInputs inputs;
    for (auto _ : state)
        backEnd.renderFrame(inputs, glData);
}
BENCHMARK(BM_EmptyBackEndFrame);

// A layer class of the benchmark's own, mirrored by IdleLayer.
class BenchLayer : public PaintData::DataLayerBase
{
    QVX_DATA_CLASS(BenchLayer)
};

// A node that draws nothing and a layer of one such node per channel, reading the layer's input.
class IdleNode : public EngineDagNodeBase
{
public:
    using EngineDagNodeBase::EngineDagNodeBase;
    uint32_t jobTraits() const override { return 0; }
    void createTileRenderer(EngineNodeRenderContext&) override { }
};

class IdleLayer : public EngineCompositingBase
{
public:
    class Branch : public DagBranch
    {
    public:
        Branch(IdleLayer& owner, uint32_t channel)
            : DagBranch(owner, channel)
            , node(&owner, channel)
        {
            node.input(0).connect(&inputBridge);
            outputBridge.connect(&node);
        }
        void update(EngineChannelChange& change) override { node.invalidateChannels(change); }
        IdleNode node;
    };
    using EngineCompositingBase::EngineCompositingBase;
    void onUnhandledChange(const EngineChangeSet*) override { }
    DagBranch* createBranch(uint32_t channel) override { return new Branch(*this, channel); }
};

} // namespace

QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(BenchLayer, PaintData::DataLayerBase)

namespace {

void BM_UnchangedGraphFrame(benchmark::State& state)
{
    const int layers = int(state.range(0));
    QObject owner;
    EngineBackEnd backEnd(&owner, budgets(), "BENCH");
    backEnd.factory().registerType<BenchLayer, IdleLayer>();
    backEnd.outputDropped = [](uint64_t) {};
    backEnd.outputFinished = [](EngineOutput&) {};
    DataDocument document;
    auto material = std::make_unique<DataMaterial>();
    material->uid = 1;
    material->resolutionLog2 = Int2(10, 10);
    auto stack = std::make_unique<DataMaterialStack>();
    stack->uid = 2;
    auto channel = std::make_unique<DataChannel>();
    channel->uid = 3;
    channel->type = DataChannelType_BaseColor;
    stack->channels.pushBack(std::move(channel));
    auto layerStack = std::make_unique<DataStackLayers>();
    layerStack->uid = 4;
    for (int i = 0; i < layers; ++i) {
        auto layer = std::make_unique<BenchLayer>();
        layer->uid = uint64_t(100 + i);
        layerStack->items.pushBack(std::move(layer));
    }
    stack->stack.reset(std::move(layerStack));
    material->stacks.pushBack(std::move(stack));
    document.materials.pushBack(std::move(material));
    backEnd.setDocument(document);

    EngineChannelOutputRequest request;
    request.objectUid = 4;
    request.channelType = DataChannelType_BaseColor;
    PostProcessSettings settings;
    settings.kind = PostProcessSettings::Single;
    EngineOutput* output = backEnd.registerOutput(request, settings, 0);
    if (!output) {
        state.SkipWithError("the output did not connect");
        return;
    }
    OglUtils::OglContextData glData;
    const EngineFrameInputs inputs;
    // Warm: the resource set, the job storage and the reused vectors exist after the first frames.
    for (int i = 0; i < 3; ++i) {
        output->needsUpdate = true;
        backEnd.renderFrame(inputs, glData);
    }
    long long allocations = 0;
    for (auto _ : state) {
        output->needsUpdate = true;
        const long long before = Qvx::Bench::allocationCount();
        backEnd.renderFrame(inputs, glData);
        allocations = Qvx::Bench::allocationCount() - before;
    }
    state.counters["allocations"] = double(allocations);
    state.counters["jobs"] = double(backEnd.progress().second - 2);
}
BENCHMARK(BM_UnchangedGraphFrame)->Arg(1000);

} // namespace
} // namespace Qvx::PaintEngine::Bench

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlManagerBenchmarks(argc, argv);
}
