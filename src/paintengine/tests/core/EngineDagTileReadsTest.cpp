// Read counts of output tiles during a frame, and the modified rectangles jobs pass downstream. Real pool
// surfaces on the test GL context, so that what happens to a tile is seen in the pool's lists.

#include "paintengine/src/core/EngineDagBridge.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/SurfaceFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Test::SurfaceTest;
using Testing::TestGraph;
using Testing::TestNode;

// Texture sets of 2048 x 2048: 2 x 2 tiles of 1024.
constexpr EngineDagTextureSetInfo kTwoByTwo { 11, 11, nullptr, 0 };

// The graph, its nodes' caches and the pool lists are checked together, without running a
// renderer: tests plan a frame, call the job methods by hand and look at what happened to the
// tiles. GoogleTest builds a new fixture for every test, so graph and jobs start empty each time.
class EngineDagTileReadsTest : public SurfaceTest
{
protected:
    // Surfaces are only 16 x 16 although the tiled caches below declare 2048 x 2048. The tests
    // look at references and pool lists, not at texels, so small surfaces keep the GL work low.
    EngineSurfaceRef tileSurface()
    {
        EngineSurfaceRef s = pool->createSurface();
        s->resetWithFormat({ 16, 16, 0, GL_RGBA8 }, { 0, 0 }, { 16, 16 }, false);
        return s;
    }
    // A 2 x 2 tiled cache with a resident surface in every slot.
    void giveFullCache(EngineDagNodeBase& node)
    {
        // A local tiled surface is filled first and then handed to the node. Its own references
        // end with this function, which leaves one reference per tile, the cache's; the reference
        // counts expected further down rely on that.
        EngineTiledSurface out(pool.get(), kTileGridMode, { 2048, 2048, 0, GL_RGBA8 });
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                out.tileAt(x, y) = tileSurface();
        node.setCache(out);
        node.setContentMask(-1); // rendered: the cache is up to date
    }
    int listOfTile(EngineDagNodeBase& node, int32_t x, int32_t y)
    {
        // Dereferences both the cache and the tile, so call it only while the node has a cache
        // with a surface in that slot.
        return pool->listOf(node.cache()->tileAt(x, y).get());
    }
    // Jobs for the requested nodes and everything they read, linked to their inputs.
    std::vector<EngineDagNodeContext*> plan(std::vector<EngineDagNodeBase*> requested)
    {
        // Planning is done for its side effect: afterwards each planned node's job() gives its
        // context in the fixture's jobs. The returned order can be ignored.
        std::vector<EngineDagNodeContext*> order;
        orderJobsUpstream(requested, jobs, order);
        return order;
    }

    // Declared before the jobs, so it is destroyed after them: contexts refer to nodes and must
    // not outlive the graph.
    TestGraph g;
    EngineDagFrameJobs jobs { 1, kTwoByTwo };
};

