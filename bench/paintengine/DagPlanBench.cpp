// A frame's planning over a render graph of 1,000 nodes with nothing changed since the last frame: 700 layer
// blends in a chain, each also reading one of 300 cached contents (and every third a cached mask). Measured:
// the upstream ordering that makes the jobs, the planning (settleJobs) and both together, and the downstream
// ordering from the bottom of the chain; against Kahn's topological sort of the same graph over prebuilt
// adjacency lists. Aims: ordering and planning at most 1 ms, within 5x of Kahn's sort, no allocation but the
// jobs and the walks' reserves ("allocations" is per iteration).
#include "../common/AllocationCounter.h"
#include "BenchGraphOwners.h"
#include "data/src/DataObjectBase.h"
#include "paintengine/src/EngineCompositingBase.h"
#include "paintengine/src/EngineDagNodeContext.h"
#include "paintengine/src/EngineDagOrdering.h"
#include "paintengine/src/EngineOutput.h"
#include "paintengine/src/EngineTiledSurface.h"
#include "paintengine/src/EngineTreeRoot.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;

namespace {

// The graph of the aims; smaller graphs of the same shape (a tenth and three tenths of the nodes) show how the
// frame's cost per job depends on whether its nodes and jobs fit the core's second-level cache.
constexpr int kNodes = 1000;

using Qvx::PaintEngine::Bench::Owner;
using Qvx::PaintEngine::Bench::Root;

class Node : public EngineDagNodeBase
{
public:
    Node(EngineCompositingBase* owner, uint32_t traits)
        : EngineDagNodeBase(owner, 1)
        , traits_(traits)
    {
    }
    uint32_t jobTraits() const override { return traits_; }
    void createTileRenderer(EngineNodeRenderContext&) override { }

private:
    uint32_t traits_;
};

// A flattened output of the last blend.
class Output : public EngineOutput
{
public:
    Output()
        : EngineOutput(EngineChannelOutputRequest {}, PostProcessSettings { PostProcessSettings::Flattened }, 1)
    {
    }
};

struct Graph
{
    std::unique_ptr<PaintData::DataObjectBase> rootSnap { new PaintData::DataObjectBase };
    std::unique_ptr<PaintData::DataObjectBase> ownerSnap { new PaintData::DataObjectBase };
    Root root { rootSnap.get() };
    Owner owner { &root, ownerSnap.get() };
    std::vector<std::unique_ptr<Node>> contents;
    std::vector<std::unique_ptr<Node>> blends;
    Output output;
    std::vector<EngineOutput*> outputs { &output };
    std::vector<EngineDagNodeBase*> requested;
    // The same graph as lists of consumers, for Kahn's sort.
    std::vector<std::vector<int>> consumersOf;

    // `nodes` nodes, three tenths of them cached contents.
    explicit Graph(int nodes = kNodes)
    {
        const int contentCount = nodes * 3 / 10;
        const int blendCount = nodes - contentCount;
        consumersOf.resize(std::size_t(nodes));
        for (int i = 0; i < contentCount; ++i) {
            contents.push_back(std::make_unique<Node>(&owner, 0x18));
        }
        for (int i = 0; i < blendCount; ++i) {
            blends.push_back(std::make_unique<Node>(&owner, 0x38));
            Node& b = *blends.back();
            const int blendId = contentCount + i;
            if (i > 0) {
                b.input(0).connect(blends[std::size_t(i - 1)].get());
                consumersOf[std::size_t(blendId - 1)].push_back(blendId);
            }
            const int content = (i * 7) % contentCount;
            b.input(1).connect(contents[std::size_t(content)].get());
            consumersOf[std::size_t(content)].push_back(blendId);
            if (i % 3 == 0) {
                const int mask = (i * 13 + 5) % contentCount;
                b.input(2).connect(contents[std::size_t(mask)].get());
                consumersOf[std::size_t(mask)].push_back(blendId);
            }
        }
        output.connect(blends.back().get());
        requested.push_back(blends.back().get());
        EngineDagPendingList& pending = root.dirtyNodes();
        for (EngineDagNodeBase& n : pending) {
            n.evaluate(0);
        }
        while (!pending.empty()) {
            pending.front().leavePendingList();
        }
        // The contents rendered before and are cached; nothing changed since.
        for (auto& c : contents) {
            c->setCache(EngineTiledSurface(nullptr, kTileGridMode, { 2048, 2048, 0, GL_RGBA8 }));
            c->setContentMask(-1);
        }
        for (auto& b : blends) {
            b->setContentMask(-1);
        }
    }

