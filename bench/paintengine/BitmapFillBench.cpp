// A 2048 x 2048 bitmap fill in UV projection (an RGBA8 image resource into an 8-bit colour channel, the fill at
// Normal 1.0: direct topology) redrawn every frame by a UV translation edit, against a bare full-screen textured
// draw of the same texture in the same run. One fetch per texel bounds both. "frame vs bare draw" is the texel
// rate of the whole edited frame (the edit, the fill, the layer, the output's delivery) over the bare draw's;
// "redraw vs bare draw" leaves out what the same frame costs over the unchanged graph, timed after each edited
// one, so it counts the redraw the edit causes (aim: at least 0.5). The loop's time includes both frames. The bitmap is
// decoded once, on the first frame; the frames after it find it in the source cache. Run under xvfb-run.
#include "GlBenchEngine.h"
#include "GlBenchMain.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/UidIndex.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/actions/EngineActionFill.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/tests/support/FrontEndDocumentBuilder.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourcesManager.h"

#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::PaintData;

namespace {

constexpr int kSide = 2048;
constexpr uint64_t kStackUid = 1000;
constexpr uint64_t kFillUid = 2000;

// Texels per second of the bare draw, measured by the benchmark registered first.
double gBareTexelRate = 0.0;

std::vector<uint8_t> texturePixels()
{
    std::vector<uint8_t> p(size_t(kSide) * kSide * 4);
    for (size_t i = 0; i < p.size(); i += 4) {
        const size_t texel = i / 4;
        p[i] = uint8_t(texel);
        p[i + 1] = uint8_t(texel >> 8);
        p[i + 2] = uint8_t(texel >> 16);
        p[i + 3] = 255;
    }
    return p;
}

std::unique_ptr<DataDocument> fillDocument()
{
    uint64_t uid = 1;
    auto doc = std::make_unique<DataDocument>();
    doc->uid = uid++;
    PaintEngine::Test::TextureSetSkeleton set = PaintEngine::Test::textureSetSkeleton(
        uid, 0, Int2(11, 11), { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } });
    set.layers->uid = kStackUid;
    DataStackActions& actions = PaintEngine::Test::addPaintLayer(uid, *set.layers);
    auto fill = std::make_unique<DataActionFill>();
    fill->uid = kFillUid;
    fill->enabled = true;
    fill->channelTypes = ~0u;
    fill->projection = DataProjection_UV;
    fill->uvSamplingWrap = DataSamplingWrap(3);
    fill->filtering = DataImageFiltering_Nearest;
    fill->uvTransformation0.scale = Float2(1, 1);
    fill->uvTransformation1.scale = Float2(1, 1);
    fill->perChannelBlending.push_back(PaintEngine::Test::everyChannelBlending());
    auto source = std::make_unique<DataSourceBitmap>();
    source->uid = uid++;
    source->channelTypes = ~0u;
    source->opacity = 1.0f;
    auto bitmap = std::make_unique<DataBitmap>();
    bitmap->uid = uid++;
    bitmap->urlToBitmapRes = "/fill.png";
    bitmap->colorSpace = DataColorSpace_Linear;
    source->bitmap.reset(std::move(bitmap));
    fill->sources.pushBack(std::move(source));
    actions.items.pushBack(std::move(fill));
    doc->materials.pushBack(std::move(set.material));
    return doc;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_BareTexturedDraw(benchmark::State& state)
{
    Bench::GlEngine e;
    OglUtils::OglTextureDesc desc;
    desc.width = kSide;
    desc.height = kSide;
    desc.internalFormat = GL_RGBA8;
    OglUtils::OglTexture source = e.context.acquireTexture(desc);
    OglUtils::OglTexture target = e.context.acquireTexture(desc);
    const std::vector<uint8_t> pixels = texturePixels();
    source.setTextureData(pixels.data(), GL_RGBA);
    OglUtils::OglStates states;
    std::chrono::steady_clock::duration spent {};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        e.context.copyTexture(target, states, source);
        glFinish();
        spent += std::chrono::steady_clock::now() - start;
    }
    gBareTexelRate = double(state.iterations()) * kSide * kSide / seconds(spent);
    state.counters["texels/s"] = benchmark::Counter(gBareTexelRate);
    e.context.releaseTexture(source);
    e.context.releaseTexture(target);
}

