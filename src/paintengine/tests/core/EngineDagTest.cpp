/*
 * Tests how change and teardown travel through the node graph that plans tile rendering. A node
 * collects invalidation in a mask joined with bitwise AND, where -1 is clean and 0 is everything.
 * Evaluating a pending node decides whether its cache survives and hands a mask on to its readers,
 * passing through bridges, which link pins without being nodes. Most tests build a graph, call
 * settle() to drop the invalidation that building it caused, make one change and then look at
 * masks, link counts and caches. The last ones cover inputs, output formats, channel filtering and
 * the pins that job creation reads.
 */
#include "paintengine/src/core/EngineDagDirtyBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/tests/support/EngineTestDoubles.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::PaintEngine::Testing;

namespace {

// Stands in for an output that reads the graph: a link that counts how often it is marked dirty.
// It disconnects in its own destructor, since once that body has finished a virtual call to
// markDirty() would no longer reach this class.
class Sink : public EngineDagDirtyBase
{
public:
    ~Sink() override { connect(nullptr); }
    void markDirty() override { ++dirty; }
    int dirty = 0;
};

using Graph = TestGraph;

EngineTiledSurface someCache()
{
    // A layout without surfaces: enough for the bookkeeping of caches.
    return EngineTiledSurface(nullptr, 2, OglUtils::OglTextureDesc {});
}

} // namespace

TEST(EngineDag, ANewNodeIsPendingWithEverythingInvalidAndJoinsItsOwnerAtTheTail)
{
    Graph g;
    auto a = g.node();
    auto b = g.node();
    EXPECT_EQ(a->invalidation(), 0);
    EXPECT_TRUE(a->isPending());
    EXPECT_EQ(a->contentMask(), 0);
    EXPECT_EQ(a->orderMark(), -1);
    EXPECT_EQ(a->flattenDepth(), -1);
    // The owner lists nodes in creation order, so the first one made stays at the front and the
    // latest is at the back.
    EXPECT_EQ(&g.owner.nodes().front(), a.get());
    EXPECT_EQ(&g.owner.nodes().back(), b.get());
    g.settle();
    EXPECT_EQ(a->invalidation(), -1);
    EXPECT_FALSE(a->isPending());
    // -1 on a clean node leaves it clean and unlisted; on a pending node it keeps the mask.
    EXPECT_EQ(a->setFlags(-1), -1);
    EXPECT_FALSE(a->isPending());
    // Masks combine with AND: on a clean node -1 & 4 gives 4, and a further -1 changes nothing
    // because it has all bits set.
    EXPECT_EQ(a->setFlags(4), 4);
    EXPECT_EQ(a->setFlags(-1), 4);
    EXPECT_EQ(a->setFlags(2), 0); // 4 then 2: nothing survives
    // Three calls have changed the mask of a, yet it is listed once; b has stayed clean since
    // settle().
    EXPECT_EQ(g.pendingCount(), 1u);
    // Evaluated but still listed until the pass ends: a new invalidation does not list it twice.
    a->evaluate(1);
    EXPECT_TRUE(a->isPending());
    EXPECT_EQ(a->setFlags(0), 0);
    EXPECT_EQ(g.pendingCount(), 1u);
}

