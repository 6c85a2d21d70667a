/*
 * Checks how a brush action mirrors its document object: which mirrors exist after loading, which
 * edits let emitted stamps survive, how channels share stamps nodes and how a flatten cache passes
 * between nodes. Most tests work in two steps: commitDoc() or engine.commit() reports a changed
 * document member, then commitAction() lets the action consume the pending change. The keep mask
 * is readable only between the two, so the place of an expectation matters. Document edits made
 * before load() need no commit of their own.
 */
#include "paintengine/src/actions/EngineActionBrushBase.h"

#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampsRenderContext.h"
#include "paintengine/tests/support/BrushActionFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;
using namespace Test;

// The scene is a base class rather than a member, so tests call doc(), load() and action()
// directly, while a test that needs several independent documents can still create a BrushScene by
// itself.
struct BrushActionTest : ::testing::Test, BrushScene
{
};

TEST_F(BrushActionTest, RegistrationMirrorsSourcesBrushAndStrokesInDocumentOrder)
{
    // Set before load(), so the stencil mirror has to come from registration and not from a later
    // change.
    doc().sourceStencil.reset(makeSource(540, ~0u));
    load();
    TestBrushAction* a = action();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->transparentSources().size(), 1u);
    EXPECT_EQ(a->transparentSources()[0]->uid(), 510u);
    EXPECT_EQ(a->sourceCount(), 1u) << "the sources list answers the container's queries";
    ASSERT_NE(a->stencilMirror(), nullptr);
    EXPECT_EQ(a->stencilSource(), a->stencilMirror());
    ASSERT_NE(a->brushMirror(), nullptr);
    // Compares addresses: brushData() must point into the mirror's own copy, not at the document's
    // brush or at a second copy.
    EXPECT_EQ(a->brushData(), &a->brushMirror()->copy());
    ASSERT_NE(a->emitter(), nullptr);
    ASSERT_EQ(a->strokeList().size(), 2u);
    EXPECT_EQ(a->strokeList()[1]->uid, 531u);
    EXPECT_FALSE(a->instanced());
    EXPECT_TRUE(a->canEmitStamps());
    EXPECT_EQ(engine.registry.find(531), a->strokeMirrors()[1].get());

    // The same brush object edited keeps its mirror; another brush object replaces it.
    EngineBrush* first = a->brushMirror();
    // An edit inside the brush is committed on the brush object with the brush's member index.
    // Swapping the pointer, as below, is a change of the action's Brush member and is committed on
    // the action's document.
    doc().brush->brushSize = 0.5f;
    engine.commit(*doc().brush, EngineBrush::BrushSize);
    EXPECT_EQ(a->brushMirror(), first);
    doc().brush.reset(makeBrush(522, 0));
    commitDoc(EngineActionBrushBase::Brush);
    ASSERT_NE(a->brushMirror(), nullptr);
    EXPECT_EQ(a->brushMirror()->uid(), 522u);
    EXPECT_EQ(engine.registry.find(520), nullptr) << "the old brush left the registry";
    EXPECT_EQ(a->emitter(), nullptr);
    EXPECT_FALSE(a->canEmitStamps()) << "a brush without emitter";
    doc().brush.reset();
    commitDoc(EngineActionBrushBase::Brush);
    EXPECT_EQ(a->brushMirror(), nullptr);
    EXPECT_EQ(a->brushData(), nullptr);
    EXPECT_FALSE(a->canEmitStamps());
}