// Two counters are followed here: one per tile, lowered by tileConsumed, and one for the whole
// output, lowered by releaseRead. The first lets a single tile go early, the second settles
// whatever is left.
TEST_F(EngineDagTileReadsTest, ATileGoesWhenItsLastReaderReadItAndTheRestWhenTheLastReadEnds)
{
    // Both runs take the same steps; the Kept flag alone decides whether a finished tile is
    // dropped from the cache or moved to the pool's Retained list.
    for (const bool kept : { false, true }) {
        SCOPED_TRACE(kept ? "kept" : "not kept");
        jobs.clear();
        auto producer = g.node(0x18);
        auto first = g.node(0x18);
        auto second = g.node(0x18);
        first->input(0).connect(producer.get());
        second->input(0).connect(producer.get());
        g.settle();
        giveFullCache(*producer);
        // With mask 4 the job is not served from its cache, yet the cache stays on the node. That
        // gives the counters real tiles to work on.
        producer->setContentMask(4); // a partial change: rendered again, into its cache
        plan({ first.get(), second.get() });
        EngineDagNodeContext& p = *producer->job();
        ASSERT_FALSE(p.servedFromCache());
        if (kept)
            p.flags |= EngineDagNodeContext::Kept;
        // Set by hand, because the plan knows only the two consumers. resetTileReads then copies
        // the total to each tile, so all four start at 3.
        p.readerCount = 3; // both consumers and one engine output
        p.resetTileReads();
        ASSERT_EQ(p.tileReads().size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(p.tileReads().data()[i], 3);

        // takeRead uses up the consumer's reservation and returns the producer's context. It
        // leaves the producer's readerCount alone, which is why three releaseRead calls are still
        // needed below.
        EXPECT_EQ(first->job()->takeRead(0), &p);
        EXPECT_EQ(second->job()->takeRead(0), &p);
        EXPECT_EQ(first->job()->takeRead(0), nullptr) << "one reservation per planned read";
        EXPECT_EQ(first->job()->takeRead(3), nullptr);

        // A raw pointer on purpose: a counted reference would keep the surface in use and the
        // count of 0 expected below could not be reached. The pool still owns the surface after
        // the cache lets go of it.
        EngineSurface* tile0 = producer->cache()->tileAt(0, 0).get();
        p.tileConsumed(0, 0);
        p.tileConsumed(0, 0);
        EXPECT_EQ(producer->cache()->tileAt(0, 0).get(), tile0) << "a third reader still needs it";
        EXPECT_EQ(pool->listOf(tile0), EngineSurfacePool::Recent);
        // The third read brings this tile from 3 to 0, the moment its fate is decided.
        p.tileConsumed(0, 0);
        if (kept) {
            EXPECT_EQ(producer->cache()->tileAt(0, 0).get(), tile0);
            EXPECT_EQ(pool->listOf(tile0), EngineSurfacePool::Retained);
        } else {
            EXPECT_FALSE(producer->cache()->tileAt(0, 0));
            EXPECT_EQ(tile0->refCount(), 0u);
        }
        EXPECT_EQ(listOfTile(*producer, 1, 0), EngineSurfacePool::Recent) << "other tiles are still counted";

        // At this point tile (0, 0) stands at 0 and the other three still at 3. Ending the last
        // whole read must clear those too, though nobody consumed them tile by tile.
        const uint64_t cachedBefore = g.owner.cachedNodeCount();
        p.releaseRead();
        p.releaseRead();
        EXPECT_TRUE(producer->hasCache()) << "one read is still planned";
        // readerCount goes 3, 2, 1 and now 0. Only this step settles the output: without Kept the
        // whole cache goes and the owner counts one cached node less.
        p.releaseRead();
        EXPECT_EQ(p.readerCount, 0u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(p.tileReads().data()[i], 0);
        if (kept) {
            ASSERT_TRUE(producer->hasCache());
            EXPECT_EQ(listOfTile(*producer, 1, 0), EngineSurfacePool::Retained) << "unread tiles stay as retained";
            EXPECT_EQ(listOfTile(*producer, 1, 1), EngineSurfacePool::Retained);
            EXPECT_EQ(g.owner.cachedNodeCount(), cachedBefore);
        } else {
            EXPECT_FALSE(producer->hasCache());
            EXPECT_EQ(g.owner.cachedNodeCount(), cachedBefore - 1);
        }
        // Drops the contexts while their nodes still exist; the node pointers are local to the
        // loop body and end right after this.
        jobs.clear();
    }
}

TEST_F(EngineDagTileReadsTest, RaisedReadCountsAllowThatManyReadsAndNoMore)
{
    auto producer = g.node(0x18);
    auto consumer = g.node(0x18);
    consumer->input(0).connect(producer.get());
    g.settle();
    plan({ consumer.get() });
    EngineDagNodeContext& p = *producer->job();
    EngineDagNodeContext& c = *consumer->job();
    p.readerCount = 1;
    p.resetTileReads();

    // Adds two reads to the one planned, in three places that must agree: the producer's
    // readerCount, the count of each tile and the consumer's reservations, all 1 + 2 = 3.
    c.raiseReadCount(0, 2);
    EXPECT_EQ(p.readerCount, 3u);
    EXPECT_EQ(p.tileReads().at(1, 1), 3);
    EXPECT_EQ(c.inputs()[0].reservations, 3);
    c.raiseReadCount(5, 2); // past the entries
    EXPECT_EQ(p.readerCount, 3u);
    // Exactly as many takes succeed as there are reservations; the fourth gets null.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.takeRead(0), &p) << "read " << i;
    EXPECT_EQ(c.takeRead(0), nullptr);
}

// A consumer that will not read its inputs gives its reservations back, and a producer that loses
// its last reader this way must free its output right then, since no later read would do it.
TEST_F(EngineDagTileReadsTest, ReturnedReservationsSettleTheirProducersAtOnce)
{
    struct Case
    {
        // Index of the first input whose reservations are returned; inputs before it keep theirs.
        // From 0 returns both, from 1 only input 1, from 2 none.
        uint32_t from;
        bool firstSettled; // input 0's producer, read by this consumer only
        uint32_t secondReaders; // input 1's producer, also read by another consumer
    };
    // Producer a starts with 1 reader and b with 2. From 0: a drops to 0 and loses its cache, b to
    // 1. From 1: a stays at 1, b drops to 1. From 2: both stay as they were.
    const Case cases[] = { { 0, true, 1 }, { 1, false, 1 }, { 2, false, 2 } };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.from);
        jobs.clear();
        auto a = g.node(0x18);
        auto b = g.node(0x18);
        auto consumer = g.node(0x18);
        auto other = g.node(0x18);
        consumer->input(0).connect(a.get());
        consumer->input(1).connect(b.get());
        other->input(0).connect(b.get());
        g.settle();
        // Only a gets a cache, so its disappearance is the visible sign that a was settled. Mask 4
        // again makes its job one that renders instead of serving the cache.
        giveFullCache(*a);
        a->setContentMask(4);
        plan({ consumer.get(), other.get() });
        EngineDagNodeContext& pa = *a->job();
        EngineDagNodeContext& pb = *b->job();
        pa.readerCount = 1;
        pa.resetTileReads();
        pb.readerCount = 2;
        pb.resetTileReads();

        consumer->job()->releaseReservedReads(k.from);
        EXPECT_EQ(!a->hasCache(), k.firstSettled);
        EXPECT_EQ(pa.readerCount, k.firstSettled ? 0u : 1u);
        EXPECT_EQ(pb.readerCount, k.secondReaders);
        EXPECT_EQ(pb.tileReads().at(0, 1), int32_t(k.secondReaders));
        // These takes also use up whatever reservations were left, so after them neither input has
        // one in any of the cases. The second release below must therefore change nothing.
        EXPECT_EQ(consumer->job()->takeRead(0) == nullptr, k.from == 0);
        EXPECT_EQ(consumer->job()->takeRead(1) == nullptr, k.from <= 1);
        // Reservations given back or taken by a reader above are not given back again.
        consumer->job()->releaseReservedReads(0);
        EXPECT_EQ(pb.readerCount, k.secondReaders);
        EXPECT_EQ(pa.readerCount, k.firstSettled ? 0u : 1u);
        jobs.clear();
    }
}

