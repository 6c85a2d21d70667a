/*
 * Times the deep copy of a tree of linked nodes in two ways: through Object::clone, and through
 * the virtual clone of the bare root instance. Both benchmarks get their tree from buildTree
 * before the clock starts, at the same two sizes, so the gap between them is what the Object level
 * adds. Each copy is released while timing is paused.
 */
#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qvx;
using namespace Qvx::PaintData;

namespace {

class BenchNode : public DataObjectBase
{
public:
    QVX_DATA_CLASS(BenchNode)
    float value;
    DataWeakRef<BenchNode> link;
    DataPointerArray<BenchNode> children;
};
QVX_DATA_DESCRIPTOR(BenchNode, DataObjectBase, QVX_DATA_FIELD(value) QVX_DATA_FIELD(link) QVX_DATA_FIELD(children))

// A root holding count / 100 group nodes of 99 leaves each (count objects in all). Every leaf refers to the
// previous leaf, so every weak reference of the copy is remapped.
Object buildTree(DataContext& context, int count)
{
    DataTypeRegistry::registerClass<BenchNode>();
    Object root = context.createObject("BenchNode");
    context.setRoot(root);
    auto* instance = root.as<BenchNode>();
    // With count = 100000 this gives 1,000 groups of 1 + 99 nodes, with the root on top. Counts
    // should be multiples of 100, as the division drops the remainder.
    const int groups = count / 100;
    instance->children.reserve(static_cast<std::size_t>(groups));
    for (int g = 0; g < groups; ++g) {
        auto group = std::make_unique<BenchNode>();
        group->children.reserve(99);
        for (int i = 0; i < 99; ++i)
            group->children.pushBack(std::make_unique<BenchNode>());
        instance->children.pushBack(std::move(group));
    }
    std::map<uint64_t, uint64_t> remap;
    // Has to run before the links are set: the nodes come from make_unique, not from the context,
    // and the loop below reads their uids.
    context.registerUids(remap, instance, DataContext::RenewUids);
    // Carried across groups, so the first leaf of a group links to the last leaf of the group
    // before. Only the very first leaf keeps 0.
    uint64_t previous = 0;
    for (BenchNode* group : instance->children) {
        for (BenchNode* node : group->children) {
            node->link.uid = previous;
            previous = node->uid;
        }
    }
    return root;
}

void BM_ObjectCloneWithUidRenewal(benchmark::State& state)
{
    DataContext context;
    Object root = buildTree(context, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Object copy = root.clone();
        benchmark::DoNotOptimize(copy.uid());
        state.PauseTiming();
        copy = Object(); // deleting the copy is not what is measured
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectCloneWithUidRenewal)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BareVirtualClone(benchmark::State& state)
{
    DataContext context;
    Object root = buildTree(context, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The unique_ptr takes ownership of the raw pointer clone returns. It is reset below while
        // the clock is stopped; left to the end of the scope, the deletion would be timed.
        std::unique_ptr<DataContentBase> copy(root.instance()->clone());
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareVirtualClone)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