// Each edit: the folded keep mask it leaves, and whether the emitter keeps its stamps at the commit.
TEST_F(BrushActionTest, StrokeEditsKeepTheStampsOnlyWhenTheStrokesGrewAtTheirEnd)
{
    // Commits the stroke itself, not the action's document, so the action has to learn of new
    // points through the stroke. The rows that use it capture it by reference, so it must outlive
    // them.
    const auto points = [](BrushScene& t, std::size_t i) { t.engine.commit(t.stroke(i), EngineStroke::Points); };
    struct Row
    {
        // Shown by SCOPED_TRACE, so a failing expectation names its edit.
        const char* name;
        std::function<void(BrushScene&)> edit;
        // Drives two checks: the append bit in the keep mask before the commit, and the number of
        // evaluators left after it.
        bool keeps;
    };
    const std::vector<Row> rows = {
        { "append a stroke",
            [](BrushScene& t) {
                t.doc().strokes.pushBack(makeStroke(532, 2));
                t.commitDoc(EngineActionBrushBase::Strokes);
            },
            true },
        { "append points to the newest",
            [&](BrushScene& t) {
                DataStrokeKey k;
                k.position = Float2(0.9f, 0.9f);
                k.time = 9.f;
                t.stroke(1).points.push_back(k);
                points(t, 1);
            },
            true },
        { "append points to an older stroke",
            [&](BrushScene& t) {
                // The same append as in the row above, but on stroke 0. Stroke 1 follows it, so
                // the new points land in the middle of the sequence and not at its end.
                DataStrokeKey k;
                k.position = Float2(0.9f, 0.9f);
                k.time = 9.f;
                t.stroke(0).points.push_back(k);
                points(t, 0);
            },
            false },
        { "edit an older stroke's point",
            [&](BrushScene& t) {
                // Only a position changes and the number of points stays the same, so comparing
                // lengths would miss this edit.
                DataArray<DataStrokeKey> moved = t.stroke(0).points;
                moved[0].position = Float2(0.5f, 0.5f);
                t.stroke(0).points = moved;
                points(t, 0);
            },
            false },
        { "remove a stroke",
            [](BrushScene& t) {
                t.doc().strokes.erase(1);
                t.commitDoc(EngineActionBrushBase::Strokes);
            },
            false },
        { "reorder",
            [](BrushScene& t) {
                DataPointerArrayBase& strokes = t.doc().strokes;
                // release(1) runs before insert() is entered, so the stroke has left the list when
                // it goes back in at the front. The same two strokes remain, in swapped order.
                strokes.insert(0, strokes.release(1));
                t.commitDoc(EngineActionBrushBase::Strokes);
            },
            false },
        { "replace with equal length",
            [](BrushScene& t) {
                // Both changes happen before one commit, so the list holds two strokes before and
                // after. Only the identity of the last one (533 instead of 531) shows that it did
                // not grow.
                t.doc().strokes.erase(1);
                t.doc().strokes.pushBack(makeStroke(533, 2));
                t.commitDoc(EngineActionBrushBase::Strokes);
            },
            false },
        { "opacity",
            [](BrushScene& t) {
                // From here on the rows leave the strokes alone. The stamps must still go, because
                // the append bit may survive only a change that is purely growth at the end.
                t.doc().opacity = 0.5f;
                t.commitDoc(EngineActionBrushBase::Opacity);
            },
            false },
        { "projMatrix",
            [](BrushScene& t) {
                t.doc().projMatrix(0, 2) = 0.25f;
                t.commitDoc(EngineActionBrushBase::ProjMatrix);
            },
            false },
        { "projSamplingWrap",
            [](BrushScene& t) {
                t.doc().projSamplingWrap = DataSamplingWrap(2);
                t.commitDoc(EngineActionBrushBase::ProjSamplingWrap);
            },
            false },
        { "projDuplicates",
            [](BrushScene& t) {
                t.doc().projDuplicates = true;
                t.commitDoc(EngineActionBrushBase::ProjDuplicates);
            },
            false },
        { "stencilPostBlending",
            [](BrushScene& t) {
                t.doc().stencilPostBlending = true;
                t.commitDoc(EngineActionBrushBase::StencilPostBlending);
            },
            false },
        { "a source's colour",
            [](BrushScene& t) {
                static_cast<DataSourceUniform&>(*t.doc().sourceTransparent[0]).color = Float3(1, 0, 0);
                // Committed on the source, not on the action, so this row also checks that a
                // source's change reaches the action that owns it.
                t.engine.commit(static_cast<DataSourceUniform&>(*t.doc().sourceTransparent[0]), 0);
            },
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BrushScene fresh; // the unedited document each row
        fresh.load();
        fresh.action()->branchFor(kColour);
        // Consumes what loading and creating the branch left pending, so the mask read below
        // reflects the row's edit alone. The stamps are emitted afterwards, to give the edit
        // something to keep or drop.
        fresh.commitAction();
        fresh.emitSome();
        row.edit(fresh);
        // Must be read before commitAction(), which sets the mask back to -1.
        const int32_t keep = fresh.action()->keepMask();
        // -1 has every bit set, the append bit included, so without this check a "keeps" row would
        // pass even if its edit never arrived.
        EXPECT_NE(keep, -1) << "the edit reached the action";
        EXPECT_EQ((keep & EngineActionBrushBase::kStrokeAppendBit) != 0, row.keeps) << "keep mask " << keep;
        fresh.commitAction();
        EXPECT_EQ(fresh.action()->emitter()->evaluators().size(), row.keeps ? 1u : 0u);
        EXPECT_EQ(fresh.action()->keepMask(), -1) << "the commit consumed the change";
    }
}

TEST_F(BrushActionTest, StencilAfterBlendingNeedsAStrokeWithoutDuplicates)
{
    load();
    TestBrushAction* a = action();
    struct Row
    {
        bool flag;
        int strokes;
        uint32_t duplicates;
        // The first row meets all three conditions: flag set, one stroke, no duplicates. Each
        // later row breaks exactly one of them.
        bool expected;
    } rows[] = { { true, 1, 0, true }, { false, 1, 0, false }, { true, 0, 0, false }, { true, 1, 2, false } };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.flag << " " << r.strokes << " " << r.duplicates);
        doc().stencilPostBlending = r.flag;
        commitDoc(EngineActionBrushBase::StencilPostBlending);
        doc().strokes.clear();
        for (int i = 0; i < r.strokes; ++i)
            doc().strokes.pushBack(makeStroke(600 + uint64_t(i), 1, r.duplicates));
        commitDoc(EngineActionBrushBase::Strokes);
        // Asked before commitAction(): the answer must follow the committed document at once. The
        // commit after it clears the pending changes for the next row.
        EXPECT_EQ(a->stencilAfterBlending(), r.expected);
        commitAction();
    }
}

