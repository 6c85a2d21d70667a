/*
 * Checks how many stamps a brush action's node draws again after an edit to its document. A table
 * pairs six edits with whether the kept output may be extended. For each row a new scene is
 * evaluated and rendered, edited, then evaluated and rendered again through the same node frame.
 * The fake drawing tells how many stamps the second render drew, and the emitter's pages tell how
 * many the strokes now hold.
 */
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/tiles/EngineDagNodeStampsTileRenderer.h"
#include "paintengine/tests/support/BrushActionFixture.h"
#include "paintengine/tests/support/StampsConsumerFakes.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace Test;

// The frame of one stamps node at 512 x 512: its job and its renderer run over every tile as the queue does.
struct NodeFrame
{
    // Both the job and the context point back into this object or at the scene's node, so the
    // frame has to stay in place and the node has to outlive it.
    NodeFrame(EngineDagNodeStamps& stamps, EngineRenderContext* rc, EngineSurfacePool* pool)
        : node(stamps)
        , jobs(1, { 9, 9, nullptr, 0 })
    {
        job = &jobs.frameContext(node);
        context.renderContext = rc;
        context.pool = pool;
        context.node = &node;
        context.job = job;
        context.widthLog2 = 9;
        context.heightLog2 = 9;
        context.format = OglUtils::internalFormatInfo(GL_R16);
    }
    void render()
    {
        job->modifiedRects().reset(job->modifiedRects().gridOf());
        // The position is read anew for every render. After a first frame it equals the number of
        // stamps drawn so far, which is where a grown stroke carries on.
        EngineDagNodeStamps::TileRenderer r(context, node, node.stampPosition());
        // At 512 x 512 the whole surface lies in tile (0, 0), so one call covers the frame.
        r.renderTile({ 0, 0 });
    }
    EngineDagNodeStamps& node;
    EngineDagFrameJobs jobs;
    EngineDagNodeContext* job = nullptr;
    EngineTileRendererContext context;
};

// Sums the stamps held in the pages of every stroke evaluator. The cast is unchecked, so the
// emitter may hold UV evaluators only.
uint64_t heldStampCount(const EngineEmitterBase& emitter)
{
    uint64_t n = 0;
    for (const auto& e : emitter.evaluators())
        n += heldStamps(static_cast<EngineEmitterStroke::EvaluatorUV*>(e.get())->pages()).size();
    return n;
}

using BrushStrokeFrameTest = TilePassTest;

// Each stroke edit through the commit and a real frame of the action's stamps node: a growing stroke or a new
// stroke draws only the new stamps over the kept output; any other edit drops the stamps and the output and
// draws them all again.
TEST_F(BrushStrokeFrameTest, OnlyAGrowingStrokeListDrawsJustItsNewStamps)
{
    // Needs a stroke that already has a point, since v is taken from the first one. It changes the
    // data only; the caller commits the stroke's Points afterwards.
    const auto addPoint = [](DataStroke& s) {
        DataStrokeKey k;
        k.position = Float2(0.9f, s.points[0].position[1] + 0.05f);
        k.time = 5.f;
        s.points.push_back(k);
    };
    struct Row
    {
        const char* name;
        std::function<void(BrushScene&)> edit;
        bool onlyNew;
    };
    const std::vector<Row> rows = {
        { "append a stroke",
            [](BrushScene& t) {
                t.doc().strokes.pushBack(makeStroke(534, 3));
                t.commitDoc(EngineActionBrushBase::Strokes);
            },
            true },
        { "append points to the newest",
            [&](BrushScene& t) {
                addPoint(t.stroke(1));
                t.engine.commit(t.stroke(1), EngineStroke::Points);
            },
            true },
        { "append points to an older stroke",
            [&](BrushScene& t) {
                addPoint(t.stroke(0));
                t.engine.commit(t.stroke(0), EngineStroke::Points);
            },
            false },
        { "remove a stroke",
            [](BrushScene& t) {
                t.doc().strokes.erase(0);
                t.commitDoc(EngineActionBrushBase::Strokes);
            },
            false },
        { "reorder",
            [](BrushScene& t) {
                DataPointerArrayBase& strokes = t.doc().strokes;
                // The same strokes remain, so the final stamp position can't reveal a redraw; the
                // count of stamps drawn has to.
                strokes.insert(0, strokes.release(1));
                t.commitDoc(EngineActionBrushBase::Strokes);
            },
            false },
        { "opacity",
            [](BrushScene& t) {
                t.doc().opacity = 0.5f;
                t.commitDoc(EngineActionBrushBase::Opacity);
            },
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new scene per row keeps one edit from leaking into the next.
        BrushScene scene;
        scene.load();
        TestBrushAction* a = scene.action();
        FakeStampDrawing drawing;
        a->drawing = &drawing;
        EngineDagNodeStamps* node = a->branch(DataChannelType_BaseColor)->stampsNode;
        ASSERT_NE(node, nullptr);
        // The first frame's update step: the new node is evaluated, then drawn.
        scene.commitAction([&](uint64_t update) { node->evaluate(update); });
        NodeFrame frame(*node, context.get(), pool.get());
        frame.render();
        const uint64_t first = drawing.stampsDrawn();
        ASSERT_GT(first, 4u);
        ASSERT_EQ(node->stampPosition(), first);

        row.edit(scene);
        // Evaluation has to come between the edit and the render, because it refreshes the pages
        // that are drawn and counted below.
        scene.commitAction([&](uint64_t update) { node->evaluate(update); });
        // Forgets the first frame's runs, so that the count covers the second render alone.
        drawing.runsDrawn.clear();
        frame.render();
        const uint64_t total = heldStampCount(*a->emitter());
        ASSERT_GT(total, 4u);
        EXPECT_EQ(node->stampPosition(), total);
        if (row.onlyNew) {
            EXPECT_GT(total, first);
            // With 40 stamps at first and 55 now, a growing edit must draw 15, any other edit all
            // 55.
            EXPECT_EQ(drawing.stampsDrawn(), total - first);
        } else {
            EXPECT_EQ(drawing.stampsDrawn(), total);
        }
    }
}

} // namespace
} // namespace Qvx::PaintEngine
