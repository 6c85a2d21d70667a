/*
 * Tile renderers gather in a queue and draw nothing until a flush, which walks the tiles row by
 * row and calls the queued renderers in order for each tile. A recording renderer logs its draws
 * and its destruction as strings, so one comparison covers both order and lifetime. Owned
 * renderers are deleted when the queue flushes, clears or is destroyed, while shared ones are just
 * released and marked Done. The last test sends a pass-through renderer for a bypassed node
 * through the same queue and follows its pending rectangles to the reader.
 */
#include "paintengine/src/core/EngineTileRendererQueue.h"

#include "paintengine/src/core/BackEndModifiedRoiPassthru.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/tests/support/EngineTestDoubles.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace Qvx::PaintEngine;
using Qvx::PaintEngine::Testing::TestGraph;

namespace {

// Writes every tile it renders, and its own destruction, to a shared log: "A(1,0)", "~A".
class RecordingRenderer : public EngineTileRendererBase
{
public:
    // The log is held by reference and is written to by the destructor as well, so the tests
    // declare it before the renderers and the queue.
    RecordingRenderer(
        std::vector<std::string>& log, std::string name, EngineTileGrid grid = { 2, 2, 64, 64 }, uint32_t flags = 0)
        : log_(log)
        , name_(std::move(name))
        , grid_(grid)
        , flags_(flags)
    {
    }
    ~RecordingRenderer() override { log_.push_back("~" + name_); }
    EngineTileGrid tileGrid() const override { return grid_; }
    void renderTile(EngineTilePosition tile) override
    {
        log_.push_back(name_ + "(" + std::to_string(tile.column) + "," + std::to_string(tile.row) + ")");
    }
    uint32_t queueFlags() const override { return flags_; }

private:
    std::vector<std::string>& log_;
    std::string name_;
    EngineTileGrid grid_;
    uint32_t flags_;
};

using Log = std::vector<std::string>;

} // namespace

TEST(EngineTileRendererQueue, AFlushRendersTileByTileEveryRendererInQueueOrderThenReleasesThem)
{
    Log log;
    // Both renderers have the same 3 x 2 grid; a different one would make the second add render
    // the first.
    RecordingRenderer shared(log, "A", { 3, 2, 64, 64 });
    EngineTileRendererQueue queue("TEST");
    queue.addShared(shared);
    queue.addOwned(std::make_unique<RecordingRenderer>(log, "B", EngineTileGrid { 3, 2, 64, 64 }));
    EXPECT_EQ(shared.queueState(), EngineTileRendererBase::QueuedShared);
    EXPECT_EQ(queue.count(), 2u);
    EXPECT_TRUE(log.empty()) << "nothing renders before the flush";

    queue.flush();
    // Six tiles times two renderers give twelve draws, with the column running fastest. "~B" comes
    // last because the owned renderer must survive until the final tile.
    EXPECT_EQ(log,
        (Log { "A(0,0)", "B(0,0)", "A(1,0)", "B(1,0)", "A(2,0)", "B(2,0)", "A(0,1)", "B(0,1)", "A(1,1)", "B(1,1)",
            "A(2,1)", "B(2,1)", "~B" }));
    EXPECT_EQ(shared.queueState(), EngineTileRendererBase::Done);
    EXPECT_FALSE(shared.isQueued());
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_STREQ(queue.context(), "TEST");

    // The shared renderer is still alive here, so an empty log also shows that the flush let go of
    // it.
    log.clear();
    queue.flush();
    EXPECT_TRUE(log.empty()) << "an empty queue renders nothing";
}

