// The content thumbnails of a 200-layer stack (one uniform fill each) refreshed end to end: the previews of the
// 200 content stacks rendered through the render service over the real paint engine, announced one by one on
// the previews service's signal, and every row of the shown panel taking and drawing its own; against the floor
// of the render service's render of the same 200 descs alone, timed in the same iteration.
//
//   BM_RefreshAllContentThumbnails   aim: ratio <= 1.2
//
// ratio is the refresh over the floor; drawsPerRow and rejectedPerRow count, per row and refresh, the thumbnails
// drawn (1) and the other objects' announcements rejected by key before any drawing (199). Run under xvfb-run;
// on llvmpipe the renders are the CPU rasteriser's.
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/EngineIntegration.h"
#include "engineintegration/src/RenderServiceDelegate.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "previews/src/PreviewsManager.h"
#include "views/src/LayerRowThumbnails.h"
#include "views/src/LayerView.h"
#include "views/src/LayersStackView.h"
#include "views/src/ViewsResources.h"
#include "views/tests/RenderedLayerPreviews.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qvx;

namespace {

constexpr int kLayers = 200;
constexpr int kLog2Size = 7;
constexpr uint32_t kBaseColor = PaintData::DataChannelType_BaseColor;

// The steady clock never steps back, so a wall clock adjustment during a run cannot distort or
// negate an interval.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `channels` is a bit mask: the layers pass ~0u, which sets every bit, while their fills pass only
// the base-colour bit.
PaintData::DataBlending normalBlending(uint32_t channels)
{
    PaintData::DataBlending b;
    b.channelTypes = channels;
    b.blendingMode = PaintData::DataBlendingMode_Normal;
    b.opacity = 1.0f;
    return b;
}

// The object is appended before the caller fills it in, so callers go on editing the document's
// own object through the returned handle, as addFillLayer does with its layer and fill.
Object append(DataContext& context, Object owner, const std::string& member, const std::string& className)
{
    Object made = context.createObject(className);
    owner.appendObject(member, made);
    return made;
}

// A colour layer holding one uniform base-colour fill of grey `level`.
void addFillLayer(DataContext& context, Object layers, float level)
{
    Object layer = append(context, layers, "items", "DataLayerColor");
    layer.setPrimitive("enabled", Primitive(true));
    // The layer blends on all channel bits and its fill narrows that to base colour further down,
    // so base colour is the one channel these layers paint. The `as<>` access writes the typed
    // fields directly, where setPrimitive goes through the member's name.
    layer.as<PaintData::DataLayerColor>()->perChannelBlending.push_back(normalBlending(~0u));
    Object actions = context.createObject("DataStackActions");
    layer.setObject("actions", actions);
    Object fill = append(context, actions, "items", "DataActionFill");
    Object source = context.createObject("DataSourceUniform");
    source.setPrimitive("channelTypes", Primitive(kBaseColor));
    source.setPrimitive("opacity", Primitive(1.0f));
    // Each layer gets its own colour, since level differs per layer: layer 50 of 200 has level
    // 0.25 and so the colour (0.25, 0.75, 0.5).
    source.setPrimitive("color", Primitive(PaintData::Float3(level, 1.f - level, 0.5f)));
    fill.appendObject("sources", source);
    auto* f = fill.as<PaintData::DataActionFill>();
    f->enabled = true;
    f->channelTypes = kBaseColor;
    f->uvSamplingWrap = PaintData::DataSamplingWrap(3);
    f->uvTransformation0.scale = PaintData::Float2(1, 1);
    f->uvTransformation1.scale = PaintData::Float2(1, 1);
    f->dddSize = PaintData::Float3(1, 1, 1);
    f->sideHardness = 0.5f;
    f->perChannelBlending.push_back(normalBlending(kBaseColor));
}

// Each iteration times two things in turn: the bare render of the prepared descs, then the full
// refresh through provider, signal and rows. Everything above the loop builds the GL contexts, the
// document, the engine and the panel they need, and everything after it takes these down in an
// order that matters.
void BM_RefreshAllContentThumbnails(benchmark::State& state)
{
    QGLManager_ gl;
    QString message;
    if (!gl.isInitialized(&message)) {
        state.SkipWithError(qPrintable(message));
        return;
    }
    // This thread needs its own context before initializeGl runs, because GL entry points are
    // resolved against a current context.
    gl.createThreadContext(QThread::currentThread(), false);
    gl.runInContext([] {});
    if (!OglUtils::initializeGl()) {
        state.SkipWithError("no usable OpenGL");
        return;
    }
    // The engine gets a separate thread with its own GL context. The thread object lives on this
    // stack frame, so it has to be stopped and joined before the function ends normally.
    QThread engineThread;
    engineThread.setObjectName(QStringLiteral("GL Render Thread"));
    engineThread.start();
    gl.createThreadContext(&engineThread, false);

    PaintEngine::Test::QuadScene quad;
    if (!quad.load()) {
        state.SkipWithError("the quad scene did not load");
        return;
    }
    PaintData::registerPaintDataClasses();
    DataContext context;
    Object document = context.createObject("DataDocument");
    context.setRoot(document);
    Object material = append(context, document, "materials", "DataMaterial");
    material.setPrimitive("sceneMaterialUID", Primitive(quad.materialUid));
    material.setPrimitive("sceneMaterialName", Primitive(std::string("Body")));
    // The resolution is stored as a base-two logarithm: 8 means 256 along each side.
    material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(8, 8)));
    Object stack = append(context, material, "stacks", "DataMaterialStack");
    Object layers = context.createObject("DataStackLayers");
    stack.setObject("stack", layers);
    Object channel = append(context, stack, "channels", "DataChannel");
    channel.setPrimitive("type", Primitive(PaintData::EnumBase(kBaseColor)));
    channel.setPrimitive("format", Primitive(PaintData::EnumBase(PaintData::DataChannelFormat_RGB8)));
    // The division is done in float, so the levels run from 0 in steps of 0.005 up to 0.995 and no
    // two layers share one.
    for (int i = 0; i < kLayers; ++i)
        addFillLayer(context, layers, float(i) / kLayers);

    EngineIntegrationServices services;
    // The integration obtains its engine through this hook, and here it is given the real front
    // end, so the renders measured are real ones.
    services.createEngine = [](const PaintEngine::EngineBudgets& budgets, QThread* thread, const char* name) {
        return EngineFrontEndBinding::create(budgets, thread, name);
    };
    // The memory figures and the renderer name are fixed instead of being read from the machine.
    // The cast comes before the shift because 16 << 30, which is 16 GiB, does not fit a 32-bit
    // int.
    services.systemMemoryBytes = uint64_t(16) << 30;
    services.machineRamBytes = uint64_t(16) << 30;
    services.glRenderer = QStringLiteral("llvmpipe");
    // These are borrowed raw pointers into `quad`, which must therefore outlive the integration;
    // the teardown resets the integration first for that reason.
    SceneResources resources;
    resources.meshScene = quad.scene.get();
    resources.collisionMesh = quad.collision.get();
    auto integration = std::make_unique<EngineIntegration>(
        1, &engineThread, resources, &context, "BENCH", EngineIntegration::TiledOutputs, std::move(services));
    auto* delegate = new RenderServiceDelegate;
    RenderService::instance().setDelegate(delegate);
    delegate->setEngineIntegration(integration.get());
    // The first frame is brought to an end here so that its cost stays out of the timed loop.
    // qWaitFor keeps processing events while it waits, for at most 60 seconds. On a timeout the
    // function carries on, so the teardown still runs, and the benchmark library then skips the
    // loop.
    integration->processChanges();
    if (!QTest::qWaitFor([&] { return !integration->isEngineBusy(); }, 60000))
        state.SkipWithError("the engine's first frame did not end");

    PreviewsManager_ previews;
    ViewsTest::RenderedLayerPreviews provider(kLog2Size);
    provider.keepImages = false;
    // The provider is a local registered globally, so it must be unregistered before this function
    // returns.
    setObjectPreviews(&provider);
    K7AppState::resetInstance();
    K7AppState::instance()->setDocument(document);
    K7AppState::instance()->setEditedStack(stack);
    double refreshSeconds = 0, renderSeconds = 0;
    int draws = 0, rejected = 0;
    {
        // The panel has a scope of its own so that it is destroyed while the provider, the
        // application state and the engine it draws on still exist.
        LayersStackView panel;
        panel.setData(layers);
        // The channels were added before the panel existed, so their change is announced by hand;
        // the check on currentChannelType below confirms that the panel settled on base colour.
        emit K7AppState::instance()->stackChannelsListChanged();
        panel.resize(400, 800);
        panel.show();
        if (!QTest::qWaitForWindowExposed(&panel))
            state.SkipWithError("the panel was not shown");
        std::vector<LayerRowThumbnails*> rows;
        for (int i = 0; i < kLayers; ++i)
            if (LayerView* row = panel.layerWidget(layers.getObjectAt("items", i)))
                rows.push_back(row->findChild<LayerRowThumbnails*>());
        // The per-row counters divide by kLayers, so they mean something only if all 200 rows
        // exist and show the channel that gets rendered.
        if (rows.size() != size_t(kLayers) || uint32_t(panel.currentChannelType()) != kBaseColor) {
            state.SkipWithError("the panel does not show every row on the base colour");
        } else {
            // Once outside the timing: the engine registers the 200 outputs.
            provider.renderAndAnnounce(previews, layers, kBaseColor);
            std::vector<Object> objects;
            // The descs are built once and reused, so the floor times rendering alone and not the
            // building of descs.
            const RenderDescList descs = provider.descsOf(layers, kBaseColor, objects);
            // The rows' counters are running totals, which is why the loop takes a sum before and
            // after each refresh and adds up the differences.
            const auto counts = [&](bool drawn) {
                int n = 0;
                for (LayerRowThumbnails* row : rows)
                    n += drawn ? row->drawCount() : row->rejectedCount();
                return n;
            };
            for (auto _ : state) {
                // Floor and refresh run back to back in each iteration, so a slow spell of the
                // machine tends to hit both and disturbs their ratio less.
                auto start = std::chrono::steady_clock::now();
                const RenderSurfaceList alone = ViewsTest::RenderedLayerPreviews::render(descs);
                renderSeconds += secondsSince(start);
                if (alone.size() != descs.size())
                    state.SkipWithError("the render failed");

                // The totals are read before the clock restarts, which keeps the walk over 200
                // rows out of the refresh time.
                const int drawsBefore = counts(true), rejectedBefore = counts(false);
                start = std::chrono::steady_clock::now();
                if (!provider.renderAndAnnounce(previews, layers, kBaseColor))
                    state.SkipWithError("the refresh failed");
                refreshSeconds += secondsSince(start);
                draws += counts(true) - drawsBefore;
                rejected += counts(false) - rejectedBefore;
            }
        }
    }
    // The order of the teardown matters: the global pointer to the provider goes first, then the
    // application state and the render delegate, then the integration while its thread still runs,
    // and only then the scene it points into.
    setObjectPreviews(nullptr);
    K7AppState::resetInstance();
    RenderService::instance().setDelegate(nullptr);
    integration.reset();
    quad.reset();
    // quit() only asks the event loop to end; wait() blocks until the thread has finished, as a
    // QThread must not be destroyed while running.
    engineThread.quit();
    engineThread.wait();
    const double n = static_cast<double>(state.iterations());
    state.counters["refreshMs"] = refreshSeconds * 1000.0 / n;
    state.counters["renderMs"] = renderSeconds * 1000.0 / n;
    // This divides the summed times, so longer iterations weigh more than they would in a mean of
    // per-iteration ratios.
    state.counters["ratio"] = refreshSeconds / renderSeconds;
    // Ten iterations over 200 rows make a divisor of 2,000, so 2,000 draws in total give 1 per row
    // and refresh.
    state.counters["drawsPerRow"] = draws / (n * kLayers);
    state.counters["rejectedPerRow"] = rejected / (n * kLayers);
}
// The time the library reports spans floor, refresh and counting together; refreshMs and renderMs
// hold the separate figures.
BENCHMARK(BM_RefreshAllContentThumbnails)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // QApplication comes first because it removes the arguments Qt understands, such as -platform,
    // and leaves the rest for the benchmark library.
    QApplication app(argc, argv);
    LogManager_::createInstance();
    LogManager_::instance()->stopBuffering();
    initViewsResources();
    // A path such as "style:name" now resolves to ":/name" in the compiled-in resources.
    QDir::setSearchPaths(QStringLiteral("style"), { QStringLiteral(":/") });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
