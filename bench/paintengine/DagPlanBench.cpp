// A frame's planning over a render graph of 1,000 nodes with nothing changed since the last frame: 700 layer
// blends in a chain, each also reading one of 300 cached contents (and every third a cached mask). Measured:
// the upstream ordering that makes the jobs, the planning (settleJobs) and both together, and the downstream
// ordering from the bottom of the chain; against Kahn's topological sort of the same graph over prebuilt
// adjacency lists. Aims: ordering and planning at most 1 ms, within 5x of Kahn's sort, no allocation but the
// jobs and the walks' reserves ("allocations" is per iteration). Two more show where the ordering's cost lies
// against those aims: the node reads and calls that making the jobs needs, with nothing stored, and the same
// ordering over the leanest job storage that carries the walk (one cache line per job, no inline arrays).
#include "../common/AllocationCounter.h"
#include "BenchGraphOwners.h"
#include "data/src/DataObjectBase.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/core/EngineTreeRoot.h"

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

// The drop of a frame's jobs alone (part of BM_OrderJobs, which drops the last frame's jobs first): each node
// forgets its job.
void BM_DropJobs(benchmark::State& state)
{
    Graph g;
    EngineDagFrameJobs jobs(1, { 11, 11, nullptr, 0 });
    std::vector<EngineDagNodeContext*> order;
    order.reserve(kNodes);
    for (auto _ : state) {
        state.PauseTiming();
        g.planFrame(jobs, order, false);
        state.ResumeTiming();
        jobs.clear();
    }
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

// The node an input pin leads to, answered here when the pin is a node itself, as job creation does.
EngineDagNodeBase* producerOf(EngineDagPinBase* pin)
{
    return pin && pin->pinKind() == EngineDagPinBase::PinKind::Node ? static_cast<EngineDagNodeBase*>(pin)
                                                                    : upstreamNode(pin);
}

// The frame's jobs in the leanest storage the upstream walk can run on: one cache line per job in one array,
// the input entries of all jobs in one dense array, each job's consumers as a list through the entries that read
// it, 32-bit indices. It keeps only what the walk and the ordering need (no records, no inline arrays), so it is
// a bound for the engine's own storage, not a replacement. The node's job pointer holds the compact job while
// the frame lives.
class CompactFrame
{
public:
    struct alignas(64) Job
    {
        EngineDagNodeBase* node;
        int64_t order;
        uint32_t flags;
        uint32_t readerCount;
        uint32_t chainHead;
        uint32_t firstReader; // entry index of the newest consumer, kNone when none
        uint32_t consumerCount;
        uint32_t firstInput; // entry index
        EngineOutput* outputs;
        uint32_t records;
        uint16_t formatType;
        uint8_t formatCount;
        uint8_t formatFlags;
        uint8_t inputCount;
        uint8_t registered;
        uint8_t widthLog2;
        uint8_t heightLog2;
    };
    struct Entry
    {
        uint32_t producer;
        int32_t reservations;
        EngineDagNodeBase* node;
        uint32_t nextReader;
        uint32_t reader;
    };
    static constexpr uint32_t kNone = ~0u;

    // Room for `capacity` jobs of at most four inputs each.
    explicit CompactFrame(std::size_t capacity)
        : jobs_(capacity)
        , entries_(capacity * 4)
        , stack_(capacity)
    {
    }
    CompactFrame(const CompactFrame&) = delete;
    CompactFrame& operator=(const CompactFrame&) = delete;
    ~CompactFrame() { clear(); }

    void clear()
    {
        for (uint32_t i = 0; i < jobCount_; ++i) {
            jobs_[i].node->setJob(nullptr);
        }
        jobCount_ = 0;
        entryCount_ = 0;
    }

    // The nodes whose jobs the last walk made, in the order it made them.
    std::vector<EngineDagNodeBase*> madeNodes() const
    {
        std::vector<EngineDagNodeBase*> nodes;
        for (uint32_t i = 0; i < jobCount_; ++i) {
            nodes.push_back(jobs_[i].node);
        }
        return nodes;
    }

    // The engine's walk (depth first, inputs in input order, a job its cache serves reads none), appending the
    // jobs in input-first order.
    void orderUpstream(const std::vector<EngineDagNodeBase*>& requested, std::vector<Job*>& out)
    {
        clear();
        ++stamp_;
        int64_t first = 0;
        Frame* top = stack_.data();
        Frame* const bottom = top;
        for (EngineDagNodeBase* node : requested) {
            Job* next = &jobOf(*node);
            if (next->order != -1) {
                continue;
            }
            for (;;) {
                if (next) {
                    Job& job = *next;
                    job.order = -2;
                    Entry* begin = &entries_[job.firstInput];
                    Entry* end = begin;
                    if ((job.flags & EngineDagNodeContext::CacheServedMask) != EngineDagNodeContext::Cached) {
                        end = begin + job.inputCount;
                        job.registered = 1;
                        for (Entry* e = begin; e != end; ++e) {
                            if (e->node) {
                                Job& producer = jobOf(*e->node);
                                e->producer = uint32_t(&producer - jobs_.data());
                                e->nextReader = producer.firstReader;
                                producer.firstReader = uint32_t(e - entries_.data());
                                ++producer.consumerCount;
                            }
                        }
                    }
                    *top++ = Frame { &job, begin, end };
                } else if (top == bottom) {
                    break;
                }
                Frame& f = top[-1];
                next = nullptr;
                while (f.next != f.end) {
                    const uint32_t p = (f.next++)->producer;
                    if (p != kNone && jobs_[p].order == -1) {
                        next = &jobs_[p];
                        break;
                    }
                }
                if (next) {
                    continue;
                }
                --top;
                f.job->order = first++;
                out.push_back(f.job);
            }
        }
    }

private:
    struct Frame
    {
        Job* job;
        Entry* next;
        Entry* end;
    };

    __attribute__((always_inline)) Job& jobOf(EngineDagNodeBase& node)
    {
        Job* job = reinterpret_cast<Job*>(node.job());
        return job && node.frameStamp() == stamp_ ? *job : make(node);
    }
    // The engine's job creation, field for field where the walk needs it.
    __attribute__((noinline)) Job& make(EngineDagNodeBase& node)
    {
        Job& job = jobs_[jobCount_++];
        job.node = &node;
        job.order = -1;
        job.readerCount = 0;
        job.chainHead = kNone;
        job.firstReader = kNone;
        job.consumerCount = 0;
        job.outputs = nullptr;
        job.records = kNone;
        job.registered = 0;
        job.widthLog2 = 11;
        job.heightLog2 = 11;
        node.setFrameStamp(stamp_);
        node.setJob(reinterpret_cast<EngineDagNodeContext*>(&job));
        uint32_t flags = node.jobTraits();
        const int32_t keep = node.contentMask();
        if (keep == 2) {
            flags |= EngineDagNodeContext::PartialChange | EngineDagNodeContext::AppendChange;
        } else if (keep == 4) {
            flags |= EngineDagNodeContext::PartialChange | EngineDagNodeContext::RegionChange;
        }
        if (node.hasCache()) {
            flags |= EngineDagNodeContext::Cached;
        } else if (node.dirtyTiles().rects().empty()) {
            node.dirtyTiles().reset(tileLayoutForSize(11, 11));
        }
        job.flags = flags;
        job.firstInput = entryCount_;
        job.inputCount = 0;
        OglUtils::OglFormatInfo format;
        if ((flags & EngineDagNodeContext::CacheServedMask) == EngineDagNodeContext::Cached) {
            format = OglUtils::internalFormatInfo(node.cache()->desc().internalFormat);
        } else {
            const uint32_t count = uint32_t(node.inputCount());
            Entry* entries = &entries_[entryCount_];
            const uint32_t self = uint32_t(&job - jobs_.data());
            for (uint32_t i = 0; i < count; ++i) {
                EngineDagPinBase* pin = node.inputPin(i);
                entries[i] = Entry { kNone, 1, pin && node.usesInput(i) ? producerOf(pin) : nullptr, kNone, self };
            }
            entryCount_ += count;
            job.inputCount = uint8_t(count);
            node.outputFormat(format, nullptr, 0);
            node.adjustOutputFormat(format);
        }
        job.formatType = uint16_t(format.type);
        job.formatCount = uint8_t(format.count);
        job.formatFlags = format.flags;
        return job;
    }

    std::vector<Job> jobs_;
    std::vector<Entry> entries_;
    std::vector<Frame> stack_;
    uint32_t jobCount_ = 0;
    uint32_t entryCount_ = 0;
    uint64_t stamp_ = 0;
};

// Arg: the nodes in the graph. Stops with an error when its order is not the engine's.
void BM_OrderCompactJobs(benchmark::State& state)
{
    Graph g(int(state.range(0)));
    std::vector<EngineDagNodeBase*> expected;
    {
        EngineDagFrameJobs jobs(1, { 11, 11, nullptr, 0 });
        std::vector<EngineDagNodeContext*> order;
        g.planFrame(jobs, order, false);
        for (EngineDagNodeContext* job : order) {
            expected.push_back(&job->node());
        }
    }
    CompactFrame frame(expected.size());
    std::vector<CompactFrame::Job*> out;
    out.reserve(expected.size());
    frame.orderUpstream(g.requested, out);
    std::vector<EngineDagNodeBase*> got;
    for (CompactFrame::Job* job : out) {
        got.push_back(job->node);
    }
    if (got != expected) {
        state.SkipWithError("the compact walk's order differs from the engine's");
        return;
    }
    for (auto _ : state) {
        out.clear();
        frame.orderUpstream(g.requested, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["jobs"] = double(out.size());
}

// What making a frame's jobs must read and ask of each node, with nothing stored: its traits, keep mask, cache
// and the cache's format, pending rectangles, each input's link and producer and whether it reads that input,
// its output format and its adjustment; in the order the frame makes the jobs (the compact frame makes them in
// the engine's order: a job's producers when the job is pushed, in input order).
void BM_JobCreationReads(benchmark::State& state)
{
    Graph g(int(state.range(0)));
    std::vector<EngineDagNodeBase*> nodes;
    {
        CompactFrame frame(g.consumersOf.size());
        std::vector<CompactFrame::Job*> out;
        frame.orderUpstream(g.requested, out);
        nodes = frame.madeNodes();
    }
    for (auto _ : state) {
        uintptr_t seen = 0;
        for (EngineDagNodeBase* n : nodes) {
            seen += uintptr_t(n->job()) + n->frameStamp() + n->jobTraits() + uint32_t(n->contentMask());
            if (n->hasCache()) {
                seen += OglUtils::internalFormatInfo(n->cache()->desc().internalFormat).count;
                continue;
            }
            seen += n->dirtyTiles().rects().empty();
            for (uint32_t i = 0; i < n->inputCount(); ++i) {
                EngineDagPinBase* pin = n->inputPin(i);
                if (pin && n->usesInput(i)) {
                    seen += uintptr_t(producerOf(pin));
                }
            }
            OglUtils::OglFormatInfo format;
            n->outputFormat(format, nullptr, 0);
            n->adjustOutputFormat(format);
            seen += format.count;
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["nodes"] = double(nodes.size());
}

} // namespace

BENCHMARK(BM_OrderJobs)
    ->Args({ 0, kNodes })
    ->Args({ 1, kNodes })
    ->Args({ 0, kNodes * 3 / 10 })
    ->Args({ 0, kNodes / 10 })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JobCreationReads)->Arg(kNodes)->Arg(kNodes * 3 / 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderCompactJobs)->Arg(kNodes)->Arg(kNodes * 3 / 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettleJobs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropJobs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderNodesDownstream)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KahnTopologicalSort)->Arg(kNodes)->Arg(kNodes * 3 / 10)->Arg(kNodes / 10)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
