// A stroke in the application itself: the main window the start-up sequence makes (every dock, the default layout,
// the window at 1600 x 1000, no welcome window), a project from a 20,000-triangle sphere with the default 1024 x 1024
// texture set, the default paint tool, and a left drag of 60 moves at 60 Hz across the sphere in the 3D view, sent
// as QMouseEvents to the real viewer widget. Reported in the same run:
//   - a move's latency, from its event to the swap of the first frame of the 3D view that shows its stamps (median
//     and 95th percentile);
//   - the release to the last stamp shown with the engine idle;
//   - the main thread's time in the views' paints during the drag, the engine's frames and the views' frames;
//   - the floors: E1, the bare engine update of one move's stamps (the views drawing nothing); E60, the bare engine
//     update of all 60 moves' stamps appended at once; V, one bare frame of both views at their window sizes.
// The aims: release to idle <= 2 (E60 + V), median latency <= 3 (E1 + V), 95th percentile <= 6 (E1 + V); engine
// frames <= view frames + 1. The same drag is then made a second time, once the first has warmed the engine up.
// BM_ReopenToFirstFrame: a project saved with 20 strokes against one saved with none, reopened from the command line:
// the times to the project open, to the first frame of the 3D view and to the engine idle with its results shown.
// `--load` starts one busy thread per core for the run. LIMNEX_APP_STROKE_BENCH_TRACE=1 prints what the children
// printed, with when the engine began and ended its frames, published a channel mid-frame and the views swapped.
// Each iteration is a process of this program in the application's role, with settings, data and temporary folders
// of its own. Run under Xvfb (xvfb-run).
#include "../common/StrokeBenchSupport.h"
#include "BenchHome.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7MainWindow.h"
#include "k7paint/src/ApplicationStartup.h"
#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/PaintViewer.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/ViewerFrameRenderer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Qvx;

const char* const kRoleVariable = "LIMNEX_APP_STROKE_BENCH_ROLE";
constexpr int kMoves = 60;
constexpr double kMoveIntervalMs = 1000.0 / 60.0;
constexpr int kEngineSamples = 12;

using benchsupport::sphereObj;
using benchsupport::waitUntil;
using benchsupport::writeFile;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = p * double(values.size() - 1);
    const auto low = std::size_t(std::floor(at));
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - double(low));
}

double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

void result(const char* name, double value)
{
    std::printf("result %s %.3f\n", name, value);
    std::fflush(stdout);
}

// The engine's updates and the views' frames as the main thread sees them: each change the engine takes is one
// numbered update; a frame of the engine publishes the update it started with; a frame of the 3D view shows what
// had been published when its paint began, and ends at its window's swap. The views' paints are timed.
class StrokeClock : public QObject
{
public:
    StrokeClock(EngineIntegration* engine, PaintViewer* view3D, PaintViewer* view2D)
        : engine_(engine)
        , view3D_(view3D)
        , view2D_(view2D)
    {
        clock.start();
        connections_ << connect(engine, &EngineIntegration::newChangesAvailable, [this] { ++updates; });
        connections_ << connect(engine, &EngineIntegration::engineStatusChanged, [this] {
            const bool nowBusy = engine_->isEngineBusy();
            if (qEnvironmentVariableIsSet("LIMNEX_APP_STROKE_BENCH_TRACE"))
                std::printf("trace %.1f ms busy %d editing %d updates %d\n", double(clock.nsecsElapsed()) / 1e6,
                    int(nowBusy), int(engine_->isEditing()), updates);
            if (nowBusy) {
                computing = updates;
                if (!busy)
                    ++engineFrames;
            } else {
                published = computing;
            }
            busy = nowBusy;
        });
        if (qEnvironmentVariableIsSet("LIMNEX_APP_STROKE_BENCH_TRACE")) {
            connections_ << connect(engine, &EngineIntegration::resultsSubsetUpdated,
                [this] { std::printf("trace %.1f ms subset\n", double(clock.nsecsElapsed()) / 1e6); });
            connections_ << connect(view3D, &QOpenGLWidget::frameSwapped,
                [this] { std::printf("trace %.1f ms 3d frame\n", double(clock.nsecsElapsed()) / 1e6); });
            if (view2D)
                connections_ << connect(view2D, &QOpenGLWidget::frameSwapped,
                    [this] { std::printf("trace %.1f ms 2d frame\n", double(clock.nsecsElapsed()) / 1e6); });
        }
        connections_ << connect(view3D, &QOpenGLWidget::frameSwapped, [this] {
            ++viewFrames;
            if (shown < frameShows) {
                shown = frameShows;
                shownAt = clock.nsecsElapsed();
            }
        });
        if (view2D)
            connections_ << connect(view2D, &QOpenGLWidget::frameSwapped, [this] { ++viewFrames; });
        view3D->installEventFilter(this);
        if (view2D)
            view2D->installEventFilter(this);
    }
    ~StrokeClock() override
    {
        view3D_->removeEventFilter(this);
        if (view2D_)
            view2D_->removeEventFilter(this);
        for (const QMetaObject::Connection& c : connections_)
            disconnect(c);
    }

