// Setting a render option to the value it already has, as the viewport bridge does for every setting on every
// update, on a database of 10,000 elements. The floor is the bare sequence such a setter reduces to: a read
// transaction, one access, one attribute read and the commit.

#include "iray/src/AttributeUtils.h"
#include "iray/src/IRayContext.h"
#include "iray/src/IRayMgr.h"
#include "iray/src/SceneOptions.h"
#include "ptsdk/IElements.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace Qvx::IRay;

constexpr int elementCount = 10000;
constexpr int settersPerRun = 1000;

// The started path tracer with its context's options and 10,000 more elements, made once for every benchmark.
struct Database
{
    IRayMgr manager;
    IRayContext* context = nullptr;
    std::shared_ptr<SceneOptions> options;

    Database()
    {
        if (manager.init({ LIMNEX_PATHTRACER_DIR, {} }) != 0 || !manager.configure({ {}, { 9 } })
            || !manager.start(false)) {
            std::fprintf(stderr, "The path tracer in %s did not start\n", LIMNEX_PATHTRACER_DIR);
            std::exit(1);
        }
        context = manager.context();
        options = context->sceneOptions().lock();
        ptsdk::Handle<ptsdk::ITransaction> transaction = context->createTransaction();
        bool stored = true;
        for (int i = 0; i < elementCount; ++i) {
            ptsdk::Handle<ptsdk::IOptions> element(transaction->create<ptsdk::IOptions>("Options"));
            writeAttribute(element.get(), "progressive_rendering_max_samples", ptsdk::Sint32(i));
            if (transaction->store(element.get(), ("bench_element_" + std::to_string(i)).c_str(), 0) != 0)
                stored = false;
        }
        transaction->commit();
        if (!options || !stored) {
            std::fprintf(stderr, "The context made no options, or the elements were not stored\n");
            std::exit(1);
        }
    }

    ~Database()
    {
        options.reset();
        manager.stop(false);
        manager.deinit();
    }
};

Database& database()
{
    static Database instance;
    return instance;
}

// Each setter with the value the options already hold (their defaults).
void setUnchanged(SceneOptions& options, int which)
{
    switch (which % 12) {
    case 0:
        options.setMinSamples(1);
        break;
    case 1:
        options.setMaxSamples(500);
        break;
    case 2:
        options.setMaxTime(60);
        break;
    case 3:
        options.setQualityEnabled(true);
        break;
    case 4:
        options.setQuality(0.98f);
        break;
    case 5:
        options.setConvergedPixelRatio(0.95f);
        break;
    case 6:
        options.setCausticSampler(false);
        break;
    case 7:
        options.setFireflyFilter(true);
        break;
    case 8:
        options.setMetersPerSceneUnit(1.0f);
        break;
    case 9:
        options.setPostDenoiserAvailable(false);
        break;
    case 10:
        options.setPostDenoiserEnabled(false);
        break;
    default:
        options.setPostDenoiserStartIteration(0);
        break;
    }
}

void BM_UnchangedSceneOptionsSetters(benchmark::State& state)
{
    Database& db = database();
    const quint32 stampBefore = db.context->timeStamp();
    for (auto _ : state) {
        for (int i = 0; i < settersPerRun; ++i)
            setUnchanged(*db.options, i);
    }
    // An unchanged setter must not count as a change.
    if (db.context->timeStamp() != stampBefore)
        state.SkipWithError("an unchanged setter opened a change transaction");
    state.SetItemsProcessed(state.iterations() * settersPerRun);
}
BENCHMARK(BM_UnchangedSceneOptionsSetters)->Unit(benchmark::kMicrosecond);

void BM_BareReadSequence(benchmark::State& state)
{
    Database& db = database();
    const std::string name = db.options->name();
    for (auto _ : state) {
        for (int i = 0; i < settersPerRun; ++i) {
            ptsdk::Handle<ptsdk::ITransaction> transaction = db.context->createTransaction();
            ptsdk::Handle<const ptsdk::IOptions> element(transaction->access<ptsdk::IOptions>(name.c_str()));
            ptsdk::Sint32 value = 0;
            benchmark::DoNotOptimize(readAttribute(element.get(), "progressive_rendering_max_samples", value));
            element.reset();
            transaction->commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * settersPerRun);
}
BENCHMARK(BM_BareReadSequence)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