    std::size_t planFrame(EngineDagFrameJobs& jobs, std::vector<EngineDagNodeContext*>& order, bool settle)
    {
        jobs.clear();
        order.clear();
        output.needsUpdate = true;
        jobs.frameContext(*blends.back());
        orderJobsUpstream(requested, jobs, order);
        if (settle) {
            benchmark::DoNotOptimize(settleJobs(order, outputs));
        }
        return order.size();
    }
};

// First arg 0: the jobs are made and ordered; 1: and planned. Second arg: the nodes in the graph.
void BM_OrderJobs(benchmark::State& state)
{
    const bool settle = state.range(0) != 0;
    Graph g(int(state.range(1)));
    EngineDagFrameJobs jobs(1, { 11, 11, nullptr, 0 });
    std::vector<EngineDagNodeContext*> order;
    order.reserve(std::size_t(state.range(1)));
    g.planFrame(jobs, order, settle);
    std::size_t n = 0;
    const long long before = Qvx::Bench::allocationCount();
    for (auto _ : state) {
        n = g.planFrame(jobs, order, settle);
    }
    state.counters["allocations"]
        = benchmark::Counter(double(Qvx::Bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["jobs"] = double(n);
}

// The planning alone: the jobs are made and ordered outside the timing.
void BM_SettleJobs(benchmark::State& state)
{
    Graph g;
    EngineDagFrameJobs jobs(1, { 11, 11, nullptr, 0 });
    std::vector<EngineDagNodeContext*> order;
    order.reserve(kNodes);
    g.planFrame(jobs, order, true); // the frame's storage for jobs and their records is made once
    long long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.planFrame(jobs, order, false);
        const long long before = Qvx::Bench::allocationCount();
        state.ResumeTiming();
        benchmark::DoNotOptimize(settleJobs(order, g.outputs));
        allocations += Qvx::Bench::allocationCount() - before;
    }
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

void BM_OrderNodesDownstream(benchmark::State& state)
{
    Graph g;
    std::vector<EngineDagNodeBase*> seeds;
    for (auto& c : g.contents) {
        seeds.push_back(c.get());
    }
    std::vector<EngineDagNodeBase*> out;
    out.reserve(kNodes);
    const long long before = Qvx::Bench::allocationCount();
    for (auto _ : state) {
        out.clear();
        orderNodesDownstream(seeds, out);
        for (EngineDagNodeBase* n : out) {
            n->setOrderMark(-1);
        }
    }
    state.counters["allocations"]
        = benchmark::Counter(double(Qvx::Bench::allocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["nodes"] = double(out.size());
}

// Arg: the nodes in the graph.
void BM_KahnTopologicalSort(benchmark::State& state)
{
    Graph g(int(state.range(0)));
    // A copy, so that the lists lie together in memory, as a sort that owns its graph would keep them, and
    // not among the nodes they were built beside: the peer's speed does not depend on the nodes' layout.
    const std::vector<std::vector<int>> consumersOf = g.consumersOf;
    const std::size_t n = consumersOf.size();
    std::vector<int> indegree(n);
    std::vector<int> queue;
    queue.reserve(n);
    for (auto _ : state) {
        std::fill(indegree.begin(), indegree.end(), 0);
        for (const auto& list : consumersOf) {
            for (int c : list) {
                ++indegree[std::size_t(c)];
            }
        }
        queue.clear();
        for (std::size_t i = 0; i < n; ++i) {
            if (indegree[i] == 0) {
                queue.push_back(int(i));
            }
        }
        for (std::size_t head = 0; head < queue.size(); ++head) {
            for (int c : consumersOf[std::size_t(queue[head])]) {
                if (--indegree[std::size_t(c)] == 0) {
                    queue.push_back(c);
                }
            }
        }
        benchmark::DoNotOptimize(queue.data());
    }
    state.counters["nodes"] = double(queue.size());
}

} // namespace

BENCHMARK(BM_OrderJobs)
    ->Args({ 0, kNodes })
    ->Args({ 1, kNodes })
    ->Args({ 0, kNodes * 3 / 10 })
    ->Args({ 0, kNodes / 10 })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettleJobs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderNodesDownstream)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KahnTopologicalSort)->Arg(kNodes)->Arg(kNodes * 3 / 10)->Arg(kNodes / 10)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
