/*
 * Checks how nodes are ranked by their distance to the end of the graph, and how a frame's memory
 * budget is handed out to jobs and idle caches in the order of those ranks. The rank tests connect
 * small graphs, call computeRank and compare group and depth. The scheduler tests build nodes and
 * jobs from a table, give them preset ranks, run scheduleDag, and then read the Kept flags and
 * what is left of the budget. A fixture with real surfaces covers caches whose nodes have no job
 * in the frame. Several tests run the scheduler repeatedly with one scratch object, whose old
 * contents must not affect the next result.
 */
#include "paintengine/src/core/EngineDagScheduler.h"

#include "paintengine/src/core/EngineDagBridge.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineObjectContext.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/SurfaceFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::PaintEngine::Testing;

namespace {

// A test node with an optional flatten key.
class KeyedNode : public TestNode
{
public:
    explicit KeyedNode(EngineCompositingBase* owner)
        : TestNode(owner, 0)
    {
    }
    // Empty unless a test sets it. A consumer with a key different from its producer's puts that
    // producer at depth 0 of a group named by the key.
    boost::optional<int32_t> flattenKey() const override { return key; }
    boost::optional<int32_t> key;
};

using Rank = std::pair<int32_t, int32_t>; // group, depth

// Pairs both values so that one comparison covers them. A depth of -1 means the node is not
// ranked, which the tests check separately.
Rank rankOf(const EngineDagNodeBase& n)
{
    return { n.flattenGroup(), n.flattenDepth() };
}

} // namespace

TEST(EngineDagRank, AChainCountsEdgesToItsEndAndAKeyedConsumerStartsAGroup)
{
    TestGraph g;
    std::vector<std::unique_ptr<KeyedNode>> n;
    for (int i = 0; i < 4; ++i) {
        n.push_back(std::make_unique<KeyedNode>(&g.owner));
    }
    // 0 <- bridge <- 1 <- 2, and 3 reads 0 through an input it does not use.
    EngineDagBridge bridge;
    // The bridge sits between nodes 0 and 1 without adding to the distance: node 1 gets depth 1
    // and node 0 gets depth 2.
    bridge.asLink()->connect(n[0].get());
    n[1]->input(0).connect(bridge.asPin());
    n[2]->input(0).connect(n[1].get());
    // Marks input 0 of node 3 as not used, so the connection exists but ranking from node 0 must
    // not go through it.
    n[3]->unusedInput = 0;
    n[3]->input(0).connect(n[0].get());
    g.settle();

    // One call on the most upstream node ranks everything downstream of it through used inputs,
    // because a node's depth depends on the ranks of its consumers.
    computeRank(*n[0]);
    EXPECT_EQ(rankOf(*n[2]), Rank(-1, 0)) << "a node that feeds nothing";
    EXPECT_EQ(rankOf(*n[1]), Rank(-1, 1));
    EXPECT_EQ(rankOf(*n[0]), Rank(-1, 2));
    EXPECT_EQ(n[3]->flattenDepth(), -1) << "not downstream through a used input";
    for (const auto& node : n) {
        // The walk uses the mark as temporary state and has to put it back to -1, or the next walk
        // would start from stale marks.
        EXPECT_EQ(node->orderMark(), -1);
    }

    // A key downstream: the link's connect forgets the ranks upstream of it, the next walk finds the group.
    n[2]->key = 7;
    auto sink = std::make_unique<KeyedNode>(&g.owner);
    sink->input(0).connect(n[2].get());
    EXPECT_EQ(n[0]->flattenDepth(), -1);
    EXPECT_EQ(n[2]->flattenDepth(), -1);
    // The sink feeds nothing and gets (-1, 0), and node 2 is one edge above it. Node 1 feeds node
    // 2, whose key is 7, so it starts group 7 at depth 0. Node 0 continues that group at depth 1.
    computeRank(*n[0]);
    EXPECT_EQ(rankOf(*sink), Rank(-1, 0));
    EXPECT_EQ(rankOf(*n[2]), Rank(-1, 1)) << "a node's own key does not rank it";
    EXPECT_EQ(rankOf(*n[1]), Rank(7, 0));
    EXPECT_EQ(rankOf(*n[0]), Rank(7, 1));

    // A ranked node is left alone; resetting one forgets it and everything upstream, not downstream.
    n[1]->setFlattenRank(3, 3);
    computeRank(*n[1]);
    EXPECT_EQ(rankOf(*n[1]), Rank(3, 3));
    // Ranks are derived from consumers towards producers, so whatever lies upstream of a reset
    // node is out of date as well, while the nodes downstream still hold.
    resetRank(*n[1]);
    EXPECT_EQ(n[1]->flattenDepth(), -1);
    EXPECT_EQ(n[0]->flattenDepth(), -1);
    EXPECT_EQ(rankOf(*n[2]), Rank(-1, 1));
}

