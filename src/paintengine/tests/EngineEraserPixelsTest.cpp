// An eraser stroke through the front end: a 256 x 256 texture set whose colour layer holds a geometry fill of
// the whole quad (a UV click on its UV chunk, opaque colour) and, after it, an eraser action (mode 0, flow 1, a UV
// brush of size 0.04, one horizontal stroke along v = 0.5 from u = 0.3 to 0.7). On the stroke's path alpha is gone; far
// from it every texel is the fill as it was; wherever alpha is left the colour is the fill's colour.

#include "DecalDocumentFixture.h"
#include "FrontEndFixture.h"
#include "QuadSceneFixture.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr int kSize = 256;
const std::array<float, 3> kColour { 204 / 255.f, 102 / 255.f, 51 / 255.f };

class EraserPixelsTest : public FrontEndTest
{
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        ASSERT_TRUE(quad.load());
    }
    void TearDown() override
    {
        result.reset();
        FrontEndTest::TearDown();
        quad.reset();
    }
    std::unique_ptr<DataActionEraser> eraser()
    {
        auto e = std::make_unique<DataActionEraser>();
        e->uid = uid++;
        e->enabled = true;
        e->channelTypes = ~0u;
        e->opacity = 1.f;
        e->projMatrix = Matrix3::Identity();
        e->eraseMode = DataEraserMode_SetAlphaTo0;
        auto transparency = std::make_unique<DataSourceUniform>();
        transparency->uid = uid++;
        transparency->channelTypes = ~0u;
        transparency->opacity = 1.f;
        transparency->color = Float3(1.f, 1.f, 1.f);
        e->sourceTransparent.pushBack(std::move(transparency));
        auto brush = std::make_unique<DataBrush>();
        brush->uid = uid++;
        brush->flow = 1.f;
        brush->brushSize = 0.04f;
        brush->brushSizeSpace = DataBrushSizeSpace_Texture;
        brush->alignment = DataBrushAlignment_UV;
        auto emitter = std::make_unique<DataEmitterStroke>();
        emitter->uid = uid++;
        emitter->spacing = 0.25f;
        brush->stampsEmitter.reset(std::move(emitter));
        e->brush.reset(std::move(brush));
        auto stroke = std::make_unique<DataStroke>();
        stroke->uid = uid++;
        stroke->randomSeed = 5;
        stroke->viewType = DataViewType_2D;
        stroke->viewMatrix = Matrix4::Identity();
        stroke->projectionMatrix = Matrix4::Identity();
        stroke->duplicateMatrix = Matrix4::Identity();
        for (int i = 0; i <= 20; ++i) {
            DataStrokeKey key;
            key.position = Float2(0.3f + 0.02f * float(i), 0.5f + 0.001f);
            key.time = float(i) * 0.05f;
            stroke->points.push_back(key);
        }
        e->strokes.pushBack(std::move(stroke));
        return e;
    }
    void render()
    {
        document = DataDocument();
        auto decal = std::make_unique<DataActionDecal>();
        decal->hits.pushBack(uvClick(1000, kColour, DataDecalGranularity_UVChunk, { 0.5f, 0.5f }));
        document.materials.pushBack(decalTextureSet(uid, quad.materialUid, 8,
            { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } }, std::move(decal), stackUid));
        auto& layer = static_cast<DataLayerColor&>(*document.materials[0]->stacks[0]->stack->items[0]);
        layer.actions->items.pushBack(eraser());
        frontEnd->setDocument(document);
        EngineSceneResources resources;
        resources.meshScene = quad.scene.get();
        resources.collisionMesh = quad.collision.get();
        frontEnd->setSceneResources(resources);
        EngineChannelOutputRequest request;
        request.objectUid = stackUid;
        request.channelType = DataChannelType_BaseColor;
        PostProcessSettings settings;
        settings.kind = PostProcessSettings::Single;
        result = frontEnd->registerOutput(request, settings);
        ASSERT_NE(result, nullptr);
        const int before = finishedCount.load();
        ASSERT_TRUE(frontEnd->requestRender());
        frontEnd->waitIdle();
        waitForFinished(before + 1);
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
    }

    QuadScene quad;
    uint64_t uid = 1;
    uint64_t stackUid = 0;
    std::unique_ptr<EngineResult> result;
};

TEST_F(EraserPixelsTest, AStrokeInModeZeroTakesAlphaAwayAlongItsPathAndLeavesColourAndTheRest)
{
    render();
    OglUtils::OglTextureDesc desc;
    const std::vector<uint8_t> px = resultTexels(*result, desc);
    ASSERT_EQ(desc.width, kSize);
    ASSERT_EQ(desc.height, kSize);
    const auto at = [&](int x, int y, int k) { return int(px[(size_t(y) * kSize + size_t(x)) * 4 + size_t(k)]); };
    const int want[3] = { 204, 102, 51 };
    int cleared = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
            // Inside the stroke's band (the brush half-size is 0.02) between its ends, the stamps overlap.
            const bool onPath = u > 0.31 && u < 0.69 && std::abs(v - 0.501) < 0.015;
            const bool farAway = u < 0.25 || u > 0.75 || std::abs(v - 0.501) > 0.03;
            const int a = at(x, y, 3);
            if (onPath) {
                EXPECT_EQ(a, 0) << x << "," << y;
            }
            if (farAway) {
                EXPECT_EQ(a, 255) << x << "," << y;
            }
            cleared += a == 0;
            for (int k = 0; k < 3 && a > 0; ++k)
                EXPECT_NEAR(at(x, y, k), want[k], 1) << x << "," << y;
        }
    // The band is about 0.4 x 0.04 of the square.
    EXPECT_GT(cleared, 900);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
