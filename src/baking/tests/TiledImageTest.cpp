/*
 * Checks how an image is cut into a grid of tiles, each widened by a margin on the sides where it
 * has a neighbour, and how two images of different size get matching grids. Tiles are views into
 * the image's memory, so a write through one shows in the other. An expected window holds the
 * tile's offset over the image size in x and y, then the image size over the tile's extent,
 * margins included.
 */
#include "baking/src/TiledImage.h"

#include <QVector4D>
#include <cstring>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

SurfacePtr lum8(int width, int height)
{
    auto image = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(width, height, Image::LUM8)));
    for (int y = 0; y < height; ++y)
        std::memset(image->row(y), 0, std::size_t(width));
    return image;
}

// A null tile gives the invalid size (-1, -1), so the caller's comparison fails with a message
// instead of dereferencing null.
QSize tileExtent(const TiledImage& tiling, int row, int column)
{
    const SurfacePtr view = tiling.tile(row, column);
    return view ? view->size() : QSize();
}

TEST(TiledImage, GridsMarginsAndWindows)
{
    struct Row
    {
        QSize image;
        QSize tile;
        int margin;
        int columns;
        int rows;
        int probeRow;
        int probeColumn;
        QSize probeSize;
        QVector4D probeWindow;
    };
    // A corner tile gains its one-texel margin only on the inner side: 1024 + 1 = 1025 texels of
    // 2048.
    const float s = 2048.0f / 1025.0f;
    for (const Row& row : std::vector<Row> {
             { { 2048, 2048 }, { 1024, 1024 }, 1, 2, 2, 0, 0, { 1025, 1025 }, { 0, 0, s, s } },
             { { 2048, 2048 }, { 1024, 1024 }, 1, 2, 2, 1, 1, { 1025, 1025 },
                 { 1023.0f / 2048.0f, 1023.0f / 2048.0f, s, s } },
             // The middle of three takes a margin from both neighbours, the outer ones from one.
             { { 300, 100 }, { 100, 100 }, 2, 3, 1, 0, 1, { 104, 100 }, { 98.0f / 300.0f, 0, 300.0f / 104.0f, 1 } },
             { { 300, 100 }, { 100, 100 }, 2, 3, 1, 0, 2, { 102, 100 }, { 198.0f / 300.0f, 0, 300.0f / 102.0f, 1 } },
             { { 512, 512 }, { 1024, 1024 }, 0, 1, 1, 0, 0, { 512, 512 }, { 0, 0, 1, 1 } },
             // The 476 columns right of the last whole tile are in none.
             { { 1500, 8 }, { 1024, 1024 }, 0, 1, 1, 0, 0, { 1024, 8 }, { 0, 0, 1500.0f / 1024.0f, 1 } },
         }) {
        const TiledImage tiling(lum8(row.image.width(), row.image.height()), row.tile, QSize(row.margin, row.margin));
        ASSERT_TRUE(tiling.isValid());
        int columns = -1, rows = -1;
        tiling.gridSize(&columns, &rows);
        EXPECT_EQ(columns, row.columns) << row.image.width();
        EXPECT_EQ(rows, row.rows) << row.image.width();
        EXPECT_EQ(tileExtent(tiling, row.probeRow, row.probeColumn), row.probeSize) << row.image.width();
        // The argument order differs: tile() takes row then column, tileWindow() column then row.
        const QVector4D window = tiling.tileWindow(row.probeColumn, row.probeRow);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(window[i], row.probeWindow[i]) << row.image.width() << " component " << i;
    }
}

TEST(TiledImage, TilesAreViewsThatFlipWithTheImage)
{
    const SurfacePtr image = lum8(4, 4);
    // Tile (1, 1) starts at texel (2, 2), so its row 1, column 1 is row 3, column 3 of the image.
    TiledImage tiling(image, 2, 2, QSize(0, 0));
    ASSERT_TRUE(tiling.isValid());
    // Writing the last texel of the bottom-right tile writes the image.
    tiling.tile(1, 1)->row(1)[1] = 7;
    EXPECT_EQ(image->row(3)[3], 7);
    EXPECT_FALSE(tiling.tile(1, 1)->isOwning());

    tiling.flip();
    // Row 0 is now the bottom row of the image, read bottom-up.
    EXPECT_LT(tiling.tile(0, 1)->pitch(), 0);
    // The 7 written at row 3, column 3 now lies in the first row of the tiling, in the second
    // column of its right-hand tile.
    EXPECT_EQ(tiling.tile(0, 1)->row(0)[1], 7);
}

