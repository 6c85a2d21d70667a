/*
 * An image made of a grid of tile surfaces, or of one single surface, is checked for its bounds,
 * fullness, accepted tile sizes and reference counts. Surfaces come from the fixture's pool, and
 * image copies refer to the same ones.
 */
#include "paintengine/src/core/EngineTiledSurface.h"

#include "paintengine/tests/support/SurfaceFixture.h"

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using Test::SurfaceTest;

class EngineTiledSurfaceTest : public SurfaceTest
{
protected:
    EngineSurfaceRef tile(uint32_t w, uint32_t h, EngineVec2i origin = { 0, 0 })
    {
        EngineSurfaceRef s = pool->createSurface();
        s->resetWithFormat({ w, h, 0, GL_RGBA8 }, origin, { int32_t(w), int32_t(h) }, true);
        return s;
    }
};

TEST_F(EngineTiledSurfaceTest, GridOfTilesBoundsAndFullness)
{
    EngineTiledSurface image(pool.get(), kTileGridMode, { 2048, 512, 0, GL_RGBA8 });
    EXPECT_EQ(image.grid(), (EngineTileGrid { 2, 1, 1024, 512 }));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_TRUE(image.isOffGpu());
    EXPECT_EQ(image.bounds(), EngineRect::empty());
    EXPECT_FALSE(image.isFull());
    // Tile (1, 0) starts at pixel 1024, so its bounds of 10 to 110 within the tile become 1034 to
    // 1134 in the image.
    image.tileAt(1, 0) = tile(100, 50, { 10, 20 });
    EXPECT_EQ(image.tileBounds(image.tileRect(1, 0)), EngineRect::make(10, 20, 110, 70));
    EXPECT_EQ(image.tileBounds(image.tileRect(0, 0)), EngineRect::empty());
    EXPECT_EQ(image.bounds(), EngineRect::make(1034, 20, 1134, 70));
    EXPECT_FALSE(image.isFull()) << "one slot is null";
    image.tileAt(0, 0) = tile(1024, 512);
    EXPECT_FALSE(image.isFull()) << "the second tile does not cover its tile";
    image.tileAt(1, 0) = tile(1024, 512);
    EXPECT_TRUE(image.isFull());
    EXPECT_FALSE(image.isOffGpu());
    // RGBA8 takes 4 bytes a pixel, and both tiles are now full size.
    EXPECT_EQ(image.memoryBytes(), 2u * 1024 * 512 * 4);
    EXPECT_TRUE(image.isTileSize(1024, 512));
    EXPECT_FALSE(image.isTileSize(2048, 512));

    // Copies share the tiles; the grid keeps its references inside the object.
    EngineTiledSurface copy = image;
    EXPECT_EQ(image.tileAt(0, 0)->refCount(), 2u);
    // The address of the tile array must fall within the object itself, which shows that two tiles
    // need no separate allocation.
    const auto* begin = reinterpret_cast<const char*>(&copy);
    const auto* inside = reinterpret_cast<const char*>(copy.tiles().data());
    EXPECT_TRUE(inside >= begin && inside < begin + sizeof(EngineTiledSurface)) << "no heap block up to 16 tiles";
    copy.releaseAll();
    EXPECT_EQ(image.tileAt(0, 0)->refCount(), 1u);
}

TEST_F(EngineTiledSurfaceTest, OneSurfaceClippedPerTile)
{
    EngineSurfaceRef s = tile(300, 200, { 900, 100 });
    EngineTiledSurface image(s.get());
    EXPECT_EQ(image.mode(), 0);
    // One reference is held by s and one by the image.
    EXPECT_EQ(s->refCount(), 2u);
    EXPECT_EQ(image.bounds(), EngineRect::make(900, 100, 1200, 300));
    // Clipped to a tile of the surface's own size: tile (0, 0) covers (0, 0, 300, 200).
    EXPECT_EQ(image.tileBounds(image.tileRect(0, 0)), EngineRect::empty());
    EngineTiledSurface big(pool.get(), 0, { 4096, 4096, 0, GL_RGBA8 });
    EXPECT_TRUE(big.isTileSize(1024, 1024));
    EXPECT_TRUE(big.isTileSize(4096, 4096));
    EXPECT_FALSE(big.isTileSize(2048, 2048));
}

} // namespace
} // namespace Qvx::PaintEngine
