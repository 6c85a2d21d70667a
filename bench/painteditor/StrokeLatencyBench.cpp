// Stroke latency of the paint editor in process: a project made from a 20,000-triangle UV sphere with its 1024 x 1024
// texture set, the paint viewer core's 3D view at 640 x 360 with the engine "MAIN" on the GL render thread, and a
// left drag of 200 moves sent at 60 Hz. A move's latency runs from its QMouseEvent to the end of the first frame of
// the view (its window's swap) that began once the engine's frame holding the move's stamps had published its
// results. Against it, in the same run, llvmpipe's own cost:
//   E, the bare engine frame of the same stamps: the view takes no frames, one move is appended to a stroke and the
//      engine's frame from that update runs to its published, fenced results;
//   V, a bare camera pass of the view: the view's chain renders the painted sphere into its target, with glFinish.
// The aim: median latency <= 1.5 (E + V). Needs a display (xvfb-run).

#include "../common/StrokeBenchSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "datautils/src/PaintToolDefaults.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7paint/src/MeshImport.h"
#include "k7paint/src/SceneDoc.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/DefaultToolActions.h"
#include "painteditor/src/PaintDocument.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/ViewerFrameRenderer.h"
#include "painteditor/tests/ProjectDocumentsFollower.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceScene.h"
#include "shaders/src/ShaderResources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qvx;

namespace {

using App = K7CoreApplication_;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kMoves = 200;
constexpr double kMoveIntervalMs = 1000.0 / 60.0;
constexpr int kEngineSamples = 40;

using benchsupport::sphereObj;
using benchsupport::waitUntil;
using benchsupport::writeFile;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void finishGl()
{
    QOpenGLContext::currentContext()->functions()->glFinish();
}

// The engine frames and the view's frames of a stroke, counted as the main thread sees them: each change the
// engine takes is one numbered update; a frame of the engine publishes the update it started with; a frame of the
// view shows what had been published when it began, and ends at its window's swap.
class StrokeClock : public QObject
{
public:
    StrokeClock(EngineIntegration* engine, PaintViewer* viewer)
        : engine_(engine)
        , viewer_(viewer)
    {
        clock.start();
        connections_ << connect(engine, &EngineIntegration::newChangesAvailable, [this] { ++updates; });
        connections_ << connect(engine, &EngineIntegration::engineStatusChanged, [this] {
            if (engine_->isEngineBusy()) {
                computing = updates;
            } else {
                published = computing;
                publishedAt = clock.nsecsElapsed();
                publishedTimes.emplace_back(published, publishedAt);
            }
        });
        connections_ << connect(viewer, &QOpenGLWidget::frameSwapped, [this] {
            if (shown < frameShows) {
                shown = frameShows;
                shownAt = clock.nsecsElapsed();
                ++swaps;
                paints.push_back(double(shownAt - paintAt) / 1e6);
            }
        });
        viewer->installEventFilter(this);
    }
    ~StrokeClock() override
    {
        viewer_->removeEventFilter(this);
        for (const QMetaObject::Connection& c : connections_)
            disconnect(c);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (published > frameShows)
                waits.push_back(double(clock.nsecsElapsed() - publishedAt) / 1e6);
            frameShows = published;
            paintAt = clock.nsecsElapsed();
        }
        return false;
    }

    QElapsedTimer clock;
    int updates = 0;
    int computing = 0;
    int published = 0;
    qint64 publishedAt = 0;
    // (update, time) of each publication.
    std::vector<std::pair<int, qint64>> publishedTimes;
    int frameShows = 0;
    int shown = 0;
    qint64 shownAt = 0;
    int swaps = 0;
    qint64 paintAt = 0;
    // Publication to the paint that shows it, and paints to their swaps, in milliseconds.
    std::vector<double> waits;
    std::vector<double> paints;

private:
    EngineIntegration* engine_;
    PaintViewer* viewer_;
    QList<QMetaObject::Connection> connections_;
};

