/*
 * Checks the integer arithmetic that splits a texture into tiles and maps pixel rectangles onto
 * them, using plain values with no document behind them. Rectangles are left, top, right, bottom
 * with exclusive far edges, so converting to tiles rounds near edges down and far edges up.
 * Clipping goes from texture to tile coordinates and back, and an empty rectangle has to survive
 * each step.
 */
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/core/EngineTileRect.h"

#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

TEST(TileArithmeticTest, PowerOfTwoGridPerAxis)
{
    struct Row
    {
        uint32_t size;
        int32_t tiles;
        int32_t length;
    };
    // Tiles stay 1024 long until there are four, then they grow: 8192 gives 4 of 2048. 3000 is
    // laid out like 2048.
    const Row rows[] = { { 512, 1, 512 }, { 1024, 1, 1024 }, { 2048, 2, 1024 }, { 4096, 4, 1024 }, { 8192, 4, 2048 },
        { 16384, 4, 4096 }, { 3000, 2, 1024 } };
    for (const Row& row : rows) {
        const EngineTileGrid g = tileGrid(row.size, 256, kTileGridMode);
        EXPECT_EQ(g.columns, row.tiles) << row.size;
        EXPECT_EQ(g.tileWidth, row.length) << row.size;
        EXPECT_EQ(g.rows, 1);
        EXPECT_EQ(g.tileHeight, 256);
    }
    EXPECT_EQ(tileGrid(2048, 512, kTileGridMode), (EngineTileGrid { 2, 1, 1024, 512 }));
    EXPECT_EQ(tileGrid(2048, 512, 0), (EngineTileGrid { 1, 1, 2048, 512 }));
    EXPECT_EQ(tileGrid(8192, 8192, 1), (EngineTileGrid { 1, 1, 8192, 8192 }));
}

TEST(TileArithmeticTest, TileShiftAndTileRectangles)
{
    EXPECT_EQ(tileShiftForSize(2048, 16), 4u);
    // The larger side decides: 2048 >> 4 and 4096 >> 5 both give 128 tiles, and one pixel more
    // raises the shift.
    EXPECT_EQ(tileShiftForSize(2049, 2048), 5u);
    EXPECT_EQ(tileShiftForSize(4096, 4096), 5u);
    EXPECT_EQ(tileShiftForSize(4097, 1), 6u);
    EXPECT_EQ(toTileRect(4, EngineRect::make(0, 0, 1, 1)), EngineRect::make(0, 0, 1, 1));
    EXPECT_EQ(toTileRect(4, EngineRect::make(16, 16, 32, 32)), EngineRect::make(1, 1, 2, 2));
    EXPECT_EQ(toTileRect(5, EngineRect::make(10, 40, 70, 64)), EngineRect::make(0, 1, 3, 2));
    EXPECT_EQ(floorLog2(0), 0u);
    EXPECT_EQ(floorLog2(1), 0u);
    EXPECT_EQ(floorLog2(8191), 12u);
}

TEST(TileArithmeticTest, LocalClipAndBackToGlobal)
{
    const EngineTileRect tile { 1, 2, 256, 128 }; // pixels (256, 256) to (512, 384)
    EXPECT_EQ(tile.localClip(EngineRect::make(300, 250, 600, 300)), EngineRect::make(44, 0, 256, 44));
    EXPECT_EQ(tile.toGlobal(EngineRect::make(44, 0, 256, 44)), EngineRect::make(300, 256, 512, 300));
    const EngineRect missed = tile.localClip(EngineRect::make(0, 0, 100, 100));
    EXPECT_EQ(missed, EngineRect::empty());
    // An empty rectangle must not be moved by the tile's origin.
    EXPECT_EQ(tile.toGlobal(missed), EngineRect::empty());
    EngineRect u = EngineRect::empty();
    u.unite(EngineRect::empty());
    EXPECT_TRUE(u.isEmpty());
    u.unite(EngineRect::make(1, 2, 3, 4));
    EXPECT_EQ(u, EngineRect::make(1, 2, 3, 4));
}

} // namespace
} // namespace Qvx::PaintEngine
