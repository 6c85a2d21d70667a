// The data change listener's cost per recorded change on a depth-8 tree, and a million edits in one batch, each
// next to the same edits heard by a listener that does nothing.

#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "datautils/src/DataChangeListener.h"

#include <QObject>
#include <benchmark/benchmark.h>
#include <memory>
#include <type_traits>

using namespace Qvx;
using namespace Qvx::PaintData;

namespace {

// Repeats one primitive edit on the deepest node of a Chain and compares a DataChangeListener with
// a listener whose callback is empty. Each benchmark builds its own chain and then a listener on
// that chain's context, so they share no state but the registered class. An edit travels from
// setPrimitive through the context's notification to the listener; one benchmark calls the
// callback directly to leave that path out, and a template wraps a million edits in a batch.
// Recorded changes are cleared along the way, so they do not pile up over a whole run.
class ListenBenchNode : public DataObjectBase
{
public:
    QVX_DATA_CLASS(ListenBenchNode)
    float value;
    DataPointerArray<ListenBenchNode> children;
};
QVX_DATA_DESCRIPTOR(ListenBenchNode, DataObjectBase, QVX_DATA_FIELD(value) QVX_DATA_FIELD(children))

// A chain of the given depth (the root is level 1); edits go to its deepest node.
struct Chain
{
    explicit Chain(int depth)
    {
        // Registered first, because createObject finds the class by its name.
        DataTypeRegistry::registerClass<ListenBenchNode>();
        root = context.createObject("ListenBenchNode");
        context.setRoot(root);
        leaf = root;
        // Starts at 1 because the root already counts as a level: depth 8 appends seven children,
        // and depth 1 leaves leaf equal to root.
        for (int i = 1; i < depth; ++i) {
            Object child = context.createObject("ListenBenchNode");
            leaf.appendObject("children", child);
            leaf = child;
        }
    }
    // Declared before the handles, so it is destroyed after them.
    DataContext context;
    Object root, leaf;
};

class BareListener : public BaseListener
{
public:
    using BaseListener::BaseListener;
    void onNotification(uint32_t, const Object&, const DataMemberType*) override { }
};

constexpr int kDepth = 8;
constexpr int kBatchEdits = 1000000;

void BM_SetWithDataChangeListener(benchmark::State& state)
{
    Chain chain(kDepth);
    DataChangeListener listener(&chain.context);
    float value = 0.f;
    int64_t records = 0;
    for (auto _ : state) {
        chain.leaf.setPrimitive("value", Primitive(value += 1.f));
        if (listener.changes().size() >= 4096) { // keep the record array warm and bounded
            // Counted before clearing, with the remainder added after the loop. If each set makes
            // one record, 10,000 sets give two clears of 4,096 and a rest of 1,808, so 1 record
            // per set.
            records += int64_t(listener.changes().size());
            listener.clearChanges();
        }
    }
    records += int64_t(listener.changes().size());
    state.counters["records per set"] = double(records) / double(state.iterations());
}
BENCHMARK(BM_SetWithDataChangeListener);

void BM_SetWithBareListener(benchmark::State& state)
{
    Chain chain(kDepth);
    BareListener listener(&chain.context);
    float value = 0.f;
    for (auto _ : state)
        chain.leaf.setPrimitive("value", Primitive(value += 1.f));
}
BENCHMARK(BM_SetWithBareListener);

// The listener's own work, called directly: what one record costs beyond the data framework's notification.
void BM_ListenerCallbackPerRecord(benchmark::State& state)
{
    Chain chain(kDepth);
    DataChangeListener listener(&chain.context);
    // Looked up once, outside the loop, so that the search by name is not timed.
    const DataMemberType* member = chain.leaf.findMember("value");
    for (auto _ : state) {
        listener.onNotification(DataChange_PrimitiveChanged, chain.leaf, member);
        if (listener.changes().size() >= 4096)
            listener.clearChanges();
    }
}
BENCHMARK(BM_ListenerCallbackPerRecord);

template <typename Listener> void millionSetsInOneBatch(benchmark::State& state)
{
    Chain chain(kDepth);
    Listener listener(&chain.context);
    int signalCount = 0;
    // Must be if constexpr: BareListener has neither this signal nor clearChanges, so a plain if
    // would not compile for it. Its signal count therefore stays 0.
    if constexpr (std::is_same_v<Listener, DataChangeListener>)
        QObject::connect(&listener, &DataChangeListener::newChangesAvailable, [&] { ++signalCount; });
    float value = 0.f;
    for (auto _ : state) {
        // The batch marks concern no single object or member, hence the empty handle and the null.
        chain.context.notify(DataChange_BatchBegin, Object(), nullptr);
        for (int i = 0; i < kBatchEdits; ++i)
            chain.leaf.setPrimitive("value", Primitive(value += 1.f));
        chain.context.notify(DataChange_BatchEnd, Object(), nullptr);
        // Clearing up to a million records is kept out of the measured time, and the next batch
        // starts with none.
        state.PauseTiming();
        if constexpr (std::is_same_v<Listener, DataChangeListener>)
            listener.clearChanges();
        state.ResumeTiming();
    }
    state.counters["signals per batch"] = double(signalCount) / double(state.iterations());
}

void BM_MillionSetsInOneBatchWithDataChangeListener(benchmark::State& state)
{
    millionSetsInOneBatch<DataChangeListener>(state);
}
BENCHMARK(BM_MillionSetsInOneBatchWithDataChangeListener)->Unit(benchmark::kMillisecond);

void BM_MillionSetsInOneBatchWithBareListener(benchmark::State& state)
{
    millionSetsInOneBatch<BareListener>(state);
}
BENCHMARK(BM_MillionSetsInOneBatchWithBareListener)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