// A listener is told about modified rectangles, so it needs a dirty tile grid to store them in and
// an input that it really reads. Bridges in between are looked through.
TEST_F(EngineDagTileReadsTest, ListenersAreTheReadersThatTrackPendingRegionsThroughUsedInputs)
{
    auto producer = g.node(0x18);
    auto direct = g.node(0x18);
    auto twice = g.node(0x18);
    auto unused = g.node(0x18);
    auto untracked = g.node(0x18);
    auto behindBridges = g.node(0x18);
    EngineDagBridge b1, b2, b3;
    direct->input(0).connect(producer.get());
    twice->input(0).connect(producer.get());
    // Two links to the same producer make two entries in the list, one per link.
    twice->input(2).connect(producer.get());
    unused->unusedInput = 1;
    unused->input(1).connect(producer.get());
    untracked->input(0).connect(producer.get());
    b1.asLink()->connect(producer.get());
    b2.asLink()->connect(b1.asPin());
    b3.asLink()->connect(b2.asPin());
    behindBridges->input(0).connect(b3.asPin());
    g.settle();
    // The node with the unused input gets a grid as well, so that only the unused input can
    // explain its absence from the list.
    for (TestNode* n : { direct.get(), twice.get(), unused.get(), behindBridges.get() })
        n->dirtyTiles().reset(tileLayoutForSize(11, 11));
    // Without a grid the node has nowhere to record pending rectangles and is left out, although
    // its input is connected and used.
    untracked->dirtyTiles().clear();

    EngineDagNodeContext& p = jobs.frameContext(*producer);
    p.collectListeners();
    std::vector<EngineDagNodeBase*> listeners(p.listeners().begin(), p.listeners().end());
    // Both lists are sorted by address because the order in which readers are visited is not part
    // of what is checked.
    std::sort(listeners.begin(), listeners.end());
    std::vector<EngineDagNodeBase*> expected { direct.get(), twice.get(), twice.get(), behindBridges.get() };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listeners, expected);
}

