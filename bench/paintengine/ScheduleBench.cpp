// One frame's scheduling over a render graph of 1,000 nodes (each reading up to two earlier ones, 300 of them
// holding a cache, nothing changed), every node requested: the jobs ordered upstream, then scheduleDag over them
// (aim: together at most 1 ms, no allocation beyond the jobs and the walks' reserves), against Kahn's
// topological sort of the same graph (aim: within 5x); and 1,000 tile renderers batched and rendered by the
// tile-renderer queue, which must not allocate.
#include "../common/AllocationCounter.h"
#include "BenchGraphOwners.h"
#include "data/src/DataObjectBase.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineDagScheduler.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTreeRoot.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;

namespace {

// The graph of the aims; smaller graphs of the same shape (three tenths and a tenth of the nodes) show how the
// frame's cost per job depends on whether its nodes and jobs fit the core's second-level cache.
constexpr int kNodes = 1000;

using Qvx::PaintEngine::Bench::Owner;
using Qvx::PaintEngine::Bench::Root;

class Node : public EngineDagNodeBase
{
public:
    Node(EngineCompositingBase* owner, uint32_t traits)
        : EngineDagNodeBase(owner, 0)
        , traits_(traits)
    {
    }
    uint32_t jobTraits() const override { return traits_; }
    void createTileRenderer(EngineNodeRenderContext&) override { }

private:
    uint32_t traits_;
};

struct Graph
{
    std::unique_ptr<PaintData::DataObjectBase> rootSnap { new PaintData::DataObjectBase };
    std::unique_ptr<PaintData::DataObjectBase> ownerSnap { new PaintData::DataObjectBase };
    Root root { rootSnap.get() };
    Owner owner { &root, ownerSnap.get() };
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::vector<int>> readers; // for the peer: node -> the nodes that read it

    std::vector<EngineDagNodeBase*> requested() const
    {
        std::vector<EngineDagNodeBase*> out;
        for (const auto& n : nodes) {
            out.push_back(n.get());
        }
        return out;
    }

    // `count` nodes, three in every ten of them cached.
    explicit Graph(int count = kNodes)
    {
        std::mt19937 rng(46);
        readers.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const bool cached = (i % 10) < 3;
            // Cached nodes are served from their caches this frame: the walk stops at them.
            nodes.push_back(std::make_unique<Node>(&owner, cached ? EngineDagNodeContext::Cached : 0u));
            if (cached) {
                nodes.back()->setCache(EngineTiledSurface(nullptr, 2, OglUtils::OglTextureDesc {}));
            }
            // A chain through every node, and a second input from further back.
            if (i > 0) {
                nodes.back()->input(0).connect(nodes[size_t(i - 1)].get());
                readers[size_t(i - 1)].push_back(i);
            }
            if (i > 1 && rng() % 2 == 0) {
                const int from = int(rng() % uint32_t(i - 1));
                nodes.back()->input(1).connect(nodes[size_t(from)].get());
                readers[size_t(from)].push_back(i);
            }
        }
        EngineDagPendingList& pending = root.dirtyNodes();
        for (EngineDagNodeBase& n : pending) {
            n.evaluate(0);
        }
        while (!pending.empty()) {
            pending.front().leavePendingList();
        }
    }
};

void BM_OrderAndScheduleFrame(benchmark::State& state)
{
    Graph graph(int(state.range(0)));
    const std::vector<EngineDagNodeBase*> requested = graph.requested();
    std::vector<EngineDagNodeContext*> order;
    order.reserve(std::size_t(state.range(0)));
    uint64_t frame = 1;
    long long allocations = 0;
    std::size_t jobs = 0;
    // Kept from frame to frame, as the back end keeps its own: a frame like the last one reuses the jobs'
    // storage and the scheduler's lists.
    EngineDagFrameJobs frameJobs(frame);
    EngineDagScheduleScratch scratch;
    for (auto _ : state) {
        frameJobs.restart(frame++, {});
        order.clear();
        const long long before = Qvx::Bench::allocationCount();
        orderJobsUpstream(requested, frameJobs, order);
        EngineScheduleBudget budget = scheduleBudget(uint64_t(2) << 30, uint64_t(1) << 30);
        scheduleDag(graph.root, 1, order, budget, scratch);
        allocations = Qvx::Bench::allocationCount() - before;
        jobs = order.size();
    }
    state.counters["jobs"] = double(jobs);
    state.counters["allocations"] = double(allocations);
}

