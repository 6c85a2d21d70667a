/*
 * Checks the two walks that turn a graph of nodes into an evaluation order, and the split of a
 * schedule budget. The downstream walk starts at given nodes and lists readers before what they
 * read, leaving each position in the node's order mark. The upstream walk starts at requested
 * nodes, creates or reuses a job for each node it reaches, links jobs to their consumers and lists
 * inputs before readers. Tests connect the nodes first, then walk, then translate the resulting
 * pointers back to indices. Jobs belong to an EngineDagFrameJobs store, and a node points at its
 * job until that store is cleared.
 */
#include "paintengine/src/core/EngineDagOrdering.h"

#include "paintengine/src/core/EngineDagBridge.h"
#include "paintengine/src/core/EngineScheduleBudget.h"
#include "paintengine/tests/support/EngineTestDoubles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::PaintEngine::Testing;

namespace {

// Owns a test graph and its nodes, and lets tests name nodes by index. Members are destroyed in
// reverse order, so the nodes go before the graph; the tests declare their job stores after this
// object, so those go earlier still.
struct Nodes
{
    TestGraph g;
    std::vector<std::unique_ptr<TestNode>> n;

    explicit Nodes(std::size_t count, uint32_t traits = 0)
    {
        for (std::size_t i = 0; i < count; ++i) {
            n.push_back(g.node(traits));
        }
        g.settle();
    }
    std::vector<EngineDagNodeBase*> seeds(std::initializer_list<std::size_t> which) const
    {
        std::vector<EngineDagNodeBase*> out;
        for (std::size_t i : which) {
            out.push_back(n[i].get());
        }
        return out;
    }
    std::vector<std::size_t> indices(const std::vector<EngineDagNodeBase*>& order) const
    {
        std::vector<std::size_t> out;
        for (EngineDagNodeBase* node : order) {
            // A pointer that is not found yields n.size(), an index no node has, so it shows up as
            // a mismatch. The search is linear for each entry, which makes a whole order
            // quadratic; the very long chain below compares its end nodes directly instead.
            out.push_back(std::size_t(
                std::find_if(n.begin(), n.end(), [node](const auto& p) { return p.get() == node; }) - n.begin()));
        }
        return out;
    }
    std::vector<std::size_t> indices(const std::vector<EngineDagNodeContext*>& order) const
    {
        std::vector<EngineDagNodeBase*> nodes;
        for (EngineDagNodeContext* job : order) {
            nodes.push_back(&job->node());
        }
        return indices(nodes);
    }
};

} // namespace

TEST(EngineDagOrdering, DownstreamNumbersConsumersBeforeWhatTheyReadThroughUsedInputsOnly)
{
    Nodes g(4);
    // 0 <- 1 <- 2, and 3 reads 0 through an input it does not use.
    g.n[1]->input(0).connect(g.n[0].get());
    g.n[2]->input(0).connect(g.n[1].get());
    // Has to name the same input that is connected on the next line, otherwise node 3 would count
    // as a reader of 0 and appear in the order.
    g.n[3]->unusedInput = 0;
    g.n[3]->input(0).connect(g.n[0].get());
    std::vector<EngineDagNodeBase*> order;
    orderNodesDownstream(g.seeds({ 0 }), order);
    EXPECT_EQ(g.indices(order), (std::vector<std::size_t> { 2, 1, 0 }));
    // A mark is the position in the order, counted from 0 here. Node 3 was never reached and keeps
    // -1.
    EXPECT_EQ(g.n[2]->orderMark(), 0);
    EXPECT_EQ(g.n[1]->orderMark(), 1);
    EXPECT_EQ(g.n[0]->orderMark(), 2);
    EXPECT_EQ(g.n[3]->orderMark(), -1);
}

TEST(EngineDagOrdering, DownstreamWalksThePendingListAndLooksThroughBridges)
{
    Nodes g(3);
    EngineDagBridge a, b;
    // Node 1 reads 0 through two bridges in a row, b and then a, while node 2 reads it directly.
    // Bridges must not appear in the order or stop the walk.
    a.asLink()->connect(g.n[0].get());
    b.asLink()->connect(a.asPin());
    g.n[1]->input(0).connect(b.asPin());
    g.n[2]->input(2).connect(g.n[0].get());
    g.g.settle();
    g.n[0]->setFlags(0); // only 0 pending
    g.n[0]->evaluate(1);
    ASSERT_EQ(g.g.pendingCount(), 3u); // both readers were invalidated by it
    std::vector<EngineDagNodeBase*> order;
    // Each reader is both a start node and reachable from 0, yet may be listed only once. The last
    // argument is the first mark to hand out.
    orderNodesDownstream(g.g.doc.dirtyNodes(), order, 10);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), g.n[0].get());
    // Three nodes take the marks 10, 11 and 12, and the node read by the other two comes last.
    // Which reader gets 10 is left open.
    EXPECT_EQ(g.n[0]->orderMark(), 12);
    EXPECT_GE(g.n[1]->orderMark(), 10);
    EXPECT_GE(g.n[2]->orderMark(), 10);
}