struct Fixture
{
    bool open(QString* error)
    {
        if (!dir.isValid() || !writeFile(dir.filePath("sphere.obj"), sphereObj())
            || !writeFile(dir.filePath("sphere.mtl"), "newmtl Sphere\nKd 0.8 0.8 0.8\n")) {
            *error = QStringLiteral("cannot write the mesh");
            return false;
        }
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path() + "/"), AbstractArchive::ReadOnly);
        if (!folder->mount()) {
            *error = QStringLiteral("cannot mount the mesh's folder");
            return false;
        }
        meshImport = std::make_unique<MeshImport>();
        test::followProjectDocuments(paint);
        ProjectSettings settings;
        settings.meshUrl = QUrl::fromLocalFile(dir.filePath("sphere.obj"));
        App::instance()->setProjectSettings(settings);
        if (!App::instance()->createProject(QString()) || !paint || !meshImport->sceneDocument()) {
            *error = QStringLiteral("no project from the mesh");
            return false;
        }
        scene = const_cast<ResourceScene*>(meshImport->sceneDocument()->scene());
        Object root = paint->dataContext()->root();
        const QMap<uint64_t, QString> names = scene->materialNames();
        for (auto it = names.begin(); it != names.end(); ++it)
            root.appendObject("materials", paint->createMaterialFromDefault(it.key(), it.value().toUtf8()));

        core = std::make_unique<PaintViewerCore>(world);
        viewer = core->createViewer(false);
        viewer->resize(kWidth, kHeight);
        viewer->show();
        if (!QTest::qWaitForWindowExposed(viewer)) {
            *error = QStringLiteral("the view was not exposed");
            return false;
        }
        core->onProjectOpened(nullptr, scene, root);
        engine = core->engineIntegration();
        if (!engine) {
            *error = QStringLiteral("no engine");
            return false;
        }
        K7AppState* state = K7AppState::instance();
        tool = paint->dataContext()->createObject("DataActionPaint");
        initializePaintAction(tool);
        addColorSource(tool, *paint->dataContext(), 0x1, 0.9f, 0.1f, 0.1f);
        const Object layers = root.getObjectAt("materials", 0).getObjectAt("stacks", 0).getObject("stack");
        state->setEditionTarget(layers.getObjectAt("items", 0).getObject("actions").getObjectAt("items", 0));
        state->setEditedAction(tool);
        if (!core->isPaintable(2)) {
            *error = QStringLiteral("the 3D view does not paint");
            return false;
        }
        if (!settle(120000)) {
            *error = QStringLiteral("the engine's first computation did not end");
            return false;
        }
        return true;
    }

    // The engine idle and the view drawn.
    bool settle(int timeoutMs)
    {
        if (!waitUntil([this] { return !engine->isEngineBusy(); }, timeoutMs))
            return false;
        const int frames = viewer->framesRendered();
        viewer->updateWholeView();
        return waitUntil([&] { return viewer->framesRendered() > frames; }, 10000);
    }

    QPointF movePoint(int i) const
    {
        // Across the sphere's middle, 1.5 px a move.
        const QPointF centre(kWidth / 2.0, kHeight / 2.0);
        return centre + QPointF(-150.0 + 1.5 * i, 8.0 * std::sin(i * 0.05));
    }
    void sendMove(const QPointF& at) const
    {
        QMouseEvent move(QEvent::MouseMove, at, viewer->mapToGlobal(at.toPoint()), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(viewer, &move);
    }

    void close()
    {
        if (core)
            core->onProjectAboutToClose();
        App* app = App::existingInstance();
        if (app && app->project()) {
            app->doAction(App::LOCK_PROJECT);
            app->doAction(App::CLOSE_PROJECT);
        }
        delete viewer;
        viewer = nullptr;
        core.reset();
        meshImport.reset();
        folder.reset();
    }

    QTemporaryDir dir { QDir::tempPath() + QStringLiteral("/limnex-stroke-XXXXXX") };
    ecs::World world;
    std::unique_ptr<FileSystemArchive> folder;
    std::unique_ptr<MeshImport> meshImport;
    std::unique_ptr<PaintDocument> paint;
    ResourceScene* scene = nullptr;
    std::unique_ptr<PaintViewerCore> core;
    PaintViewer* viewer = nullptr;
    EngineIntegration* engine = nullptr;
    Object tool;
};

Fixture* fixture = nullptr;