TEST(EngineDagRank, ANodeTakesTheLowestGroupThenTheShortestDistanceAmongItsConsumers)
{
    struct Consumer
    {
        Rank rank;
        boost::optional<int32_t> key;
    };
    struct Case
    {
        const char* what;
        boost::optional<int32_t> key; // of the ranked node
        std::vector<Consumer> consumers; // in visit order: newest link first
        // Consumers are taken in visit order, and each one offers its own group and depth + 1, or
        // its key with depth 0. In the last case the keyed consumer offers (9, 0), then the second
        // offers (1, 1), which wins by its lower group.
        Rank expected;
    };
    const boost::optional<int32_t> none;
    const std::vector<Case> cases = {
        { "no consumer", none, {}, { -1, 0 } },
        { "one consumer", none, { { { -1, 4 }, none } }, { -1, 5 } },
        { "all in group -1: the last visited counts", none, { { { -1, 4 }, none }, { { -1, 1 }, none } }, { -1, 2 } },
        { "all in group -1, the far one last", none, { { { -1, 1 }, none }, { { -1, 4 }, none } }, { -1, 5 } },
        { "the lower group", none, { { { 5, 3 }, none }, { { 2, 7 }, none } }, { 2, 8 } },
        { "group -1 is the lowest", none, { { { 2, 3 }, none }, { { -1, 9 }, none } }, { -1, 10 } },
        { "same group: the nearer", none, { { { 2, 3 }, none }, { { 2, 7 }, none } }, { 2, 4 } },
        { "same group: the nearer, visited last", none, { { { 2, 7 }, none }, { { 2, 3 }, none } }, { 2, 4 } },
        { "a keyed consumer", none, { { { 4, 2 }, 9 } }, { 9, 0 } },
        { "a consumer of the node's own key", 9, { { { 4, 2 }, 9 } }, { 4, 3 } },
        { "a consumer of another key", 9, { { { 4, 2 }, 8 } }, { 8, 0 } },
        { "a keyed consumer, then a lower group", none, { { { 4, 2 }, 9 }, { { 1, 0 }, none } }, { 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGraph g;
        KeyedNode q(&g.owner);
        q.key = c.key;
        std::vector<std::unique_ptr<KeyedNode>> consumers;
        // Connected last to first, so that the newest link is the first consumer of the case.
        for (auto it = c.consumers.rbegin(); it != c.consumers.rend(); ++it) {
            consumers.push_back(std::make_unique<KeyedNode>(&g.owner));
            consumers.back()->key = it->key;
            consumers.back()->input(0).connect(&q);
        }
        // The consumers were made last to first, so they are turned round to make index i here
        // match index i of the case.
        std::reverse(consumers.begin(), consumers.end());
        for (std::size_t i = 0; i < consumers.size(); ++i) {
            // Ranks are preset after all connections are made. computeRank then takes them as they
            // are and works out just the rank of `q`.
            consumers[i]->setFlattenRank(c.consumers[i].rank.first, c.consumers[i].rank.second);
        }
        computeRank(q);
        EXPECT_EQ(rankOf(q), c.expected);
    }
}

TEST(EngineDagRank, ALongChainIsRankedWithoutDeepRecursion)
{
    TestGraph g;
    std::vector<std::unique_ptr<TestNode>> n;
    // A walk that recursed once per node would need 100000 nested calls and could exhaust the
    // stack.
    const int count = 100000;
    for (int i = 0; i < count; ++i) {
        n.push_back(g.node());
        if (i > 0) {
            n[std::size_t(i)]->input(0).connect(n[std::size_t(i) - 1].get());
        }
    }
    // Ranks the whole chain from its first node, so node 50000 must already hold 100000 - 1 -
    // 50000 = 49999 without being asked for by itself.
    computeRank(*n.front());
    EXPECT_EQ(rankOf(*n.front()), Rank(-1, count - 1));
    EXPECT_EQ(rankOf(*n[50000]), Rank(-1, count - 1 - 50000));
    // Destroyed downstream first, so that no teardown walks the whole chain upstream each time.
    while (!n.empty()) {
        n.pop_back();
    }
}

// Within a group, depth 0 comes first, and beyond it the order is not simply by distance: depths
// 2, 4 and 16 go ahead of 1 and 3, depth 32 ties with 1, 64 falls between 1 and 3, and 128 ties
// with 3.
TEST(EngineDagRank, RankOrderPutsDepthZeroFirstThenLowGroupsThenPowersOfTwoBeforeDepthOne)
{
    struct Case
    {
        Rank a;
        Rank b;
        bool aFirst;
        bool bFirst;
    };
    const std::vector<Case> cases = {
        { { 5, 0 }, { -1, 1 }, true, false }, // depth 0 first, whatever the group
        { { -1, 0 }, { 0, 0 }, true, false }, // then group -1
        { { 0, 3 }, { 1, 2 }, true, false }, // then the lower group
        { { 0, 2 }, { 0, 1 }, true, false },
        { { 0, 16 }, { 0, 1 }, true, false },
        { { 0, 32 }, { 0, 1 }, false, false }, // tied
        { { 0, 1 }, { 0, 64 }, true, false },
        { { 0, 64 }, { 0, 3 }, true, false },
        { { 0, 3 }, { 0, 128 }, false, false }, // tied
        { { 0, 4 }, { 0, 3 }, true, false },
        { { 0, 2 }, { 0, 2 }, false, false },
    };
    TestGraph g;
    auto a = g.node();
    auto b = g.node();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.a.first << ", " << c.a.second << ") vs (" << c.b.first << ", "
                                        << c.b.second << ")");
        a->setFlattenRank(c.a.first, c.a.second);
        b->setFlattenRank(c.b.first, c.b.second);
        // Both directions are compared, so a tie shows as false twice. A sort needs this
        // strictness: an order that held both ways would break it.
        EXPECT_EQ(rankLess(*a, *b), c.aFirst);
        EXPECT_EQ(rankLess(*b, *a), c.bFirst);
    }
}