// A walk that called itself for each bridge would need 100000 nested calls here and could exhaust
// the stack.
TEST(EngineDagVisitReaders, LongChainsOfSingleBridgesAreWalkedWithoutDepth)
{
    TestGraph g;
    auto producer = g.node(0x18);
    auto reader = g.node(0x18);
    // Wired from the reader up, so that no connection but the last leads to a node and notifies the chain.
    std::vector<std::unique_ptr<EngineDagBridge>> chain(100000);
    for (auto& b : chain)
        b = std::make_unique<EngineDagBridge>();
    reader->input(0).connect(chain.back()->asPin());
    for (std::size_t i = chain.size() - 1; i > 0; --i)
        chain[i]->asLink()->connect(chain[i - 1]->asPin());
    chain.front()->asLink()->connect(producer.get());
    g.settle();
    // Size 10 x 10 gives a grid of one tile, which is enough for the reader to count as a
    // listener.
    reader->dirtyTiles().reset(tileLayoutForSize(10, 10));
    EngineDagFrameJobs jobs(1);
    EngineDagNodeContext& p = jobs.frameContext(*producer);
    p.collectListeners();
    ASSERT_EQ(p.listeners().size(), 1u);
    EXPECT_EQ(p.listeners()[0], reader.get());

    // From one link: the visitor is asked about that link first, then about what is behind it.
    std::vector<EngineDagLink*> asked;
    // Returning false lets the walk go on behind a link, true ends it there. Only two links are
    // asked about: the first bridge's, because the walk starts from it, and the reader's input.
    // The bridges between them are passed without a question.
    visitReaders(*chain.front()->asLink(), [&asked](EngineDagLink& link) {
        asked.push_back(&link);
        return link.linkKind() != EngineDagLink::LinkKind::Bridge;
    });
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], chain.front()->asLink());
    EXPECT_EQ(asked[1], &reader->input(0));
    // Taking the first link ends the walk there.
    asked.clear();
    visitReaders(*chain.front()->asLink(), [&asked](EngineDagLink& link) {
        asked.push_back(&link);
        return true;
    });
    EXPECT_EQ(asked.size(), 1u);
    jobs.clear();
    for (auto& b : chain)
        b.reset(); // from the producer down: each bridge leaves an unconnected chain behind it
}

