/*
 * Checks the small helpers shared by the bakers: UDIM numbers, power-of-two sizes, tile limits,
 * the black placeholder and image loading. Several helpers take a surface pointer by reference and
 * may replace it, so the tests hold a second pointer to tell a new surface from one changed in
 * place. A fake context supplies the images by address.
 */
#include "baking/src/BakeUtilities.h"

#include "baking/src/UdimTile.h"
#include "baking/tests/support/FakeBakingContext.h"

#include <QPoint>
#include <cstring>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// Makes a one-channel image of a single value, writing through row(y) so that no row stride is
// assumed.
SurfacePtr filled(int width, int height, std::uint8_t value)
{
    auto image = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(width, height, Image::LUM8)));
    for (int y = 0; y < height; ++y)
        std::memset(image->row(y), value, std::size_t(width));
    return image;
}

TEST(BakeUtilities, UdimTileNumbers)
{
    struct Row
    {
        const char* text;
        bool valid;
        int column;
        int row;
    };
    // The number less 1001 splits into a row (tens) and a column (units): 1024 leaves 23, which is
    // column 3, row 2. Refused texts still set both outputs to 0.
    for (const Row& row : std::vector<Row> { { "1001", true, 0, 0 }, { "1010", true, 9, 0 }, { "1020", true, 9, 1 },
             { "1024", true, 3, 2 }, { "1000", false, 0, 0 }, { "abc", false, 0, 0 }, { "0999", false, 0, 0 },
             { "", false, 0, 0 } }) {
        // Starts at a value no row expects, which shows that the parser writes its outputs on
        // failure too.
        int column = -1;
        int tileRow = -1;
        EXPECT_EQ(parseUdimTile(row.text, column, tileRow), row.valid) << row.text;
        EXPECT_EQ(isUdimTileNumber(row.text), row.valid) << row.text;
        EXPECT_EQ(QPoint(column, tileRow), QPoint(row.column, row.row)) << row.text;
    }
    EXPECT_TRUE(isValidUdimTile(9, 0));
    EXPECT_FALSE(isValidUdimTile(10, 0));
    EXPECT_FALSE(isValidUdimTile(0, -1));
}

TEST(BakeUtilities, PowersOfTwoAndTiles)
{
    EXPECT_TRUE(isPowerOfTwo(QSize(1024, 1)));
    // Zero passes as a power of two, so an empty image is left unrounded.
    EXPECT_TRUE(isPowerOfTwo(QSize(0, 0)));
    EXPECT_FALSE(isPowerOfTwo(QSize(1024, 1500)));
    // A side equal to the tile size still fits; one longer side is enough to exceed it.
    EXPECT_FALSE(exceedsTile(QSize(1024, 1024), 1024));
    EXPECT_TRUE(exceedsTile(QSize(2048, 512), 1024));
    EXPECT_TRUE(exceedsTile(512, 1025, 1024));

    struct Row
    {
        int width;
        int height;
        QSize rounded;
    };
    // Each side goes to the nearest power of two, and a tie goes up. 1500 is 476 from 1024 and 548
    // from 2048, so it shrinks; 1536 lies exactly between them and grows.
    for (const Row& row : std::vector<Row> { { 1024, 1500, QSize(1024, 1024) }, { 1536, 3000, QSize(2048, 2048) },
             { 3, 5, QSize(4, 4) }, { 1, 6, QSize(1, 8) } }) {
        SurfacePtr image = filled(row.width, row.height, 200);
        // Keeps the old surface alive, so its address cannot be reused and the comparison below is
        // meaningful.
        const SurfacePtr before = image;
        roundToPowerOfTwo(image);
        EXPECT_EQ(imageSize(image), row.rounded) << row.width << " x " << row.height;
        EXPECT_NE(image, before);
        // A flat image resamples to the same flat image.
        EXPECT_EQ(image->row(row.rounded.height() - 1)[row.rounded.width() - 1], 200);
    }
    SurfacePtr square = filled(1024, 1024, 1);
    const SurfacePtr same = square;
    makePowerOfTwo(square);
    EXPECT_EQ(square, same);
    SurfacePtr empty = SurfacePtr::create();
    const SurfacePtr emptyBefore = empty;
    roundToPowerOfTwo(empty);
    EXPECT_EQ(empty, emptyBefore);
    EXPECT_EQ(imageSize(SurfacePtr()), QSize(0, 0));
}

TEST(BakeUtilities, TheBlackMapIsEightByEightOpaqueBlack)
{
    const SurfacePtr map = placeholderSurface();
    ASSERT_TRUE(map && map->hasData());
    EXPECT_EQ(map->size(), QSize(8, 8));
    EXPECT_EQ(map->format(), Image::PF_BGRA8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint32_t texel = 0;
            // Read as a little-endian number, the BGRA bytes put alpha in the top byte, so opaque
            // black is 0xFF000000.
            std::memcpy(&texel, map->row(y) + 4 * x, 4);
            ASSERT_EQ(texel, 0xFF000000u) << x << ", " << y;
        }
    EXPECT_NE(blackMap(), blackMap());
}

TEST(BakeUtilities, LoadedImagesAreTheBakersOwnCopies)
{
    FakeBakingContext context;
    SurfacePtr source = filled(3, 2, 7);
    // A different last texel reveals a copy that mixes up rows or stops short.
    source->row(1)[2] = 9;
    context.images.insert("file:///detail.png", source);
    SurfacePtr target;
    EXPECT_FALSE(loadImageInto(context, "file:///missing.png", target));
    EXPECT_EQ(target, nullptr);
    ASSERT_TRUE(loadImage(context, "file:///detail.png", target));
    ASSERT_NE(target, source);
    EXPECT_EQ(target->descriptor().format, Image::LUM8);
    EXPECT_EQ(target->size(), QSize(3, 2));
    EXPECT_EQ(target->row(1)[2], 9);
    // The copy's data starts on a 64-byte boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(target->data()) % 64, 0u);

    // A target too small for the rows is replaced, one that fits is written in place.
    SurfacePtr small = filled(1, 1, 0);
    copyToShared(*source, small);
    EXPECT_EQ(small->size(), QSize(3, 2));
    SurfacePtr fitting = filled(3, 2, 0);
    const SurfacePtr fittingBefore = fitting;
    copyToShared(*source, fitting);
    EXPECT_EQ(fitting, fittingBefore);
    EXPECT_EQ(fitting->row(1)[2], 9);

    // The loader kept nothing of the context's image (nor of its read lock).
    const QWeakPointer<Surfaces::Surface> weak = source;
    // Drops the context's reference, and the next line drops the test's own. The weak pointer then
    // expires only if the loader holds no other.
    context.images.clear();
    source.reset();
    EXPECT_TRUE(weak.isNull());
}

} // namespace
} // namespace Qvx::test