namespace {

// The number of the update being scheduled. A node evaluated with it counts as changed in this
// frame.
constexpr uint64_t Update = 7;
constexpr uint32_t Bypassed = EngineDagNodeContext::Bypassed;
constexpr uint32_t Kept = EngineDagNodeContext::Kept;
constexpr uint32_t Cached = EngineDagNodeContext::Cached;
// A job whose cache survives appends and whose node's content was appended to: first claim on the budget.
constexpr uint32_t AppendKeeper = EngineDagNodeBase::TraitKeepsCacheOnAppend | 0x2000u | 0x4000u;
constexpr int Open = -1; // an input that is made but not connected

struct NodeSpec
{
    const char* name;
    Rank rank;
    // Evaluates the node in the current update, which makes it a changed node and its unchanged
    // inputs candidates for the second list.
    bool evaluatedNow;
    uint32_t flags; // added to the job's flags
    // 6 gives 64 bytes, 3 gives 8 and 8 gives 256, to be compared with budgets of around 100.
    uint32_t bytesLog2; // rendered output: 2^bytesLog2 one-byte texels
    // Must name nodes that come earlier in the list, because the constructor connects a node as
    // soon as it has made it.
    std::vector<int> inputs; // earlier nodes of the case, or Open
};

// The nodes of one case with their jobs in the given (input-first) order, every rank preset.
struct JobGraph
{
    TestGraph g;
    std::vector<std::unique_ptr<TestNode>> nodes;
    // Declared after the nodes and so destroyed before them.
    EngineDagFrameJobs jobs { 1 };
    std::vector<EngineDagNodeContext*> order;

