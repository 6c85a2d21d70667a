// What a painted stroke's tiled results deliver, as the application asks for them while it paints: a 2048 x 2048
// texture set (four tiles of 1024 x 1024) on the quad scene whose colour layer holds a paint action (a UV brush of
// size 0.03, one plain colour), its basecolor output padded with the channel's colour and dilated 3 texels. A
// whole texture is rendered first; then each change is rendered as a tiled output, and its tiles are laid over the
// texture the client kept, as the viewers do. What that gives must be, texel for texel, the whole texture the
// same document renders at once: a stamp across the tiles' borders, two stamps far apart in one frame, and the
// undo of a stroke after its tiled frame, which must also give back the texels from before the stroke.

#include "data/src/UidIndex.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/tests/support/FrontEndDocumentBuilder.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/StrokeAlongPath.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr int kLog2 = 11;
constexpr int kSize = 1 << kLog2;
// DataStroke's "points" in its field table.
constexpr uint32_t kPointsField = 4;

using Texels = std::vector<uint8_t>;

// Level 0 of a texture in RGBA bytes.
Texels readTexture(GLuint name, uint32_t width, uint32_t height)
{
    Texels pixels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// The texels at which two images differ, and the first of them.
struct Difference
{
    int count = 0;
    int x = -1;
    int y = -1;
};

Difference compare(const Texels& a, const Texels& b)
{
    Difference d;
    for (size_t i = 0; i < a.size(); i += 4) {
        if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2] && a[i + 3] == b[i + 3])
            continue;
        if (d.count++ == 0) {
            d.x = int(i / 4 % kSize);
            d.y = int(i / 4 / kSize);
        }
    }
    return d;
}

// Whether the texel at normalised (u, v) differs between the two images.
bool changedAt(const Texels& a, const Texels& b, float u, float v)
{
    const size_t at = (size_t(v * kSize) * kSize + size_t(u * kSize)) * 4;
    for (size_t k = 0; k < 4; ++k)
        if (a[at + k] != b[at + k])
            return true;
    return false;
}

class TiledStrokeDeliveryTest : public QuadFrontEndTest
{
protected:
    void SetUp() override
    {
        QuadFrontEndTest::SetUp();
        if (HasFatalFailure())
            return;
        using namespace PaintData;
        uint64_t uid = 1;
        TextureSetSkeleton set = textureSetSkeleton(
            uid, quad.materialUid, Int2(kLog2, kLog2), { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } });
        stackUid = set.layers->uid;
        DataStackActions& actions = addPaintLayer(uid, *set.layers);
        auto paint = brushAction<DataActionPaint>(uid++);
        paint->sourceColor.pushBack(uniformSource(uid++, ~0u, Float3(0.9f, 0.2f, 0.1f)));
        paint->brush.reset(uvBrush(uid, 0.03f));
        action = paint.get();
        uids.registerObject(action);
        actions.items.pushBack(std::move(paint));
        document.materials.pushBack(std::move(set.material));
        nextUid = uid;
        frontEnd->setDocument(document);
        frontEnd->setSceneResources(quad.resources());
        before = renderWhole();
        kept = before;
    }

    std::unique_ptr<EngineResult> registerBasecolor(int32_t kind)
    {
        EngineChannelOutputRequest request;
        request.objectUid = stackUid;
        request.channelType = DataChannelType_BaseColor;
        PostProcessSettings settings;
        settings.kind = kind;
        settings.paddingFill = PostProcessSettings::PaddingColor;
        settings.dilation = 3;
        return frontEnd->registerOutput(request, settings);
    }
    // The whole texture of the document as it is.
    Texels renderWhole()
    {
        result = registerBasecolor(PostProcessSettings::Single);
        EXPECT_NE(result, nullptr);
        if (!result || !renderAndWait() || result->status() != EngineResult::TextureDelivered) {
            ADD_FAILURE() << "no whole texture";
            return Texels(size_t(kSize) * kSize * 4);
        }
        result->waitFence();
        const OglUtils::OglTexture texture = result->peekTexture();
        EXPECT_EQ(texture.desc.width, uint32_t(kSize));
        EXPECT_EQ(texture.desc.height, uint32_t(kSize));
        return readTexture(texture.id, texture.desc.width, texture.desc.height);
    }
    // The change pushed and rendered as a tiled output; what it delivered is laid over `kept`. Answers the
    // result's status.
    int renderTiled(const EngineChangeBatch& changes)
    {
        frontEnd->update(document, changes, uids);
        result = registerBasecolor(PostProcessSettings::Tiled);
        EXPECT_NE(result, nullptr);
        if (!result || !renderAndWait())
            return -1;
        result->waitFence();
        if (result->status() == EngineResult::TextureDelivered) {
            const OglUtils::OglTexture texture = result->peekTexture();
            kept = readTexture(texture.id, texture.desc.width, texture.desc.height);
        }
        for (const EnginePositionedTexture& tile : result->tiles()) {
            const Texels texels = readTexture(tile.name, tile.desc.width, tile.desc.height);
            for (uint32_t row = 0; row < tile.desc.height; ++row) {
                const size_t to = (size_t(tile.y + int32_t(row)) * kSize + size_t(tile.x)) * 4;
                std::copy_n(texels.begin() + std::ptrdiff_t(size_t(row) * tile.desc.width * 4),
                    size_t(tile.desc.width) * 4, kept.begin() + std::ptrdiff_t(to));
            }
        }
        return result->status();
    }
    // A stroke of the paint action with one key at each of `points` (0.05 s apart).
    PaintData::DataStroke& addStroke(const std::vector<PaintData::Float2>& points)
    {
        using namespace PaintData;
        std::unique_ptr<DataStroke> s = strokeAlong(nextUid++, points.front(), Float2(0.f, 0.f), 1);
        for (size_t i = 1; i < points.size(); ++i) {
            DataStrokeKey key;
            key.position = points[i];
            key.time = float(i) * 0.05f;
            s->points.push_back(key);
        }
        DataStroke& added = *s;
        uids.registerObject(&added);
        action->strokes.pushBack(std::move(s));
        return added;
    }
    EngineChangeBatch strokesChanged() const
    {
        return { { action->uid, PaintData::DataActionBrushBase::staticDescriptor(), EngineActionBrushBase::Strokes } };
    }
    // The kept texture, tiles laid over it, against the whole texture of the same document.
    void expectKeptIsWhole(const std::string& what)
    {
        const Texels whole = renderWhole();
        const Difference d = compare(kept, whole);
        EXPECT_EQ(d.count, 0) << what << ": the tiles laid over the kept texture differ from the whole texture at "
                              << d.count << " texels, first at (" << d.x << ", " << d.y << ")";
        kept = whole;
    }

    UidIndex uids;
    PaintData::DataActionPaint* action = nullptr;
    uint64_t stackUid = 0;
    uint64_t nextUid = 0;
    Texels before;
    Texels kept;
};