// One stroke of kMoves moves at 60 Hz through the view; each move's latency to the first frame showing it.
bool strokeLatencies(std::vector<double>& latencies, QString* error)
{
    Fixture& f = *fixture;
    StrokeClock clock(f.engine, f.viewer);
    std::vector<qint64> sentAt(kMoves, 0);
    std::vector<int> sentBefore(kMoves, 0);
    std::vector<int> updateOf(kMoves, -1);
    QTest::mousePress(f.viewer, Qt::LeftButton, Qt::NoModifier, f.movePoint(0).toPoint());
    if (f.viewer->manipulationKind() != PaintViewer::Painting) {
        *error = QStringLiteral("the press did not start a stroke");
        return false;
    }
    const qint64 start = clock.clock.nsecsElapsed();
    std::vector<qint64> shownAt(kMoves, -1);
    int sent = 0;
    int lastShown = 0;
    const auto record = [&] {
        // The update that carries a move is the first one the engine takes once it was sent.
        for (int i = 0; i < sent; ++i)
            if (updateOf[i] < 0 && clock.updates > sentBefore[i])
                updateOf[i] = sentBefore[i] + 1;
        if (clock.shown != lastShown) {
            lastShown = clock.shown;
            for (int i = 0; i < sent; ++i)
                if (shownAt[i] < 0 && updateOf[i] > 0 && updateOf[i] <= clock.shown)
                    shownAt[i] = clock.shownAt;
        }
    };
    while (sent < kMoves) {
        const qint64 due = start + qint64(sent * kMoveIntervalMs * 1e6);
        while (clock.clock.nsecsElapsed() < due) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            record();
        }
        sentAt[size_t(sent)] = clock.clock.nsecsElapsed();
        sentBefore[size_t(sent)] = clock.updates;
        f.sendMove(f.movePoint(sent));
        ++sent;
        record();
    }
    const QPointF last = f.movePoint(kMoves - 1);
    // The last moves are shown before the release: the release's own update would carry them otherwise.
    const bool allShown = waitUntil(
        [&] {
            record();
            return std::all_of(shownAt.begin(), shownAt.end(), [](qint64 t) { return t >= 0; });
        },
        120000);
    QTest::mouseRelease(f.viewer, Qt::LeftButton, Qt::NoModifier, last.toPoint());
    if (!allShown) {
        *error = QStringLiteral("not every move was shown");
        return false;
    }
    std::vector<double> toPublished;
    for (int i = 0; i < kMoves; ++i) {
        latencies.push_back(double(shownAt[size_t(i)] - sentAt[size_t(i)]) / 1e6);
        for (const auto& [update, at] : clock.publishedTimes)
            if (update >= updateOf[size_t(i)]) {
                toPublished.push_back(double(at - sentAt[size_t(i)]) / 1e6);
                break;
            }
    }
    std::fprintf(stderr, "stroke: %d engine updates, %d frames shown; median move to its published results %.1f ms\n",
        clock.updates, clock.swaps, median(toPublished));
    std::fprintf(stderr, "stroke: median published results to the view's paint %.1f ms, paint to its window's swap %.1f ms\n",
        median(clock.waits), median(clock.paints));
    return true;
}