TEST(TiledImage, InvalidTilingsTouchNothing)
{
    // A null image, a negative tile width and a negative margin height each make the tiling
    // invalid; gridSize() must then leave its outputs alone, which the -5 shows.
    for (const TiledImage& tiling : { TiledImage(SurfacePtr(), QSize(8, 8), QSize(0, 0)),
             TiledImage(lum8(8, 8), QSize(-1, 8), QSize(0, 0)), TiledImage(lum8(8, 8), QSize(8, 8), QSize(0, -1)) }) {
        EXPECT_FALSE(tiling.isValid());
        int columns = -5, rows = -5;
        tiling.gridSize(&columns, &rows);
        EXPECT_EQ(columns, -5);
        EXPECT_EQ(rows, -5);
    }
}

TEST(TiledImage, NewImageForADescriptor)
{
    Image::SurfaceDescriptor descriptor(2048, 1024, Image::RGBA32F);
    const TiledImage tiling(descriptor, QSize(1024, 1024), QSize(0, 0));
    ASSERT_TRUE(tiling.isValid());
    EXPECT_EQ(tiling.image()->size(), QSize(2048, 1024));
    // The second tile starts 1024 texels into the row, at 16 bytes for each texel of four floats.
    EXPECT_EQ(tiling.tile(0, 1)->data(), tiling.image()->data() + 1024 * 16);
}

TEST(TiledImage, MatchedTilings)
{
    struct Row
    {
        QSize a;
        QSize b;
        bool ok;
        int tileA;
        int tileB;
        int marginA;
        int marginB;
    };
    // The larger image gets the 1024 tile and the smaller one a tile in proportion: 1024 * 1024 /
    // 4096 = 256. The margin goes the other way: the smaller image keeps 1 and the larger takes 1
    // * 4096 / 1024 = 4, so both margins span the same share of their image.
    for (const Row& row : std::vector<Row> {
             { { 4096, 4096 }, { 1024, 1024 }, true, 1024, 256, 4, 1 },
             { { 512, 512 }, { 2048, 2048 }, true, 256, 1024, 1, 4 },
             { { 1024, 1024 }, { 1024, 1024 }, true, 1024, 1024, 1, 1 },
             // A tile that would round to 0 texels is refused.
             { { 1, 1 }, { 8192, 8192 }, false, 0, 0, 0, 0 },
         }) {
        QSize tileA, tileB, marginA, marginB;
        ASSERT_EQ(matchTileSizes(1024, 1, row.a, row.b, &tileA, &tileB, &marginA, &marginB), row.ok) << row.a.width();
        if (!row.ok)
            continue;
        EXPECT_EQ(tileA, QSize(row.tileA, row.tileA)) << row.a.width();
        EXPECT_EQ(tileB, QSize(row.tileB, row.tileB)) << row.a.width();
        EXPECT_EQ(marginA, QSize(row.marginA, row.marginA)) << row.a.width();
        EXPECT_EQ(marginB, QSize(row.marginB, row.marginB)) << row.a.width();
    }

    TiledImagePtr tilingA, tilingB;
    ASSERT_TRUE(makeMatchingTilings(1024, 0, lum8(2048, 2048), lum8(1024, 1024), tilingA, tilingB));
    int columnsA = 0, rowsA = 0, columnsB = 0, rowsB = 0;
    tilingA->gridSize(&columnsA, &rowsA);
    tilingB->gridSize(&columnsB, &rowsB);
    EXPECT_EQ(QSize(columnsA, rowsA), QSize(2, 2));
    EXPECT_EQ(QSize(columnsB, rowsB), QSize(2, 2));
    EXPECT_FALSE(makeMatchingTilings(1024, 0, lum8(1, 1), lum8(8192, 8192), tilingA, tilingB));
    // tilingA still held the tiling from the successful call above, so a refusal has to clear it.
    EXPECT_FALSE(tilingA);
}

TEST(TiledImage, SimpleWindowsAndSpans)
{
    EXPECT_EQ(simpleTileWindow(1, 0, QSize(1024, 1024), QSize(2048, 1024)), QVector4D(0.5f, 0, 2, 1));
    int extent = 0;
    long long offset = 0;
    // The middle of three tiles: 100 + 2 + 2 = 104 texels, starting at texel 100 - 2 = 98, times
    // 16 bytes.
    tileSpan(1, 100, 2, 3, 16, &extent, &offset);
    EXPECT_EQ(extent, 104);
    EXPECT_EQ(offset, 16 * 98);
    // A single tile has no neighbour, so the margin of 2 adds nothing.
    tileSpan(0, 100, 2, 1, 16, &extent, &offset);
    EXPECT_EQ(extent, 100);
    EXPECT_EQ(offset, 0);
}

} // namespace
} // namespace Qvx::test
