// The previews manager against the bare work it wraps, in the same run, on uniform colour swatches.
//
//   BM_FirstSwatches      1,000 new uniform sources requested at once, from the first request to the last
//                         previewsUpdated (the processor on a "Preview Thread" of its own). "bare_us" is the
//                         same 1,000 computations and icon conversions on one thread, in the same iteration;
//                         "ratio" = manager / bare.                                       aim: ratio <= 1.2
//   BM_RepeatedRequests   1,000 requests of sources whose previews are known. "bare_us" is the same 1,000
//                         lookups (the key made from the source, the set copied) in a bare
//                         QCache<PreviewsKey, Previews>; "ratio" = manager / bare.          aim: ratio <= 2
#include "data/src/DataContext.h"
#include "datautils/src/PreviewsUtils.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "previewengines/src/DataSourceUniform.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewsManager.h"
#include "utils/src/RunningThread.h"

#include <QApplication>
#include <QCache>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

constexpr int kSources = 1000;

double microseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::micro>(span).count();
}

std::vector<Object> makeSources(DataContext& context)
{
    std::vector<Object> sources;
    for (int i = 0; i < kSources; ++i) {
        Object source = context.createObject("DataSourceUniform");
        auto* typed = source.as<PaintData::DataSourceUniform>();
        typed->color = PaintData::Float3(float(i % 10) / 10.0f, 0.5f, float(i % 7) / 7.0f);
        typed->opacity = 1.0f;
        sources.push_back(source);
    }
    return sources;
}

// The same computations and conversions without the manager.
double bareComputations(const std::vector<Object>& sources, const PreviewComputationHints& hints)
{
    PreviewEngines::DataSourceUniform engine;
    const Clock::time_point start = Clock::now();
    for (const Object& source : sources) {
        benchmark::DoNotOptimize(engine.stateHash(source));
        std::unique_ptr<IPreviewsComputation> computation(engine.createComputation(source, hints));
        const QMap<QString, QImage> images = computation->compute(hints);
        const QIcon icon(QPixmap::fromImage(images.value(kDefaultPreviewKey)));
        benchmark::DoNotOptimize(icon.cacheKey());
    }
    return microseconds(Clock::now() - start);
}

struct Manager
{
    explicit Manager(const PreviewComputationHints& hints)
    {
        manager.moveProcessorToThread(&thread);
        manager.setHints(hints);
        manager.registerObjectEngine(QStringLiteral("DataSourceUniform"), new PreviewEngines::DataSourceUniform());
        QObject::connect(&manager, &PreviewsManager_::previewsUpdated, [this] { ++updates; });
    }
    RunningThread thread { "Preview Thread" };
    PreviewsManager_ manager;
    int updates = 0;
};

void BM_FirstSwatches(benchmark::State& state)
{
    const PreviewComputationHints hints(QSize(512, 512), 4, 0);
    Manager run(hints);
    double manager = 0;
    double bare = 0;
    for (auto _ : state) {
        DataContext context;
        const std::vector<Object> sources = makeSources(context);
        // The bare work first, so that neither pays for the memory the other left behind.
        bare += bareComputations(sources, hints);
        run.updates = 0;
        const Clock::time_point start = Clock::now();
        for (const Object& source : sources)
            benchmark::DoNotOptimize(run.manager.previews(source));
        while (run.updates < kSources)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double spent = microseconds(Clock::now() - start);
        run.manager.waitUntilIdle();
        manager += spent;
        state.SetIterationTime(spent / 1e6);
    }
    state.counters["bare_us"] = bare / double(state.iterations());
    state.counters["ratio"] = manager / bare;
}

void BM_RepeatedRequests(benchmark::State& state)
{
    // Small previews, so that all 1,000 stay in the memory cache.
    const PreviewComputationHints hints(QSize(64, 64), 1, 1);
    Manager run(hints);
    DataContext context;
    const std::vector<Object> sources = makeSources(context);
    for (const Object& source : sources)
        run.manager.previews(source);
    run.manager.waitUntilIdle();
    QCache<PreviewsKey, Previews> cache(PreviewsManager_::kMemoryCacheCost);
    for (const Object& source : sources)
        cache.insert(PreviewsKey::forObject(source), new Previews(run.manager.previews(source)), 4 * 64 * 64);

    double manager = 0;
    double bare = 0;
    int found = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (const Object& source : sources)
            benchmark::DoNotOptimize(run.manager.previews(source));
        const double spent = microseconds(Clock::now() - start);
        start = Clock::now();
        for (const Object& source : sources) {
            if (const Previews* previews = cache.object(PreviewsKey::forObject(source))) {
                Previews copy = *previews;
                benchmark::DoNotOptimize(copy);
                ++found;
            }
        }
        bare += microseconds(Clock::now() - start);
        manager += spent;
        state.SetIterationTime(spent / 1e6);
    }
    if (found != kSources * int(state.iterations()) || run.manager.pendingCount() != 0)
        state.SkipWithError("the previews were not all known");
    state.counters["bare_us"] = bare / double(state.iterations());
    state.counters["ratio"] = manager / bare;
}

BENCHMARK(BM_FirstSwatches)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepeatedRequests)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Megabyte images from the heap, kept for reuse, on both sides alike: otherwise each side's timing depends
    // on whether glibc's moving mmap threshold has risen yet, and page faults dominate either figure.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    QApplication app(argc, argv);
    PaintData::registerPaintDataClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