TEST_F(TiledStrokeDeliveryTest, AStampAcrossTheTilesBordersIsDeliveredWhole)
{
    // The stroke's first stamp sits on the corner of all four tiles; more keys go along the vertical border.
    PaintData::DataStroke& stroke = addStroke({ PaintData::Float2(0.5f, 0.5f) });
    ASSERT_NE(renderTiled(strokesChanged()), -1);
    expectKeptIsWhole("a stamp on the corner of four tiles");
    EXPECT_TRUE(changedAt(before, kept, 0.49f, 0.49f) && changedAt(before, kept, 0.51f, 0.51f)
        && changedAt(before, kept, 0.49f, 0.51f) && changedAt(before, kept, 0.51f, 0.49f))
        << "the stamp is painted in all four tiles";

    for (int i = 1; i <= 3; ++i) {
        PaintData::DataStrokeKey key;
        key.position = PaintData::Float2(0.5f, 0.5f + 0.02f * float(i));
        key.time = 0.05f * float(i);
        stroke.points.push_back(key);
    }
    EXPECT_EQ(renderTiled({ { stroke.uid, PaintData::DataStroke::staticDescriptor(), kPointsField } }),
        EngineResult::TilesDelivered)
        << "keys appended to a painted stroke come as tiles";
    expectKeptIsWhole("keys appended along the border");
    EXPECT_TRUE(changedAt(before, kept, 0.5f, 0.56f));
}

TEST_F(TiledStrokeDeliveryTest, TwoStampsFarApartInOneFrameAreBothDelivered)
{
    // A first stroke makes the layer's content partial; the next frame brings two strokes in opposite tiles.
    addStroke({ PaintData::Float2(0.3f, 0.7f) });
    ASSERT_NE(renderTiled(strokesChanged()), -1);
    expectKeptIsWhole("the first stroke");
    addStroke({ PaintData::Float2(0.1f, 0.12f) });
    addStroke({ PaintData::Float2(0.88f, 0.9f) });
    EXPECT_EQ(renderTiled(strokesChanged()), EngineResult::TilesDelivered);
    expectKeptIsWhole("two strokes far apart");
    EXPECT_TRUE(changedAt(before, kept, 0.1f, 0.12f) && changedAt(before, kept, 0.88f, 0.9f))
        << "both stamps are painted";
    EXPECT_FALSE(changedAt(before, kept, 0.5f, 0.5f)) << "nothing between them";
}

TEST_F(TiledStrokeDeliveryTest, AnUndoAfterATiledFrameGivesBackTheWholeArea)
{
    addStroke({ PaintData::Float2(0.2f, 0.3f) });
    ASSERT_NE(renderTiled(strokesChanged()), -1);
    expectKeptIsWhole("the first stroke");
    const Texels first = kept;
    // The second stroke crosses the vertical border, and is appended to in a tiled frame of its own.
    PaintData::DataStroke& second = addStroke({ PaintData::Float2(0.45f, 0.8f), PaintData::Float2(0.55f, 0.8f) });
    ASSERT_NE(renderTiled(strokesChanged()), -1);
    PaintData::DataStrokeKey key;
    key.position = PaintData::Float2(0.6f, 0.82f);
    key.time = 0.1f;
    second.points.push_back(key);
    ASSERT_NE(renderTiled({ { second.uid, PaintData::DataStroke::staticDescriptor(), kPointsField } }), -1);
    expectKeptIsWhole("the second stroke appended to");
    ASSERT_TRUE(changedAt(first, kept, 0.5f, 0.8f));

    // Edit > Undo takes the second stroke away.
    uids.unregisterObject(second.uid, &second);
    action->strokes.erase(1);
    ASSERT_NE(renderTiled(strokesChanged()), -1);
    expectKeptIsWhole("the undo");
    const Difference d = compare(kept, first);
    EXPECT_EQ(d.count, 0) << "the undo leaves " << d.count << " texels of the second stroke, first at (" << d.x << ", "
                          << d.y << ")";
}

} // namespace
} // namespace Qvx::PaintEngine::Test
