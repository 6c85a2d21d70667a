// A paint action's stroke through the front end, with the stamps drawn by the test drawing (every stamp an
// opaque white square of the stamp's size): the layer's result holds the action's colour exactly where stamps
// fell and nothing elsewhere, through the colourise node for a plain colour and through the stamps' own colour
// and the straight-colour blend for a jittered source. While its stamps draw, the action knows the frame's
// texture set it paints.

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/core/BackEndResourceSet.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/tests/support/FrontEndDocumentBuilder.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/StampsConsumerFakes.h"
#include "paintengine/tests/support/StrokeAlongPath.h"

#include <array>
#include <cmath>

namespace Qvx::PaintEngine::Test {
namespace {

// The test drawing, which also notes what the action answers for its texture set while its stamps draw.
class RecordingStampDrawing : public FakeStampDrawing
{
public:
    std::unique_ptr<EngineStampDrawerUV> createDrawerUV(EngineStampsRenderContext& context) override
    {
        if (action && action->paintContext())
            paintedTextureSetUid = action->paintContext()->textureSet().uid();
        return FakeStampDrawing::createDrawerUV(context);
    }
    EngineActionBrushBase* action = nullptr;
    uint64_t paintedTextureSetUid = 0;
};

class PaintActionFrameTest : public FrontEndTest
{
protected:
    // Colour (0.8, 0.3, 0.1), opacity 1, for every channel; a jittered one has no jitter.
    static std::unique_ptr<DataSourceUniform> colourSource(bool jittered)
    {
        std::unique_ptr<DataSourceUniform> s;
        if (jittered)
            s = std::make_unique<DataSourceUniformJitter>();
        else
            s = std::make_unique<DataSourceUniform>();
        s->channelTypes = ~0u;
        s->opacity = 1.f;
        s->color = Float3(0.8f, 0.3f, 0.1f);
        return s;
    }
    std::unique_ptr<DataStroke> stroke(int points)
    {
        auto s = std::make_unique<DataStroke>();
        s->uid = uid++;
        s->randomSeed = 3;
        s->viewMatrix = Matrix4::Identity();
        s->projectionMatrix = Matrix4::Identity();
        s->duplicateMatrix = Matrix4::Identity();
        for (int i = 0; i < points; ++i) {
            DataStrokeKey k;
            k.position = Float2(0.2f + 0.6f * float(i) / float(points - 1), 0.5f);
            k.time = float(i);
            s->points.push_back(k);
        }
        return s;
    }
    // One texture set, one paint layer holding one paint action with the colour source and, when `strokes`,
    // one horizontal stroke at v = 0.5.
    void setPaintDocument(std::unique_ptr<DataSourceUniform> colour, bool strokes)
    {
        document = DataDocument();
        uid = 1; // the same uids every time: the registered output keeps its object
        std::unique_ptr<DataMaterial> material = makeTextureSet(uid, { DataChannelType_BaseColor }, 0);
        material->resolutionLog2 = Int2(8, 8);
        material->stacks[0]->channels[0]->format = DataChannelFormat_RGB8;
        DataStackLayers& layers = *material->stacks[0]->stack;
        stackUid = layers.uid;
        textureSetUid = material->uid;
        DataStackActions& actions = addPaintLayer(uid, layers);
        auto paint = std::make_unique<DataActionPaint>();
        paint->uid = uid++;
        actionUid = paint->uid;
        paint->enabled = true;
        paint->channelTypes = ~0u;
        paint->opacity = 1.f;
        paint->projMatrix = Matrix3::Identity();
        colour->uid = uid++;
        paint->sourceColor.pushBack(std::move(colour));
        paint->brush.reset(uvBrush(uid, 0.04f));
        if (strokes)
            paint->strokes.pushBack(stroke(12));
        actions.items.pushBack(std::move(paint));
        document.materials.pushBack(std::move(material));
        frontEnd->setDocument(document);
    }
    void renderFrame() { renderAndWait(); }
    std::vector<uint8_t> pixelsOf(EngineResult& result)
    {
        result.waitFence();
        const OglUtils::OglTexture texture = result.peekTexture();
        std::vector<uint8_t> pixels(size_t(texture.desc.width) * texture.desc.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    uint64_t uid = 1;
    uint64_t stackUid = 0;
    uint64_t actionUid = 0;
    uint64_t textureSetUid = 0;
};

TEST_F(PaintActionFrameTest, AStrokePaintsTheActionsColourWhereItsStampsFall)
{
    struct Row
    {
        const char* name;
        bool jittered;
        std::array<int, 4> painted;
    };
    const Row rows[] = {
        { "a plain colour is colourised over the coverage", false, { 204, 77, 26, 255 } },
        // The test drawing lays white stamps whatever the source: the stamps' colour comes through the blend.
        { "a jittered colour blends the stamps' own colour", true, { 255, 255, 255, 255 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto colour = [&] { return colourSource(row.jittered); };
        // A first frame without strokes makes the engine's resources; then its stamps are drawn by the test.
        setPaintDocument(colour(), false);
        std::unique_ptr<EngineResult> empty = registerChannel(stackUid, DataChannelType_BaseColor);
        ASSERT_NE(empty, nullptr);
        renderFrame();
        ASSERT_NE(frontEnd->backEnd()->resourceSet(), nullptr);
        auto owned = std::make_unique<RecordingStampDrawing>();
        RecordingStampDrawing* drawing = owned.get();
        frontEnd->backEnd()->resourceSet()->setStampDrawing(std::move(owned));
        empty.reset();

        setPaintDocument(colour(), true);
        drawing->action = dynamic_cast<EngineActionBrushBase*>(frontEnd->backEnd()->registry().find(actionUid));
        ASSERT_NE(drawing->action, nullptr);
        std::unique_ptr<EngineResult> result = registerChannel(stackUid, DataChannelType_BaseColor);
        ASSERT_NE(result, nullptr);
        renderFrame();
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
        EXPECT_GT(drawing->stampsDrawn(), 0u);
        EXPECT_EQ(drawing->paintedTextureSetUid, textureSetUid);
        const std::vector<uint8_t> px = pixelsOf(*result);
        ASSERT_EQ(px.size(), size_t(256) * 256 * 4);
        int painted = 0;
        int wrong = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            const int y = int(i / 4 / 256);
            if (px[i + 3] == 0) {
                wrong += px[i] + px[i + 1] + px[i + 2] != 0;
                continue;
            }
            ++painted;
            // Stamps of 0.04 around v = 0.5: rows 122 to 133.
            wrong += y < 122 || y > 133;
            for (size_t c = 0; c < 4; ++c)
                wrong += std::abs(int(px[i + c]) - row.painted[c]) > 1;
        }
        EXPECT_GT(painted, 200);
        EXPECT_EQ(wrong, 0);
        result.reset();
        frontEnd->backEnd()->resourceSet()->setStampDrawing(nullptr);
    }
}

// The engine's own stamp renderer: the colourised stroke lays the colour with the stamps' coverage as alpha,
// and a jittered source without jitter, drawn into colour stamps and blended premultiplied, gives the same
// pixels within 1/255.
TEST_F(PaintActionFrameTest, APlainAndAnUnjitteredColourPaintTheSameThroughTheStampRenderer)
{
    std::vector<std::vector<uint8_t>> images;
    for (const bool jittered : { false, true }) {
        SCOPED_TRACE(jittered ? "jittered by zero" : "plain");
        setPaintDocument(colourSource(jittered), true);
        std::unique_ptr<EngineResult> result = registerChannel(stackUid, DataChannelType_BaseColor);
        ASSERT_NE(result, nullptr);
        renderFrame();
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
        images.push_back(pixelsOf(*result));
    }
    const std::vector<uint8_t>& plain = images[0];
    int painted = 0;
    int outside = 0;
    int offColour = 0;
    for (size_t i = 0; i < plain.size(); i += 4) {
        if (plain[i + 3] == 0)
            continue;
        ++painted;
        const int y = int(i / 4 / 256);
        outside += y < 122 || y > 133;
        offColour += std::abs(plain[i] - 204) > 1 || std::abs(plain[i + 1] - 77) > 1 || std::abs(plain[i + 2] - 26) > 1;
    }
    EXPECT_GT(painted, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(offColour, 0);
    int differ = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        differ += std::abs(int(plain[i]) - int(images[1][i])) > 1;
    EXPECT_EQ(differ, 0);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