    // The paint is delivered here, to time it whole.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || delivering_)
            return false;
        if (watched == view3D_)
            frameShows = published;
        const qint64 start = clock.nsecsElapsed();
        delivering_ = true;
        QCoreApplication::sendEvent(watched, event);
        delivering_ = false;
        paintNs += clock.nsecsElapsed() - start;
        return true;
    }

    QElapsedTimer clock;
    int updates = 0;
    int computing = 0;
    int published = 0;
    bool busy = false;
    int engineFrames = 0;
    int viewFrames = 0;
    int frameShows = 0;
    int shown = 0;
    qint64 shownAt = 0;
    qint64 paintNs = 0;

private:
    EngineIntegration* engine_;
    PaintViewer* view3D_;
    PaintViewer* view2D_;
    bool delivering_ = false;
    QList<QMetaObject::Connection> connections_;
};

void finishGl()
{
    OpenGlManager::runInContext([] { QOpenGLContext::currentContext()->functions()->glFinish(); });
}

// The application's side: once the project is open, the drag, then the floors; each figure printed as a line.
class StrokeRun
{
public:
    // The views of the main window's centre (the docks' previews are viewers too), once their engine exists.
    bool find(QWidget* centre)
    {
        waitUntil(
            [&] {
                view3D = view2D = nullptr;
                for (QWidget* widget : QApplication::allWidgets()) {
                    auto* viewer = qobject_cast<PaintViewer*>(widget);
                    if (viewer && centre && centre->isAncestorOf(viewer))
                        (viewer->isTextureView() ? view2D : view3D) = viewer;
                }
                engine = view3D && view3D->core() ? view3D->core()->engineIntegration() : nullptr;
                return engine != nullptr;
            },
            120000);
        if (!view3D || !view3D->core())
            return fail("no 3D view");
        if (!engine)
            return fail("no engine");
        return true;
    }

    bool fail(const char* why)
    {
        std::printf("error %s\n", why);
        std::fflush(stdout);
        return false;
    }

    bool settle(int timeoutMs)
    {
        if (!waitUntil([this] { return !engine->isEngineBusy(); }, timeoutMs))
            return false;
        const int frames = view3D->framesRendered();
        view3D->updateWholeView();
        return waitUntil([&] { return view3D->framesRendered() > frames; }, 20000);
    }

    QPointF movePoint(int i) const
    {
        // Across the sphere's middle: three quarters of its shown width in 60 moves.
        const QPointF centre(view3D->width() / 2.0, view3D->height() / 2.0);
        const double span = 0.3 * std::min(view3D->width(), view3D->height());
        return centre + QPointF(-span + 2 * span * i / (kMoves - 1), row * span + 0.05 * span * std::sin(i * 0.2));
    }
    void send(QEvent::Type type, int i, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        const QPointF at = movePoint(i);
        QMouseEvent event(type, at, view3D->mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view3D, &event);
    }
    void press(int i) const { send(QEvent::MouseButtonPress, i, Qt::LeftButton, Qt::LeftButton); }
    void move(int i) const { send(QEvent::MouseMove, i, Qt::NoButton, Qt::LeftButton); }
    void release(int i) const { send(QEvent::MouseButtonRelease, i, Qt::LeftButton, Qt::NoButton); }

