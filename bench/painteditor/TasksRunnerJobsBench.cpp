// The job queue's own cost: 100,000 empty jobs through a queue of four runners, against starting each of the
// same jobs on the thread pool by itself, measured in the same run.

#include "painteditor/src/TasksRunnerJobs.h"

#include <QThreadPool>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// An iteration runs this many jobs twice, once through the queue and once on the pool, and both
// halves add to one counter, so a run that loses nothing ends at 200,000.
constexpr int JobCount = 100000;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EmptyJobsThroughTheQueue(benchmark::State& state)
{
    std::atomic<int> ran { 0 };
    double queueSeconds = 0;
    double poolSeconds = 0;
    for (auto _ : state) {
        ran = 0;
        auto start = std::chrono::steady_clock::now();
        {
            // The queue lives in a block of its own, so both its construction and its destruction
            // fall inside the time taken after the block.
            Qvx::TasksRunnerJobs queue(4);
            for (int i = 0; i < JobCount; ++i)
                queue.addJob([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
            queue.waitForDone();
        }
        const double queue = secondsSince(start);
        // This manual time covers the queue's half alone; the pool's half shows up in the
        // counters. MinTime therefore counts queue seconds, and a run lasts longer on the wall
        // clock than its two seconds.
        state.SetIterationTime(queue);
        queueSeconds += queue;

        start = std::chrono::steady_clock::now();
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < JobCount; ++i)
            pool->start([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
        pool->waitForDone();
        poolSeconds += secondsSince(start);
        if (ran.load() != 2 * JobCount)
            state.SkipWithError("jobs were lost");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["queueMs"] = queueSeconds * 1000.0 / n;
    state.counters["poolStartPerJobMs"] = poolSeconds * 1000.0 / n;
    // Both sums cover the same iterations, so the ratio needs no division by n.
    state.counters["queuePerPool"] = queueSeconds / poolSeconds;
    state.counters["poolThreads"] = QThreadPool::globalInstance()->maxThreadCount();
}
BENCHMARK(BM_EmptyJobsThroughTheQueue)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
