// A colour change of the edited paint tool, from the tool's data to the material preview's next frame at
// 256 x 256, against its floor: a private preview engine of the same kind (the same 256 x 256 document and tool
// copy, no widget) taking the same change to its resultsUpdated alone. The floor runs first; the preview's
// "vs_floor" counter is its mean over the floor's mean of the same run. Needs a display (xvfb-run).
#include "archive/src/ArchiveSchemes.h"
#include "data/src/DataContext.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/SourceBuilders.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/MaterialPreview.h"
#include "painteditor/src/PreviewEngine.h"
#include "painteditor/src/ToolSynchronizer.h"
#include "resources/src/ResourceScene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qvx;

namespace {

// Limit for each single wait, in milliseconds: 20 seconds.
constexpr int kTimeoutMs = 20000;

// Spins the event loop until the condition holds or the time runs out. The condition is tested
// once more on return, so a result that arrives in the very last round still counts as success.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < kTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return condition();
}

// Holds one tool and two engines that follow it: the bare floor engine, through the synchronizer,
// and the engine inside the preview widget. Each has its own result counter, which the benchmarks
// watch to learn that a change has come through.
struct Fixture
{
    Fixture()
    {
        Object root = project.createObject("DataDocument");
        project.setRoot(root);
        Object material = createMaterial(project, 1, "body", QSize(8, 8));
        root.appendObject("materials", material);
        K7AppState::instance()->setDocument(root);
        K7AppState::instance()->setEditedStack(MaterialPresenter(material).defaultStack());

        tool = project.create<PaintData::DataActionPaint>();
        initializePaintAction(tool);
        source = createUniformSource(project, 0.8f, 0.3f, 0.1f);
        source.setPrimitive("channelTypes", Primitive(uint32_t(1)));
        tool.appendObject("sourceColor", source);

        // The floor: the preview's private document and engine without the widget.
        Object stack;
        // The stack pointer is an output: it is used below to append the layer to the document
        // just created.
        document = createPreviewDocumentFor(previewMeshScene(nullptr, scene), &stack);
        Object layer = createFillLayer(*document, 0xfffffffu, {});
        // The fill layer's first action is the target that the synchronizer keeps in step with the
        // tool.
        Object action = layer.getObject("actions").getObjectAt("items", 0);
        action.setPrimitive("channelTypes", Primitive(uint32_t(0xffffffffu)));
        stack.getObject("stack").appendObject("items", layer);
        engine = createPreviewEngine(scene.get(), document.get(), "MaterialPreview", 0);
        // The lambda captures this fixture, so the engine must not outlive it; the destructor
        // resets both engines explicitly while the counters still exist.
        QObject::connect(engine.get(), &EngineIntegration::resultsUpdated, [this] { ++engineResults; });
        synchronizer = std::make_unique<ToolSynchronizer>(tool, action, engine.get());

        preview = std::make_unique<MaterialPreview>(nullptr);
        preview->resize(256, 256);
        preview->show();
        preview->setData(tool);
        QObject::connect(
            preview->engineIntegration(), &EngineIntegration::resultsUpdated, [this] { ++previewResults; });
        // Stays false if either engine's results or the first frame fail to arrive in time; both
        // benchmarks then skip with an error instead of timing an engine that never started.
        ready = waitFor([&] { return engineResults > 0 && previewResults > 0 && preview->framesRendered() > 0; });
    }

    // Users go before what they use: the synchronizer holds a pointer to the engine, and the
    // engine was given pointers to the document and scene. The application state, which refers to
    // the project's document, is reset last.
    ~Fixture()
    {
        preview.reset();
        synchronizer.reset();
        engine.reset();
        document.reset();
        scene = {};
        K7AppState::resetInstance();
    }

    // Alternates between two base colours, so that every change is one.
    void changeColour()
    {
        // The source starts at (0.8, 0.3, 0.1) with flip false, so the first call already switches
        // to (0.1, 0.6, 0.9) and the second switches back.
        flip = !flip;
        source.setPrimitive(
            "color", Primitive(flip ? PaintData::Float3(0.1f, 0.6f, 0.9f) : PaintData::Float3(0.8f, 0.3f, 0.1f)));
    }

    // Declared first and so destroyed last, after the tool and source handles that were created in
    // it.
    DataContext project;
    Object tool;
    Object source;
    Owner<ResourceScene> scene;
    std::shared_ptr<DataContext> document;
    std::unique_ptr<EngineIntegration> engine;
    std::unique_ptr<ToolSynchronizer> synchronizer;
    std::unique_ptr<MaterialPreview> preview;
    int engineResults = 0;
    int previewResults = 0;
    bool flip = false;
    bool ready = false;
};

