// The cost of one edit as the application makes it: through the modifier onto an undo stack, and heard by many
// watchers. Each figure comes with its peer measured in the same run.

#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/ObjectWatcher.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintData;

namespace {

class BenchNode : public DataObjectBase
{
public:
    QVX_DATA_CLASS(BenchNode)
    float value;
    DataPointerArray<BenchNode> children;
};
QVX_DATA_DESCRIPTOR(BenchNode, DataObjectBase, QVX_DATA_FIELD(value) QVX_DATA_FIELD(children))

// A binary tree of the given depth (the root is level 1), built through handles.
struct Tree
{
    explicit Tree(int depth)
    {
        DataTypeRegistry::registerClass<BenchNode>();
        root = context.createObject("BenchNode");
        context.setRoot(root);
        nodes.push_back(root);
        grow(root, depth - 1);
    }
    void grow(Object node, int levels)
    {
        if (levels == 0) {
            leaf = node;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            Object child = context.createObject("BenchNode");
            node.appendObject("children", child);
            nodes.push_back(child);
            grow(child, levels - 1);
        }
    }
    DataContext context;
    Object root, leaf;
    std::vector<Object> nodes;
};

// A command that merges with every next one and does nothing: the stack's own cost of a push.
class TrivialCommand : public QUndoCommand
{
public:
    int id() const override { return 42; }
    bool mergeWith(const QUndoCommand*) override { return true; }
    void redo() override { benchmark::DoNotOptimize(this); }
};

void editLeaf(benchmark::State& state, int watcherCount)
{
    Tree tree(8);
    // Watchers spread over every node of the tree, all with descendants: most of them walk the leaf's whole chain.
    std::vector<std::unique_ptr<ObjectWatcher>> watchers;
    int signalled = 0;
    for (int i = 0; i < watcherCount; ++i) {
        const Object& node = tree.nodes[static_cast<std::size_t>(i) % tree.nodes.size()];
        watchers.push_back(std::make_unique<ObjectWatcher>(node, true));
        QObject::connect(watchers.back().get(), &ObjectWatcher::dataChanged, [&] { ++signalled; });
    }
    DataModifier modifier; // applied at once, outside any batch
    float value = 0.f;
    for (auto _ : state)
        modifier.setPrimitive(tree.leaf, "value", Primitive(value += 1.f));
    state.counters["signals per edit"]
        = benchmark::Counter(static_cast<double>(signalled) / static_cast<double>(state.iterations()));
}

void BM_SetPrimitiveWith1000DescendantWatchers(benchmark::State& state)
{
    editLeaf(state, 1000);
}

void BM_SetPrimitiveWithoutWatchers(benchmark::State& state)
{
    editLeaf(state, 0);
}

void BM_MergedSetPrimitiveOnUndoStack(benchmark::State& state)
{
    Tree tree(2);
    QUndoStack stack;
    DataModifier modifier(&stack);
    float value = 0.f;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            modifier.setPrimitive(tree.leaf, "value", Primitive(value += 1.f));
    }
    if (stack.count() != 1)
        state.SkipWithError("the edits did not merge into one entry");
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_BareMergingPushOnUndoStack(benchmark::State& state)
{
    QUndoStack stack;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            stack.push(new TrivialCommand);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

} // namespace

BENCHMARK(BM_SetPrimitiveWith1000DescendantWatchers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetPrimitiveWithoutWatchers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergedSetPrimitiveOnUndoStack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMergingPushOnUndoStack)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
