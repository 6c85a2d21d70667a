// How long the application takes from its start to applicationStarted, quitting there (tear-down included),
// against a bare Qt program doing the least such a start needs: the same five named worker threads, four
// offscreen llvmpipe OpenGL contexts and one shown QMainWindow, quitting at its first event-loop turn. Each
// iteration is a new process of this program in one of the two roles, with settings, data and temporary
// folders of its own. Run under Xvfb (xvfb-run).
#include "BenchHome.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7paint/src/ApplicationStartup.h"
#include "utils/src/RunningThread.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const char* const kRoleVariable = "LIMNEX_STARTUP_BENCH_ROLE";

// The application's factories, with a quit as soon as the application has started.
class QuitWhenStarted : public Qvx::StartupFactories
{
public:
    QuitWhenStarted(int& argc, char** argv)
        : application_(argc, argv, QStringLiteral("quarvex.example"))
    {
    }
    Qvx::StartupOutcome make(Qvx::StartupItem item, Qvx::StartupOptions& options) override
    {
        if (item == Qvx::StartupItem::EventLoop)
            QObject::connect(Qvx::K7CoreApplication_::instance(), &Qvx::K7CoreApplication_::applicationStarted, qApp,
                &QCoreApplication::quit, Qt::QueuedConnection);
        return application_.make(item, options);
    }

private:
    Qvx::ApplicationStartup application_;
};

int runApplicationRole(int argc, char** argv)
{
    QuitWhenStarted factories(argc, argv);
    return Qvx::runStartup(factories);
}

int runBareRole(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<Qvx::RunningThread>> threads;
    for (const char* name :
        { "Loading Thread", "GL Render Thread", "Preview Thread", "Material Sampling Thread", "Resources crawling" })
        threads.push_back(std::make_unique<Qvx::RunningThread>(name));
    QSurfaceFormat format;
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // The main thread's and three workers' contexts, each made current once as a renderer would.
    std::vector<std::unique_ptr<QOpenGLContext>> contexts;
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    for (int i = 0; i < 4; ++i) {
        auto context = std::make_unique<QOpenGLContext>();
        context->setFormat(format);
        if (!context->create() || !context->makeCurrent(&surface))
            return 3;
        context->doneCurrent();
        contexts.push_back(std::move(context));
    }
    QMainWindow window;
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int result = QApplication::exec();
    contexts.clear();
    threads.clear();
    return result;
}

// One process of this program in `role`; its wall time, or an error.
bool timeRun(const char* role, double& seconds, QString& error)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/limnex-startup-bench-XXXXXX"));
    QProcessEnvironment environment = Qvx::bench::benchEnvironment(home, QStringLiteral(LIMNEX_GL_ENGINE));
    environment.insert(QString::fromLatin1(kRoleVariable), QString::fromLatin1(role));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("%1 run failed (%2): %3")
                    .arg(QString::fromLatin1(role))
                    .arg(process.exitCode())
                    .arg(QString::fromLocal8Bit(process.readAll()));
        process.kill();
        process.waitForFinished();
        return false;
    }
    seconds = clock.nsecsElapsed() * 1e-9;
    return true;
}

void runRole(benchmark::State& state, const char* role)
{
    for (auto _ : state) {
        double seconds = 0;
        QString error;
        if (!timeRun(role, seconds, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ApplicationStartToStarted(benchmark::State& state)
{
    runRole(state, "application");
}
BENCHMARK(BM_ApplicationStartToStarted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareQtStartWithThreadsContextsAndWindow(benchmark::State& state)
{
    runRole(state, "bare");
}
BENCHMARK(BM_BareQtStartWithThreadsContextsAndWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    const QByteArray role = qgetenv(kRoleVariable);
    if (role == "application")
        return runApplicationRole(argc, argv);
    if (role == "bare")
        return runBareRole(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