void BM_ScheduleOnly(benchmark::State& state)
{
    Graph graph;
    const std::vector<EngineDagNodeBase*> requested = graph.requested();
    EngineDagFrameJobs frameJobs(1);
    std::vector<EngineDagNodeContext*> order;
    orderJobsUpstream(requested, frameJobs, order);
    EngineDagScheduleScratch scratch; // kept across frames, as the back end keeps its own
    long long allocations = 0;
    for (auto _ : state) {
        for (EngineDagNodeContext* job : order) {
            job->flags &= ~EngineDagNodeContext::Kept;
        }
        const long long before = Qvx::Bench::allocationCount();
        EngineScheduleBudget budget = scheduleBudget(uint64_t(2) << 30, uint64_t(1) << 30);
        scheduleDag(graph.root, 1, order, budget, scratch);
        allocations = Qvx::Bench::allocationCount() - before;
        benchmark::DoNotOptimize(budget);
    }
    state.counters["jobs"] = double(order.size());
    state.counters["allocations"] = double(allocations);
}

// The peer: Kahn's topological sort of the same graph, over plain adjacency vectors.
void BM_KahnTopologicalSort(benchmark::State& state)
{
    Graph graph(int(state.range(0)));
    const int nodes = int(state.range(0));
    // A copy, so that the lists lie together in memory, as a sort that owns its graph would keep them, and
    // not among the nodes they were built beside: the peer's speed does not depend on the nodes' layout.
    const std::vector<std::vector<int>> readers = graph.readers;
    std::vector<int> indegree(static_cast<std::size_t>(nodes));
    std::vector<int> ready;
    std::vector<int> out;
    ready.reserve(std::size_t(nodes));
    out.reserve(std::size_t(nodes));
    for (auto _ : state) {
        std::fill(indegree.begin(), indegree.end(), 0);
        for (const auto& r : readers) {
            for (int reader : r) {
                ++indegree[size_t(reader)];
            }
        }
        ready.clear();
        out.clear();
        for (int i = 0; i < nodes; ++i) {
            if (indegree[size_t(i)] == 0) {
                ready.push_back(i);
            }
        }
        while (!ready.empty()) {
            const int n = ready.back();
            ready.pop_back();
            out.push_back(n);
            for (int reader : readers[size_t(n)]) {
                if (--indegree[size_t(reader)] == 0) {
                    ready.push_back(reader);
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}

class CountingRenderer : public EngineTileRendererBase
{
public:
    EngineTileGrid tileGrid() const override { return { 4, 4, 1024, 1024 }; }
    void renderTile(EngineTilePosition tile) override { sum += tile.column + tile.row; }
    uint32_t queueFlags() const override { return flags; }
    uint32_t flags = 0;
    int64_t sum = 0;
};

void BM_QueueThousandRenderers(benchmark::State& state)
{
    std::vector<CountingRenderer> renderers(kNodes);
    for (std::size_t i = 0; i < renderers.size(); i += 7) {
        renderers[i].flags = 2; // some flagged renderers: batches of at most five around them
    }
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = Qvx::Bench::allocationCount();
        EngineTileRendererQueue queue("BENCH");
        for (CountingRenderer& r : renderers) {
            queue.addShared(r);
        }
        queue.flush();
        allocations = Qvx::Bench::allocationCount() - before;
    }
    state.counters["allocations"] = double(allocations);
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}

} // namespace

BENCHMARK(BM_OrderAndScheduleFrame)->Arg(kNodes)->Arg(kNodes * 3 / 10)->Arg(kNodes / 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScheduleOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KahnTopologicalSort)->Arg(kNodes)->Arg(kNodes * 3 / 10)->Arg(kNodes / 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueThousandRenderers)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
