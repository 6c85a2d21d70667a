// Invalidation through the render graph: 1,000 nodes chained through 2,000 bridges, a full invalidation at
// the bottom, then every pending node evaluated in list order (aim: at most 0.5 us a node and no allocation),
// against one virtual call per node over a vector of the same nodes; and the first four inputs of a node,
// which must not allocate.
#include "../common/AllocationCounter.h"
#include "BenchGraphOwners.h"
#include "data/src/DataObjectBase.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineTreeRoot.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;

namespace {

constexpr int kNodes = 1000;

using Qvx::PaintEngine::Bench::Owner;
using Qvx::PaintEngine::Bench::Root;

class Node : public EngineDagNodeBase
{
public:
    using EngineDagNodeBase::EngineDagNodeBase;
    uint32_t jobTraits() const override { return 8; }
    void createTileRenderer(EngineNodeRenderContext&) override { }
};

struct Chain
{
    std::unique_ptr<PaintData::DataObjectBase> rootSnap { new PaintData::DataObjectBase };
    std::unique_ptr<PaintData::DataObjectBase> ownerSnap { new PaintData::DataObjectBase };
    Root root { rootSnap.get() };
    Owner owner { &root, ownerSnap.get() };
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<EngineDagBridge>> bridges;

    Chain()
    {
        for (int i = 0; i < kNodes; ++i) {
            nodes.push_back(std::make_unique<Node>(&owner, 0));
            if (i > 0) {
                auto a = std::make_unique<EngineDagBridge>();
                auto b = std::make_unique<EngineDagBridge>();
                a->asLink()->connect(nodes[size_t(i - 1)].get());
                b->asLink()->connect(a->asPin());
                nodes[size_t(i)]->input(0).connect(b->asPin());
                bridges.push_back(std::move(a));
                bridges.push_back(std::move(b));
            }
        }
        // One bridge pair after the last node, read by nothing: 2,000 bridges in all.
        auto a = std::make_unique<EngineDagBridge>();
        auto b = std::make_unique<EngineDagBridge>();
        a->asLink()->connect(nodes.back().get());
        b->asLink()->connect(a->asPin());
        bridges.push_back(std::move(a));
        bridges.push_back(std::move(b));
        settle(0);
    }
    int settle(uint64_t update)
    {
        int evaluated = 0;
        EngineDagPendingList& pending = root.dirtyNodes();
        for (EngineDagNodeBase& n : pending) {
            n.evaluate(update);
            ++evaluated;
        }
        while (!pending.empty()) {
            pending.front().leavePendingList();
        }
        return evaluated;
    }
};

void BM_InvalidateChain(benchmark::State& state)
{
    Chain chain;
    uint64_t update = 1;
    int evaluated = 0;
    const long long before = Qvx::Bench::allocationCount();
    for (auto _ : state) {
        chain.nodes.front()->setFlags(0);
        evaluated = chain.settle(update++);
    }
    state.counters["allocations"] = double(Qvx::Bench::allocationCount() - before);
    state.counters["evaluated"] = evaluated;
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}

// Inputs 0 to 3 of a node live inside it: making and connecting them allocates nothing.
void BM_FirstFourInputs(benchmark::State& state)
{
    Chain chain;
    Node& source = *chain.nodes.front();
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto node = std::make_unique<Node>(&chain.owner, 0);
        state.ResumeTiming();
        const long long before = Qvx::Bench::allocationCount();
        for (uint32_t i = 0; i < 4; ++i) {
            node->input(i).connect(&source);
        }
        allocations += Qvx::Bench::allocationCount() - before;
        state.PauseTiming();
        node.reset();
        chain.settle(0);
        state.ResumeTiming();
    }
    state.counters["allocations"] = double(allocations);
}

struct Plain
{
    virtual ~Plain() = default;
    virtual void touch(uint64_t update) = 0;
};
struct PlainNode : Plain
{
    void touch(uint64_t update) override { last = update; }
    uint64_t last = 0;
};

void BM_VirtualCallPerNode(benchmark::State& state)
{
    std::vector<std::unique_ptr<Plain>> nodes;
    for (int i = 0; i < kNodes; ++i) {
        nodes.push_back(std::make_unique<PlainNode>());
    }
    uint64_t update = 1;
    for (auto _ : state) {
        for (auto& n : nodes) {
            n->touch(update);
        }
        ++update;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}

} // namespace

BENCHMARK(BM_InvalidateChain);
BENCHMARK(BM_VirtualCallPerNode);
BENCHMARK(BM_FirstFourInputs);

BENCHMARK_MAIN();