TEST(EngineDagOrdering, UpstreamPutsSharedInputsOnceBeforeBothAndRegistersConsumers)
{
    Nodes g(4);
    // 2 reads 0 (input 0) and 1 (input 1); 3 reads 1.
    g.n[2]->input(0).connect(g.n[0].get());
    g.n[2]->input(1).connect(g.n[1].get());
    g.n[3]->input(0).connect(g.n[1].get());
    EngineDagFrameJobs jobs(7);
    std::vector<EngineDagNodeContext*> order;
    // From 2 the walk first numbers inputs 0 and 1, then 2 itself. When it reaches 3, node 1
    // already has its number, so only 3 is added.
    orderJobsUpstream(g.seeds({ 2, 3 }), jobs, order);
    EXPECT_EQ(g.indices(order), (std::vector<std::size_t> { 0, 1, 2, 3 }));
    EXPECT_EQ(jobs.size(), 4u);
    EngineDagNodeContext* shared = g.n[1]->job();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->order, 1);
    // Newest reader first.
    ASSERT_EQ(shared->consumers().size(), 2u);
    EXPECT_EQ(shared->consumers()[0], g.n[3]->job());
    EXPECT_EQ(shared->consumers()[1], g.n[2]->job());
    ASSERT_EQ(g.n[2]->job()->inputs().size(), 2u);
    EXPECT_EQ(g.n[2]->job()->inputContext(0), g.n[0]->job());
    EXPECT_EQ(g.n[2]->job()->inputContext(1), shared);
    EXPECT_EQ(g.n[2]->job()->inputs()[1].reservations, 1);
    // Asking for the job again must return the existing one, not build a second.
    EXPECT_EQ(&jobs.jobFor(*g.n[1]), shared);
    // Clearing the store also has to reset the pointer held by the node, or it would dangle.
    jobs.clear();
    EXPECT_EQ(g.n[1]->job(), nullptr);
}

TEST(EngineDagOrdering, AJobServedFromCacheIsNumberedWithoutItsInputs)
{
    struct Case
    {
        uint32_t traits;
        std::size_t jobs;
    };
    // A cached result that is not stale needs no inputs, so the walk stops at the requested node.
    // With CacheStale set as well, the input is needed again and the job count is the same as
    // without a cache.
    const Case cases[] = {
        { EngineDagNodeContext::Cached, 1 },
        { EngineDagNodeContext::Cached | EngineDagNodeContext::CacheStale, 2 },
        { 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traits);
        Nodes g(2);
        g.n[1]->setTraits(c.traits);
        g.n[1]->input(0).connect(g.n[0].get());
        EngineDagFrameJobs jobs(1);
        std::vector<EngineDagNodeContext*> order;
        orderJobsUpstream(g.seeds({ 1 }), jobs, order);
        EXPECT_EQ(order.size(), c.jobs);
        EXPECT_EQ(order.back(), g.n[1]->job());
        // The requested job is numbered last, so it gets 0 when it stands alone and 1 when its
        // input comes first.
        EXPECT_EQ(g.n[1]->job()->order, int64_t(c.jobs - 1));
    }
}

