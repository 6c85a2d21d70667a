// The paint engine's mirrors reconcile pointer arrays after every edit; the layer panels bring the instance
// analysis up to date before every query; the anchor picker builds a data graph and filters the anchors.

#include "../common/AllocationCounter.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataGraph.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataValueCopy.h"
#include "paintdata/src/InstancesInfo.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>

using namespace Qvx::PaintData;

namespace {

// Builds documents and pointer arrays in memory and times the work done on them after edits and
// queries: reconciling arrays by uid, updating or rebuilding the instance analysis, and building a
// data graph to filter its anchors. Uids come from counters that start at 1 and never repeat
// within a document, because instances and the array reconciliation find objects by uid. Documents
// are finished before any analysis reads them, and they stay unchanged while the loops run.
std::unique_ptr<DataActionAnchor> anchorWithUid(uint64_t uid)
{
    auto anchor = std::make_unique<DataActionAnchor>();
    anchor->uid = uid;
    anchor->label = "anchor";
    return anchor;
}

// Two sources of n children that differ in 1% of their uids; assigning them in turn makes every call delete
// and clone that 1% and keep the rest.
void BM_AssignByUid(benchmark::State& state)
{
    const auto n = static_cast<uint64_t>(state.range(0));
    DataPointerArray<DataActionBase> a;
    DataPointerArray<DataActionBase> b;
    for (uint64_t k = 0; k < n; ++k) {
        const bool changed = k % 100 == 0;
        a.pushBack(anchorWithUid(k + 1));
        // Changed entries get uids above n, so they can't match any uid in a. With n = 10000, k =
        // 0 gives 10001 and k = 100 gives 10101, 100 changed entries in all.
        b.pushBack(anchorWithUid(changed ? n + k + 1 : k + 1));
    }
    DataPointerArray<DataActionBase> target(a);
    // The target starts as a copy of a, so the first assignment must go to b; otherwise it would
    // find nothing to change.
    bool toB = true;
    for (auto _ : state) {
        assignByUid(target, toB ? b : a);
        toB = !toB;
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_AssignByUid)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A document of `layers` layers in folders of ten, one in ten an instance of a folder.
std::unique_ptr<DataDocument> layeredDocument(int layers)
{
    auto document = std::make_unique<DataDocument>();
    uint64_t uid = 1;
    auto material = std::make_unique<DataMaterial>();
    auto stack = std::make_unique<DataMaterialStack>();
    stack->uid = uid++;
    stack->stack.reset(std::make_unique<DataStackLayers>());
    // Zero means that there is no earlier folder yet, which is free to use because uids start at
    // 1.
    uint64_t previousFolder = 0;
    // Folders count as layers too, so made advances here and in the inner loop, and the total is
    // exact even when the last folder is cut short. For 10000 layers this gives 1000 folders of
    // ten.
    for (int made = 0; made < layers;) {
        auto folder = std::make_unique<DataLayerGroup>();
        folder->uid = uid++;
        folder->subStack.reset(std::make_unique<DataStackLayers>());
        ++made;
        for (int k = 0; k < 9 && made < layers; ++k, ++made) {
            // The first folder has nothing to refer to and gets nine colour layers. Each later one
            // that has room starts with an instance of the folder before it: folder 2 holds layers
            // 3 to 11, then folder 12 holds instance 13 of folder 2. References point backwards
            // only, so there is no cycle, but they do nest from folder to folder.
            if (k == 0 && previousFolder) {
                auto instance = std::make_unique<DataLayerInstance>();
                instance->uid = uid++;
                instance->model.uid = previousFolder;
                folder->subStack->items.pushBack(std::move(instance));
            } else {
                auto layer = std::make_unique<DataLayerColor>();
                layer->uid = uid++;
                folder->subStack->items.pushBack(std::move(layer));
            }
        }
        // Read before the move on the next line, which leaves folder empty.
        previousFolder = folder->uid;
        stack->stack->items.pushBack(std::move(folder));
    }
    material->stacks.pushBack(std::move(stack));
    document->materials.pushBack(std::move(material));
    return document;
}

void BM_InstancesInfoUnchangedUpdate(benchmark::State& state)
{
    const auto document = layeredDocument(static_cast<int>(state.range(0)));
    InstancesInfo info(*document);
    // Taken after the analysis is built, so only the updates are counted. The counter reports the
    // total over all iterations, not the number per update.
    const long long before = Qvx::Bench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(info.update(*document));
    state.counters["allocations"] = static_cast<double>(Qvx::Bench::allocationCount() - before);
    state.counters["instances"] = info.instanceCount();
}
BENCHMARK(BM_InstancesInfoUnchangedUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_InstancesInfoBuild(benchmark::State& state)
{
    const auto document = layeredDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Made inside the loop, so the time covers both building and destroying the analysis.
        InstancesInfo info(*document);
        benchmark::DoNotOptimize(info.instanceCount());
    }
}
BENCHMARK(BM_InstancesInfoBuild)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The anchor picker on a stack of layers, each with an anchor and a fill: build the graph, then filter.
void BM_AvailableAnchors(benchmark::State& state)
{
    const auto layers = static_cast<int>(state.range(0));
    auto document = std::make_unique<DataDocument>();
    auto material = std::make_unique<DataMaterial>();
    auto stack = std::make_unique<DataMaterialStack>();
    uint64_t uid = 1;
    stack->uid = uid++;
    stack->stack.reset(std::make_unique<DataStackLayers>());
    const DataActionFill* lastFill = nullptr;
    for (int k = 0; k < layers; ++k) {
        auto layer = std::make_unique<DataLayerColor>();
        layer->uid = uid++;
        layer->actions.reset(std::make_unique<DataStackActions>());
        layer->actions->items.pushBack(anchorWithUid(uid++));
        auto fill = std::make_unique<DataActionFill>();
        fill->uid = uid++;
        // The raw pointer is taken before ownership moves into the layer. It stays valid because
        // moving a unique_ptr passes on the object without relocating it, and the document keeps
        // it alive through the loop.
        lastFill = fill.get();
        layer->actions->items.pushBack(std::move(fill));
        stack->stack->items.pushBack(std::move(layer));
    }
    // Bound before the move for the same reason: afterwards stack is null, while the object lives
    // on in the material.
    const DataMaterialStack& stackRef = *stack;
    material->stacks.pushBack(std::move(stack));
    document->materials.pushBack(std::move(material));
    const InstancesInfo info(*document);
    for (auto _ : state) {
        // The graph is built anew in each iteration, so the figure is the cost of one full query,
        // not of the filter alone.
        const DataGraph graph = buildDataGraph(stackRef, info, 1000);
        benchmark::DoNotOptimize(availableAnchors(*lastFill, graph).size());
    }
}
BENCHMARK(BM_AvailableAnchors)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