TEST(EngineTileRendererQueue, AddingRendersTheBatchBeforeAFlushRequestAnotherGridOrASixthFlaggedRenderer)
{
    const EngineTileGrid grid { 1, 1, 64, 64 };
    struct Queued
    {
        EngineTileGrid grid;
        uint32_t flags;
    };
    struct Case
    {
        const char* what;
        std::vector<Queued> before;
        Queued added;
        // Grids queued beforehand have a single tile, so this equals the number of renderers
        // flushed.
        std::size_t renderedBeforeAdd; // tiles rendered when the last renderer is added
        uint64_t countAfter;
    };
    // The count starts again at 1 when the add had to flush first. Five queued renderers accept a
    // sixth only if neither they nor the newcomer carry flags; with four queued, flags do not
    // matter yet.
    const std::vector<Case> cases = {
        { "same grid, no flags", { { grid, 0 } }, { grid, 0 }, 0, 2 },
        { "flush request", { { grid, 0 }, { grid, 0 } }, { grid, EngineTileRendererBase::FlushBefore }, 2, 1 },
        { "another tile size", { { grid, 0 } }, { { 1, 1, 32, 64 }, 0 }, 1, 1 },
        { "another column count", { { grid, 0 } }, { { 2, 1, 64, 64 }, 0 }, 1, 1 },
        { "six renderers without flags", std::vector<Queued>(5, { grid, 0 }), { grid, 0 }, 0, 6 },
        { "a sixth with flags", std::vector<Queued>(5, { grid, 0 }), { grid, 2 }, 5, 1 },
        { "a sixth after flagged ones", std::vector<Queued>(5, { grid, 2 }), { grid, 0 }, 5, 1 },
        { "a fifth flagged one", std::vector<Queued>(4, { grid, 2 }), { grid, 2 }, 0, 5 },
        { "a flush request into an empty queue", {}, { grid, EngineTileRendererBase::FlushBefore }, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        EngineTileRendererQueue queue;
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            queue.addOwned(
                std::make_unique<RecordingRenderer>(log, "R" + std::to_string(i), c.before[i].grid, c.before[i].flags));
        }
        // Filling the queue must not flush by itself, or the tiles counted below would not come
        // from the last add.
        ASSERT_TRUE(log.empty());
        queue.addOwned(std::make_unique<RecordingRenderer>(log, "N", c.added.grid, c.added.flags));
        std::size_t rendered = 0;
        for (const std::string& entry : log) {
            EXPECT_NE(entry.front(), 'N') << "the added renderer is not part of the batch rendered before it";
            // Flushed renderers are also deleted and leave entries such as "~R0"; testing for 'R'
            // counts the draws alone.
            rendered += entry.front() == 'R' ? 1 : 0;
        }
        EXPECT_EQ(rendered, c.renderedBeforeAdd);
        EXPECT_EQ(queue.count(), c.countAfter);
        // The queue's flags are those of its members combined. The first earlier renderer can
        // stand for all of them because a case gives them equal flags, and it is not read when the
        // count is 1, as with the empty queue.
        EXPECT_EQ(queue.flags(), c.countAfter == 1 ? c.added.flags : c.added.flags | c.before.front().flags);
    }
}

TEST(EngineTileRendererQueue, ClearingOrDestroyingRendersNothingDeletesOwnedAndReleasesSharedRenderers)
{
    Log log;
    RecordingRenderer kept(log, "S");
    {
        EngineTileRendererQueue queue;
        queue.addShared(kept);
        queue.addOwned(std::make_unique<RecordingRenderer>(log, "O"));
        queue.clear();
        // No "S(...)" or "O(...)" entry appears: clearing drops the batch without drawing it.
        EXPECT_EQ(log, (Log { "~O" }));
        EXPECT_EQ(kept.queueState(), EngineTileRendererBase::Done);

        log.clear();
        // A renderer that is Done can be queued again. It also outlives the inner block, so its
        // state can be checked after the queue is gone.
        queue.addShared(kept);
        queue.addOwned(std::make_unique<RecordingRenderer>(log, "P"));
    }
    EXPECT_EQ(log, (Log { "~P" })) << "the destructor clears without rendering";
    EXPECT_EQ(kept.queueState(), EngineTileRendererBase::Done);
    EXPECT_FALSE(kept.isQueued());
}

