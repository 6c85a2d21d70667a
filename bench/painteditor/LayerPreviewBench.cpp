// The layer thumbnails' update over a stack of 1,000 paint layers whose thumbnails are all delivered and clean,
// against the floor: the bare collection walk of the same stack, timed in the same iteration. An update with
// nothing dirty issues no request; what it adds to the walk is the entry bookkeeping. Needs a display
// (xvfb-run): the delivered results are read back from textures once, before the timing.

#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "datautils/src/DocumentBuilders.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/LayerPreviewService.h"
#include "painteditor/src/LayerThumbnails.h"
#include "renderservice/src/IEngineResult.h"
#include "renderservice/src/IRenderServiceDelegate.h"
#include "renderservice/src/LayerPreviewVisitor.h"
#include "renderservice/src/RenderResultWrapper.h"
#include "renderservice/src/RenderService.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qvx;

namespace {

constexpr int kLayers = 1000;

// Takes the place of the panel that shows the thumbnails: it drops each image and only counts
// deliveries, so storing or painting them adds nothing to the measured update.
class Thumbnails : public LayerThumbnails
{
public:
    int32_t currentChannelType() const override { return 1; }
    QSize previewSize() const override { return QSize(1, 1); }
    void setPreview(const Object&, const ThumbnailKey&, const QImage&) override { ++stored; }
    int stored = 0;
};

// Records requests instead of rendering them. Nothing is delivered until the benchmark itself
// invokes the installed callback, which lets it decide exactly which results arrive and when.
class Delegate : public IRenderServiceDelegate
{
public:
    void render(const RenderDescList&, TextureRenderCallback) override { }
    void render(const RenderDescList&, SurfaceRenderCallback) override { }
    OglUtils::OglAutoTexture fillWithPadding(
        const PaintEngine::EnginePaddingOperation&, const PaintEngine::EngineRenderOptions&) override
    {
        return {};
    }
    void setRealtimeCallback(TextureRenderCallback installed) override { callback = std::move(installed); }
    // Keeps only the newest batch, which the benchmark answers, while the running count later
    // shows whether any further request came in.
    void requestRealtimeRender(const RenderDescList& descs) override
    {
        ++batches;
        last = descs;
    }
    TextureRenderCallback callback;
    RenderDescList last;
    int batches = 0;
};

// A delivered, clean 1 x 1 texture.
class CleanResult : public IEngineResult
{
public:
    // Needs a current OpenGL context, which main provides before any benchmark runs; the
    // destructor needs it too.
    CleanResult()
    {
        glGenTextures(1, &texture_.id);
        glBindTexture(GL_TEXTURE_2D, texture_.id);
        const unsigned char pixel[4] = { 255, 255, 255, 255 };
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glBindTexture(GL_TEXTURE_2D, 0);
        texture_.width = texture_.height = 1;
        texture_.internalFormat = GL_RGBA8;
    }
    ~CleanResult() override { glDeleteTextures(1, &texture_.id); }
    uint64_t id() const override { return 1; }
    // Delivered here and not dirty below: together they describe a result that gives an update no
    // reason to ask for it again.
    int status() const override { return TextureDelivered; }
    bool isDirty() const override { return false; }
    uint64_t textureBytes() const override { return 4; }
    void collectDirty(DirtyRegion&) const override { }
    // Lends the texture without giving it up. takeTexture() returns an empty one, so the GL name
    // stays with this object and is deleted once, by its destructor.
    EngineTexture texture() override { return texture_; }
    EngineTexture takeTexture() override { return {}; }

private:
    EngineTexture texture_;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds the document, lets the service make its first request, answers it by hand, and only then
// times updates, so the loop measures the settled state alone.
void BM_UpdateWithNothingDirty(benchmark::State& state)
{
    PaintData::registerPaintDataClasses();
    DataContext context;
    Object document = context.createObject("DataDocument");
    context.setRoot(document);
    Object material = context.createObject("DataMaterial");
    document.appendObject("materials", material);
    Object stack = context.createObject("DataMaterialStack");
    material.appendObject("stacks", stack);
    Object layers = context.createObject("DataStackLayers");
    stack.setObject("stack", layers);
    for (int i = 0; i < kLayers; ++i)
        layers.appendObject("items", createPaintLayer(context));
    // The service is given no stack as an argument, so the edited stack has to be in the
    // application state before the service is made.
    K7AppState::instance()->setEditedStack(stack);

    auto* delegate = new Delegate;
    // Installed before the service exists, so that the service's callback and its first request
    // both reach this delegate.
    RenderService::instance().setDelegate(delegate);
    Thumbnails thumbnails;
    double serviceSeconds = 0, walkSeconds = 0;
    {
        LayerPreviewService service(nullptr, &thumbnails);
        // One result for each requested description, in the same order, since the callback
        // receives the two lists side by side.
        RenderResultList results;
        for (size_t i = 0; i < delegate->last.size(); ++i)
            results.push_back(RenderResultPtr::create(std::make_unique<CleanResult>()));
        delegate->callback(delegate->last, results);
        // Taken after the delivery and before the loop, so any higher count at the end means that
        // a timed update issued a request.
        const int batches = delegate->batches;
        // Without one stored image per layer, some entries would still be waiting and the loop
        // would not measure a clean stack.
        if (thumbnails.stored != kLayers)
            state.SkipWithError("the thumbnails were not all delivered");

        for (auto _ : state) {
            // The benchmark's own time covers both halves of an iteration; these two separate
            // spans are what tell the update from the walk.
            auto start = std::chrono::steady_clock::now();
            service.updatePreviews();
            serviceSeconds += secondsSince(start);

            start = std::chrono::steady_clock::now();
            // A new visitor each time starts with an empty collection, so its construction and
            // growth count as part of the walk.
            LayerPreviewVisitor visitor;
            stack.getObject("stack").accept(visitor);
            benchmark::DoNotOptimize(visitor.collected().size());
            walkSeconds += secondsSince(start);
        }
        if (delegate->batches != batches)
            state.SkipWithError("an update with nothing dirty issued a request");
        results.clear();
    }
    // The inner scope has already destroyed the service, so nothing made here still uses the
    // delegate when it is uninstalled.
    RenderService::instance().setDelegate(nullptr);
    K7AppState::resetInstance();
    const double n = static_cast<double>(state.iterations());
    state.counters["updateMs"] = serviceSeconds * 1000.0 / n;
    state.counters["walkMs"] = walkSeconds * 1000.0 / n;
    // A ratio of totals, in which the iteration count cancels out: 1.0 would mean that an update
    // costs exactly one bare walk, and 1.2 that bookkeeping adds a fifth.
    state.counters["updatePerWalk"] = serviceSeconds / walkSeconds;
}
BENCHMARK(BM_UpdateWithNothingDirty)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    OffscreenContext context(false);
    // The checks run in order and stop at the first failure: the context must be valid and current
    // before the GL functions can be initialized.
    if (!context.isValid() || !context.makeCurrent() || !OglUtils::initializeGl()) {
        std::fprintf(stderr, "no usable OpenGL\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