    // The drag's figures, named with `prefix` first.
    bool drag(const std::string& prefix = std::string())
    {
        StrokeClock clock(engine, view3D, view2D);
        std::vector<qint64> sentAt(kMoves, 0);
        std::vector<int> sentBefore(kMoves, 0);
        std::vector<int> updateOf(kMoves, -1);
        std::vector<qint64> shownAt(kMoves, -1);
        press(0);
        if (view3D->manipulationKind() != PaintViewer::Painting)
            return fail("the press did not start a stroke");
        int sent = 0;
        int lastShown = 0;
        const auto record = [&] {
            // The update that carries a move is the first one the engine takes once it was sent.
            for (int i = 0; i < sent; ++i)
                if (updateOf[size_t(i)] < 0 && clock.updates > sentBefore[size_t(i)])
                    updateOf[size_t(i)] = sentBefore[size_t(i)] + 1;
            if (clock.shown != lastShown) {
                lastShown = clock.shown;
                for (int i = 0; i < sent; ++i)
                    if (shownAt[size_t(i)] < 0 && updateOf[size_t(i)] > 0 && updateOf[size_t(i)] <= clock.shown)
                        shownAt[size_t(i)] = clock.shownAt;
            }
        };
        const qint64 start = clock.clock.nsecsElapsed();
        while (sent < kMoves) {
            const qint64 due = start + qint64(sent * kMoveIntervalMs * 1e6);
            while (clock.clock.nsecsElapsed() < due) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                record();
            }
            sentAt[size_t(sent)] = clock.clock.nsecsElapsed();
            sentBefore[size_t(sent)] = clock.updates;
            move(sent);
            ++sent;
            record();
        }
        const qint64 dragNs = clock.clock.nsecsElapsed() - start;
        const qint64 paintDuringDrag = clock.paintNs;
        const qint64 releasedAt = clock.clock.nsecsElapsed();
        release(kMoves - 1);
        // The release's own update carries what the moves left.
        const int finalUpdate = clock.updates;
        const bool done = waitUntil(
            [&] {
                record();
                return !engine->isEngineBusy() && clock.published >= clock.updates && clock.shown >= clock.updates
                    && clock.updates >= finalUpdate;
            },
            600000);
        const qint64 idleAt = clock.clock.nsecsElapsed();
        if (!done)
            return fail("the stroke was never shown whole with the engine idle");
        for (int i = 0; i < kMoves; ++i)
            if (shownAt[size_t(i)] < 0)
                shownAt[size_t(i)] = clock.shownAt; // shown with the release's update
        std::vector<double> latencies;
        for (int i = 0; i < kMoves; ++i)
            latencies.push_back(double(shownAt[size_t(i)] - sentAt[size_t(i)]) / 1e6);
        result((prefix + "latency_median_ms").c_str(), median(latencies));
        result((prefix + "latency_p95_ms").c_str(), percentile(latencies, 0.95));
        result((prefix + "release_to_idle_ms").c_str(), double(idleAt - releasedAt) / 1e6);
        result((prefix + "drag_ms").c_str(), double(dragNs) / 1e6);
        result((prefix + "paint_during_drag_ms").c_str(), double(paintDuringDrag) / 1e6);
        result((prefix + "engine_updates").c_str(), clock.updates);
        result((prefix + "engine_frames").c_str(), clock.engineFrames);
        result((prefix + "view_frames").c_str(), clock.viewFrames);
        result((prefix + "frames_skipped").c_str(), view3D->framesSkipped() + (view2D ? view2D->framesSkipped() : 0));
        return true;
    }

    void setViewsDrawing(bool on) const
    {
        view3D->setUpdatesEnabled(on);
        if (view2D)
            view2D->setUpdatesEnabled(on);
    }
    // The views draw nothing; the engine's frame from the update runs to its published results, GL finished.
    bool publishedAfter(StrokeClock& clock, int before)
    {
        const bool ok = waitUntil(
            [&] { return clock.updates > before && !engine->isEngineBusy() && clock.published >= clock.updates; },
            120000);
        finishGl();
        return ok;
    }

    // E1: one move's stamps at a time, each update's frame ended before the next move.
    bool bareEngineOneMove(std::vector<double>& times)
    {
        setViewsDrawing(false);
        StrokeClock clock(engine, view3D, view2D);
        press(0);
        bool ok = view3D->manipulationKind() == PaintViewer::Painting
            && waitUntil([&] { return !engine->isEngineBusy(); }, 120000);
        for (int i = 1; ok && i < kMoves && int(times.size()) < kEngineSamples; ++i) {
            const int before = clock.updates;
            QElapsedTimer elapsed;
            elapsed.start();
            move(i);
            waitUntil([&] { return clock.updates > before || engine->isEngineBusy(); }, 3000);
            if (clock.updates == before && !engine->isEngineBusy())
                continue; // no stamp in this move
            ok = publishedAfter(clock, before);
            times.push_back(double(elapsed.nsecsElapsed()) / 1e6);
        }
        release(kMoves - 1);
        setViewsDrawing(true);
        return ok && !times.empty() && settle(120000);
    }

    // E60: the 60 moves of a stroke sent while the integration holds its frames, then one update with all
    // their stamps and its frame; a stroke of its own per sample.
    bool bareEngineAllMoves(std::vector<double>& times)
    {
        setViewsDrawing(false);
        bool ok = true;
        for (int sample = 0; ok && sample < 3; ++sample) {
            StrokeClock clock(engine, view3D, view2D);
            press(-1);
            ok = view3D->manipulationKind() == PaintViewer::Painting
                && waitUntil([&] { return !engine->isEngineBusy(); }, 120000);
            if (!ok)
                break;
            const int before = clock.updates;
            QElapsedTimer elapsed;
            elapsed.start();
            engine->holdFrames();
            for (int i = 0; i < kMoves; ++i)
                move(i);
            engine->releaseFrames();
            ok = publishedAfter(clock, before) && clock.updates == before + 1;
            times.push_back(double(elapsed.nsecsElapsed()) / 1e6);
            release(kMoves - 1);
            ok = ok && waitUntil([&] { return !engine->isEngineBusy(); }, 120000);
        }
        setViewsDrawing(true);
        return ok && settle(120000);
    }

    // One frame of each view at its window's size, the scene redrawn whole, GL finished.
    double bareViews()
    {
        std::vector<double> frames;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer clock;
            clock.start();
            for (PaintViewer* viewer : { view3D, view2D }) {
                if (!viewer || !viewer->isVisible() || viewer->targetTexture() == 0)
                    continue;
                viewer->updateCameraMatrices();
                viewer->frameRenderer().invalidateScene();
                const int ratio = viewer->devicePixelRatio();
                OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
                    viewer->frameRenderer().render(context, viewer->targetTexture(), viewer->width() * ratio,
                        viewer->height() * ratio, ratio,
                        [viewer](uint32_t bits) { return viewer->renderableFilter(bits); });
                    QOpenGLContext::currentContext()->functions()->glFinish();
                });
            }
            frames.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        return median(frames);
    }

    // The window at the benchmark's size with the project's first computation ended.
    bool prepare()
    {
        K7MainWindow* window = K7GuiApplication_::instance() ? K7GuiApplication_::instance()->mainWindow() : nullptr;
        if (!window)
            return fail("no main window");
        window->showNormal();
        window->resize(1600, 1000);
        if (!find(window->centralWidget()) || !settle(300000))
            return fail("the project's first computation did not end");
        return true;
    }

    // `strokes` strokes of ten moves each, a row apart, each shown with the engine idle; then the project is
    // saved to `path`.
    void paintAndSave(int strokes, const QString& path)
    {
        if (!prepare() || (strokes > 0 && !view3D->core()->isPaintable(2))) {
            fail("the 3D view does not paint with the default tool");
            QCoreApplication::exit(4);
            return;
        }
        for (int s = 0; s < strokes; ++s) {
            row = 0.8 * (double(s) / std::max(1, strokes - 1) - 0.5);
            press(0);
            for (int i = 6; i < kMoves; i += 6)
                move(i);
            release(kMoves - 6);
            if (!settle(300000)) {
                fail("a stroke did not end");
                QCoreApplication::exit(4);
                return;
            }
        }
        // As File > Save As does: the project locked while it is written.
        K7CoreApplication_* core = K7CoreApplication_::instance();
        core->doAction(K7CoreApplication_::LOCK_PROJECT);
        const bool saved = core->saveProject(path);
        core->doAction(K7CoreApplication_::UNLOCK_PROJECT);
        QCoreApplication::exit(saved ? 0 : (fail("the project was not saved"), 4));
    }

    void run()
    {
        if (!prepare()) {
            QCoreApplication::exit(4);
            return;
        }
        result("view3d_width", view3D->width());
        result("view3d_height", view3D->height());
        if (!view3D->core()->isPaintable(2)) {
            fail("the 3D view does not paint with the default tool");
            QCoreApplication::exit(4);
            return;
        }
        std::vector<double> e1;
        std::vector<double> e60;
        if (!drag() || !settle(300000)) {
            fail("the drag did not end");
            QCoreApplication::exit(4);
            return;
        }
        // The same drag a row lower: what a stroke costs once the first has warmed the engine up.
        row = 0.3;
        if (!drag("second_") || !settle(300000))
            fail("the second drag did not end");
        row = 0;
        // A floor that cannot be measured is reported missing; the drag's figures stand.
        if (!bareEngineOneMove(e1))
            fail("E1 could not be measured");
        if (!bareEngineAllMoves(e60))
            fail("E60 could not be measured");
        result("E1_ms", median(e1));
        result("E60_ms", median(e60));
        result("V_ms", bareViews());
        QCoreApplication::exit(0);
    }

    PaintViewer* view3D = nullptr;
    PaintViewer* view2D = nullptr;
    EngineIntegration* engine = nullptr;
    double row = 0; // of the drag, in half spans below the middle
};

