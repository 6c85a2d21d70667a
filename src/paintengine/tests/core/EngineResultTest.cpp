// Results: what a fresh result holds, how single-surface and tiled outputs are handed over (textures moved out
// of the output's tiles, never copied), the fence, the dirty summary, and what a result deletes when it goes.

#include "paintengine/src/core/EngineResult.h"

#include "paintengine/src/core/EngineDirtyTileGrid.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/tests/support/SurfaceFixture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

// Gives the bit pattern of a float, so that a test can compare exact values without rounding:
// 0x7f7fffff is the largest finite float and 0xff7fffff its negative. The copy through memcpy
// keeps the reinterpretation defined, which a pointer cast would not.
uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class EngineResultTest : public Test::SurfaceTest
{
protected:
    // Counts the signals of a result.
    struct Signals
    {
        explicit Signals(EngineResult& r)
        {
            QObject::connect(&r, &EngineResult::finished, [this] { ++finished; });
            QObject::connect(&r, &EngineResult::dirty, [this] { ++dirty; });
            QObject::connect(&r, &EngineResult::unregister, [this](quint64 id) { unregistered.push_back(id); });
        }
        int finished = 0;
        int dirty = 0;
        // Ids in order of arrival rather than a count, so that a test sees both how often the
        // signal came and for which result.
        std::vector<quint64> unregistered;
    };

    // A flattened roughness output of 2^w x 2^h filled with its default colour.
    std::unique_ptr<EngineOutput> filledOutput(int32_t w, int32_t h, int32_t kind = 1)
    {
        EngineChannelOutputRequest request;
        request.channelType = 128;
        // The sizes are exponents: { 4, 3 } asks for 16 x 8 texels.
        request.log2Size = { w, h };
        // The kind decides what the output ends up holding: 1 leaves one surface with a texture, 3
        // a surface without any tile, which the test of outputs without pixels relies on.
        auto out = std::make_unique<EngineOutput>(request, PostProcessSettings { kind }, 3);
        out->fillEmpty(*pool);
        return out;
    }
};

TEST_F(EngineResultTest, AFreshResultIsEmptyAndAddsNothingToASummary)
{
    EngineResult result(42);
    EXPECT_EQ(result.id(), 42u);
    EXPECT_EQ(result.status(), 0);
    EXPECT_EQ(result.key(), 0u);
    EXPECT_FALSE(result.fullChange());
    EXPECT_FALSE(result.dropped());
    EXPECT_FALSE(result.hasFence());
    EXPECT_EQ(result.texture().name, 0u);
    EXPECT_TRUE(result.texture().owned);
    EXPECT_TRUE(result.tiles().empty());
    // The rectangle stores its two minima before its two maxima. A fresh one is inverted, minima
    // at the largest float and maxima at the smallest, so that growing it by a first real
    // rectangle yields just that rectangle.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(bitsOf(result.uvRect()[std::size_t(i)]), 0x7f7fffffu);
        EXPECT_EQ(bitsOf(result.uvRect()[std::size_t(i + 2)]), 0xff7fffffu);
    }
    // The box follows the same pattern with three minima and three maxima.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bitsOf(result.bounds3D()[std::size_t(i)]), 0x7f7fffffu);
        EXPECT_EQ(bitsOf(result.bounds3D()[std::size_t(i + 3)]), 0xff7fffffu);
    }
    EngineDirtySummary summary;
    // Starts from a real box, because only then can the test tell that merging the inverted one
    // changes nothing: min(-1, largest float) is still -1.
    summary.bounds3D = { -1.f, -2.f, -3.f, 1.f, 2.f, 3.f };
    result.collectDirty(summary);
    EXPECT_FALSE(summary.anyFullChange);
    EXPECT_TRUE(summary.rects.empty());
    EXPECT_EQ(summary.bounds3D, (EngineBox3 { -1.f, -2.f, -3.f, 1.f, 2.f, 3.f }));
    result.waitFence(); // nothing to wait for
}