    explicit JobGraph(const std::vector<NodeSpec>& specs)
    {
        for (const NodeSpec& s : specs) {
            nodes.push_back(g.node());
            for (std::size_t i = 0; i < s.inputs.size(); ++i) {
                // Asking for the input is enough to make it, so an Open entry leaves an input that
                // exists without a producer.
                EngineDagNodeInput& in = nodes.back()->input(uint32_t(i));
                if (s.inputs[i] != Open) {
                    in.connect(nodes[std::size_t(s.inputs[i])].get());
                }
            }
        }
        g.settle();
        for (std::size_t i = 0; i < specs.size(); ++i) {
            // Evaluation comes after all connections and before the ranks and jobs are made, so
            // that the scheduler sees these nodes as changed in Update.
            if (specs[i].evaluatedNow) {
                nodes[i]->setFlags(2);
                nodes[i]->evaluate(Update);
            }
        }
        for (std::size_t i = 0; i < specs.size(); ++i) {
            // Set after the connections, since connecting forgets the ranks upstream of the link.
            nodes[i]->setFlattenRank(specs[i].rank.first, specs[i].rank.second);
            EngineDagNodeContext& job = jobs.frameContext(*nodes[i]);
            // Added to the flags the job was made with, so that its traits stay in place.
            job.flags |= specs[i].flags;
            job.outputFormat = OglUtils::OglFormatInfo { GL_UNSIGNED_BYTE, 1, 0 };
            // The output is a strip 2^bytesLog2 texels wide and 2^0 = 1 high. At one byte per
            // texel its byte size equals its width.
            job.sizeLog2 = { int32_t(specs[i].bytesLog2), 0 };
            // These jobs do not come from the upstream walk, so they are linked to their producers
            // by hand. The producers already have jobs, because inputs come earlier in the list.
            job.registerWithInputs();
            order.push_back(&job);
        }
    }
    // Lists names in job order, not in the order the budget was spent. The specs must be the ones
    // the graph was built from, as both lists are read by the same index.
    std::string kept(const std::vector<NodeSpec>& specs) const
    {
        std::string out;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if ((order[i]->flags & Kept) != 0) {
                out += out.empty() ? "" : " ";
                out += specs[i].name;
            }
        }
        return out;
    }
};

} // namespace

