// Twenty uniform-colour paint layers on a 1024 x 1024 texture set, flat and inside one Normal folder at opacity
// 1.0, one full render each through the front end (the document set again, so every node renders). Aim: the
// folder within 1.1x of the flat stack, as its blend is bypassed and its first layer chains the background.

#include "GlBenchMain.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "paintengine/src/core/EngineResult.h"
#include "paintengine/tests/support/ColourActionFixture.h"
#include "paintengine/tests/support/FrontEndDocumentBuilder.h"

#include <QGuiApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace Qvx::PaintEngine::Test {
// The descriptor is expanded in the namespace of TestColourAction, since the benchmarks below live
// in another one.
QVX_PAINTDATA_DESCRIPTOR(TestColourAction, PaintData::DataActionBase, QVX_TEST_COLOUR_ACTION_FIELDS_)
} // namespace Qvx::PaintEngine::Test

namespace Qvx::PaintEngine::Bench {
namespace {

using namespace PaintData;

constexpr int kLayers = 20;

// Appends one paint layer holding a single uniform colour. The counter is taken by reference, so
// uids used here are not handed out again by the caller. Red rises and blue falls with i: layer 0
// gets 0 and 1, layer 10 gets 0.5 and 0.5, layer 19 gets 0.95 and 0.05.
void addColourLayer(uint64_t& uid, DataStackLayers& layers, int i)
{
    DataStackActions& actions = Test::addPaintLayer(uid, layers);
    auto colour = std::make_unique<Test::TestColourAction>();
    colour->uid = uid++;
    colour->enabled = true;
    // All bits set, so the action is not limited to the one channel the texture set has.
    colour->channelTypes = ~0u;
    colour->red = float(i) / kLayers;
    colour->green = 0.5f;
    colour->blue = 1.0f - float(i) / kLayers;
    colour->alpha = 0.5f;
    colour->opacity = 1.0f;
    actions.items.pushBack(std::move(colour));
}

// The document and the uid of its top layer stack.
std::pair<std::unique_ptr<DataDocument>, uint64_t> makeDocument(bool inFolder)
{
    uint64_t uid = 1;
    auto document = std::make_unique<DataDocument>();
    document->uid = uid++;
    // Sizes are base-two logarithms: 10 gives 2^10 = 1024 texels a side.
    Test::TextureSetSkeleton set
        = Test::textureSetSkeleton(uid, 0, Int2(10, 10), { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } });
    DataStackLayers& layers = *set.layers;
    // Taken from the outer stack before the branch, so the output request addresses the same level
    // with and without the folder.
    const uint64_t top = layers.uid;
    if (inFolder) {
        auto folder = std::make_unique<DataLayerGroup>();
        folder->uid = uid++;
        folder->enabled = true;
        folder->perChannelBlending.push_back(Test::everyChannelBlending(DataBlendingMode_Normal, 1.0f));
        auto sub = std::make_unique<DataStackLayers>();
        sub->uid = uid++;
        for (int i = 0; i < kLayers; ++i)
            addColourLayer(uid, *sub, i);
        // The sub-stack is filled first, because this move leaves `sub` null.
        folder->subStack.reset(std::move(sub));
        layers.items.pushBack(std::move(folder));
    } else {
        for (int i = 0; i < kLayers; ++i)
            addColourLayer(uid, layers, i);
    }
    document->materials.pushBack(std::move(set.material));
    return { std::move(document), top };
}

// Times setting the document, connecting the output, rendering and waiting for the GPU; thread and
// document are made once, outside the loop.
void BM_TwentyLayers(benchmark::State& state)
{
    const bool inFolder = state.range(0) != 0;
    QThread thread;
    thread.setObjectName(QStringLiteral("GL Render Thread"));
    QGLManager_::instance()->createThreadContext(&thread, false);
    // The inner block ends the front end's life while this thread still runs; only then is the
    // thread told to quit and joined.
    thread.start();
    {
        EngineBudgets budgets {};
        budgets.fill(uint64_t(512) << 20);
        EngineFrontEnd frontEnd(budgets, &thread, "BENCH");
        // Registered before the first setDocument, so the factory knows the mirror of the test
        // action when the document arrives.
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
            // An idle engine may still have GL commands in flight; waiting on the fence counts
            // their execution in the iteration.
            result->waitFence();
            if (result->status() != EngineResult::TextureDelivered) {
                // SkipWithError does not leave the loop by itself, hence the break.
                state.SkipWithError("no texture delivered");
                break;
            }
        }
    }
    thread.quit();
    thread.wait();
}
// Argument 0 is the flat stack, 1 the folder. Wall-clock time is used because the rendering
// happens on another thread, which this thread's CPU time would miss.
BENCHMARK(BM_TwentyLayers)->ArgName("folder")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace Qvx::PaintEngine::Bench

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlManagerBenchmarks(argc, argv);
}
