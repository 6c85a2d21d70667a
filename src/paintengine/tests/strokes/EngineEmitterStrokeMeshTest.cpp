/*
 * Runs a stroke emitter with a mesh and a texture set context behind it, and checks the stamps it
 * produces in UV space and in 3-D. A fixture mirrors a one-material document, builds a frame
 * context and page pools on it, and offers a helper that evaluates its single stroke into a
 * collecting consumer. A test sets the brush and stroke, adds its points and then evaluates. The
 * expected values follow from the strip's linear map between u and x.
 */
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampOrigin.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/tests/support/MirrorFixture.h"
#include "paintengine/tests/support/SceneFixture.h"

#include <Eigen/LU>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {
namespace {

// Copies stamps out of the pages as they are announced, so the tests don't depend on a page
// keeping its contents.
template <typename Item> class Collect : public EngineStampsConsumerInterface<EngineStampPage<Item>>
{
public:
    void consumeStamps(EngineStampPage<Item>* page, uint64_t from, uint64_t to) override
    {
        // `from` and `to` are a half-open range of offsets within this page, not stamp numbers of
        // the whole stroke.
        items.insert(items.end(), page->items() + from, page->items() + to);
    }
    void pageRecycling(int64_t) override { }
    void resetStamps() override { items.clear(); }
    std::vector<Item> items;
};

// One texture set on a flat strip: x in [0, 4], y in [0, 1] at z = 0, with u = x / 8 and v = y.
class StrokeOnMeshTest : public ::testing::Test
{
protected:
    // The order matters: the document is mirrored before the frame is built on the engine root,
    // and the texture set context is then looked up in that frame.
    void SetUp() override
    {
        budgets.fill(uint64_t(256) << 20);
        backEnd.budgets = &budgets;
        source = std::make_unique<DataDocument>();
        source->uid = 1;
        source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 0, 3));
        engine.setDocument(*source);
        frame = std::make_unique<EngineFrameContext>(scene.request(), backEnd, engine.root.get(), 1);
        context = &frame->textureSetContext(*engine.root->materialMirrors()[0]);
        pools = std::make_unique<EngineStampPagePools>(nullptr, budgets);
        brush.flow = 1.0f;
        brush.brushSize = 0.02f;
        // With the brush size of 0.02 this gives a step of 0.5 x 0.02 = 0.01 along the stroke.
        data.spacing = 0.5f;
        emitter = std::make_unique<EngineEmitterStroke>(nullptr, &data);
        stroke.randomSeed = 11;
    }
    // The frame was built on a raw pointer to the engine root, so it is released before the root.
    // `context` refers into the frame and must not be used after this.
    void TearDown() override
    {
        emitter.reset();
        frame.reset();
        engine.root.reset();
    }
    void point(float x, float y, float t)
    {
        PaintData::DataStrokeKey key;
        key.position = { x, y };
        key.time = t;
        stroke.points.push_back(key);
    }
    // Makes a new evaluator on each call, so a result never continues from an earlier evaluation.
    // `viewKinds` has to agree with `Item`: StrokesIn2D for UV items, StrokesIn3D for mesh items.
    template <typename Item> std::vector<Item> evaluate(uint32_t viewKinds)
    {
        using Page = EngineStampPage<Item>;
        std::unique_ptr<EngineEmitterEvalTypedBase<Page>> evaluator;
        // The choice is made at compile time because the two create functions return evaluators
        // for different page types, and the other assignment would not compile.
        if constexpr (std::is_same_v<Item, EngineStampItem3D>)
            evaluator = emitter->createEvaluator3D(*pools, 0);
        else
            evaluator = emitter->createEvaluatorUV(*pools, 0);
        EngineBrushContext brushContext(brush, viewKinds, context);
        Collect<Item> consumer;
        const PaintData::DataStroke* strokes[1] = { &stroke };
        EngineStampRequest<Page> request;
        request.consumer = &consumer;
        request.strokesBegin = strokes;
        request.strokesEnd = strokes + 1;
        request.strokeLast = 1;
        request.brush = &brushContext;
        evaluator->evaluate(request);
        return consumer.items;
    }

    SceneFixture scene { { { 3, "Strip", 0.f } }, 8 };
    EngineBudgets budgets {};
    EngineFrameContext::BackEndReferences backEnd;
    uint64_t uid = 100;
    std::unique_ptr<DataDocument> source;
    MirrorHarness engine;
    std::unique_ptr<EngineFrameContext> frame;
    EngineTextureSetContext* context = nullptr;
    std::unique_ptr<EngineStampPagePools> pools;
    PaintData::DataBrush brush;
    PaintData::DataEmitterStroke data;
    PaintData::DataStroke stroke;
    std::unique_ptr<EngineEmitterStroke> emitter;
};