// Three lists draw on one budget: changed jobs that keep their cache on append, then unchanged
// inputs of changed nodes, then the rest. In the fourth case "big" needs 256 of 100 bytes and ends
// the first two lists, so "small" and "x" lose out although 8 bytes would fit. "c" comes from the
// last list and leaves 92.
TEST(EngineDagScheduler, TheBudgetGoesToReevaluatedKeepersThenInputsOfChangedNodesThenTheRestByRank)
{
    struct Case
    {
        const char* what;
        std::vector<NodeSpec> nodes;
        // Often chosen so that just one job fits: with 100 bytes, keeping one job of 64 leaves 36,
        // and a second one of 64 is turned away. The name in `kept` then shows which was served
        // first.
        uint64_t primary;
        const char* kept;
        uint64_t primaryLeft;
    };
    const std::vector<Case> cases = {
        { "first claim: depth 2 before depth 1, whatever the job order",
            { { "b", { 0, 2 }, true, AppendKeeper, 6, {} }, { "a", { 0, 1 }, true, AppendKeeper, 6, {} } }, 100, "b",
            36 },
        { "first claim: depth 32 ties with depth 1, the later job first",
            { { "p", { 0, 32 }, true, AppendKeeper, 6, {} }, { "q", { 0, 1 }, true, AppendKeeper, 6, {} } }, 100, "q",
            36 },
        { "first claim: depth 1 ties with depth 32, the later job first",
            { { "q", { 0, 1 }, true, AppendKeeper, 6, {} }, { "p", { 0, 32 }, true, AppendKeeper, 6, {} } }, 100, "p",
            36 },
        { "a first-claim job too large ends the first two lists, the others still spend",
            { { "x", { 0, 1 }, false, 0, 3, {} }, { "c", { 0, 0 }, true, 0, 3, { 0 } },
                { "big", { 0, 0 }, true, AppendKeeper, 8, {} }, { "small", { 0, 2 }, true, AppendKeeper, 3, {} } },
            100, "c", 92 },
        { "the others: a job too large is skipped, the next one kept",
            { { "big", { 0, 0 }, false, 0, 8, {} }, { "small", { 0, 1 }, false, 0, 3, {} } }, 100, "small", 92 },
        { "an unchanged input of a changed node, through a pass-through, before the others",
            { { "x", { 0, 2 }, false, 0, 6, {} }, { "p", { 0, 3 }, false, Bypassed, 0, { 0 } },
                { "y", { 0, 0 }, true, 0, 6, { 1 } } },
            100, "x", 36 },
        { "a pass-through without a first input job forwards to its second input's",
            { { "z", { 0, 5 }, false, 0, 3, {} }, { "w", { 0, 1 }, false, 0, 6, {} },
                { "p", { 0, 0 }, false, Bypassed, 0, { Open, 0 } } },
            68, "z", 60 },
        { "a pass-through with one open input forwards to nothing",
            { { "p", { 0, 0 }, false, Bypassed, 5, { Open } }, { "w", { 0, 1 }, false, 0, 5, {} } }, 40, "w", 8 },
        { "a job kept already is not charged again",
            { { "k", { 0, 0 }, false, Kept, 5, {} }, { "w", { 0, 1 }, false, 0, 6, {} } }, 100, "k w", 36 },
        { "a job served from its cache is charged its node's cache", { { "s", { 0, 0 }, false, Cached, 9, {} } }, 100,
            "s", 100 },
        { "nothing fits", { { "a", { 0, 0 }, true, AppendKeeper, 7, {} }, { "b", { 0, 1 }, false, 0, 7, {} } }, 100, "",
            100 },
        // Groups and weights past 15 and 16 bits, whose low bits alone would rank them first.
        { "a group past 15 bits ranks after a lower group",
            { { "far", { 32768, 1 }, false, 0, 6, {} }, { "near", { 3, 1 }, false, 0, 6, {} } }, 100, "near", 36 },
        { "a weight past 16 bits ranks after a lighter one",
            { { "deep", { 0, 65534 }, false, 0, 6, {} }, { "shallow", { 0, 3 }, false, 0, 6, {} } }, 100, "shallow",
            36 },
        // The same pairs the other way round: the entry that does not pack comes before or after one that does.
        { "a group past 15 bits ranks after a lower group, the other way round",
            { { "near", { 3, 1 }, false, 0, 6, {} }, { "far", { 32768, 1 }, false, 0, 6, {} } }, 100, "near", 36 },
        { "a weight past 16 bits ranks after a lighter one, the other way round",
            { { "shallow", { 0, 3 }, false, 0, 6, {} }, { "deep", { 0, 65534 }, false, 0, 6, {} } }, 100, "shallow",
            36 },
    };
    // One scratch for every case, as the back end keeps one from frame to frame: nothing of the last case's
    // lists (whose jobs are gone) may reach the next.
    EngineDagScheduleScratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case and destroyed at the end of the pass, while the scratch lives on
        // with whatever it holds about those jobs.
        JobGraph graph(c.nodes);
        // The secondary budget would have room for these jobs, so its unchanged 1000 shows that a
        // job turned away by the primary one is not charged there.
        EngineScheduleBudget budget { c.primary, 1000 };
        scheduleDag(graph.g.doc, Update, graph.order, budget, scratch);
        EXPECT_EQ(graph.kept(c.nodes), c.kept);
        EXPECT_EQ(budget.primary, c.primaryLeft);
        EXPECT_EQ(budget.secondary, 1000u) << "jobs never touch the secondary budget";
    }
}