TEST_F(BrushActionTest, ProjectionMatrixEmbedsThePlanarTransform)
{
    // Nine distinct values make a swapped or transposed element visible.
    for (int i = 0; i < 9; ++i)
        doc().projMatrix.data()[i] = float(i + 1);
    load();
    const Matrix4 m = action()->projectionMatrix4();
    // A row and a column of the identity are inserted at index 2: the document's 1 2 3 becomes 1 2
    // 0 3, and 7 8 9 becomes 7 8 0 1. The corner is 1, so the document's ninth value does not
    // appear in the result.
    const float expected[16] = { 1, 2, 0, 3, 4, 5, 0, 6, 0, 0, 1, 0, 7, 8, 0, 1 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.data()[i], expected[i]) << "element " << i;
}

TEST_F(BrushActionTest, ChannelsWithEqualKeysShareOneStampsNode)
{
    load();
    TestBrushAction* a = action();
    auto* colour = a->branch(kColour);
    auto* height = a->branch(kHeight);
    ASSERT_NE(colour->stampsNode, nullptr);
    EXPECT_EQ(colour->stampsNode, height->stampsNode) << "one transparent source for both channels";
    ASSERT_EQ(a->stampsNodes().size(), 1u);
    EngineDagNodeStamps* shared = colour->stampsNode;

    // The height channel gets a source of its own (listed first): a second node; the first stays with colour.
    doc().sourceTransparent.insert(0, makeSource(511, kHeight));
    // Inserting at index 0 moved the original source to index 1, which is why the keys below use
    // transparentSources()[1] to reach the shared node.
    commitDoc(EngineActionBrushBase::SourceTransparent);
    commitAction();
    EXPECT_EQ(colour->stampsNode, shared);
    ASSERT_NE(height->stampsNode, nullptr);
    EXPECT_NE(height->stampsNode, shared);
    EXPECT_EQ(a->stampsNodes().size(), 2u);
    // The return value tells whether the branch changed nodes; a key that matches its current node
    // gives false.
    EXPECT_FALSE(colour->acquireStampsNode({ 0, nullptr, a->transparentSources()[1].get() })) << "the same node again";

    // A node switched away from survives until the next commit.
    a->rewireOnChange = false;
    EngineDagNodeStamps* heightNode = height->stampsNode;
    EXPECT_TRUE(height->acquireStampsNode({ 0, nullptr, a->transparentSources()[1].get() }));
    height->resultBridge.connect(height->stampsNode);
    EXPECT_EQ(height->stampsNode, shared);
    ASSERT_EQ(a->stampsNodes().size(), 2u);
    EXPECT_EQ(a->stampsNodes()[1].get(), heightNode) << "still listed";
    // Pushed straight to the action, with no document edit behind it, so that the commit has a
    // change to process and can drop the unused node.
    a->pushChange(MemberChange(4, int32_t(kHeight), nullptr));
    commitAction();
    ASSERT_EQ(a->stampsNodes().size(), 1u);
    EXPECT_EQ(a->stampsNodes()[0].get(), shared);
}

