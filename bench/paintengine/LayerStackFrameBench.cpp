// A 20-layer, 4-channel texture set at 1024 x 1024 whose top layer's opacity changes every frame: the edit, the
// outputs registered again as their holders do, the back end's frame and the GPU work it queues. The frame
// redraws the top layer's four blend nodes only (the "nodes redrawn" counter; aim: at most 1.3 times
// BM_FourBareBlendPasses), against four passes of the blend node's renderer over 1024 x 1024 tiles in the same
// run. "page faults" counts the fresh pages a timed frame touches (0 while every texture comes from the pool);
// the start-up of each run (the stream buffer, the first frame) is not counted. Run under xvfb-run.
#include "BlendFrameFixture.h"
#include "GlBenchEngine.h"
#include "GlBenchMain.h"
#include "data/src/UidIndex.h"
#include "oglutils/src/OglContextData.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/mirrors/EngineLayerBase.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"
#include "paintengine/tests/support/ColourActionFixture.h"

#include <benchmark/benchmark.h>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::PaintData;

namespace {

constexpr int kLayers = 20;
const DataChannelType kChannels[]
    = { DataChannelType_BaseColor, DataChannelType_Roughness, DataChannelType_Metallic, DataChannelType_Height };

std::unique_ptr<DataDocument> stackDocument(uint64_t& topLayerUid)
{
    uint64_t uid = 1;
    auto doc = std::make_unique<DataDocument>();
    doc->uid = uid++;
    auto material = std::make_unique<DataMaterial>();
    material->uid = uid++;
    material->resolutionLog2 = Int2(10, 10);
    auto stack = std::make_unique<DataMaterialStack>();
    stack->uid = uid++;
    for (DataChannelType type : kChannels) {
        auto channel = std::make_unique<DataChannel>();
        channel->uid = uid++;
        channel->type = type;
        channel->format = type == DataChannelType_BaseColor ? DataChannelFormat_RGB8 : DataChannelFormat_L8;
        stack->channels.pushBack(std::move(channel));
    }
    auto layers = std::make_unique<DataStackLayers>();
    layers->uid = 1000;
    for (int i = 0; i < kLayers; ++i) {
        auto layer = std::make_unique<DataLayerColor>();
        layer->uid = uid++;
        layer->enabled = true;
        DataBlending b;
        b.channelTypes = ~0u;
        b.blendingMode = DataBlendingMode_Normal;
        b.opacity = 0.8f;
        layer->perChannelBlending.push_back(b);
        const double t = double(i) / kLayers;
        layer->actions.reset(Test::makeColourActions(uid, { { { t, 1.0 - t, 0.5, 0.9 }, 0.7 } }));
        topLayerUid = layer->uid;
        layers->items.pushBack(std::move(layer));
    }
    stack->stack.reset(std::move(layers));
    material->stacks.pushBack(std::move(stack));
    doc->materials.pushBack(std::move(material));
    return doc;
}

// Minor page faults of the whole process (every thread): fresh pages the frame touches.
long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_TopLayerOpacityFrame(benchmark::State& state)
{
    QObject owner;
    EngineBudgets budgets {};
    budgets.fill(uint64_t(1) << 30);
    EngineBackEnd backEnd(&owner, budgets, "BENCH");
    backEnd.factory().registerType<Test::TestColourAction, Test::ColourActionMirror>();
    backEnd.outputDropped = [](uint64_t) {};
    backEnd.outputFinished = [](EngineOutput&) {};
    uint64_t topUid = 0;
    const std::unique_ptr<DataDocument> document = stackDocument(topUid);
    backEnd.setDocument(*document);
    DataMaterial& material = *document->materials[0];
    auto* top
        = static_cast<DataLayerColor*>(material.stacks[0]->stack->items[material.stacks[0]->stack->items.size() - 1]);
    UidIndex uids;
    uids.registerObject(top);

    // The outputs of the four channels; an edit under them drops them, and their holders register new ones.
    std::vector<EngineOutput*> outputs;
    uint64_t nextId = 1;
    const auto registerOutputs = [&] {
        outputs.clear();
        for (DataChannelType channel : kChannels) {
            EngineChannelOutputRequest request;
            request.objectUid = 1000;
            request.channelType = channel;
            PostProcessSettings settings;
            settings.kind = PostProcessSettings::Flattened;
            if (EngineOutput* o = backEnd.registerOutput(request, settings, nextId++))
                outputs.push_back(o);
        }
        return outputs.size() == std::size(kChannels);
    };
    if (!registerOutputs()) {
        state.SkipWithError("an output did not connect");
        return;
    }
    OglUtils::OglContextData glData;
    const EngineFrameInputs inputs;
    const auto frame = [&] {
        for (EngineOutput* o : outputs)
            o->needsUpdate = true;
        backEnd.renderFrame(inputs, glData);
        glFinish();
    };
    // The first frame draws the whole stack.
    frame();
    // The update stamps of every blend and uniform node of the stack: a node an edit reaches is stamped anew,
    // and only such a node draws again.
    const auto stamps = [&] {
        std::vector<uint64_t> out;
        for (const PaintData::DataObjectBase* item : material.stacks[0]->stack->items) {
            const auto* layer = static_cast<const DataLayerColor*>(item);
            std::vector<EngineCompositingBase*> owners { dynamic_cast<EngineCompositingBase*>(
                                                             backEnd.registry().find(layer->uid)),
                dynamic_cast<EngineCompositingBase*>(backEnd.registry().find(layer->actions->items[0]->uid)) };
            for (EngineCompositingBase* o : owners) {
                if (auto* l = dynamic_cast<EngineLayerBase*>(o)) {
                    for (DataChannelType channel : kChannels)
                        if (EngineLayerBase::DagBranch* b = l->layerBranch(channel))
                            out.push_back(b->blendNode.lastUpdate());
                } else if (o) {
                    for (const auto& [channel, branch] : o->branches()) {
                        auto* b = static_cast<Test::ColourActionMirror::Branch*>(branch);
                        out.push_back(b->blend.lastUpdate());
                        out.push_back(b->uniform.lastUpdate());
                    }
                }
            }
        }
        return out;
    };
    int redrawn = 0;

    float opacity = 0.8f;
    // The stamps are read outside the timed part: the counter is the benchmark's, not the frame's work.
    std::vector<uint64_t> before = stamps();
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        opacity = opacity == 0.8f ? 0.6f : 0.8f;
        top->perChannelBlending[0].opacity = opacity;
        backEnd.update(*document,
            { { top->uid, DataLayerBase::staticDescriptor(), int32_t(EngineLayerBase::PerChannelBlending) } }, uids);
        registerOutputs();
        frame();
        state.PauseTiming();
        std::vector<uint64_t> after = stamps();
        redrawn = 0;
        for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
            redrawn += after[i] != before[i] ? 1 : 0;
        before = std::move(after);
        state.ResumeTiming();
    }
    state.counters["nodes redrawn"] = double(redrawn);
    state.counters["page faults"]
        = benchmark::Counter(double(minorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}

void BM_FourBareBlendPasses(benchmark::State& state)
{
    Bench::GlEngine e;
    {
        Bench::BlendFrame frame(e, true, Bench::kTile, false);
        EngineDagNodeBlend::TileRenderer renderer(frame.rendererContext, frame.blend);
        EngineSurfacePool::PurgeScope purge(e.pool);
        for (auto _ : state) {
            for (int i = 0; i < 4; ++i)
                renderer.renderTile({ 0, 0 });
            glFinish();
        }
    }
}

} // namespace

BENCHMARK(BM_FourBareBlendPasses)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_TopLayerOpacityFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

int main(int argc, char** argv)
{
    return Bench::runGlBenchmarks(argc, argv);
}