namespace {

// Nodes holding caches of real pool surfaces: resident ones, or evicted to a RAM copy.
class EngineDagSchedulerCacheTest : public PaintEngine::Test::SurfaceTest
{
protected:
    // The base fixture is set up first, before this class prepares anything of its own.
    void SetUp() override
    {
        PaintEngine::Test::SurfaceTest::SetUp();
        EngineObjectContext context;
        g.owner.registerInto(context); // under the document, where the scheduler's walk finds it
    }
    void TearDown() override
    {
        // The nodes hold caches made of the base fixture's surfaces, so they go before that
        // fixture is torn down.
        nodes.clear();
        PaintEngine::Test::SurfaceTest::TearDown();
    }
    // Returns a reference that stays good when more nodes are added: the vector may move its
    // pointers, but the nodes themselves are on the heap.
    TestNode& cachedNode(bool inVideoMemory, Rank rank)
    {
        // The seed follows the number of nodes, so caches made in one test get different pixels.
        const std::vector<uint8_t> pixels = noise(64 * 64 * 4, uint32_t(nodes.size()) + 1);
        EngineSurfaceRef s = surfaceWith(64, 64, GL_RGBA8, pixels.data());
        if (!inVideoMemory) {
            // The eviction is settled before the surface becomes a cache, so the scheduler finds
            // the cache off video memory from the start.
            s->evict();
            settle(s.get());
        }
        nodes.push_back(g.node());
        g.settle();
        nodes.back()->setCache(EngineTiledSurface(s.get()));
        nodes.back()->setFlattenRank(rank.first, rank.second);
        return *nodes.back();
    }

    TestGraph g;
    std::vector<std::unique_ptr<TestNode>> nodes;
};

} // namespace

