// The engine pools' hot paths: an image render of a procedural graph through the CPU pool against the same
// render straight through the framework's renderer, and an evict plus fetch of 32 MiB through the
// cache-eviction store against two parallel copies of the same bytes.
#include "archive/src/FileSystemArchive.h"
#include "engines/materialengine/src/TvarWriter.h"
#include "paintdata/src/DataTweaks.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"
#include "resources/src/TavrelCacheEvict.h"
#include "resources/src/TavrelImageRender.h"
#include "resources/src/TavrelsPool.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/RenderResultBase.h"
#include "tavrelair/src/Renderer.h"
#include "utils/src/ParallelMemcpy.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace Qvx;

// The input name "hardness" ties this text to the code below: the tweak's identifier and
// findInputByIdentifier both spell it out, so a rename has to be made in all three places.
const char* const shapeGraph = "tavrel-graph 1\npackage shape\ngraph shape/shape\ninput 1 0 hardness 0.5\n"
                               "input 2 8 $outputsize 8 8\nnode disc shape @1\noutput 3 shape image disc 0 1\n";

// Builds the parameter list for one render, holding a single float tweak. The fields are filled in
// before the move, since the array owns the tweak afterwards and the local pointer is null.
PaintData::DataPointerArray<PaintData::DataTweakBase> hardness(float value)
{
    PaintData::DataPointerArray<PaintData::DataTweakBase> tweaks;
    auto tweak = std::make_unique<PaintData::DataTweakFloat>();
    tweak->identifier = "hardness";
    tweak->value = value;
    tweaks.pushBack(std::move(tweak));
    return tweaks;
}

// A new value every iteration, so that each one really renders.
float nextHardness(int i)
{
    // Runs from 0.1 in steps of 0.0125: i = 0 gives 0.1, i = 32 gives 0.5, i = 63 gives 0.8875,
    // and i = 64 starts again at 0.1. Neighbouring iterations therefore always differ, though
    // values repeat after 64.
    return 0.1f + 0.8f * float(i % 64) / 64.f;
}

// Takes the full route: the graph is packed, written to a folder, opened as a package resource
// through a context, and rendered by the pool. Everything up to the loop is setup and is not
// timed.
void BM_RenderTavrelImageOnTheCpuPool(benchmark::State& state)
{
    QTemporaryDir dir;
    ResourcesManager_ registry;
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    folder.mount();
    ResourceContext* shelf = registry.createContext(QStringLiteral("shelf"), &folder);
    std::string error;
    const std::string bytes = TavrelEngine::writeTvar(shapeGraph, error);
    QFile file(dir.filePath(QStringLiteral("shape.tvar")));
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), qint64(bytes.size()));
    // Closed before the package is created, so that the buffered bytes are in the file when it is
    // read.
    file.close();
    Owner<ResourceTavrelPackage> package
        = ResourceTavrelPackage::create(QStringLiteral("shape"), QUrl(QStringLiteral("/shape.tvar")), shelf, "v1");
    ResourceTavrel* graph = package->graphs()[0].get();
    // Both option sets have the same values as in BM_RenderThroughTheRendererDirectly; change them
    // together, or the two times no longer compare the same render setup.
    Tavrels::TavrelsPool pool(TavrelAir::RendererOptions { 268435456, 2 }, TavrelAir::FormatOptions { 0x1, 2 });
    const PaintData::DataPointerArray<PaintData::DataProceduralInputsSource> sources;
    int i = 0;
    for (auto _ : state) {
        QImage image = renderTavrelImage(&pool, graph, QSize(256, 256), 3, hardness(nextHardness(i++)), sources);
        benchmark::DoNotOptimize(image.constBits());
    }
}
// Wall time is used because work done on other threads would not show in the CPU time of the
// benchmark's own thread.
BENCHMARK(BM_RenderTavrelImageOnTheCpuPool)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same render with no pool: push, a waiting run, and the result taken from the output.
void BM_RenderThroughTheRendererDirectly(benchmark::State& state)
{
    std::string error;
    const std::string bytes = TavrelEngine::writeTvar(shapeGraph, error);
    // Built straight from the bytes in memory, with no file or resource involved. The bytes and
    // the description are declared before the instance and so outlive it.
    TavrelAir::PackageDesc desc(bytes.data(), bytes.size(), TavrelAir::FormatOptions { 0x1, 2 });
    TavrelAir::GraphInstance::SPtr instance = TavrelAir::GraphInstance::create(&desc.graphs[0]);
    // The cast is unchecked: it relies on shapeGraph declaring hardness as a single float, so a
    // change of that input's type must be followed here. Only this input is set, so $outputsize
    // keeps the 8 8 from the graph text.
    auto* value = static_cast<TavrelAir::InputInstanceNumerical<float>*>(instance->findInputByIdentifier("hardness"));
    TavrelAir::Renderer renderer(TavrelAir::RendererOptions { 268435456, 2 });
    int i = 0;
    for (auto _ : state) {
        value->setValue(nextHardness(i++));
        renderer.push(*instance);
        renderer.run(0, 0);
        // Each iteration takes its result out of the output, and the pointer releases it before
        // the next push.
        TavrelAir::FrameworkPtr<TavrelAir::RenderResultBase> result(instance->outputs[0]->grabResult());
        benchmark::DoNotOptimize(result.get());
    }
}
BENCHMARK(BM_RenderThroughTheRendererDirectly)->Unit(benchmark::kMicrosecond)->UseRealTime();

constexpr std::size_t kItemBytes = 32u << 20;

// Each iteration stores the item under key 42, reads it back into a buffer of the same size, then
// removes it, so every pass starts with that key absent.
void BM_EvictAndFetch32MiB(benchmark::State& state)
{
    Tavrels::TavrelCacheEvict store;
    // Both buffers are filled on construction, so their memory has been written to before timing
    // starts.
    std::vector<std::uint8_t> item(kItemBytes, 7), back(kItemBytes);
    for (auto _ : state) {
        store.cacheEvict(42, item.data(), item.size());
        store.cacheFetch(42, back.data(), back.size());
        store.cacheRemove(42);
        benchmark::DoNotOptimize(back.data());
    }
    // Counts the bytes once going in and once coming out: 67,108,864 per iteration. The 64-bit
    // casts matter, as 32 iterations already pass the signed 32-bit maximum.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * kItemBytes));
}
BENCHMARK(BM_EvictAndFetch32MiB)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The baseline for the store: middle takes the place of the evicted copy, and the second copy
// reads what the first one wrote, so their order must stay.
void BM_TwoParallelCopies32MiB(benchmark::State& state)
{
    std::vector<std::uint8_t> item(kItemBytes, 7), middle(kItemBytes), back(kItemBytes);
    for (auto _ : state) {
        parallelMemcpy(middle.data(), item.data(), item.size());
        parallelMemcpy(back.data(), middle.data(), middle.size());
        benchmark::DoNotOptimize(back.data());
    }
    // The same byte count as in BM_EvictAndFetch32MiB, so the two throughput figures can be
    // compared directly.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * kItemBytes));
}
BENCHMARK(BM_TwoParallelCopies32MiB)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