QElapsedTimer& sinceMain()
{
    static QElapsedTimer clock;
    return clock;
}

// A reopened project: from the process start to the project open, to the end of the 3D view's first frame after
// it, and to the engine idle with a frame after that.
class ReopenWatch : public QObject
{
public:
    void opened()
    {
        result("opened_ms", double(sinceMain().elapsed()));
        K7MainWindow* window = K7GuiApplication_::instance() ? K7GuiApplication_::instance()->mainWindow() : nullptr;
        QWidget* centre = window ? window->centralWidget() : nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* viewer = qobject_cast<PaintViewer*>(widget);
            if (viewer && !viewer->isTextureView() && centre && centre->isAncestorOf(viewer))
                view3D_ = viewer;
        }
        if (!view3D_) {
            std::printf("error no 3D view\n");
            QCoreApplication::exit(4);
            return;
        }
        QObject::connect(view3D_, &QOpenGLWidget::frameSwapped, this, [this] {
            ++frames_;
            if (frames_ == 1)
                result("first_frame_ms", double(sinceMain().elapsed()));
            if (idleFrame_ >= 0 && frames_ > idleFrame_) {
                result("idle_ms", double(sinceMain().elapsed()));
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            }
        });
        startTimer(10);
        view3D_->updateWholeView();
    }

