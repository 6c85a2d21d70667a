// Loading one plug-in as the plug-in manager does (a new script engine, the script modules that exist, the
// plug-in's trivial "main.qml" created and destroyed with its engine) against a bare QQmlEngine creating the
// same "main.qml". The aim: the plug-in's load within 3 times the bare engine's, in the same run; `ratio`
// of the plug-in row is its time over the bare row's.
#include "k7script/src/ScriptEngine.h"
#include "k7script/src/ScriptModules.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using namespace Qvx;

QUrl& mainQml()
{
    static QUrl url;
    return url;
}

double& bareSeconds()
{
    static double seconds = 0;
    return seconds;
}

void BM_BareQmlEngine(benchmark::State& state)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QQmlEngine engine;
        QQmlComponent component(&engine, mainQml());
        std::unique_ptr<QObject> root(component.create());
        if (!root)
            state.SkipWithError("the bare engine did not create main.qml");
        benchmark::DoNotOptimize(root.get());
    }
    bareSeconds()
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
}
BENCHMARK(BM_BareQmlEngine)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_LoadPlugin(benchmark::State& state)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto engine = std::make_unique<ScriptEngine>();
        engine->setupModules(mainQml(), QStringLiteral("bench"));
        std::unique_ptr<QObject> root(engine->createObject(mainQml()));
        if (!root)
            state.SkipWithError("the plug-in did not load");
        root.reset(); // before its engine, as the manager does
        engine.reset();
    }
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    if (bareSeconds() > 0)
        state.counters["ratio"] = seconds / bareSeconds();
}
BENCHMARK(BM_LoadPlugin)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the plug-in manager sets them before any engine exists.
    qputenv("QML_DISABLE_DISK_CACHE", "true");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("main.qml")));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write("import QtQuick 2.2\nimport Limnex 1.0\nLimnexPlugin {}\n");
    file.close();
    mainQml() = QUrl::fromLocalFile(file.fileName());
    // The types are process-wide: the bare engine creates the same root item.
    registerPluginQmlTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
