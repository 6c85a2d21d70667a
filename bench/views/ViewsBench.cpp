// A histogram of a 2048 x 2048 RGBA16F render through the histogram generator, from the request to the published
// histogram, against the two GPU passes it is made of (min/max, then 1024 bins over that range) on the same
// texture in the same run. The render service's delegate answers at once with the texture, so what is measured
// is the generator's own cost: the request, the GPU context and the passes. Run under xvfb-run; on llvmpipe the
// numbers are the CPU rasteriser's.
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "gpgpu/src/Context.h"
#include "gpgpu/src/Histogram.h"
#include "gpgpu/src/MinMax.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "renderservice/src/IEngineResult.h"
#include "renderservice/src/IRenderServiceDelegate.h"
#include "renderservice/src/RenderService.h"
#include "views/src/HistogramGenerator.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace Qvx;

constexpr int kSide = 2048;
constexpr int kChannelType = 0x4000; // a user channel, RGB16F in the document below

EngineTexture g_texture;

// Lends the texture; the benchmark deletes it.
class LentResult : public IEngineResult
{
public:
    uint64_t id() const override { return 1; }
    int status() const override { return TextureDelivered; }
    bool isDirty() const override { return false; }
    uint64_t textureBytes() const override { return 0; }
    void collectDirty(DirtyRegion&) const override { }
    EngineTexture texture() override { return g_texture; }
    EngineTexture takeTexture() override { return {}; }
};

// Answers every request at once.
class ImmediateDelegate : public IRenderServiceDelegate
{
public:
    void render(const RenderDescList& descs, TextureRenderCallback callback) override
    {
        callback(descs, { RenderResultPtr(new RenderResultWrapper(std::make_unique<LentResult>())) });
    }
    void render(const RenderDescList&, SurfaceRenderCallback) override { }
    OglUtils::OglAutoTexture fillWithPadding(
        const PaintEngine::EnginePaddingOperation&, const PaintEngine::EngineRenderOptions&) override
    {
        return {};
    }
    void setRealtimeCallback(TextureRenderCallback) override { }
    void requestRealtimeRender(const RenderDescList&) override { }
};

void uploadRandomTexture()
{
    std::mt19937 random(kSide);
    std::uniform_real_distribution<float> value(-0.5f, 3.f);
    std::vector<float> pixels(size_t(kSide) * kSide * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 4 == 3 ? 1.f : value(random);
    glGenTextures(1, &g_texture.id);
    glBindTexture(GL_TEXTURE_2D, g_texture.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kSide, kSide, 0, GL_RGBA, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    g_texture.width = kSide;
    g_texture.height = kSide;
    g_texture.internalFormat = GL_RGBA16F;
}

// The smallest document in which a fill lies in a stack whose user channel is floating-point.
Object makeFill(DataContext& context)
{
    PaintData::registerPaintDataClasses();
    Object document = context.createObject("DataDocument");
    context.setRoot(document);
    const auto append = [&](Object owner, const char* member, const char* className) {
        Object made = context.createObject(className);
        owner.appendObject(member, made);
        return made;
    };
    Object material = append(document, "materials", "DataMaterial");
    material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(11, 11)));
    Object stack = append(material, "stacks", "DataMaterialStack");
    Object channel = append(stack, "channels", "DataChannel");
    channel.setPrimitive("type", Primitive(PaintData::EnumBase(kChannelType)));
    channel.setPrimitive("format", Primitive(PaintData::EnumBase(6)));
    Object layers = context.createObject("DataStackLayers");
    stack.setObject("stack", layers);
    Object layer = append(layers, "items", "DataLayerColor");
    Object actions = context.createObject("DataStackActions");
    layer.setObject("actions", actions);
    return append(actions, "items", "DataActionFill");
}

void BM_GeneratorHistogram(benchmark::State& state)
{
    DataContext context;
    const Object fill = makeFill(context);
    HistogramGenerator generator;
    int published = 0;
    QObject::connect(&generator, &HistogramGenerator::histogramGenerated, [&](const HistogramDataForSource& data) {
        published += data.histogram && data.histogram->componentAt(0).bins.size() == 1024 ? 1 : 0;
    });
    generator.setSource(fill, kChannelType, 1);
    for (auto _ : state) {
        generator.renderResultDirty();
        generator.generate();
    }
    if (published != int(state.iterations()))
        state.SkipWithError("the generator did not publish a 1024-bin histogram each time");
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_GeneratorHistogram)->Unit(benchmark::kMillisecond);

// The floor: the same two passes on a context made once.
void BM_LibraryMinMaxAndHistogram(benchmark::State& state)
{
    OglUtils::OglTexture texture;
    texture.id = g_texture.id;
    texture.desc.width = uint32_t(kSide);
    texture.desc.height = uint32_t(kSide);
    texture.desc.internalFormat = GL_RGBA16F;
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& data) {
        const std::shared_ptr<GpGpu::Context> gpu = GpGpu::createContext(data);
        GpGpu::HistogramResult result;
        for (auto _ : state) {
            const GpGpu::MinMax extremes = GpGpu::minMax(*gpu, texture);
            const float lo = std::min({ extremes.min[0], extremes.min[1], extremes.min[2] });
            const float hi = std::max({ extremes.max[0], extremes.max[1], extremes.max[2] });
            GpGpu::histogram(*gpu, texture.id, texture.desc, result, 1024, { lo, hi });
            benchmark::DoNotOptimize(result.meanCounts.data());
        }
    });
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_LibraryMinMaxAndHistogram)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto manager = std::make_unique<QGLManager_>();
    if (!manager->isInitialized()) {
        std::fprintf(stderr, "no OpenGL: run under xvfb-run\n");
        return 1;
    }
    OpenGlManager::runInContext(uploadRandomTexture);
    RenderService::instance().setDelegate(new ImmediateDelegate);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RenderService::instance().setDelegate(nullptr);
    OpenGlManager::runInContext([] { glDeleteTextures(1, &g_texture.id); });
    manager.reset();
    return 0;
}
