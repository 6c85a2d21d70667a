// Twenty uniform-colour paint layers on a 1024 x 1024 texture set, flat and inside one Normal folder at opacity
// 1.0, one full render each through the front end (the document set again, so every node renders). Aim: the
// folder within 1.1x of the flat stack, as its blend is bypassed and its first layer chains the background.

#include "GlBenchMain.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/EngineBackEnd.h"
#include "paintengine/src/EngineConfiguration.h"
#include "paintengine/src/EngineFrontEnd.h"
#include "paintengine/src/EngineResult.h"
#include "paintengine/tests/ColourActionFixture.h"

#include <QGuiApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace Qvx::PaintEngine::Test {
QVX_PAINTDATA_DESCRIPTOR(TestColourAction, PaintData::DataActionBase, QVX_TEST_COLOUR_ACTION_FIELDS_)
} // namespace Qvx::PaintEngine::Test

namespace Qvx::PaintEngine::Bench {
namespace {

using namespace PaintData;

constexpr int kLayers = 20;

DataBlending everyChannel(DataBlendingMode mode, float opacity)
{
    DataBlending b;
    b.channelTypes = ~0u;
    b.blendingMode = mode;
    b.opacity = opacity;
    return b;
}

std::unique_ptr<DataLayerColor> colourLayer(uint64_t& uid, int i)
{
    auto layer = std::make_unique<DataLayerColor>();
    layer->uid = uid++;
    layer->enabled = true;
    layer->perChannelBlending.push_back(everyChannel(DataBlendingMode_Normal, 1.0f));
    auto actions = std::make_unique<DataStackActions>();
    actions->uid = uid++;
    auto colour = std::make_unique<Test::TestColourAction>();
    colour->uid = uid++;
    colour->enabled = true;
    colour->channelTypes = ~0u;
    colour->red = float(i) / kLayers;
    colour->green = 0.5f;
    colour->blue = 1.0f - float(i) / kLayers;
    colour->alpha = 0.5f;
    colour->opacity = 1.0f;
    actions->items.pushBack(std::move(colour));
    layer->actions.reset(std::move(actions));
    return layer;
}

// The document and the uid of its top layer stack.
std::pair<std::unique_ptr<DataDocument>, uint64_t> makeDocument(bool inFolder)
{
    uint64_t uid = 1;
    auto document = std::make_unique<DataDocument>();
    document->uid = uid++;
    auto material = std::make_unique<DataMaterial>();
    material->uid = uid++;
    material->resolutionLog2 = Int2(10, 10);
    auto stack = std::make_unique<DataMaterialStack>();
    stack->uid = uid++;
    auto channel = std::make_unique<DataChannel>();
    channel->uid = uid++;
    channel->type = DataChannelType_BaseColor;
    channel->format = DataChannelFormat_RGB8;
    stack->channels.pushBack(std::move(channel));
    auto layers = std::make_unique<DataStackLayers>();
    layers->uid = uid++;
    const uint64_t top = layers->uid;
    if (inFolder) {
        auto folder = std::make_unique<DataLayerGroup>();
        folder->uid = uid++;
        folder->enabled = true;
        folder->perChannelBlending.push_back(everyChannel(DataBlendingMode_Normal, 1.0f));
        auto sub = std::make_unique<DataStackLayers>();
        sub->uid = uid++;
        for (int i = 0; i < kLayers; ++i)
            sub->items.pushBack(colourLayer(uid, i));
        folder->subStack.reset(std::move(sub));
        layers->items.pushBack(std::move(folder));
    } else {
        for (int i = 0; i < kLayers; ++i)
            layers->items.pushBack(colourLayer(uid, i));
    }
    stack->stack.reset(std::move(layers));
    material->stacks.pushBack(std::move(stack));
    document->materials.pushBack(std::move(material));
    return { std::move(document), top };
}

void BM_TwentyLayers(benchmark::State& state)
{
    const bool inFolder = state.range(0) != 0;
    QThread thread;
    thread.setObjectName(QStringLiteral("GL Render Thread"));
    QGLManager_::instance()->createThreadContext(&thread, false);
    thread.start();
    {
        EngineBudgets budgets {};
        budgets.fill(uint64_t(512) << 20);
        EngineFrontEnd frontEnd(budgets, &thread, "BENCH");
        frontEnd.backEnd()->factory().registerType<Test::TestColourAction, Test::ColourActionMirror>();
        const auto [document, top] = makeDocument(inFolder);
        EngineChannelOutputRequest request;
        request.objectUid = top;
        request.channelType = DataChannelType_BaseColor;
        PostProcessSettings settings;
        settings.kind = PostProcessSettings::Flattened;
        for (auto _ : state) {
            frontEnd.setDocument(*document);
            std::unique_ptr<EngineResult> result = frontEnd.registerOutput(request, settings);
            if (!result) {
                state.SkipWithError("the output did not connect");
                break;
            }
            frontEnd.requestRender();
            frontEnd.waitIdle();
            result->waitFence();
            if (result->status() != EngineResult::TextureDelivered) {
                state.SkipWithError("no texture delivered");
                break;
            }
        }
    }
    thread.quit();
    thread.wait();
}
BENCHMARK(BM_TwentyLayers)->ArgName("folder")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace Qvx::PaintEngine::Bench

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlManagerBenchmarks(argc, argv);
}
