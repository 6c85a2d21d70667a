// The cost of one message through the log manager with three delegates, against writing the same line
// with a bare fprintf. The manager's own share (shared lock, shared list copy, one virtual call per
// delegate) shows in the null-delegate case; the file case adds formatting and a flushed write.
#include "log/src/LogManager.h"
#include "log/src/LogToFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace Qvx;

class NullDelegate : public ILogDelegate
{
public:
    void log(LogSeverity, const LogChannel& channel, const QString& message) override
    {
        benchmark::DoNotOptimize(channel.size() + message.size());
    }
};

void runManager(benchmark::State& state, LogManager_& manager)
{
    const LogChannel channel = QStringLiteral("Bench");
    const QString message = QStringLiteral("a message of moderate length, as most log lines are");
    for (auto _ : state)
        manager.log(LogSeverity::Info, channel, message);
}

void BM_ManagerThreeNullDelegates(benchmark::State& state)
{
    LogManager_ manager;
    manager.stopBuffering();
    for (int i = 0; i < 3; ++i)
        manager.addDelegate(QSharedPointer<NullDelegate>::create());
    runManager(state, manager);
}
BENCHMARK(BM_ManagerThreeNullDelegates);

void BM_ManagerFileAndTwoNullDelegates(benchmark::State& state)
{
    QTemporaryDir dir;
    LogManager_ manager;
    manager.stopBuffering();
    manager.addDelegate(QSharedPointer<LogToFile>::create(QStringLiteral("log.txt"), false, dir.path()));
    manager.addDelegate(QSharedPointer<NullDelegate>::create());
    manager.addDelegate(QSharedPointer<NullDelegate>::create());
    runManager(state, manager);
}
BENCHMARK(BM_ManagerFileAndTwoNullDelegates);

void BM_BareFprintf(benchmark::State& state)
{
    QTemporaryDir dir;
    FILE* file = std::fopen(QDir(dir.path()).filePath(QStringLiteral("log.txt")).toLocal8Bit().constData(), "w");
    for (auto _ : state) {
        std::fprintf(file, "[%s] <%s> %s\n", "INFO", "Bench", "a message of moderate length, as most log lines are");
        std::fflush(file);
    }
    std::fclose(file);
}
BENCHMARK(BM_BareFprintf);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