TEST(EngineDagOrdering, UpstreamNumbersACycleOnceAndKeepsTheInputsOfAJobRegisteredBefore)
{
    // 0 and 1 read each other: each job is numbered once, the one reached last first.
    Nodes cyc(2);
    cyc.n[0]->input(0).connect(cyc.n[1].get());
    cyc.n[1]->input(0).connect(cyc.n[0].get());
    EngineDagFrameJobs cycJobs(1);
    std::vector<EngineDagNodeContext*> order;
    // The walk goes from 0 to its input 1, finds that 1 reads 0, which is already being visited,
    // and numbers 1 before 0.
    orderJobsUpstream(cyc.seeds({ 0 }), cycJobs, order);
    EXPECT_EQ(cyc.indices(order), (std::vector<std::size_t> { 1, 0 }));
    // The link that closes the cycle is still registered, so each job has the other as its one
    // consumer.
    EXPECT_EQ(cyc.n[0]->job()->consumers().size(), 1u);
    EXPECT_EQ(cyc.n[1]->job()->consumers().size(), 1u);

    // 2 reads 0 and 1, and its job was registered (with a reservation raised) before the walk.
    Nodes g(3);
    g.n[2]->input(0).connect(g.n[0].get());
    g.n[2]->input(1).connect(g.n[1].get());
    EngineDagFrameJobs jobs(1);
    EngineDagNodeContext& zero = jobs.frameContext(*g.n[0]);
    EngineDagNodeContext& one = jobs.frameContext(*g.n[1]);
    EngineDagNodeContext& two = jobs.frameContext(*g.n[2]);
    // Links the job to its inputs ahead of the walk. The raised reservation below works as a
    // marker: it would be lost if the walk built the input list afresh.
    two.registerWithInputs();
    two.inputs()[1].reservations = 3;
    // The vector still holds the jobs of the cycle above.
    order.clear();
    orderJobsUpstream(g.seeds({ 2 }), jobs, order);
    EXPECT_EQ(g.indices(order), (std::vector<std::size_t> { 0, 1, 2 }));
    EXPECT_EQ(two.inputContext(0), &zero);
    EXPECT_EQ(two.inputContext(1), &one);
    EXPECT_EQ(two.inputs()[1].reservations, 3);
    // A second registration would list job 2 twice here.
    EXPECT_EQ(zero.consumers().size(), 1u);
    EXPECT_EQ(one.consumers().size(), 1u);
    EXPECT_EQ(jobs.size(), 3u);
}

TEST(EngineDagOrdering, ACycleIsNumberedOnceAndALongChainDoesNotRecurse)
{
    Nodes cyc(2);
    cyc.n[0]->input(0).connect(cyc.n[1].get());
    cyc.n[1]->input(0).connect(cyc.n[0].get());
    std::vector<EngineDagNodeBase*> order;
    orderNodesDownstream(cyc.seeds({ 0 }), order);
    EXPECT_EQ(order.size(), 2u);

    // One call per node would need a stack 100000 frames deep, so both walks have to keep their
    // own list of work.
    const std::size_t length = 100000;
    Nodes chain(length);
    for (std::size_t i = 1; i < length; ++i) {
        chain.n[i]->input(0).connect(chain.n[i - 1].get());
    }
    chain.g.settle();
    order.clear();
    // Starting from the node that all others depend on, the walk must reach the far end of the
    // chain and list it first.
    orderNodesDownstream(chain.seeds({ 0 }), order);
    ASSERT_EQ(order.size(), length);
    EXPECT_EQ(order.front(), chain.n[length - 1].get());
    EngineDagFrameJobs jobs(1);
    std::vector<EngineDagNodeContext*> jobOrder;
    // The same chain from the other end: the last node is requested, and the node without inputs
    // comes first.
    orderJobsUpstream(chain.seeds({ length - 1 }), jobs, jobOrder);
    ASSERT_EQ(jobOrder.size(), length);
    EXPECT_EQ(&jobOrder.front()->node(), chain.n[0].get());
}

// Jobs live in chunks of storage that a frame like the last one reuses: a second frame over the same chain
// builds every job in a slot of the first, across the chunk boundaries, and a longer third one adds slots.
TEST(EngineDagOrdering, FramesReuseTheJobSlotsOfTheLastFrameAcrossChunks)
{
    const std::size_t length = 150; // past two chunk boundaries
    Nodes chain(length + 60);
    for (std::size_t i = 1; i < chain.n.size(); ++i) {
        chain.n[i]->input(0).connect(chain.n[i - 1].get());
    }
    chain.g.settle();
    EngineDagFrameJobs jobs(1);
    std::vector<EngineDagNodeContext*> order;
    std::vector<EngineDagNodeContext*> firstTaken;
    struct Frame
    {
        const char* name;
        std::size_t tail; // the requested node
        bool inFirstSlots;
    };
    // The chain has 210 nodes, and a frame takes tail + 1 jobs: 150, 150, 41 and 210. The last
    // frame cannot fit in the 150 slots of the first, so it has to use new ones.
    const Frame frames[] = { { "first", length - 1, true }, { "same again", length - 1, true }, { "shorter", 40, true },
        { "longer", length + 59, false } };
    uint64_t stamp = 1;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        // Starts a new frame in the same store under a new stamp; the checks below would catch a
        // job that kept its old one.
        jobs.restart(stamp, {});
        order.clear();
        orderJobsUpstream(chain.seeds({ f.tail }), jobs, order);
        ASSERT_EQ(order.size(), f.tail + 1);
        ASSERT_EQ(jobs.size(), f.tail + 1);
        // Sorted by address because adjacent_find only sees neighbouring duplicates and includes
        // needs both ranges sorted. The order itself stays untouched for the checks by position.
        std::vector<EngineDagNodeContext*> taken(order);
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end()) << "every job in a slot of its own";
        for (std::size_t i = 0; i < order.size(); ++i) {
            // In a chain each node waits for the one before it, so position, node index and order
            // number must all agree.
            ASSERT_EQ(&order[i]->node(), chain.n[i].get());
            ASSERT_EQ(order[i]->order, int64_t(i));
            ASSERT_EQ(order[i]->frameStamp(), stamp);
            ASSERT_EQ(chain.n[i]->job(), order[i]);
        }
        // Only the first frame finds this empty; its slots become the set that later frames are
        // compared with.
        if (firstTaken.empty()) {
            firstTaken = taken;
        } else {
            const bool within = std::includes(firstTaken.begin(), firstTaken.end(), taken.begin(), taken.end());
            EXPECT_EQ(within, f.inFirstSlots);
        }
        ++stamp;
    }
    jobs.clear();
    for (const auto& n : chain.n) {
        ASSERT_EQ(n->job(), nullptr);
    }
}

