// The resource-URL walk over a synthetic document of 1k material stacks, 10k layers and 100k actions; the
// walk itself should allocate nothing ("allocations" counter per walk). Beside it, a plain loop written for
// this document's known shape touches the same objects in the same order without any dispatch: the floor
// that memory sets for any walk. "inArena" builds the document under a DataObjectArena, as a decoded
// document is made; "onHeap" builds it with every object on the heap on its own, for comparison.

#include "../common/AllocationCounter.h"
#include "data/src/DataObjectArena.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataResourceUrls.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

namespace {

using namespace Qvx::PaintData;

template <typename T> T* add(DataPointerArray<T>& list, std::unique_ptr<T> child)
{
    T* raw = child.get();
    list.pushBack(std::move(child));
    return raw;
}

std::unique_ptr<DataBitmap> bitmap(const char* url)
{
    auto b = std::make_unique<DataBitmap>();
    b->urlToBitmapRes = url;
    return b;
}

// One texture set per 10 stacks; each stack has 10 layers of 10 actions: fills with a bitmap source, paint
// actions with a procedural colour source and strokes, and levels filters that hold no URL. Each list is given
// its room before its elements are made, as a decode does (it knows the stored count): under an arena the
// list's buffer then lies right after its owner.
std::unique_ptr<DataDocument> syntheticDocument(int stacks, bool inArena = true)
{
    std::optional<DataObjectArena> arena;
    if (inArena)
        arena.emplace();
    auto document = std::make_unique<DataDocument>();
    document->materials.reserve(static_cast<std::size_t>((stacks + 9) / 10));
    DataMaterial* material = nullptr;
    for (int s = 0; s < stacks; ++s) {
        if (s % 10 == 0) {
            material = add(document->materials, std::make_unique<DataMaterial>());
            material->normalMapBitmap.reset(bitmap("resource://project/normal.png"));
            material->stacks.reserve(10);
        }
        DataMaterialStack* stack = add(material->stacks, std::make_unique<DataMaterialStack>());
        stack->stack.reset(std::make_unique<DataStackLayers>());
        stack->stack->items.reserve(10);
        for (int l = 0; l < 10; ++l) {
            auto* layer = add<DataLayerBase>(stack->stack->items, std::make_unique<DataLayerColor>());
            auto& actions = static_cast<DataLayerColor*>(layer)->actions;
            actions.reset(std::make_unique<DataStackActions>());
            actions->items.reserve(10);
            for (int a = 0; a < 10; ++a) {
                if (a % 3 == 0) {
                    auto* fill = add<DataActionBase>(actions->items, std::make_unique<DataActionFill>());
                    auto& sources = static_cast<DataActionFill*>(fill)->sources;
                    sources.reserve(1);
                    auto* source = add<DataSourceBase>(sources, std::make_unique<DataSourceBitmap>());
                    static_cast<DataSourceBitmap*>(source)->bitmap.reset(bitmap("resource://shelf/wood.png"));
                } else if (a % 3 == 1) {
                    // Members in field order: the strokes (of the brush base) before the colour sources.
                    auto* paint = static_cast<DataActionPaint*>(
                        add<DataActionBase>(actions->items, std::make_unique<DataActionPaint>()));
                    paint->strokes.reserve(1);
                    paint->strokes.pushBack(std::make_unique<DataStroke>());
                    paint->sourceColor.reserve(1);
                    auto* source = static_cast<DataSourceProcedural*>(
                        add<DataSourceBase>(paint->sourceColor, std::make_unique<DataSourceProcedural>()));
                    source->procedural.reset(std::make_unique<DataProcedural>());
                    source->procedural->urlToTvsRes = "resource://shelf/noise.tvs";
                    source->procedural->tweaks.reserve(1);
                    source->procedural->tweaks.pushBack(std::make_unique<DataTweakFloat>());
                } else {
                    actions->items.pushBack(std::make_unique<DataActionFilterLevels>());
                }
            }
        }
    }
    return document;
}

void BM_ResourceUrlWalk(benchmark::State& state, bool inArena)
{
    registerPaintDataClasses();
    const std::unique_ptr<DataDocument> document = syntheticDocument(static_cast<int>(state.range(0)), inArena);
    long urls = 0;
    auto count = [&urls](ByteArray& url) { urls += static_cast<long>(url.size() > 0); };
    long walkAllocations = 0;
    for (auto _ : state) {
        const long before = Qvx::Bench::allocationCount();
        visitResourceUrls(*document, count);
        walkAllocations += Qvx::Bench::allocationCount() - before;
    }
    benchmark::DoNotOptimize(urls);
    state.counters["allocations"]
        = benchmark::Counter(static_cast<double>(walkAllocations), benchmark::Counter::kAvgIterations);
    state.counters["urlsPerWalk"] = benchmark::Counter(static_cast<double>(urls), benchmark::Counter::kAvgIterations);
    if (walkAllocations != 0)
        state.SkipWithError("the walk allocated");
}
BENCHMARK_CAPTURE(BM_ResourceUrlWalk, inArena, true)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResourceUrlWalk, onHeap, false)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The objects the walk reaches, in its order, by the shape syntheticDocument() gives them. Objects the walk
// only tells apart (filters, tweaks) are touched through their class record, as the walk touches them.
template <typename F> void plainLoop(DataDocument& document, F& url)
{
    for (std::size_t m = 0; m < document.materials.size(); ++m) {
        DataMaterial& material = *document.materials[m];
        if (DataBitmap* normal = material.normalMapBitmap.get())
            url(normal->urlToBitmapRes);
        for (std::size_t s = 0; s < material.stacks.size(); ++s) {
            DataMaterialStack& stack = *material.stacks[s];
            DataStackLayers& layers = *stack.stack.get();
            for (std::size_t l = 0; l < layers.items.size(); ++l) {
                auto& layer = static_cast<DataLayerColor&>(*layers.items[l]);
                benchmark::DoNotOptimize(layer.maskActions.get());
                DataStackActions& actions = *layer.actions.get();
                for (std::size_t a = 0; a < actions.items.size(); ++a) {
                    DataActionBase* action = actions.items[a];
                    if (a % 3 == 0) {
                        auto& fill = static_cast<DataActionFill&>(*action);
                        auto& source = static_cast<DataSourceBitmap&>(*fill.sources[0]);
                        url(source.bitmap.get()->urlToBitmapRes);
                    } else if (a % 3 == 1) {
                        auto& paint = static_cast<DataActionPaint&>(*action);
                        benchmark::DoNotOptimize(paint.sourceTransparent.size());
                        benchmark::DoNotOptimize(paint.sourceStencil.get());
                        benchmark::DoNotOptimize(paint.brush.get());
                        auto& source = static_cast<DataSourceProcedural&>(*paint.sourceColor[0]);
                        DataProcedural& procedural = *source.procedural.get();
                        url(procedural.urlToTvsRes);
                        benchmark::DoNotOptimize(procedural.tweaks[0]->descriptor());
                        benchmark::DoNotOptimize(procedural.sourcesInputs.size());
                    } else {
                        benchmark::DoNotOptimize(action->descriptor());
                    }
                }
            }
            benchmark::DoNotOptimize(stack.selections.size());
        }
        for (DataAdditionalMap& map : material.additionalMaps)
            url(map.urlToBitmapRes);
    }
}

void BM_PlainLoopOverTheSameObjects(benchmark::State& state, bool inArena)
{
    registerPaintDataClasses();
    const std::unique_ptr<DataDocument> document = syntheticDocument(static_cast<int>(state.range(0)), inArena);
    long urls = 0;
    auto count = [&urls](ByteArray& url) { urls += static_cast<long>(url.size() > 0); };
    for (auto _ : state)
        plainLoop(*document, count);
    benchmark::DoNotOptimize(urls);
    state.counters["urlsPerWalk"] = benchmark::Counter(static_cast<double>(urls), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_PlainLoopOverTheSameObjects, inArena, true)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainLoopOverTheSameObjects, onHeap, false)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