TEST_F(EngineDagTileReadsTest, ModifiedAndPendingRectanglesReachEveryListener)
{
    auto producer = g.node(0x18);
    auto l1 = g.node(0x18);
    auto l2 = g.node(0x18);
    l1->input(0).connect(producer.get());
    l2->input(1).connect(producer.get());
    g.settle();
    plan({ l1.get(), l2.get() });
    EngineDagNodeContext& p = *producer->job();
    p.collectListeners();
    ASSERT_EQ(p.listeners().size(), 2u);
    // Tiles are stored row by row: with two columns, (1, 0) is index 1, (0, 1) is index 2 and (1,
    // 1) is index 3.
    const auto rectOf = [](EngineDagNodeBase& n, int32_t x, int32_t y) {
        return n.dirtyTiles().rects()[std::size_t(y * n.dirtyTiles().columns() + x)];
    };

    // Two marks on one tile are merged into their bounding rectangle: the smaller of 10 and 30, of
    // 10 and 5, then the larger of 20 and 40, of 20 and 12, giving (10, 5, 40, 20).
    p.markTileModified(1, 0, EngineRect::make(10, 10, 20, 20));
    p.markTileModified(1, 0, EngineRect::make(30, 5, 40, 12));
    EXPECT_EQ(p.modifiedRects().rects()[1], EngineRect::make(10, 5, 40, 20));
    EXPECT_EQ(rectOf(*l1, 1, 0), EngineRect::make(10, 5, 40, 20));
    EXPECT_EQ(rectOf(*l2, 1, 0), EngineRect::make(10, 5, 40, 20));
    EXPECT_EQ(rectOf(*l1, 0, 0), EngineRect::empty());

    // A skipped node hands on what was pending on it: tile 2 (column 0, row 1) has something, tile 3 not.
    p.flags |= EngineDagNodeContext::Bypassed;
    producer->dirtyTiles().uniteTileRect(0, 1, EngineRect::make(0, 0, 8, 8));
    // The pending rectangle is moved, not copied: listeners and the job's own modified rectangles
    // receive it, and the producer's grid is empty for that tile afterwards.
    p.passPendingRects(0, 1);
    EXPECT_EQ(rectOf(*l1, 0, 1), EngineRect::make(0, 0, 8, 8));
    EXPECT_EQ(rectOf(*l2, 0, 1), EngineRect::make(0, 0, 8, 8));
    EXPECT_EQ(p.modifiedRects().rects()[2], EngineRect::make(0, 0, 8, 8));
    EXPECT_EQ(rectOf(*producer, 0, 1), EngineRect::empty());
    p.passPendingRects(1, 1);
    EXPECT_EQ(rectOf(*l1, 1, 1), EngineRect::empty());
    EXPECT_EQ(p.modifiedRects().rects()[3], EngineRect::empty());
    p.passPendingRects(7, 7); // outside the grid
}