protected:
    // Once the engine has published and is idle, one more frame shows what it published.
    void timerEvent(QTimerEvent*) override
    {
        EngineIntegration* engine = view3D_->core() ? view3D_->core()->engineIntegration() : nullptr;
        if (idleFrame_ < 0 && frames_ > 0 && engine && !engine->isEngineBusy() && !engine->publishedResults().empty()) {
            idleFrame_ = frames_;
            view3D_->updateWholeView();
        }
    }

private:
    PaintViewer* view3D_ = nullptr;
    int frames_ = 0;
    int idleFrame_ = -1; // the frames before the engine was seen idle
};

const char* const kStrokesVariable = "LIMNEX_APP_STROKE_BENCH_STROKES";
const char* const kSaveVariable = "LIMNEX_APP_STROKE_BENCH_SAVE";

// The application's start-up, with the run of its role once the project is open: "application" (the drag and the
// floors), "paint" (strokes, then a save) or "reopen" (the times to the first frame and to the engine idle).
class StrokeFactories : public StartupFactories
{
public:
    StrokeFactories(int& argc, char** argv, QByteArray role)
        : application_(argc, argv, QStringLiteral("quarvex.example"))
        , role_(std::move(role))
    {
    }
    StartupOutcome make(StartupItem item, StartupOptions& options) override
    {
        if (item == StartupItem::EventLoop) {
            K7CoreApplication_* core = K7CoreApplication_::instance();
            QObject::connect(core, &K7CoreApplication_::projectOpened, qApp, [this] {
                if (role_ == "reopen") {
                    reopen_.opened();
                } else if (role_ == "paint") {
                    QTimer::singleShot(0, qApp, [this] {
                        run_.paintAndSave(qEnvironmentVariableIntValue(kStrokesVariable),
                            QString::fromLocal8Bit(qgetenv(kSaveVariable)));
                    });
                } else {
                    QTimer::singleShot(0, qApp, [this] { run_.run(); });
                }
            });
        }
        return application_.make(item, options);
    }

private:
    ApplicationStartup application_;
    QByteArray role_;
    StrokeRun run_;
    ReopenWatch reopen_;
};