// Random graphs, checked by an independent graph library: every job after its inputs, every reachable node
// once, and the downstream order a reverse topological order of what the pending node reaches.
TEST(EngineDagOrdering, RandomGraphsAgreeWithAnIndependentTopologicalCheck)
{
    // The macro has to expand to a string literal, since it is joined to the file name at compile
    // time.
    const char* checker = LIMNEX_TEST_DATA_DIR "/check_orderings.py";
    // The random part of the name keeps test runs that share a temporary directory from writing to
    // the same file.
    const std::string file = testing::TempDir() + "orderings-" + std::to_string(std::random_device {}()) + ".txt";
    {
        std::ofstream out(file);
        // A fixed seed gives the same twenty graphs on each run, so a failure can be repeated.
        std::mt19937 rng(46);
        for (int graph = 0; graph < 20; ++graph) {
            const std::size_t count = 30;
            Nodes g(count);
            std::vector<std::pair<std::size_t, std::size_t>> edges; // (reader, read)
            for (std::size_t i = 1; i < count; ++i) {
                for (uint32_t k = 0; k < 3; ++k) {
                    if (rng() % 3 == 0) {
                        // Reading only from lower indices keeps the graph free of cycles. Two
                        // inputs may pick the same node, in which case the edge is written twice.
                        const std::size_t up = rng() % i;
                        g.n[i]->input(k).connect(g.n[up].get());
                        edges.emplace_back(i, up);
                    }
                }
            }
            g.g.settle();
            std::vector<EngineDagNodeBase*> down;
            orderNodesDownstream(g.seeds({ 0, 3 }), down);
            EngineDagFrameJobs jobs(1);
            std::vector<EngineDagNodeContext*> up;
            orderJobsUpstream(g.seeds({ count - 1, count / 2 }), jobs, up);
            // Each graph takes three lines: the node count with reader:read pairs, then one line
            // per walk. The first two numbers after down and up are the start nodes, and the order
            // follows.
            out << "graph " << count;
            for (auto e : edges) {
                out << ' ' << e.first << ':' << e.second;
            }
            out << "\ndown 0 3";
            for (std::size_t i : g.indices(down)) {
                out << ' ' << i;
            }
            out << "\nup " << count - 1 << ' ' << count / 2;
            for (std::size_t i : g.indices(up)) {
                out << ' ' << i;
            }
            out << '\n';
        }
    }
    // The stream's scope has ended, so the data is flushed and the file closed before the checker
    // opens it. The quotes keep paths with spaces in one piece.
    const std::string command = "python3 '" + std::string(checker) + "' '" + file + "'";
    // A checker that cannot be started also gives a nonzero status, so the test needs python3 on
    // the path. The check is not fatal, which lets the removal below run after a failure.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::remove(file.c_str());
}

TEST(EngineScheduleBudget, TheSecondaryBudgetIsHalfTheExcessAndNeverWraps)
{
    struct Case
    {
        uint64_t result, video, primary, secondary;
    };
    // The secondary budget is (result - video) / 2, rounded down: 1001 - 400 = 601 gives 300. When
    // video is the larger, as with 256 and 1024, an unsigned subtraction would wrap to a huge
    // value, so the answer must be 0. The last row covers the largest possible difference.
    const Case cases[] = {
        { 1000, 400, 1000, 300 },
        { 1001, 400, 1001, 300 },
        { 400, 400, 400, 0 },
        { 256, 1024, 256, 0 }, // preview budgets: the result budget is the smaller
        { 0, 0, 0, 0 },
        { UINT64_MAX, 0, UINT64_MAX, UINT64_MAX / 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        const EngineScheduleBudget b = scheduleBudget(c.result, c.video);
        EXPECT_EQ(b.primary, c.primary);
        EXPECT_EQ(b.secondary, c.secondary);
    }
}