TEST_F(EngineResultTest, ASingleSurfaceOutputHandsItsTextureOverWithoutACopy)
{
    auto output = filledOutput(4, 3);
    EngineSurface* tile = output->surface()->firstSurface();
    ASSERT_NE(tile, nullptr);
    const GLuint name = tile->texture().name();
    // Read before the delivery, since the charge of the tile's texture leaves the pool together
    // with the texture.
    const uint64_t before = pool->gpuBytes();
    ASSERT_GT(before, 0u);

    auto result = std::make_unique<EngineResult>(9);
    // Connected before deliver(), which emits finished before it returns.
    Signals seen(*result);
    result->deliver(*output);
    EXPECT_EQ(seen.finished, 1);
    EXPECT_EQ(result->status(), EngineResult::TextureDelivered);
    EXPECT_EQ(result->texture().name, name) << "the texture itself, moved";
    EXPECT_EQ(result->texture().desc.width, 16u);
    EXPECT_EQ(result->texture().desc.height, 8u);
    EXPECT_TRUE(tile->isEmpty()) << "the tile gave its texture away";
    EXPECT_LT(pool->gpuBytes(), before) << "and its VRAM charge with it";
    EXPECT_TRUE(result->fullChange());
    EXPECT_EQ(result->uvRect(), (EngineUvRect { 0.f, 0.f, 1.f, 1.f }));
    // 512 bytes: 16 x 8 texels of four bytes, with no mip levels added.
    EXPECT_EQ(result->textureBytes(), 16u * 8u * 4u);
    ASSERT_TRUE(result->hasFence());
    // Waiting uses the fence up, so hasFence() turns false and the second wait below has nothing
    // left to wait for.
    result->waitFence();
    EXPECT_FALSE(result->hasFence());
    result->waitFence();
    const std::vector<uint8_t> px = readBytes(result->peekTexture());
    EXPECT_NEAR(px[0], 77, 1);
    EXPECT_EQ(px[3], 0);

    // Delivered again without a new image: the texture stays, nothing is deleted.
    result->deliver(*output);
    // The first delivery emptied the tile, so this one finds no texture. Only the status reports
    // that; the texture already held is kept and not replaced by name 0.
    EXPECT_EQ(result->status(), EngineResult::NoTexture);
    EXPECT_EQ(result->texture().name, name);
    EXPECT_TRUE(glIsTexture(name));

    // A texture that was taken is the taker's: destroying the result leaves it alone.
    const OglUtils::OglTexture taken = result->takeTexture();
    // Taking sets the held name to 0. A second take therefore returns 0, and the destructor finds
    // nothing to delete.
    EXPECT_EQ(taken.id, name);
    EXPECT_EQ(result->texture().name, 0u);
    EXPECT_EQ(result->takeTexture().id, 0u);
    result.reset();
    EXPECT_EQ(seen.unregistered, std::vector<quint64> { 9 });
    EXPECT_TRUE(glIsTexture(name));
    // The test is the owner since takeTexture(), so it has to delete the texture itself.
    glDeleteTextures(1, &taken.id);
}

TEST_F(EngineResultTest, StatusesOfOutputsWithoutPixels)
{
    EngineResult result(1);
    Signals seen(result);
    // Neither filled nor resolved, so the output has no surface at all. The rectangle stays empty
    // and no fence is made.
    EngineOutput bare(EngineChannelOutputRequest {}, PostProcessSettings { 1 }, 1);
    result.deliver(bare);
    EXPECT_EQ(result.status(), EngineResult::NoSurface);
    EXPECT_TRUE(isUvRectEmpty(result.uvRect()));
    EXPECT_FALSE(result.hasFence());

    // Here a surface exists but has no tile. The result still reports a full change over the whole
    // 0 to 1 rectangle, while the status says there is no texture and no fence is set.
    auto tileless = filledOutput(4, 4, 3);
    ASSERT_TRUE(tileless->surface()->isEmpty());
    result.deliver(*tileless);
    EXPECT_EQ(result.status(), EngineResult::NoTexture);
    EXPECT_EQ(result.uvRect(), (EngineUvRect { 0.f, 0.f, 1.f, 1.f }));
    EXPECT_TRUE(result.fullChange());
    EXPECT_FALSE(result.hasFence());
    // Both deliveries emit finished, so a listener hears of outputs without pixels too and has to
    // look at the status.
    EXPECT_EQ(seen.finished, 2);

    // Dropping sets a flag and emits dirty; the status of the last delivery stays as it was.
    result.markDropped();
    EXPECT_TRUE(result.dropped());
    EXPECT_EQ(seen.dirty, 1);
    EXPECT_EQ(result.status(), EngineResult::NoTexture);
}