std::unique_ptr<Fixture> g_fixture;
// Mean seconds per change from the floor benchmark; it stays 0 when that one has not run, and the
// preview then reports no ratio.
double g_floorSeconds = 0.;

Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_ColourChangeToEngineResults(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the engines never delivered");
        return;
    }
    // The preview lets the tool go: only the floor's engine works.
    f.preview->setData(Object());
    QElapsedTimer total;
    int64_t elapsedNs = 0;
    for (auto _ : state) {
        // Read before the change is made, so the wait ends only on a result that arrives after it.
        const int before = f.engineResults;
        total.start();
        f.changeColour();
        if (!waitFor([&] { return f.engineResults > before; })) {
            state.SkipWithError("no results for a colour change");
            break;
        }
        elapsedNs += total.nsecsElapsed();
    }
    // The library may call this function several times with growing iteration counts; each call
    // overwrites the mean, so the last and longest run is the one that remains.
    if (state.iterations() > 0)
        g_floorSeconds = double(elapsedNs) * 1e-9 / double(state.iterations());
}
BENCHMARK(BM_ColourChangeToEngineResults)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Must run after the floor benchmark, as registered: it drops the synchronizer for good, and the
// floor's engine gets no changes without it.
void BM_ColourChangeToPreviewFrame(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the engines never delivered");
        return;
    }
    // The floor's engine lets the tool go: only the preview's own works.
    f.synchronizer.reset();
    // Hands back the tool that the floor benchmark took from the preview.
    f.preview->setData(f.tool);
    // One untimed change first, so that reattaching the tool is finished before the loop starts
    // timing.
    const int frames = f.preview->framesRendered();
    const int first = f.previewResults;
    f.changeColour();
    if (!waitFor([&] { return f.previewResults > first && f.preview->framesRendered() > frames; })) {
        state.SkipWithError("the preview never showed the tool");
        return;
    }
    QElapsedTimer total;
    int64_t elapsedNs = 0;
    for (auto _ : state) {
        const int before = f.preview->framesRendered();
        const int results = f.previewResults;
        total.start();
        f.changeColour();
        // Both counters must move, because a frame alone could be a repaint of old results. From 7
        // results and 12 frames, the wait ends at 8 or more and 13 or more.
        if (!waitFor([&] { return f.previewResults > results && f.preview->framesRendered() > before; })) {
            state.SkipWithError("no frame for a colour change");
            break;
        }
        elapsedNs += total.nsecsElapsed();
    }
    // For example, a mean of 12 ms over a floor of 8 ms gives 1.5. Without a floor the counter is
    // left out, which avoids a division by zero.
    if (state.iterations() > 0 && g_floorSeconds > 0.)
        state.counters["vs_floor"] = double(elapsedNs) * 1e-9 / double(state.iterations()) / g_floorSeconds;
}
BENCHMARK(BM_ColourChangeToPreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    // The default surface format has to be set before the application object is made for it to
    // apply to all contexts.
    OGLHelpers::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    PaintData::registerPaintDataClasses();
    QGLManager_ manager;
    QString message;
    if (!manager.isInitialized(&message)) {
        std::fprintf(stderr, "no OpenGL: %s (run under xvfb-run)\n", qPrintable(message));
        return 1;
    }
    manager.createThreadContext(QThread::currentThread(), false);
    manager.runInContext([] {});
    const std::unique_ptr<AbstractArchive> qt = createQtScheme();
    // The previews' engines run on the application's engine thread.
    QThread engineThread;
    engineThread.setObjectName(QStringLiteral("GL Render Thread"));
    // The thread gets its context before it starts, and it is registered as the render thread
    // before the first benchmark builds the fixture's engines.
    manager.createThreadContext(&engineThread, false);
    engineThread.start();
    K7CoreApplication_::instance()->setRenderThread(&engineThread);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The engines run on the engine thread, so they are destroyed while it is still running. The
    // wait after quit matters because a QThread must not be destroyed before it has finished.
    g_fixture.reset();
    engineThread.quit();
    engineThread.wait();
    // Clears the pointer to the local thread object before the instance goes and the thread leaves
    // scope.
    K7CoreApplication_::instance()->setRenderThread(nullptr);
    K7CoreApplication_::destroyInstance();
    return 0;
}