TEST_F(EngineDagSchedulerCacheTest, AnIdleCacheFitsThePrimaryBudgetOrOffVideoMemoryTheSecondaryOrIsDropped)
{
    struct Case
    {
        const char* what;
        bool inVideoMemory;
        // 0 makes the budget exactly as large as the cache, which must still fit, and -1 makes it
        // one byte too small.
        int64_t primaryOffset; // from the cache's size
        int64_t secondaryOffset;
        bool keeps;
        bool chargesPrimary;
        bool chargesSecondary;
    };
    const std::vector<Case> cases = {
        { "in video memory, fits the primary budget", true, 0, 0, true, true, false },
        { "in video memory, too large for the primary budget", true, -1, 1000, false, false, false },
        { "off video memory, fits the primary budget", false, 0, 0, true, true, false },
        { "off video memory, fits the secondary budget only", false, -1, 0, true, false, true },
        { "off video memory, fits neither", false, -1, -1, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestNode& node = cachedNode(c.inVideoMemory, { 0, 0 });
        ASSERT_EQ(node.cache()->isOffGpu(), !c.inVideoMemory);
        const uint64_t size = node.cachedBytes();
        // A size of 0 would turn the offset -1 into a huge unsigned budget below, and the case
        // would then pass or fail for the wrong reason.
        ASSERT_GT(size, 0u);
        const uint64_t primary = uint64_t(int64_t(size) + c.primaryOffset);
        const uint64_t secondary = uint64_t(int64_t(size) + c.secondaryOffset);
        EngineScheduleBudget budget { primary, secondary };
        // With no jobs in the list, whatever is charged comes from the idle cache that the
        // scheduler finds under the document.
        scheduleDag(g.doc, Update, {}, budget);
        // The second case has 1000 bytes more than needed in the secondary budget and still loses
        // the cache, because a cache in video memory is weighed against the primary budget alone.
        EXPECT_EQ(node.hasCache(), c.keeps);
        EXPECT_EQ(budget.primary, c.chargesPrimary ? primary - size : primary);
        EXPECT_EQ(budget.secondary, c.chargesSecondary ? secondary - size : secondary);
        // Removes the node, so that the next case schedules its own cache and nothing else.
        nodes.clear();
    }
}

TEST_F(EngineDagSchedulerCacheTest, IdleCachesAndJobsShareThePrimaryBudgetInRankOrder)
{
    // Both have the same size and the budget has room for one, so rank alone decides. Running it
    // both ways shows that neither idle caches nor jobs are served first as a class.
    for (const bool idleFirst : { true, false }) {
        SCOPED_TRACE(idleFirst ? "the idle cache ranks first" : "the job ranks first");
        TestNode& idle = cachedNode(true, { 0, idleFirst ? 0 : 1 });
        const uint64_t size = idle.cachedBytes();
        nodes.push_back(g.node());
        g.settle();
        TestNode& rendering = *nodes.back();
        rendering.setFlattenRank(0, idleFirst ? 1 : 0);
        EngineDagFrameJobs jobs(1);
        std::vector<EngineDagNodeContext*> order { &jobs.frameContext(rendering) };
        // 64 x 64 RGBA8, as large as the idle cache.
        order[0]->outputFormat = OglUtils::OglFormatInfo { GL_UNSIGNED_BYTE, 4, 0 };
        // 2^6 x 2^6 texels of 4 bytes make 16384 bytes, matching the size asserted for the cache
        // on the next line.
        order[0]->sizeLog2 = { 6, 6 };
        ASSERT_EQ(size, 64u * 64 * 4);
        EngineScheduleBudget budget { size, 0 };
        scheduleDag(g.doc, Update, order, budget);
        EXPECT_EQ(idle.hasCache(), idleFirst);
        // The loser fares differently by kind: an idle cache is dropped at once, while a job just
        // goes without the Kept flag.
        EXPECT_EQ((order[0]->flags & Kept) != 0, !idleFirst);
        EXPECT_EQ(budget.primary, 0u);
        // The jobs go before the nodes they were made for.
        jobs.clear();
        nodes.clear();
    }
}

// Depth 2 goes first and covers the ten jobs n0, n4 up to n36. The five places left go to the tied
// jobs from the end: n39, n38, n37, n35 and n34. The list is long so that a sort that keeps ties
// in place for short inputs alone would be noticed.
TEST(EngineDagScheduler, TiedRanksKeepTheLaterJobsFirstInALongList)
{
    // 40 jobs of 64 bytes, every fourth at depth 2, the others tied (depth 1 ranks with depth 32); room for 15.
    std::vector<NodeSpec> specs;
    // The specs hold plain pointers into these strings. All names are added before the first
    // c_str() is taken, because growth of the vector could move the strings and leave the pointers
    // dangling.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("n" + std::to_string(i));
    }
    for (int i = 0; i < 40; ++i) {
        const Rank rank = i % 4 == 0 ? Rank(0, 2) : Rank(0, i % 4 == 1 ? 32 : 1);
        specs.push_back({ names[std::size_t(i)].c_str(), rank, false, 0, 6, {} });
    }
    for (const bool reused : { false, true }) {
        SCOPED_TRACE(reused ? "a scratch used before" : "a new scratch");
        EngineDagScheduleScratch scratch;
        // The earlier graph has room for all 40 jobs and is destroyed at the end of this block, so
        // the scratch arrives full of entries for jobs that no longer exist.
        if (reused) {
            JobGraph before(specs);
            EngineScheduleBudget budget { 64 * 40, 0 };
            scheduleDag(before.g.doc, Update, before.order, budget, scratch);
        }
        JobGraph graph(specs);
        // 64 x 15 = 960 bytes, used up exactly by the fifteen jobs, so the budget must end at 0.
        EngineScheduleBudget budget { 64 * 15, 0 };
        scheduleDag(graph.g.doc, Update, graph.order, budget, scratch);
        EXPECT_EQ(graph.kept(specs), "n0 n4 n8 n12 n16 n20 n24 n28 n32 n34 n35 n36 n37 n38 n39");
        EXPECT_EQ(budget.primary, 0u);
    }
}