// The engine alone: the view takes no frames; one move appended to a stroke, its update to the published results of
// the frame it started, and the GL work up to them finished.
bool engineFrames(std::vector<double>& frames, QString* error)
{
    Fixture& f = *fixture;
    f.viewer->setUpdatesEnabled(false);
    StrokeClock clock(f.engine, f.viewer);
    QTest::mousePress(f.viewer, Qt::LeftButton, Qt::NoModifier, f.movePoint(0).toPoint());
    bool ok = f.viewer->manipulationKind() == PaintViewer::Painting;
    if (!ok)
        *error = QStringLiteral("the press did not start a stroke");
    ok = ok && waitUntil([&] { return !f.engine->isEngineBusy(); }, 60000);
    for (int i = 1; ok && int(frames.size()) < kEngineSamples && i < kMoves; ++i) {
        const int before = clock.updates;
        const qint64 sent = clock.clock.nsecsElapsed();
        f.sendMove(f.movePoint(i));
        if (clock.updates == before)
            continue; // no stamp in this move
        const int update = clock.updates;
        ok = waitUntil([&] { return clock.published >= update && !f.engine->isEngineBusy(); }, 60000);
        if (!ok) {
            *error = QStringLiteral("the engine did not finish a move's frame");
            break;
        }
        // The published results' fences: the engine's GL work on llvmpipe runs after its frame has returned.
        OpenGlManager::runInContext([&] {
            for (const auto& [key, channels] : f.engine->publishedResults())
                for (const auto& [type, result] : channels)
                    if (result && result->result())
                        result->result()->texture();
            finishGl();
        });
        frames.push_back(double(clock.clock.nsecsElapsed() - sent) / 1e6);
    }
    QTest::mouseRelease(f.viewer, Qt::LeftButton, Qt::NoModifier, f.movePoint(kMoves - 1).toPoint());
    f.viewer->setUpdatesEnabled(true);
    if (ok && frames.empty()) {
        *error = QStringLiteral("no move added stamps");
        ok = false;
    }
    return ok && f.settle(60000);
}

// The view's chain alone: the painted sphere rendered into the view's target, the scene redrawn whole, glFinish.
double cameraPass()
{
    Fixture& f = *fixture;
    PaintViewer* viewer = f.viewer;
    const unsigned target = viewer->targetTexture();
    std::vector<double> passes;
    QElapsedTimer clock;
    for (int i = 0; i < 30; ++i) {
        viewer->updateCameraMatrices();
        viewer->frameRenderer().invalidateScene();
        clock.start();
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
            viewer->frameRenderer().render(context, target, kWidth, kHeight, 1,
                [viewer](uint32_t bits) { return viewer->renderableFilter(bits); });
            finishGl();
        });
        passes.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(passes);
}

void BM_StrokeMoveLatency(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> latencies;
        std::vector<double> engine;
        QString error;
        if (!strokeLatencies(latencies, &error) || !fixture->settle(120000) || !engineFrames(engine, &error)) {
            state.SkipWithError(qPrintable(error.isEmpty() ? QStringLiteral("the engine did not settle") : error));
            return;
        }
        const double v = cameraPass();
        const double e = median(engine);
        const double m = median(latencies);
        state.SetIterationTime(m / 1000.0);
        state.counters["median_ms"] = m;
        state.counters["E_ms"] = e;
        state.counters["V_ms"] = v;
        state.counters["aim_ms"] = 1.5 * (e + v);
        state.counters["ratio"] = (e + v) > 0 ? m / (e + v) : 0;
        std::fprintf(stderr, "median %.1f ms, E %.1f ms (%zu frames), V %.1f ms: %.2f x (E + V), aim 1.5\n", m, e,
            engine.size(), v, (e + v) > 0 ? m / (e + v) : 0.0);
    }
}

} // namespace

BENCHMARK(BM_StrokeMoveLatency)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    OGLHelpers::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    initShaderResources();
    PaintData::registerPaintDataClasses();
    App::instance();
    K7AppState::resetInstance();
    int status = 0;
    {
        QGLManager_ manager;
        QString message;
        if (!manager.isInitialized(&message)) {
            std::fprintf(stderr, "no OpenGL: %s (run under xvfb-run)\n", qPrintable(message));
            return 1;
        }
        manager.createThreadContext(QThread::currentThread(), false);
        QThread renderThread;
        renderThread.setObjectName(QStringLiteral("GL Render Thread"));
        manager.createThreadContext(&renderThread, false);
        renderThread.start();
        App::instance()->setRenderThread(&renderThread);
        OGLHelpers::forgetScreenQuad();
        manager.runInContext([] {});
        {
            Fixture made;
            QString error;
            if (made.open(&error)) {
                fixture = &made;
                benchmark::Initialize(&argc, argv);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
                fixture = nullptr;
            } else {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                status = 1;
            }
            made.close();
        }
        K7AppState::resetInstance();
        renderThread.quit();
        renderThread.wait();
        App::instance()->setRenderThread(nullptr);
        manager.runInContext([] { OGLHelpers::releaseScreenQuad(); });
    }
    App::destroyInstance();
    return status;
}