// Nodes that keep a flattened output take the shared cache; the cache they held before dies with its last owner,
// and a node keeping nothing is left out until the next sharing.
TEST_F(BrushActionTest, SharingAFlattenCacheReplacesTheCacheOfNodesKeepingOutput)
{
    doc().sourceTransparent.insert(0, makeSource(511, kHeight));
    load();
    TestBrushAction* a = action();
    EngineDagNodeStamps* colour = a->branch(kColour)->stampsNode;
    EngineDagNodeStamps* height = a->branch(kHeight)->stampsNode;
    ASSERT_NE(colour, height);
    // The surface has no pool and no tiles; having a cache at all is what marks the node as
    // keeping output.
    colour->setCache(EngineTiledSurface(nullptr, 2, OglUtils::OglTextureDesc {}));

    auto first = std::make_shared<EngineStampsFlattenCache>();
    const std::weak_ptr<EngineStampsFlattenCache> firstAlive = first;
    a->shareFlattenCache(first);
    // Gives up the test's own reference, so from here the weak pointer shows whether a node owns
    // the cache.
    first.reset();
    EXPECT_FALSE(firstAlive.expired()) << "held by the node keeping output";
    EXPECT_EQ(colour->flattenCache(), firstAlive.lock());
    EXPECT_EQ(height->flattenCache(), nullptr) << "keeps no output";

    // Set after the first sharing, so the two calls see height without and then with an output.
    height->setCache(EngineTiledSurface(nullptr, 2, OglUtils::OglTextureDesc {}));
    auto second = std::make_shared<EngineStampsFlattenCache>();
    a->shareFlattenCache(second);
    EXPECT_TRUE(firstAlive.expired()) << "the old cache died with its last owner";
    EXPECT_EQ(colour->flattenCache(), second);
    EXPECT_EQ(height->flattenCache(), second);
}

TEST_F(BrushActionTest, ANullStampsNodeIsRefused)
{
    load();
    TestBrushAction* a = action();
    auto* colour = a->branch(kColour);
    a->createNothing = true;
    EngineDagNodeStamps* before = colour->stampsNode;
    try {
        // This key differs from the branch's current one, so a new node has to be created; a
        // matching key would return before reaching the creation that yields null.
        colour->acquireStampsNode({ kColour, nullptr, nullptr });
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Null pointer in 'push_back()'");
    }
    // The refusal must come before any state changes: the branch keeps its node and the list gains
    // no null entry.
    EXPECT_EQ(colour->stampsNode, before);
    EXPECT_EQ(a->stampsNodes().size(), 1u);
}

TEST_F(BrushActionTest, AMemberTableOfNineEntriesChainedToTheActionBase)
{
    const auto& table = EngineActionBrushBase::Members::instance();
    EXPECT_EQ(table.size(), 9u);
    EXPECT_EQ(table.base(), &EngineActionBase::Members::instance());
    EXPECT_EQ(table.documentClass(), DataActionBrushBase::staticDescriptor());
    // Expected hooks for each member. Those that hold objects (sources, stencil, brush, strokes)
    // have a setter, plain values have only onChange, and Strokes reacts through preChange instead
    // of onChange.
    struct Row
    {
        uint32_t index;
        bool setter, preChange, onChange;
    } rows[] = {
        { EngineActionBrushBase::Opacity, false, false, true },
        { EngineActionBrushBase::SourceTransparent, true, false, true },
        { EngineActionBrushBase::SourceStencil, true, false, true },
        { EngineActionBrushBase::Brush, true, false, true },
        { EngineActionBrushBase::ProjMatrix, false, false, true },
        { EngineActionBrushBase::ProjSamplingWrap, false, false, true },
        { EngineActionBrushBase::ProjDuplicates, false, false, true },
        { EngineActionBrushBase::StencilPostBlending, false, false, true },
        { EngineActionBrushBase::Strokes, true, true, false },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        // The conversion to bool tests that a hook is present, not what it does; the other tests
        // cover the behaviour.
        EXPECT_EQ(bool(table.entry(r.index).setter), r.setter);
        EXPECT_EQ(bool(table.entry(r.index).preChange), r.preChange);
        EXPECT_EQ(bool(table.entry(r.index).onChange), r.onChange);
    }
}

} // namespace
} // namespace Qvx::PaintEngine