TEST_F(StrokeOnMeshTest, ASymmetryCopyAlternatesWithTheStrokeAndLandsOnItsMirrorImage)
{
    // The copy mirrors x about x = 2, which maps u to 0.5 - u on the strip.
    stroke.duplicateCount = 1;
    // Sets x' = 4 - x. A stamp at u = 0.05 has x = 0.4, its copy lands at x = 3.6, which is u =
    // 0.45 = 0.5 - 0.05.
    stroke.duplicateMatrix = Eigen::Matrix4f::Identity();
    stroke.duplicateMatrix(0, 0) = -1.0f;
    stroke.duplicateMatrix(0, 3) = 4.0f;
    point(0.05f, 0.5f, 0.0f);
    point(0.2f, 0.5f, 1.0f);
    const auto items = evaluate<EngineStampItemUV>(EngineBrushContext::StrokesIn2D);
    // The path of 0.15 in steps of 0.01 gives about 16 stamps, so about 32 items with the copy.
    ASSERT_GE(items.size(), 20u);
    ASSERT_EQ(items.size() % 2, 0u);
    for (std::size_t i = 0; i < items.size(); i += 2) {
        EXPECT_EQ(stampOriginCopy(items[i].origin), 0u) << i;
        EXPECT_EQ(stampOriginCopy(items[i + 1].origin), 1u) << i;
        EXPECT_NEAR(items[i + 1].position[0], 0.5f - items[i].position[0], 1e-5f) << i;
        EXPECT_NEAR(items[i + 1].position[1], items[i].position[1], 1e-5f) << i;
        EXPECT_NE(items[i].seed, items[i + 1].seed); // each copy has its own seed base
    }
}

TEST_F(StrokeOnMeshTest, MeshStampsSitOnTheHitAtTheirViewportSize)
{
    // Seen from (2, 0.5, 5) looking down -z with a focal length of 1.5: one object unit at depth 5 covers
    // 0.15 normalised screen units.
    viewDownZ(stroke, Eigen::Vector3f(2.0f, 0.5f, 5.0f));
    brush.brushSize = 0.03f; // viewport units: 0.2 object units
    brush.brushSizeSpace = PaintData::DataBrushSizeSpace_Viewport;
    // The points are 0.1 apart on the screen and the step is 0.5 x 0.03 = 0.015, which gives about
    // seven stamps.
    point(0.5f, 0.5f, 0.0f);
    point(0.6f, 0.5f, 1.0f);
    const auto items = evaluate<EngineStampItem3D>(EngineBrushContext::StrokesIn3D);
    ASSERT_GE(items.size(), 5u);
    // The transform takes object positions to stamp space, where the stamp covers the unit square
    // at z = 0.
    const Eigen::Map<const Eigen::Matrix4f> first(items[0].transform);
    // The hit under the screen centre is the stamp's centre in stamp space.
    const Eigen::Vector4f centre = first * Eigen::Vector4f(2.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_NEAR(centre.x(), 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y(), 0.5f, 1e-4f);
    EXPECT_NEAR(centre.z(), 0.0f, 1e-4f);
    // One stamp width is 0.2 object units.
    const Eigen::Matrix4f toObject = first.inverse();
    // Column 0 of the inverse is the stamp's unit x side expressed in object space, so its length
    // is the stamp's width.
    EXPECT_NEAR(toObject.col(0).head<3>().norm(), 0.2f, 1e-4f);
    // Later stamps move along +x on the strip.
    const Eigen::Matrix4f last = Eigen::Map<const Eigen::Matrix4f>(items.back().transform).inverse();
    // The last column of the inverse is where the stamp square's corner (0, 0) lies in the object.
    // Comparing its x is enough, as the stamps share one size and orientation here.
    EXPECT_GT(last(0, 3), toObject(0, 3));
}

} // namespace
} // namespace Qvx::PaintEngine::Test
