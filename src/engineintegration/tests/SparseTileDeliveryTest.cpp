// Engine results into sparse tiles, as the viewport meets them through the result binding and its wrapper: the
// owned textures of a tiled delivery leave the engine's result (id 0 in its list) and land at their offsets, a
// texture the engine keeps is copied and left alone, and a delivery of the wrong size deletes what the result
// owns without touching the tile.
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "engineintegration/src/EngineResultBinding.h"
#include "paintengine/src/core/EngineResult.h"
#include "renderer/src/SvtTextureUpdate.h"
#include "renderer/tests/SparseTileFixture.h"
#include "renderservice/src/RenderResultWrapper.h"

#include <array>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace Qvx {
namespace {

constexpr uint64_t kTile = 40;

class SparseTileDeliveryTest : public SparseTileFixture
{
protected:
    void SetUp() override
    {
        SparseTileFixture::SetUp();
        if (HasFatalFailure())
            return;
        makeTexture(4, 4);
        pool->addTile(*context, kTexture, { kTile, GL_RGBA8, false });
    }

    // A tile entry of a tiled delivery: a 2 x 2 RGBA8 texture of one colour at (x, y).
    static PaintEngine::EnginePositionedTexture square(const Color& color, int32_t x, int32_t y, bool owned)
    {
        const OglUtils::OglTexture texture = solid(2, 2, GL_RGBA8, color);
        PaintEngine::EnginePositionedTexture t;
        t.owned = owned;
        t.name = texture.id;
        t.desc = texture.desc;
        t.x = x;
        t.y = y;
        return t;
    }

    // The engine's result behind its binding and wrapper, as the integration publishes a channel of `size`.
    RenderResultPtr publish(std::unique_ptr<PaintEngine::EngineResult> result, QSize size)
    {
        return RenderResultPtr::create(std::make_unique<EngineResultBinding>(std::move(result), registry), size);
    }

    std::shared_ptr<EngineResultRegistry> registry = std::make_shared<EngineResultRegistry>();
};

TEST_F(SparseTileDeliveryTest, OwnedTilesAreMovedOutAndLentOnesCopied)
{
    auto result = std::make_unique<PaintEngine::EngineResult>(5);
    PaintEngine::EngineResult& engine = *result;
    engine.tiles().push_back(square({ 1, 0, 0, 1 }, 0, 0, true));
    engine.tiles().push_back(square({ 0, 1, 0, 1 }, 2, 2, false));
    engine.tiles().push_back(PaintEngine::EnginePositionedTexture()); // nothing to copy
    const GLuint owned = engine.tiles().front().name;
    const GLuint lent = std::next(engine.tiles().begin())->name;
    const RenderResultPtr delivered = publish(std::move(result), QSize(4, 4));

    TexturesGroup::Entry& entry = tileEntry(kTile);
    {
        SvtTextureUpdate update(*pool, kTexture, 4, 4);
        update.refreshTile(entry, delivered);
        ASSERT_EQ(update.pending().size(), 2u);
        EXPECT_TRUE(update.pending()[0].deleteSource);
        EXPECT_FALSE(update.pending()[1].deleteSource);
    }
    EXPECT_TRUE(delivered->isTaken());
    EXPECT_EQ(engine.tiles().front().name, 0u) << "the result no longer deletes what it handed over";
    EXPECT_EQ(std::next(engine.tiles().begin())->name, lent);
    EXPECT_FALSE(glIsTexture(owned));
    EXPECT_TRUE(glIsTexture(lent));

    const std::vector<uint8_t> texels = bytes(kTile);
    ASSERT_EQ(texels.size(), 64u);
    const auto at = [&](int x, int y) {
        const size_t i = size_t(y * 4 + x) * 4;
        return std::array<int, 4> { texels[i], texels[i + 1], texels[i + 2], texels[i + 3] };
    };
    EXPECT_EQ(at(1, 0), (std::array<int, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ(at(3, 3), (std::array<int, 4> { 0, 255, 0, 255 }));
    glDeleteTextures(1, &lent);
}

TEST_F(SparseTileDeliveryTest, AWrongSizeDeliveryDeletesWhatTheResultOwns)
{
    auto result = std::make_unique<PaintEngine::EngineResult>(6);
    PaintEngine::EngineResult& engine = *result;
    engine.tiles().push_back(square({ 1, 1, 1, 1 }, 0, 0, true));
    const GLuint owned = engine.tiles().front().name;
    const RenderResultPtr delivered = publish(std::move(result), QSize(8, 8));
    const std::vector<uint8_t> before = bytes(kTile);

    TexturesGroup::Entry& entry = tileEntry(kTile);
    {
        SvtTextureUpdate update(*pool, kTexture, 4, 4);
        update.refreshTile(entry, delivered);
        EXPECT_TRUE(update.pending().empty());
    }
    EXPECT_TRUE(delivered->isTaken());
    EXPECT_TRUE(engine.tiles().empty());
    EXPECT_FALSE(glIsTexture(owned));
    EXPECT_TRUE(pool->tileUpdates().empty());
    EXPECT_EQ(bytes(kTile), before);
}

} // namespace
} // namespace Qvx
