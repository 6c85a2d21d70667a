// The material stack computation against the bare work it wraps, in the same run, on llvmpipe (xvfb-run).
//
//   BM_OneFillPreview   MaterialStackComputation::compute of a one-fill preview stack on the preview sphere at
//                       128 x 128 (one sample, multisampling flag set). "floor_us" is, in the same iteration,
//                       renderStackChannels of the same stack plus one bare draw of the same MaterialRenderer
//                       into a 128 x 128 framebuffer and its read-back; "ratio" = compute / floor.
//                                                                                      aim: ratio <= 1.3
#include "archive/src/QtResourceArchive.h"
#include "data/src/DataContext.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datapreview/src/MaterialRenderer.h"
#include "datapreview/src/MaterialStackComputation.h"
#include "datapreview/src/PreviewResources.h"
#include "datautils/src/DocumentBuilders.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "previews/src/PreviewComputationHints.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawQueues.h"
#include "renderer/src/TexturesGroup.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ShaderResources.h"

#include <QApplication>
#include <QOpenGLFramebufferObject>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

// Sets the cost of a preview computation against the rendering it cannot avoid, with both sides
// run in turn on one shared Fixture. main creates the QApplication and then the fixture, whose
// setUp brings up resources, GL contexts, engine, renderer and document, each step relying on
// earlier ones. The fixture reaches the benchmark through g_fixture, because a benchmark function
// receives only its state. Each iteration then runs compute and bare on the same renderer, engine
// and stack. tearDown has to run before the fixture goes out of scope, as it releases the renderer
// and engine inside a context of the manager.
constexpr int kSize = 128;

double microseconds(Clock::duration span)
{
    // A double-based duration keeps the fraction: 1,500 ns gives 1.5, where an integral count of
    // microseconds would give 1.
    return std::chrono::duration<double, std::micro>(span).count();
}

struct Fixture
{
    // Declared first and so destroyed last, after every other member.
    ResourcesManager_ registry;
    std::unique_ptr<QtResourceArchive> qt;
    std::unique_ptr<QGLManager_> manager;
    QThread engineThread;
    std::unique_ptr<IEngineFrontEnd> engine;
    Owner<ResourceScene> sphere;
    std::unique_ptr<MaterialRenderer> renderer;
    std::shared_ptr<DataContext> document;
    Object stack;

    // Stops at the first step that fails and returns false; main then prints a message and exits
    // with 1 without running a benchmark.
    bool setUp()
    {
        PaintData::registerPaintDataClasses();
        initShaderResources();
        initPreviewResources();
        qt = std::make_unique<QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
        if (!qt->mount())
            return false;
        manager = std::make_unique<QGLManager_>();
        if (!manager->isInitialized())
            return false;
        manager->createThreadContext(QThread::currentThread(), false);
        // The task is empty: only entering the context matters here, ahead of the GL
        // initialisation that follows.
        manager->runInContext([] {});
        if (!OglUtils::initializeGl())
            return false;
        // The engine's thread gets its own context, made before the thread starts and before the
        // engine that uses it exists.
        manager->createThreadContext(&engineThread, false);
        engineThread.start();
        engine = EngineFrontEndBinding::create(PaintEngine::previewBudgets(), &engineThread, "DataPreview");
        sphere = ownScene(QStringLiteral("preview-sphere"), QUrl(QStringLiteral("qt:///preview_sphere.fbx")));
        if (!engine || !sphere)
            return false;
        sphere->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
        renderer = std::make_unique<MaterialRenderer>();
        renderer->setMesh(PreviewMesh { WeakRef<ResourceScene>(sphere->selfReference().block(), sphere.get()), {} });
        document = createPreviewDocument(sphere.get(), QSize(7, 7), &stack);
        if (!document)
            return false;
        stack.appendObject("channels", createChannel(stack, 1));
        Object layers = stack.getObject("stack");
        // Emptied first, so that the stack holds exactly one fill whatever the preview document
        // put there.
        layers.clearArray("items");
        layers.appendObject("items", createFillLayer(*document, 1, { { 1u, PaintData::Float3(0.8f, 0.3f, 0.1f) } }));
        SceneResources resources;
        resources.meshScene = sphere.get();
        engine->setSceneResources(resources);
        return true;
    }