// Caches of different nodes may hold the very same surface. Before a producer draws into it,
// listeners must let go of it, or their cached image would change under them.
TEST_F(EngineDagTileReadsTest, DrawingIntoASharedTileTakesItFromTheListenersThatHoldIt)
{
    auto producer = g.node(0x18);
    auto l1 = g.node(0x18);
    auto l2 = g.node(0x18);
    auto otherGrid = g.node(0x18);
    l1->input(0).connect(producer.get());
    l2->input(0).connect(producer.get());
    otherGrid->input(0).connect(producer.get());
    g.settle();
    giveFullCache(*producer);
    producer->setContentMask(0);
    for (TestNode* n : { l1.get(), l2.get(), otherGrid.get() })
        giveFullCache(*n);
    // This reference keeps the surface alive when the frame context below drops the producer's old
    // cache.
    EngineSurfaceRef shared = producer->cache()->tileAt(1, 0); // held by the test too
    EngineDagNodeContext& p = jobs.frameContext(*producer);
    ASSERT_FALSE(producer->hasCache()) << "keep 0: the old output cannot be served";
    {
        // The new cache shares only tile (1, 0). The block ends the local's life, so that its
        // reference is not in the count checked below.
        EngineTiledSurface out(pool.get(), kTileGridMode, { 2048, 2048, 0, GL_RGBA8 });
        out.tileAt(1, 0) = shared;
        producer->setCache(out);
    }
    for (TestNode* n : { l1.get(), l2.get(), otherGrid.get() }) {
        n->cache()->tileAt(1, 0) = shared;
        n->dirtyTiles().reset(tileLayoutForSize(11, 11));
    }
    // Twice the size gives 4 x 4 tiles instead of 2 x 2, so (1, 0) names a different part of the
    // image there and the tile must be left in place.
    otherGrid->dirtyTiles().reset(tileLayoutForSize(12, 12));
    p.collectListeners();
    ASSERT_EQ(p.listeners().size(), 3u);
    EngineSurface* keptAside = l1->cache()->tileAt(0, 0).get();
    // Five holders: the test, the producer's cache and the three readers' caches. Two listeners
    // let go below, which leaves three.
    ASSERT_EQ(shared->refCount(), 5u);

    p.detachSharedTile(shared.get(), 1, 0);
    EXPECT_FALSE(l1->cache()->tileAt(1, 0));
    EXPECT_FALSE(l2->cache()->tileAt(1, 0));
    EXPECT_EQ(otherGrid->cache()->tileAt(1, 0).get(), shared.get()) << "another grid: another image";
    EXPECT_EQ(producer->cache()->tileAt(1, 0).get(), shared.get());
    EXPECT_EQ(shared->refCount(), 3u);
    EXPECT_EQ(l1->cache()->tileAt(0, 0).get(), keptAside);
}

TEST_F(EngineDagTileReadsTest, ACachedOutputsTilesCountAsUsedByTheFrame)
{
    auto node = g.node(0x18);
    g.settle();
    giveFullCache(*node);
    // Created after the four cached tiles, it stands in front of them in the Recent list. Only a
    // fresh use of those tiles can push it back.
    EngineSurfaceRef newer = tileSurface(); // now the most recently used
    ASSERT_EQ(&pool->list(EngineSurfacePool::Recent).front(), newer.get());
    EngineDagNodeContext& job = jobs.frameContext(*node);
    ASSERT_TRUE(job.servedFromCache());
    // A job served from its cache draws nothing, so its tiles have to be marked as used here;
    // otherwise they would look older than surfaces the frame never touched.
    job.chainInputs();
    EXPECT_NE(&pool->list(EngineSurfacePool::Recent).front(), newer.get());
    // Counts cached tiles among the first four entries, in whatever order they stand. Four matches
    // mean that all of them moved ahead of the newer surface.
    int cacheTilesInFront = 0;
    auto it = pool->list(EngineSurfacePool::Recent).begin();
    for (int i = 0; i < 4; ++i, ++it)
        for (const EngineSurfaceRef& tile : node->cache()->tiles())
            cacheTilesInFront += tile.get() == &*it ? 1 : 0;
    EXPECT_EQ(cacheTilesInFront, 4);
}

TEST(EngineDagTileLayout, TilesPerAxisGrowWithTheSizeUpToFour)
{
    struct Case
    {
        // Base-two logarithms of the size in texels: 11 means 2048.
        int32_t w, h;
        EngineDirtyTileLayout layout;
    };
    // Each layout lists columns, rows, tile width and tile height. Up to 4096 texels a tile is at
    // most 1024 wide: 2048 gives 2 tiles, 4096 gives 4. Beyond that the count stays at 4 and the
    // tiles grow: 16384 / 4 = 4096.
    const Case cases[] = {
        { 9, 9, { 1, 1, 512, 512 } },
        { 10, 10, { 1, 1, 1024, 1024 } },
        { 11, 10, { 2, 1, 1024, 1024 } },
        { 12, 12, { 4, 4, 1024, 1024 } },
        { 9, 13, { 1, 4, 512, 2048 } }, // 512 x 8192
        { 14, 13, { 4, 4, 4096, 2048 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(tileLayoutForSize(c.w, c.h), c.layout);
    }
}

} // namespace
} // namespace Qvx::PaintEngine