TEST(EngineTileRendererQueue, ARendererIsQueuedOnceAndLeavesTheQueueWhenDestroyedThere)
{
    Log log;
    EngineTileRendererQueue queue;
    RecordingRenderer twice(log, "T", { 1, 1, 64, 64 });
    queue.addShared(twice);
    // A second add of a queued renderer leaves the count at 1, and the flush below draws it once.
    queue.addShared(twice);
    EXPECT_EQ(queue.count(), 1u);
    {
        // The grid matches that of "T", so adding this one does not flush. It dies at the end of
        // the block while still queued, which must take it out of the queue before the flush.
        RecordingRenderer gone(log, "G", { 1, 1, 64, 64 });
        queue.addShared(gone);
    }
    queue.flush();
    EXPECT_EQ(log, (Log { "~G", "T(0,0)" })) << "a destroyed renderer is not rendered";
}

TEST(BackEndModifiedRoiPassthru, RenderingItsTilesMovesWhatWasPendingOnTheSkippedNodeToItsReadersOnce)
{
    TestGraph g;
    auto skipped = g.node(0x18);
    auto reader = g.node(0x18);
    reader->input(0).connect(skipped.get());
    g.settle();
    EngineDagFrameJobs jobs(1, EngineDagTextureSetInfo { 11, 11, nullptr, 0 }); // 2 x 2 tiles of 1024
    std::vector<EngineDagNodeContext*> order;
    orderJobsUpstream({ reader.get() }, jobs, order);
    EngineDagNodeContext& job = *skipped->job();
    // The node is marked as bypassed before its listeners are collected; the reader connected to
    // it is the one listener expected.
    job.flags |= EngineDagNodeContext::Bypassed;
    job.collectListeners();
    ASSERT_EQ(job.listeners().size(), 1u);
    // Rectangles are stored row by row, so tile (0, 1) of a 2 x 2 grid is at index 2.
    const auto rectOf = [](const EngineDirtyTileGrid& grid, int32_t column, int32_t row) {
        return grid.rects()[std::size_t(row * grid.columns() + column)];
    };
    const auto everyTile = [&](const EngineDirtyTileGrid& grid) {
        std::vector<EngineRect> out;
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t column = 0; column < 2; ++column)
                out.push_back(rectOf(grid, column, row));
        return out;
    };
    const std::vector<EngineRect> nothing(4, EngineRect::empty());

    EngineTileRendererQueue queue;
    // Nothing pending: rendering every tile changes nothing.
    auto idle = std::make_unique<BackEndModifiedRoiPassthru>(job);
    // Checked before the move, since the queue owns the renderer afterwards and the flush deletes
    // it.
    EXPECT_EQ(idle->tileGrid(), (EngineTileGrid { 2, 2, 1024, 1024 }));
    queue.addOwned(std::move(idle));
    queue.flush();
    EXPECT_EQ(everyTile(reader->dirtyTiles()), nothing);
    EXPECT_EQ(everyTile(job.modifiedRects()), nothing);

    // Two tiles on the diagonal are made dirty, which land at indices 1 and 2 of the expected
    // list; a swap of column and row would exchange them.
    skipped->dirtyTiles().uniteTileRect(1, 0, EngineRect::make(10, 10, 20, 20));
    skipped->dirtyTiles().uniteTileRect(0, 1, EngineRect::make(0, 0, 8, 8));
    const std::vector<EngineRect> passed { EngineRect::empty(), EngineRect::make(10, 10, 20, 20),
        EngineRect::make(0, 0, 8, 8), EngineRect::empty() };
    // The first pass hands the rectangles to the reader and to the job's modified rectangles and
    // empties the skipped node. The second finds nothing to move and must leave both results as
    // they are.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first pass" : "second pass: nothing is pending any more");
        // A new renderer is needed for each pass because the flush deletes the owned one.
        queue.addOwned(std::make_unique<BackEndModifiedRoiPassthru>(job));
        queue.flush();
        EXPECT_EQ(everyTile(reader->dirtyTiles()), passed);
        EXPECT_EQ(everyTile(job.modifiedRects()), passed);
        EXPECT_EQ(everyTile(skipped->dirtyTiles()), nothing);
    }
}