void BM_BitmapFillFrame(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        const std::vector<uint8_t> pixels = texturePixels();
        if (!QImage(pixels.data(), kSide, kSide, QImage::Format_RGBA8888).save(dir.filePath("fill.png"))) {
            state.SkipWithError("could not write the bitmap");
            return;
        }
    }
    ResourcesManager_ resources;
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    folder.mount();
    ResourceContext* images = resources.createContext(QStringLiteral("images"), &folder);
    Owner<ResourceImage> image(
        new ResourceImage(QStringLiteral("fill.png"), QUrl(QStringLiteral("/fill.png")), images, "v1"));

    QObject owner;
    EngineBudgets budgets {};
    budgets.fill(uint64_t(1) << 30);
    EngineBackEnd backEnd(&owner, budgets, "BENCH");
    bool dropped = false;
    backEnd.outputDropped = [&dropped](uint64_t) { dropped = true; };
    backEnd.outputFinished = [](EngineOutput&) {};
    backEnd.setResourceContext(images);
    const std::unique_ptr<DataDocument> document = fillDocument();
    backEnd.setDocument(*document);
    auto* fill = static_cast<DataActionFill*>(
        static_cast<DataLayerColor*>(document->materials[0]->stacks[0]->stack->items[0])->actions->items[0]);
    UidIndex uids;
    uids.registerObject(fill);

    EngineOutput* output = nullptr;
    uint64_t nextId = 1;
    const auto registerOutput = [&] {
        EngineChannelOutputRequest request;
        request.objectUid = kStackUid;
        request.channelType = DataChannelType_BaseColor;
        PostProcessSettings settings;
        settings.kind = PostProcessSettings::Flattened;
        output = backEnd.registerOutput(request, settings, nextId++);
        return output != nullptr;
    };
    if (!registerOutput()) {
        state.SkipWithError("the output did not connect");
        return;
    }
    OglUtils::OglContextData glData;
    const EngineFrameInputs inputs;
    const auto frame = [&] {
        output->needsUpdate = true;
        backEnd.renderFrame(inputs, glData);
        glFinish();
    };
    frame(); // decodes the bitmap

    // A whole width along u under repeat: the same picture, but a new transformation, so the fill draws again.
    float translation = 0.0f;
    std::chrono::steady_clock::duration spent {};
    std::chrono::steady_clock::duration unchanged {};
    for (auto _ : state) {
        translation = translation == 0.0f ? 1.0f : 0.0f;
        fill->uvTransformation0.translation = Float2(translation, 0.0f);
        const auto start = std::chrono::steady_clock::now();
        backEnd.update(*document,
            { { kFillUid, DataActionFill::staticDescriptor(), int32_t(EngineActionFill::UvTransformation0) } }, uids);
        // The holder of a dropped output registers a new one.
        if (std::exchange(dropped, false) && !registerOutput()) {
            state.SkipWithError("the output did not connect again");
            return;
        }
        frame();
        const auto edited = std::chrono::steady_clock::now();
        spent += edited - start;
        // The same frame again over the unchanged graph: what a frame costs besides the redraw the edit causes.
        frame();
        unchanged += std::chrono::steady_clock::now() - edited;
    }
    const double rate = double(state.iterations()) * kSide * kSide / seconds(spent);
    state.counters["texels/s"] = benchmark::Counter(rate);
    const double redrawRate = double(state.iterations()) * kSide * kSide / seconds(spent - unchanged);
    state.counters["redraw texels/s"] = benchmark::Counter(redrawRate);
    if (gBareTexelRate > 0.0) {
        state.counters["frame vs bare draw"] = rate / gBareTexelRate;
        state.counters["redraw vs bare draw"] = redrawRate / gBareTexelRate;
    }
    state.counters["outputs"] = double(backEnd.outputs().size());
}

} // namespace

BENCHMARK(BM_BareTexturedDraw)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_BitmapFillFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

int main(int argc, char** argv)
{
    return Bench::runGlBenchmarks(argc, argv);
}