TEST(EngineDag, ConnectingTellsTheLinkOnceAndKeepsReadersNewestFirst)
{
    Graph g;
    auto up = g.node();
    auto down = g.node();
    g.settle();
    // Ranks other than -1 are planted so that a reset by a later connect shows up.
    up->setFlattenRank(0, 3);
    down->setFlattenRank(0, 4);

    EngineDagBridge idle; // leads to no node
    EngineDagLink plain;
    plain.connect(idle.asPin());
    EXPECT_EQ(idle.linkCount(), 1u);
    down->input(0).connect(idle.asPin()); // no node behind: no invalidation, no rank reset
    EXPECT_EQ(down->invalidation(), -1);
    EXPECT_EQ(down->flattenDepth(), 4);
    // The bridge now has two readers, plain and the input of down, so there is no sole one to
    // return.
    EXPECT_EQ(idle.soleReader(), nullptr);

    down->input(0).connect(up.get());
    EXPECT_EQ(down->invalidation(), 0); // told once while still reading the old pin
    // Gaining a reader resets the rank of the node being read, so the 3 set above is gone.
    EXPECT_EQ(up->flattenDepth(), -1);
    // Re-pointing took the input of down off the bridge; plain is the reader that remains.
    EXPECT_EQ(idle.linkCount(), 1u);
    g.settle();
    up->setFlattenRank(0, 3);
    down->input(0).connect(up.get()); // the same pin: nothing
    EXPECT_EQ(down->invalidation(), -1);
    EXPECT_EQ(up->flattenDepth(), 3);

    EngineDagLink second;
    second.connect(up.get());
    std::vector<EngineDagLink*> readers;
    up->forEachLink([&](EngineDagLink& l) { readers.push_back(&l); });
    // A new link goes in front of the older ones, so code walking the readers must not expect
    // connection order.
    EXPECT_EQ(readers, (std::vector<EngineDagLink*> { &second, &down->input(0) }));
    EXPECT_EQ(up->linkCount(), 2u);
    EXPECT_EQ(upstreamNode(down->input(0)), up.get());
    EXPECT_EQ(upstreamNode(plain), nullptr);
}

TEST(EngineDag, EnqueueingHandsTheNodeItsRenderContext)
{
    Graph g;
    auto n = g.node();
    EngineDagFrameJobs jobs(1);
    EngineRenderJob* job = &jobs.frameContext(*n);
    // Copies the context it is given instead of creating a renderer, so the test can look at what
    // enqueueRenderers() filled in.
    struct Recording : TestNode
    {
        using TestNode::TestNode;
        void createTileRenderer(EngineNodeRenderContext& context) override { seen = context; }
        EngineNodeRenderContext seen;
    } r(&g.owner, 0);
    r.setJob(job);
    // These pointers are borrowed addresses of unrelated objects, good for comparing identity
    // here. Dereferencing them as their claimed types would be undefined behaviour.
    auto* renderContext = reinterpret_cast<EngineRenderContext*>(&g);
    auto* queue = reinterpret_cast<EngineTileRendererQueue*>(&g.owner);
    r.enqueueRenderers(*renderContext, *queue);
    EXPECT_EQ(r.seen.renderContext, renderContext);
    EXPECT_EQ(r.seen.queue, queue);
    EXPECT_EQ(r.seen.job, job);
    // Without the third argument the pool in the context is null.
    EXPECT_EQ(r.seen.surfacePool, nullptr);
    // A frame hands the pool its renderers take new output tiles from.
    auto* pool = reinterpret_cast<EngineSurfacePool*>(&g.owner);
    r.enqueueRenderers(*renderContext, *queue, pool);
    EXPECT_EQ(r.seen.surfacePool, pool);
    EXPECT_EQ(r.seen.job, job);
}

