// What the log window costs the main thread: 100,000 lines logged from four threads reach the model through
// the log manager, the queued signal of its delegate and the console's append, with a log window watching.
// Against it, a bare queued signal with the same three arguments appending to a QStringList. The producers
// finish first, so the timed part is only the main thread's delivery of the queued lines.
#include "k7paint/src/LogConsole.h"
#include "k7paint/src/LogModel.h"
#include "k7paint/src/LogWindow.h"

#include <QApplication>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using namespace Qvx;

constexpr int kThreads = 4;
constexpr int kLinesPerThread = 25000;
constexpr int kLines = kThreads * kLinesPerThread;

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

template <typename Log> void produce(Log log)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &log] {
            const LogChannel channel = QStringLiteral("Worker %1").arg(t);
            for (int i = 0; i < kLinesPerThread; ++i)
                log(i % 7 == 0 ? LogSeverity::Warning : LogSeverity::Info, channel,
                    QStringLiteral("a message of moderate length, as most log lines are"));
        });
    for (std::thread& thread : threads)
        thread.join();
}

// Delivers what is queued; answers the main thread's CPU time spent.
template <typename Done> double drain(Done done)
{
    const double start = threadSeconds();
    while (!done())
        QCoreApplication::processEvents();
    return threadSeconds() - start;
}

void BM_LogConsoleLines(benchmark::State& state)
{
    LogManager_::destroyInstance();
    LogManager_::createInstance();
    LogConsole console;
    console.window()->resize(400, 300);
    console.window()->show();
    int scrolls = 0;
    for (auto _ : state) {
        console.model()->clear();
        QCoreApplication::processEvents();
        const int scrollsBefore = console.window()->scrollCount();
        produce([](LogSeverity severity, const LogChannel& channel, const QString& message) {
            LogManager_::instance()->log(severity, channel, message);
        });
        const double seconds = drain([&] { return console.model()->rowCount() >= kLines; });
        QCoreApplication::processEvents(); // the pending scroll
        scrolls = console.window()->scrollCount() - scrollsBefore;
        state.SetIterationTime(seconds);
    }
    state.counters["ns_per_line"] = benchmark::Counter(
        double(kLines) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["scrolls_per_burst"] = scrolls;
    LogManager_::destroyInstance();
}
BENCHMARK(BM_LogConsoleLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void messageAdded(Qvx::LogSeverity severity, const Qvx::LogChannel& channel, const QString& message);
};

void BM_BareQueuedSignal(benchmark::State& state)
{
    registerLogMetaTypes();
    Emitter emitter;
    QObject receiver;
    QStringList lines;
    QObject::connect(
        &emitter, &Emitter::messageAdded, &receiver,
        [&lines](LogSeverity, const LogChannel&, const QString& message) { lines.append(message); },
        Qt::QueuedConnection);
    for (auto _ : state) {
        lines.clear();
        produce([&emitter](LogSeverity severity, const LogChannel& channel, const QString& message) {
            emit emitter.messageAdded(severity, channel, message);
        });
        state.SetIterationTime(drain([&] { return lines.size() >= kLines; }));
    }
    state.counters["ns_per_line"] = benchmark::Counter(
        double(kLines) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareQueuedSignal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "LogConsoleBench.moc"