TEST_F(EngineResultTest, ATiledOutputDeliversOnlyItsChangedTilesAtTheirPlace)
{
    // 2048 x 512: two tiles of 1024 x 512; only the second holds content and is marked changed.
    OglUtils::OglTextureDesc desc { 2048, 512, 0, GL_RGBA8 };
    EngineTiledSurface source(pool.get(), kTileGridMode, desc);
    ASSERT_EQ(source.grid().columns, 2);
    ASSERT_EQ(source.grid().rows, 1);
    std::vector<uint8_t> pixels = noise(size_t(1024) * 512 * 4, 5);
    // Tile (0, 0) is left empty, so the content starts at x = 1024.
    source.tileAt(1, 0) = surfaceWith(1024, 512, GL_RGBA8, pixels.data());
    // Two columns and one row of 1024 x 512, matching the grid of the source, so that a dirty cell
    // and a tile cover the same texels.
    EngineDirtyTileGrid grid(EngineDirtyTileLayout { 2, 1, 1024, 512 });
    // The rectangle is given by its corners, from x = 1024 to 2048, and so marks the second column
    // alone.
    grid.addRect(EngineRect::make(1024, 0, 2048, 512));

    EngineOutput output(EngineChannelOutputRequest {}, PostProcessSettings { 4 }, 5);
    EngineTileRendererQueue queue;
    EngineOutputFrameContext frame;
    frame.pool = pool.get();
    frame.queue = &queue;
    {
        EngineSurfaceReader reader(&source);
        output.resolve(frame, reader, &grid);
    }
    ASSERT_NE(output.surface(), nullptr);
    EXPECT_EQ(output.surface()->mode(), kTileGridMode);

    auto result = std::make_unique<EngineResult>(5);
    result->deliver(output);
    EXPECT_EQ(result->status(), EngineResult::TilesDelivered);
    ASSERT_EQ(result->tiles().size(), 1u);
    const EnginePositionedTexture& t = result->tiles().front();
    EXPECT_EQ(t.x, 1024);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.desc.width, 1024u);
    EXPECT_EQ(t.desc.height, 512u);
    // In units of the whole surface the tile begins at 1024 / 2048 = 0.5 and ends at 1; its height
    // covers all 512 rows, hence 0 to 1.
    EXPECT_EQ(result->uvRect(), (EngineUvRect { 0.5f, 0.f, 1.f, 1.f }));
    EXPECT_TRUE(result->hasFence());
    result->waitFence();
    EXPECT_EQ(readBytes(t.texture()), pixels);
    EXPECT_TRUE(output.surface()->tileAt(1, 0)->isEmpty()) << "moved out of the output";

    // Both results share the texture-set key: one rectangle covering both.
    EngineResult single(6);
    auto filled = filledOutput(3, 3);
    single.deliver(*filled);
    EngineDirtySummary summary;
    // A tiled delivery adds its rectangle without claiming a full change; the flag turns true only
    // with the single surface below and the rectangles { 0.5, 0, 1, 1 } and { 0, 0, 1, 1 } merge
    // into the larger.
    result->collectDirty(summary);
    EXPECT_FALSE(summary.anyFullChange);
    single.collectDirty(summary);
    EXPECT_TRUE(summary.anyFullChange);
    ASSERT_EQ(summary.rects.size(), 1u);
    EXPECT_EQ(summary.rects[0].uvRect, (EngineUvRect { 0.f, 0.f, 1.f, 1.f }));

    // The result owns the tile texture: it goes with the result.
    const GLuint name = t.name;
    EXPECT_TRUE(glIsTexture(name));
    result.reset();
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(EngineResultTest, ATiledDeliveryWithoutTilesStillFencesAndLeavesTheRectangle)
{
    OglUtils::OglTextureDesc desc { 2048, 512, 0, GL_RGBA8 };
    EngineTiledSurface source(pool.get(), kTileGridMode, desc);
    source.tileAt(0, 0) = surfaceWith(4, 4, GL_RGBA8, noise(64, 1).data());
    EngineTileRendererQueue queue;
    EngineOutputFrameContext frame;
    frame.pool = pool.get();
    frame.queue = &queue;
    EngineOutput untouched(EngineChannelOutputRequest {}, PostProcessSettings { 4 }, 6);
    {
        EngineSurfaceReader reader(&source);
        // No rectangle is added, so no tile counts as changed although the source has content in
        // tile (0, 0).
        const EngineDirtyTileGrid clean(EngineDirtyTileLayout { 2, 1, 1024, 512 });
        untouched.resolve(frame, reader, &clean);
    }
    EngineResult result(6);
    result.deliver(untouched);
    // The status names the way of handing over and does not promise a tile: code that reads it
    // must still cope with an empty list.
    EXPECT_EQ(result.status(), EngineResult::TilesDelivered);
    EXPECT_TRUE(result.tiles().empty());
    EXPECT_TRUE(isUvRectEmpty(result.uvRect()));
    EXPECT_TRUE(result.hasFence());
}

} // namespace
} // namespace Qvx::PaintEngine