int runApplicationRole(int argc, char** argv, const QByteArray& role)
{
    StrokeFactories factories(argc, argv, role);
    return runStartup(factories);
}

bool g_load = false;

// One busy thread per core while it lives.
class BackgroundLoad
{
public:
    explicit BackgroundLoad(bool on)
    {
        if (!on)
            return;
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            threads_.emplace_back([this] {
                volatile double x = 1.0;
                while (!stop_.load(std::memory_order_relaxed))
                    x = x * 1.0000001 + 1e-9;
            });
    }
    ~BackgroundLoad()
    {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

private:
    std::atomic<bool> stop_ { false };
    std::vector<std::thread> threads_;
};

// A home of its own for one benchmarked run: the first-run windows kept away, the sphere written.
class BenchRunHome
{
public:
    BenchRunHome()
    {
        environment = bench::benchEnvironment(home, QStringLiteral(LIMNEX_GL_ENGINE));
        QSettings settings(home.filePath(QStringLiteral("config/Quarvex/Tavrel Limnex.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("WelcomeScreen/dontDisplay"), true);
        settings.setValue(QStringLiteral("GPUIssuesCheck/DoNotDisplay"), true);
        settings.sync();
        mesh = home.filePath(QStringLiteral("home/sphere.obj"));
        written = writeFile(mesh, sphereObj())
            && writeFile(home.filePath(QStringLiteral("home/sphere.mtl")), "newmtl Sphere\nKd 0.8 0.8 0.8\n");
    }
    QString path(const char* name) const { return home.filePath(QStringLiteral("home/") + QString::fromLatin1(name)); }

    QTemporaryDir home { QDir::tempPath() + QStringLiteral("/limnex-app-stroke-bench-XXXXXX") };
    QProcessEnvironment environment;
    QString mesh;
    bool written = false;
};

// A process of this program in `role`: its "result" lines as figures; false, with the reason, when it failed or
// printed no `needed` figure.
bool runRole(const BenchRunHome& run, const char* role, const QStringList& arguments, const char* needed,
    std::map<std::string, double>& figures, QString& why, const QMap<QString, QString>& extra = {})
{
    QProcessEnvironment environment = run.environment;
    environment.insert(QString::fromLatin1(kRoleVariable), QString::fromLatin1(role));
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        environment.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QCoreApplication::applicationFilePath(),
        QStringList { QStringLiteral("--disable-version-checking") } + arguments);
    if (!process.waitForFinished(1800000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    const QByteArray printed = process.readAllStandardOutput();
    if (qEnvironmentVariableIsSet("LIMNEX_APP_STROKE_BENCH_TRACE"))
        std::fprintf(stderr, "%s\n", printed.constData());
    figures.clear();
    QString errors;
    for (const QByteArray& line : printed.split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() == 3 && words[0] == "result")
            figures[words[1].toStdString()] = words[2].toDouble();
        else if (words.value(0) == "error")
            errors += QString::fromUtf8(line) + QLatin1Char(' ');
    }
    if (process.exitCode() != 0 || (needed && !figures.count(needed))) {
        std::fprintf(stderr, "%s\n", printed.constData());
        why = QStringLiteral("the %1 run failed (%2): %3")
                  .arg(QString::fromLatin1(role))
                  .arg(process.exitCode())
                  .arg(errors.isEmpty() ? QString::fromUtf8(printed.right(500)) : errors);
        return false;
    }
    if (!errors.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(errors));
    return true;
}

void BM_ApplicationStroke(benchmark::State& state)
{
    std::map<std::string, double> figures;
    for (auto _ : state) {
        const BenchRunHome run;
        if (!run.written) {
            state.SkipWithError("cannot write the mesh");
            return;
        }
        QString why;
        BackgroundLoad load(g_load);
        if (!runRole(run, "application", { QStringLiteral("--mesh"), run.mesh, run.path("model.tlp") }, "V_ms", figures,
                why)) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        state.SetIterationTime(figures["latency_median_ms"] / 1000.0);
    }
    for (const auto& [name, value] : figures)
        state.counters[name] = value;
    const double e1v = figures["E1_ms"] + figures["V_ms"];
    const double e60v = figures["E60_ms"] + figures["V_ms"];
    state.counters["median_over_E1V"] = e1v > 0 ? figures["latency_median_ms"] / e1v : 0;
    state.counters["p95_over_E1V"] = e1v > 0 ? figures["latency_p95_ms"] / e1v : 0;
    state.counters["release_over_E60V"] = e60v > 0 ? figures["release_to_idle_ms"] / e60v : 0;
    std::fprintf(stderr,
        "%s: median %.1f ms (%.2f x (E1 + V), aim 3), p95 %.1f ms (%.2f x, aim 6), release to idle %.1f ms "
        "(%.2f x (E60 + V), aim 2); E1 %.1f ms, E60 %.1f ms, V %.1f ms; paints %.1f ms of a %.1f ms drag; "
        "%.0f engine updates, %.0f engine frames (aim <= view frames + 1), %.0f view frames, %.0f skipped\n",
        g_load ? "under load" : "quiet", figures["latency_median_ms"], state.counters["median_over_E1V"].value,
        figures["latency_p95_ms"], state.counters["p95_over_E1V"].value, figures["release_to_idle_ms"],
        state.counters["release_over_E60V"].value, figures["E1_ms"], figures["E60_ms"], figures["V_ms"],
        figures["paint_during_drag_ms"], figures["drag_ms"], figures["engine_updates"], figures["engine_frames"],
        figures["view_frames"], figures["frames_skipped"]);
    std::fprintf(stderr,
        "%s, the second drag: median %.1f ms (%.2f x (E1 + V)), p95 %.1f ms, release to idle %.1f ms (%.2f x (E60 + "
        "V)); "
        "%.0f engine updates, %.0f engine frames, %.0f view frames\n",
        g_load ? "under load" : "quiet", figures["second_latency_median_ms"],
        e1v > 0 ? figures["second_latency_median_ms"] / e1v : 0, figures["second_latency_p95_ms"],
        figures["second_release_to_idle_ms"], e60v > 0 ? figures["second_release_to_idle_ms"] / e60v : 0,
        figures["second_engine_updates"], figures["second_engine_frames"], figures["second_view_frames"]);
}
BENCHMARK(BM_ApplicationStroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A project of the sphere saved with `range(0)` strokes of ten moves, then reopened from the command line: the time
// from the reopening process's start to the project open, to the end of its 3D view's first frame, and to the engine
// idle with its results shown. Compare the 20-stroke project with the one without.
void BM_ReopenToFirstFrame(benchmark::State& state)
{
    std::map<std::string, double> figures;
    const int strokes = int(state.range(0));
    for (auto _ : state) {
        const BenchRunHome run;
        if (!run.written) {
            state.SkipWithError("cannot write the mesh");
            return;
        }
        const QString project = run.path("painted.tlp");
        QString why;
        std::map<std::string, double> painted;
        if (!runRole(run, "paint", { QStringLiteral("--mesh"), run.mesh, run.path("model.tlp") }, nullptr, painted, why,
                { { QString::fromLatin1(kStrokesVariable), QString::number(strokes) },
                    { QString::fromLatin1(kSaveVariable), project } })) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        BackgroundLoad load(g_load);
        if (!runRole(run, "reopen", { project }, "idle_ms", figures, why)) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        state.SetIterationTime(figures["first_frame_ms"] / 1000.0);
    }
    for (const auto& [name, value] : figures)
        state.counters[name] = value;
    std::fprintf(stderr, "%s, %d strokes: opened %.0f ms, first frame %.0f ms, engine idle and shown %.0f ms\n",
        g_load ? "under load" : "quiet", strokes, figures["opened_ms"], figures["first_frame_ms"], figures["idle_ms"]);
}
BENCHMARK(BM_ReopenToFirstFrame)->Arg(0)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    sinceMain().start();
    const QByteArray role = qgetenv(kRoleVariable);
    if (!role.isEmpty())
        return runApplicationRole(argc, argv, role);
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--load")
            g_load = true;
        else
            arguments.push_back(argv[i]);
    }
    int count = int(arguments.size());
    QCoreApplication app(count, arguments.data());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
