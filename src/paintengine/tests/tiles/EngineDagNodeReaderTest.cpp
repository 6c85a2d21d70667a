// Node readers during a frame: they take their read from the consumer's job, report consumed tiles to the
// producer's job and give the read back when they go.
#include "paintengine/src/tiles/EngineDagNodeReader.h"

#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Test::TilePassTest;
using Testing::TestGraph;

// Texture sets of 2048 x 2048: 2 x 2 tiles of 1024.
constexpr EngineDagTextureSetInfo kTwoByTwo { 11, 11, nullptr, 0 };

class EngineDagNodeReaderTest : public TilePassTest
{
protected:
    void giveFullCache(EngineDagNodeBase& node)
    {
        EngineTiledSurface out(pool.get(), kTileGridMode, descOf(2048, 2048, GL_RGBA8));
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x) {
                EngineSurfaceRef s = pool->createSurface();
                s->resetWithFormat({ 16, 16, 0, GL_RGBA8 }, { 0, 0 }, { 16, 16 }, false);
                out.tileAt(x, y) = s;
            }
        node.setCache(out);
        node.setContentMask(4); // changed in part: rendered again into its cache
    }

    // A producer read by three consumers through input 0, with its tile counts set.
    void build(bool kept)
    {
        producer = g.node(0x18);
        for (auto& c : consumers) {
            c = g.node(0x18);
            c->input(0).connect(producer.get());
        }
        g.settle();
        giveFullCache(*producer);
        std::vector<EngineDagNodeContext*> order;
        orderJobsUpstream({ consumers[0].get(), consumers[1].get(), consumers[2].get() }, jobs, order);
        EngineDagNodeContext& p = *producer->job();
        if (kept)
            p.flags |= EngineDagNodeContext::Kept;
        p.readerCount = 3;
        p.resetTileReads();
    }

    // The nodes' caches go back to the pool, which goes with the base fixture.
    void TearDown() override
    {
        jobs.clear();
        producer.reset();
        for (auto& c : consumers)
            c.reset();
        TilePassTest::TearDown();
    }

    TestGraph g;
    EngineDagFrameJobs jobs { 1, kTwoByTwo };
    std::unique_ptr<Testing::TestNode> producer;
    std::unique_ptr<Testing::TestNode> consumers[3];
};

TEST_F(EngineDagNodeReaderTest, TheLastConsumerOfATileReleasesItAndTheLastReaderSettlesTheRest)
{
    for (const bool kept : { false, true }) {
        SCOPED_TRACE(kept ? "kept" : "not kept");
        jobs.clear();
        build(kept);
        EngineSurface* tile0 = producer->cache()->tileAt(0, 0).get();
        EngineSurface* tile1 = producer->cache()->tileAt(1, 0).get();
        {
            std::optional<EngineDagNodeReader> readers[3];
            for (int i = 0; i < 3; ++i) {
                readers[i].emplace(*consumers[i], 0);
                ASSERT_EQ(readers[i]->node, producer.get());
                ASSERT_EQ(readers[i]->surface, producer->cache());
            }
            EXPECT_EQ(EngineDagNodeReader(*consumers[0], 0).node, nullptr) << "its one reservation is taken";
            readers[0]->consumeTile(0, 0);
            readers[1]->consumeTile(0, 0);
            EXPECT_EQ(producer->cache()->tileAt(0, 0).get(), tile0) << "the third consumer still needs it";
            readers[2]->consumeTile(0, 0);
            if (kept) {
                EXPECT_EQ(producer->cache()->tileAt(0, 0).get(), tile0);
                EXPECT_EQ(pool->listOf(tile0), EngineSurfacePool::Retained);
            } else {
                EXPECT_FALSE(producer->cache()->tileAt(0, 0));
            }
            readers[0].reset();
            readers[1].reset();
            EXPECT_TRUE(producer->hasCache());
            EXPECT_EQ(pool->listOf(tile1), EngineSurfacePool::Recent);
        }
        // The last reader is gone: unread tiles are filed as retained, or the whole output goes.
        EXPECT_EQ(producer->job()->readerCount, 0u);
        EXPECT_EQ(producer->job()->tileReads().at(1, 0), 0);
        if (kept) {
            ASSERT_TRUE(producer->hasCache());
            EXPECT_EQ(pool->listOf(tile1), EngineSurfacePool::Retained);
        } else {
            EXPECT_FALSE(producer->hasCache());
        }
        jobs.clear();
    }
}

TEST_F(EngineDagNodeReaderTest, AReaderWithoutReservationTouchesNothing)
{
    build(false);
    EngineDagNodeReader pastTheInputs(*consumers[0], 5);
    EXPECT_EQ(pastTheInputs.node, nullptr);
    EXPECT_EQ(pastTheInputs.surface, nullptr);
    pastTheInputs.consumeTile(0, 0);
    pastTheInputs.consumeAllTiles();
    EXPECT_EQ(producer->job()->tileReads().at(0, 0), 3);
    EXPECT_EQ(producer->job()->readerCount, 3u);
    // A mask input on such a reader reads as one.
    EngineTileReadCursor mask(&pastTheInputs, EngineTileReadCursor::MissingIsOne);
    mask.seek({ 0, 0, 1024, 1024 });
    EXPECT_EQ(mask.sourceInfo().contentFlag, 1);
}

TEST_F(EngineDagNodeReaderTest, ACursorReportsItsTileToTheProducerWhenItGoes)
{
    build(false);
    EngineDagNodeReader reader(*consumers[0], 0);
    {
        EngineTileReadCursor cursor(&reader, 0);
        cursor.seek(producer->cache()->tileRect(1, 1));
        EXPECT_EQ(producer->job()->tileReads().at(1, 1), 3);
    }
    EXPECT_EQ(producer->job()->tileReads().at(1, 1), 2);
    EXPECT_EQ(producer->job()->tileReads().at(0, 0), 3);
}

} // namespace
} // namespace Qvx::PaintEngine