    void tearDown()
    {
        // The renderer and engine are destroyed inside a context, and before the thread stops that
        // the engine was created with.
        manager->runInContext([this] {
            renderer.reset();
            engine.reset();
        });
        engineThread.quit();
        // quit only asks the event loop to end; wait blocks until the thread has finished, because
        // a QThread must not be destroyed while it runs.
        engineThread.wait();
        sphere = Owner<ResourceScene>();
        manager.reset();
    }

    // The floor: the engine's render of the same stack, one bare draw of the renderer and the picture's
    // read-back.
    double bare()
    {
        const Clock::time_point start = Clock::now();
        manager->runWithContextData([this](OglUtils::OglContextData& data) {
            std::vector<PreviewChannelOutput> outputs
                = renderStackChannels(document->root(), stack, 1, *engine, QSize(7, 7));
            TexturesGroup::Channels channels;
            // Files each result under its channel type, the key by which the textures group
            // receives it.
            for (const PreviewChannelOutput& output : outputs)
                channels[int(output.channelType)] = output.result;
            renderer->texturesGroup().setTextures(QString(), channels);
            const K7Renderer::Camera::Viewport viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
            K7Renderer::DrawList lists(K7Renderer::Shading);
            // Only fills the draw lists; the drawing itself happens in drawQueues below.
            renderer->render(lists, viewport, data);
            QOpenGLFramebufferObject framebuffer(QSize(kSize, kSize), QOpenGLFramebufferObject::Depth);
            // Qt's framebuffer calls change GL bindings without going through data, so its states
            // are reset before the draw and again after the release.
            data.resetStates();
            framebuffer.bind();
            const float ratio[2] = { 1.f, 1.f };
            const int extent[2] = { kSize, kSize };
            const K7Renderer::FrameDescription frame(extent, GL_RGBA8, ratio);
            const float clear[4] = { 0.f, 0.f, 0.f, 0.f };
            frame.clear(data, clear, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            K7Renderer::drawQueues(lists, 0, K7Renderer::DrawList::kBucketCount, renderer->renderParameters().camera,
                frame, K7Renderer::FrameRenderParameters {}, data);
            framebuffer.release();
            data.resetStates();
            // The read-back makes the clock wait for the finished picture; without it the span
            // could end with commands merely issued.
            benchmark::DoNotOptimize(framebuffer.toImage());
            outputs.clear();
            // The renderer is shared with compute, so this run's textures are taken out of it
            // before the next iteration.
            renderer->clearTextures();
        });
        return microseconds(Clock::now() - start);
    }
};

// Does not own the fixture, which lives in main; set only after setUp has succeeded.
Fixture* g_fixture = nullptr;

void BM_OneFillPreview(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    MaterialStackComputation computation(f.document, f.stack, f.renderer.get(), f.engine.get());
    const PreviewComputationHints hints(QSize(kSize, kSize), 1, 1);
    double computed = 0.0;
    double floor = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(computation.compute(hints));
        const double spent = microseconds(Clock::now() - start);
        computed += spent;
        floor += f.bare();
        // SetIterationTime takes seconds, so 2,500 microseconds become 0.0025. Only compute's
        // share is passed on, although bare runs in the same loop.
        state.SetIterationTime(spent / 1e6);
    }
    const double n = double(state.iterations());
    state.counters["compute_us"] = computed / n;
    state.counters["floor_us"] = floor / n;
    // A ratio of sums, not a mean of ratios: 90,000 over 75,000 microseconds in 30 iterations
    // gives means of 3,000 and 2,500 and a ratio of 1.2.
    state.counters["ratio"] = floor > 0.0 ? computed / floor : 0.0;
}
BENCHMARK(BM_OneFillPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Declared after the application, so it is destroyed while the application still exists.
    Fixture fixture;
    if (!fixture.setUp()) {
        std::fprintf(stderr, "no usable OpenGL, preview mesh or engine\n");
        return 1;
    }
    g_fixture = &fixture;
    // One warm-up run: programs, the mesh and the engine's first allocations are not what is measured.
    fixture.bare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    fixture.tearDown();
    return 0;
}