// Raising the budget by one job at a time reveals the order of service: first "c", then "a", then
// "b". The ranks come from scheduleDag itself, since the test forgets the preset ones.
TEST(EngineDagScheduler, RanksTheNodesOfItsJobsFirst)
{
    // a <- b <- c, nothing ranked yet: c (depth 0), then a (depth 2), then b (depth 1).
    const std::vector<NodeSpec> specs { { "a", { 0, 0 }, false, 0, 6, {} }, { "b", { 0, 0 }, false, 0, 6, { 0 } },
        { "c", { 0, 0 }, false, 0, 6, { 1 } } };
    for (const auto& [primary, kept] :
        std::vector<std::pair<uint64_t, std::string>> { { 64, "c" }, { 128, "a c" }, { 192, "a b c" } }) {
        JobGraph graph(specs);
        for (const auto& n : graph.nodes) {
            // Undoes the placeholder ranks of the specs. Left in place, they would be taken as
            // final and all three nodes would tie at depth 0.
            resetRank(*n);
        }
        EngineScheduleBudget budget { primary, 0 };
        scheduleDag(graph.g.doc, Update, graph.order, budget);
        EXPECT_EQ(graph.kept(specs), kept);
        EXPECT_EQ(rankOf(*graph.nodes[0]), Rank(-1, 2));
        EXPECT_EQ(rankOf(*graph.nodes[2]), Rank(-1, 0));
        EXPECT_EQ(budget.primary, 0u);
    }
}

TEST(EngineDagScheduler, ASecondFrameOverTheSameJobsFollowsWhatChangedInBetween)
{
    // Room for one of three 64-byte jobs. The first frame keeps "a", the best ranked; the second frame, over the
    // same jobs and the same scratch, must rank what the nodes hold by then.
    const std::vector<NodeSpec> specs { { "a", { 0, 0 }, false, 0, 6, {} }, { "b", { 0, 1 }, false, 0, 6, {} },
        { "c", { 0, 2 }, false, 0, 6, {} } };
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing and work on the
        // graph they are given.
        void (*change)(JobGraph&);
        const char* kept;
    };
    const std::vector<Case> cases = {
        { "nothing changed", [](JobGraph&) {}, "a" },
        { "the ranks changed",
            [](JobGraph& g) {
                g.nodes[0]->setFlattenRank(0, 1);
                g.nodes[1]->setFlattenRank(0, 0);
            },
            "b" },
        { "only a weight changed (depth 2 now before depth 1)", [](JobGraph& g) { g.nodes[0]->setFlattenRank(0, 1); },
            "c" },
        { "the first job is gone from the list", [](JobGraph& g) { g.order.erase(g.order.begin()); }, "c" },
        { "the jobs came in another order, with ties", // depth 1 ties with depth 32: the later job first
            [](JobGraph& g) {
                g.nodes[0]->setFlattenRank(0, 32);
                g.nodes[1]->setFlattenRank(0, 1);
                g.nodes[2]->setFlattenRank(0, 1);
                // The list is now a, c, b with all three tied, so the last one, "b", goes first.
                std::swap(g.order[1], g.order[2]);
            },
            "b" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobGraph graph(specs);
        // Shared by the two frames of a case but new for the next case, so a wrong result points
        // to the change made between those two frames.
        EngineDagScheduleScratch scratch;
        EngineScheduleBudget first { 64, 0 };
        scheduleDag(graph.g.doc, Update, graph.order, first, scratch);
        ASSERT_EQ(graph.kept(specs), "a");
        for (EngineDagNodeContext* job : graph.order) {
            // A job that is already kept is not charged again, so leaving the flag on would hide
            // what the second frame decides.
            job->flags &= ~Kept;
        }
        c.change(graph);
        EngineScheduleBudget second { 64, 0 };
        scheduleDag(graph.g.doc, Update, graph.order, second, scratch);
        std::string kept; // by node, whatever the jobs' order now
        for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
            // Goes through the nodes and not the job list, since one case removes a job from the
            // list and another reorders it.
            if ((graph.nodes[i]->job()->flags & Kept) != 0) {
                kept += specs[i].name;
            }
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(second.primary, 0u);
    }
}