TEST(EngineDag, EvaluationKeepsOrDropsTheCacheByTraitsAndPropagatesPartialOrFull)
{
    struct Case
    {
        // Printed through SCOPED_TRACE, so a failure names the row it came from.
        const char* name;
        uint32_t traits;
        int32_t contentMask; // before
        int32_t mask; // pending
        bool cacheKept;
        // Mask the reader ends up with. An appended change (2) reaches it as partial (4), and a
        // partial change on a node with content mask 0 reaches it as full (0).
        int32_t downstream;
    };
    // Trait 8 keeps the cache on a partial change and 64 on an appended one; neither helps on a
    // full change. The last row is full as well, because 4 & 2 is 0.
    const Case cases[] = {
        { "partial, kind keeps partial", 8, -1, 4, true, 4 },
        { "partial, kind does not", 0, -1, 4, false, 4 },
        { "partial on a node never rendered", 8, 0, 4, true, 0 },
        { "appended, kind keeps appends", 64, -1, 2, true, 4 },
        { "appended, kind keeps partial only", 8, -1, 2, false, 4 },
        { "full", 8 | 64, -1, 0, false, 0 },
        { "4 and 2 together", 8 | 64, -1, 4 & 2, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g;
        auto up = g.node(c.traits);
        auto down = g.node();
        Sink sink;
        down->input(0).connect(up.get());
        sink.connect(up.get());
        g.settle();
        up->setContentMask(c.contentMask);
        up->setCache(someCache());
        EXPECT_EQ(g.owner.cachedNodeCount(), 1u);
        up->dirtyTiles().reset({ 1, 1, 16, 16 });
        // Clears what building the graph may have counted, so the check below sees the marks from
        // this one invalidation and evaluation.
        sink.dirty = 0;
        up->setFlags(c.mask);
        up->evaluate(5);
        EXPECT_EQ(up->lastUpdate(), 5u);
        EXPECT_EQ(up->hasCache(), c.cacheKept);
        EXPECT_EQ(g.owner.cachedNodeCount(), c.cacheKept ? 1u : 0u);
        // The document keeps its own total of cached nodes below it, which must move together with
        // the owner's count when a cache is dropped.
        EXPECT_EQ(g.doc.cachedNodesBelow(), c.cacheKept ? 1u : 0u);
        EXPECT_EQ(down->invalidation(), c.downstream);
        EXPECT_EQ(sink.dirty, 1);
        // Dirty rectangles and content mask must agree after evaluation: no rectangles exactly
        // when the mask is 0.
        EXPECT_EQ(up->dirtyTiles().rects().empty(), up->contentMask() == 0);
    }
}

TEST(EngineDag, AnUnusedInputGetsNothingButStaysAReader)
{
    Graph g;
    auto up = g.node();
    auto down = g.node();
    // Declares input 1 unused before it is connected. The link still counts as a reader of up, but
    // evaluating up leaves down clean.
    down->unusedInput = 1;
    down->input(1).connect(up.get());
    g.settle();
    up->setFlags(0);
    up->evaluate(1);
    EXPECT_EQ(down->invalidation(), -1);
    EXPECT_EQ(up->linkCount(), 1u);
}

TEST(EngineDag, ChangesTravelThroughBridgesOncePerPath)
{
    Graph g;
    auto up = g.node();
    // The shape is up, a, b, then a fork into c1, read by s1, and c2, read by s2 and by down.
    EngineDagBridge a, b, c1, c2;
    a.asLink()->connect(up.get());
    b.asLink()->connect(a.asPin());
    c1.asLink()->connect(b.asPin()); // b fans out
    c2.asLink()->connect(b.asPin());
    Sink s1, s2;
    s1.connect(c1.asPin());
    s2.connect(c2.asPin());
    auto down = g.node();
    down->input(0).connect(c2.asPin());
    g.settle();
    EXPECT_EQ(upstreamNode(down->input(0)), up.get());
    s1.dirty = s2.dirty = 0;
    up->setFlags(0);
    up->evaluate(1);
    EXPECT_EQ(s1.dirty, 1);
    EXPECT_EQ(s2.dirty, 1);
    EXPECT_EQ(down->invalidation(), 0);
    std::vector<EngineDagLink*> consumers;
    // Returning false for a bridge lets the walk go on to that bridge's own readers; returning
    // true takes the link as a consumer. That leaves s1, s2 and the input of down.
    forEachConsumer(*up, [&](EngineDagLink& l) {
        if (l.linkKind() == EngineDagLink::LinkKind::Bridge) {
            return false;
        }
        consumers.push_back(&l);
        return true;
    });
    EXPECT_EQ(consumers.size(), 3u);
}

TEST(EngineDag, DestroyingANodeBehindThreeBridgesMarksTheOutputAndCutsOnlyTheFirstBridge)
{
    Graph g;
    auto up = g.node();
    EngineDagBridge b1, b2, b3;
    b1.asLink()->connect(up.get());
    b2.asLink()->connect(b1.asPin());
    b3.asLink()->connect(b2.asPin());
    Sink out;
    out.connect(b3.asPin());
    out.dirty = 0;
    up.reset();
    // At least one mark is required, not an exact number, so teardown may notify the output more
    // than once.
    EXPECT_GE(out.dirty, 1);
    EXPECT_EQ(b1.asLink()->pin(), nullptr);
    // The later bridges keep their pins, so the chain stays whole behind b1 and would work again
    // once b1 is connected to another node.
    EXPECT_EQ(b2.asLink()->pin(), b1.asPin());
    EXPECT_EQ(b3.asLink()->pin(), b2.asPin());
    EXPECT_EQ(out.pin(), b3.asPin());
    EXPECT_EQ(g.owner.nodes().size(), 0u);
}

TEST(EngineDag, DestroyingANodeInvalidatesTheNodesThatReadIt)
{
    Graph g;
    auto up = g.node();
    auto down = g.node();
    down->input(0).connect(up.get());
    g.settle();
    up.reset();
    // Losing the source counts as a full invalidation, and the input is left with a null pin, not
    // a dangling one.
    EXPECT_EQ(down->invalidation(), 0);
    EXPECT_EQ(down->input(0).pin(), nullptr);
    // The reader can still be re-pointed and destroyed afterwards.
    auto other = g.node();
    down->input(0).connect(other.get());
    down.reset();
    // Destroying the reader takes its link off the node it read.
    EXPECT_EQ(other->linkCount(), 0u);
}

TEST(EngineDag, InputsGrowWithoutMovingAndTruncateDisconnects)
{
    Graph g;
    auto up = g.node();
    auto n = g.node();
    // Asking for index 5 raises the count to 6 but creates that one input; 0 to 4 stay null until
    // asked for.
    EngineDagNodeInput& five = n->input(5);
    EXPECT_EQ(n->inputCount(), 6u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(n->existingInput(i), nullptr) << i;
    }
    EXPECT_EQ(five.index(), 5u);
    EXPECT_EQ(five.node(), n.get());
    EngineDagNodeInput& zero = n->input(0);
    // Growing to 41 inputs must not move the existing ones, because links and callers hold their
    // addresses.
    n->input(40);
    EXPECT_EQ(&n->input(5), &five);
    EXPECT_EQ(&n->input(0), &zero);
    five.connect(up.get());
    // Truncating to more than the current count changes nothing.
    n->truncateInputs(100);
    EXPECT_EQ(n->inputCount(), 41u);
    // Drops indices 5 to 40, which also removes the reader that up had at index 5.
    n->truncateInputs(5);
    EXPECT_EQ(n->inputCount(), 5u);
    EXPECT_EQ(up->linkCount(), 0u);
    EXPECT_FALSE(n->hasInput2Node());
    n->input(2).connect(up.get());
    EXPECT_TRUE(n->hasInput2Node());
}

TEST(EngineDag, OutputFormatFollowsTheChannelsFormat)
{
    Graph g;
    // Pairs of channel bit and format value. The value 42 is unknown on purpose and gets the same
    // result as a channel missing from the list: two unsigned shorts.
    const EngineChannelFormat channels[] = { { 0x1, 0 }, { 0x2, 5 }, { 0x4, 8 }, { 0x8, 42 } };
    struct Case
    {
        uint32_t channel;
        GLenum type;
        uint32_t count;
        uint8_t flags;
    };
    const Case cases[] = {
        { 0x1, GL_UNSIGNED_BYTE, 4, OglUtils::OglFormatInfo::Srgb }, { 0x2, GL_HALF_FLOAT, 2, 0 },
        { 0x4, GL_FLOAT, 4, 0 }, { 0x8, GL_UNSIGNED_SHORT, 2, 0 }, // unknown format value
        { 0x10, GL_UNSIGNED_SHORT, 2, 0 }, // not in the list
        { 0, GL_UNSIGNED_SHORT, 2, 0 }, // all channels
    };
    for (const Case& c : cases) {
        auto n = g.node(0, c.channel);
        // Flags start with all bits set, so the checks can tell that the low three are rewritten
        // and the upper five are left alone.
        OglUtils::OglFormatInfo f { GL_FLOAT, 4, 0xFF };
        n->outputFormat(f, channels, 4);
        EXPECT_EQ(f.type, c.type) << c.channel;
        EXPECT_EQ(f.count, c.count) << c.channel;
        EXPECT_EQ(f.flags & 7, c.flags) << c.channel;
        EXPECT_EQ(f.flags & 0xF8, 0xF8);
    }
}

TEST(EngineDag, InvalidateChannelsOnlyTouchesMatchingNodes)
{
    Graph g;
    auto all = g.node(0, 0);
    auto red = g.node(0, 0x1);
    auto green = g.node(0, 0x2);
    g.settle();
    // Sends mask 4 to channel 0x1. A node whose channel is 0 stands for all channels and is hit
    // too, while 0x2 is not.
    g.owner.invalidateNodes({ 4, 0x1 });
    EXPECT_EQ(all->invalidation(), 4);
    EXPECT_EQ(red->invalidation(), 4);
    EXPECT_EQ(green->invalidation(), -1);
    EXPECT_FALSE(green->isPending());
    // Discarding returns pending nodes to clean without evaluating them.
    g.doc.discardPendingNodes();
    EXPECT_EQ(all->invalidation(), -1);
    EXPECT_FALSE(all->isPending());
}

// Job creation reads the pins of the first inputs from a copy on the node: the copy must follow every way an
// input is re-pointed, or a frame would plan against a graph that is no longer there.
TEST(EngineDag, TheNodesCopyOfItsInputPinsFollowsEveryRePointing)
{
    Graph g;
    auto a = g.node();
    auto b = g.node();
    auto n = g.node();
    EngineDagBridge bridge;
    bridge.asLink()->connect(a.get());
    struct Step
    {
        const char* what;
        std::function<void()> act;
    };
    // The steps build on each other and run in this order on the same graph. For example, input 0
    // moves from a to b, so destroying b later empties both input 0 and input 2.
    const std::vector<Step> steps = {
        { "connected to nodes, a bridge and past the copied inputs",
            [&] {
                n->input(0).connect(a.get());
                n->input(1).connect(bridge.asPin());
                n->input(2).connect(b.get());
                n->input(4).connect(a.get());
            } },
        { "re-pointed", [&] { n->input(0).connect(b.get()); } },
        { "disconnected", [&] { n->input(1).connect(nullptr); } },
        { "the node read goes away", [&] { b.reset(); } },
        { "reconnected after the teardown", [&] { n->input(2).connect(bridge.asPin()); } },
        { "inputs truncated", [&] { n->truncateInputs(2); } },
        { "an input made again", [&] { n->input(3); } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Runs to index 5, which no step creates, so indices past the end must give null as well.
        for (uint32_t i = 0; i < 6; ++i) {
            EngineDagNodeInput* in = n->existingInput(i);
            EXPECT_EQ(n->inputPin(i), in ? in->pin() : nullptr) << "input " << i;
        }
        // A job made now reads the nodes the inputs lead to.
        EngineDagNodeContext job(*n, 1);
        // Stops the test on a mismatch, since the loop below indexes the job's inputs by the
        // node's count.
        ASSERT_EQ(job.inputs().size(), n->inputCount());
        for (uint32_t i = 0; i < n->inputCount(); ++i) {
            EngineDagNodeInput* in = n->existingInput(i);
            // The job holds the node behind a bridge, whereas the copied pin is the bridge's own:
            // input 1 after the first step has the bridge as pin and a as node.
            EXPECT_EQ(job.inputs()[i].node, in ? upstreamNode(*in) : nullptr) << "input " << i;
        }
    }
    EXPECT_EQ(n->inputPin(0), nullptr) << "input 0 lost its node with the teardown";
    EXPECT_EQ(n->inputPin(1), nullptr);
}
