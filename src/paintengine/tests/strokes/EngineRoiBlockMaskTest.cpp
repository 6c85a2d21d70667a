#include "paintengine/src/strokes/EngineRoiBlockMask.h"

#include <gtest/gtest.h>
#include <memory>

namespace Qvx::PaintEngine {
namespace {

std::unique_ptr<EngineRoiBlockMask> makeMask(int32_t columns, int32_t rows, int32_t shift)
{
    auto mask = std::make_unique<EngineRoiBlockMask>();
    mask->columns = columns;
    mask->rows = rows;
    mask->shift = shift;
    mask->init();
    return mask;
}

TEST(EngineRoiBlockMask, LayoutAndWholeMaskOperations)
{
    struct Case
    {
        int32_t columns, rows;
        int32_t log2Columns, wordsPerRow, wordCount;
        uint64_t rowLow; // the first 64 bits of a row after setAll
    };
    const Case cases[] = {
        { 48, 10, 6, 1, 10, ~uint64_t(0) }, // 48 columns set the next power of two, 64 bits
        { 20, 3, 5, 1, 3, 0xFFFFFFFFu },
        { 1, 1, 0, 1, 1, 1 },
        { 256, 4, 8, 2, 8, ~uint64_t(0) },
        { 512, 512, 9, 4, 2048, ~uint64_t(0) },
        { 300, 2, 9, 4, 8, ~uint64_t(0) },
    };
    for (const Case& c : cases) {
        auto mask = makeMask(c.columns, c.rows, 4);
        EXPECT_EQ(mask->log2Columns, c.log2Columns) << c.columns;
        EXPECT_EQ(mask->wordsPerRow(), c.wordsPerRow) << c.columns;
        EXPECT_EQ(mask->wordCount(), c.wordCount) << c.columns;
        EXPECT_TRUE(mask->isEmpty());
        mask->setAll();
        EXPECT_FALSE(mask->isEmpty());
        EXPECT_EQ(mask->data()[0], c.rowLow) << c.columns;
        EXPECT_EQ(mask->data()[1], c.log2Columns >= 7 ? ~uint64_t(0) : 0u) << c.columns;
        mask->init();
        EXPECT_TRUE(mask->isEmpty());
    }

    // Only the last word in use holds a bit: not empty.
    auto mask = makeMask(512, 512, 4);
    mask->set(511, 511);
    EXPECT_FALSE(mask->isEmpty());
    EXPECT_TRUE(mask->test(511, 511));
    EXPECT_FALSE(mask->test(510, 511));

    // merge ORs, assign copies; an invalid mask copies its header only.
    auto other = makeMask(512, 512, 4);
    other->set(3, 7);
    mask->merge(*other);
    EXPECT_TRUE(mask->test(3, 7));
    EXPECT_TRUE(mask->test(511, 511));
    auto copy = makeMask(512, 512, 4);
    copy->assign(*other);
    EXPECT_TRUE(copy->test(3, 7));
    EXPECT_FALSE(copy->test(511, 511));
    EngineRoiBlockMask invalid;
    invalid.columns = 64;
    invalid.rows = 64;
    invalid.shift = 5;
    copy->assign(invalid);
    EXPECT_FALSE(copy->isValid());
    EXPECT_EQ(copy->columns, 64);
    EXPECT_EQ(copy->shift, 5);
    EXPECT_EQ(copy->markedBoundsAll(), EngineRect::empty());
}

TEST(EngineRoiBlockMask, MarkedBoundsAreRelativeToTheTile)
{
    auto mask = makeMask(512, 512, 4);
    EXPECT_EQ(mask->markedBoundsAll(), EngineRect::empty());
    mask->set(20, 3);
    struct Case
    {
        int32_t tileX, tileY, width, height;
        EngineRect bounds;
    };
    const Case cases[] = {
        { 1, 0, 256, 256, EngineRect::make(64, 48, 80, 64) },
        { 0, 0, 256, 256, EngineRect::empty() }, // blocks 0 to 15 only
        { 2, 0, 256, 256, EngineRect::empty() },
        { 0, 1, 256, 256, EngineRect::empty() },
        { 0, 0, 8192, 8192, EngineRect::make(320, 48, 336, 64) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mask->markedBounds(c.tileX, c.tileY, c.width, c.height), c.bounds) << c.tileX << ',' << c.tileY;
    EXPECT_EQ(mask->markedBoundsAll(), EngineRect::make(320, 48, 336, 64));

    // Across the 128-bit words of a row, and past the first word of the tile.
    mask->set(130, 9);
    mask->set(300, 1);
    EXPECT_EQ(mask->markedBoundsAll(), EngineRect::make(320, 16, 4816, 160));
    EXPECT_EQ(mask->markedBounds(1, 0, 2048, 2048), EngineRect::make(32, 144, 48, 160)); // block (130, 9) only
}

TEST(EngineRoiBlockMask, UVStampsMarkTheirSquareRoundedOutward)
{
    // 64 x 32 blocks of 16 pixels over the UV square.
    auto mask = makeMask(64, 32, 4);
    EngineStampItemUV items[3] = {};
    items[0].position[0] = 0.5f;
    items[0].position[1] = 0.5f;
    items[0].size = 0.0625f; // half side 1/32 unturned: columns [30, 34), rows [15, 17)
    items[1].position[0] = 0.0f;
    items[1].position[1] = 0.0f;
    items[1].size = 0.0625f;
    items[1].angle = 0.5f; // turned: half side 0.75 s, clamped at 0: columns [0, 3), rows [0, 2)
    items[2].position[0] = 0.9f;
    items[2].position[1] = 0.9f;
    items[2].size = 0.0625f;
    mask->markUVStamps(items, 0, 2, 1);
    EXPECT_EQ(mask->markedBoundsAll(), EngineRect::make(0, 0, 34 * 16, 17 * 16));
    EXPECT_TRUE(mask->test(30, 15));
    EXPECT_TRUE(mask->test(33, 16));
    EXPECT_FALSE(mask->test(34, 16));
    EXPECT_FALSE(mask->test(30, 17));
    EXPECT_TRUE(mask->test(2, 1));
    EXPECT_FALSE(mask->test(3, 1));
    EXPECT_FALSE(mask->test(57, 28)); // item 2 lies past `last`

    // A step of 2 takes items 0 and 2.
    auto stepped = makeMask(64, 32, 4);
    stepped->markUVStamps(items, 0, 3, 2);
    EXPECT_FALSE(stepped->test(2, 1));
    EXPECT_TRUE(stepped->test(57, 28));
}

// A stamp's size is a fraction of the surface width on both axes, and a square that reaches a texel centre of
// the next block marks it. 64 x 16 blocks of 16 pixels over a 1024 x 256 surface.
TEST(EngineRoiBlockMask, UVStampsMarkTheBlocksWhoseTexelsTheyReach)
{
    struct Row
    {
        const char* name;
        float u, v, size;
        int32_t x0, y0, x1, y1; // the marked blocks
    };
    const Row rows[] = {
        // Half side 32 pixels: 1/32 of u and 1/8 of v.
        { "square in pixels on a wide surface", 0.5f, 0.5f, 0.0625f, 30, 6, 34, 10 },
        // Right edge half a pixel into block 34 (the centre of its first texel): marked.
        { "half a pixel into the next block", 512.5f / 1024.f, 0.5f, 0.0625f, 30, 6, 35, 10 },
        // 0.4 pixel short of that texel centre: not marked.
        { "short of the next block's first texel", 512.4f / 1024.f, 0.5f, 0.0625f, 30, 6, 34, 10 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto mask = makeMask(64, 16, 4);
        EngineStampItemUV item {};
        item.position[0] = row.u;
        item.position[1] = row.v;
        item.size = row.size;
        mask->markUVStamps(&item, 0, 1, 1, 4.f);
        EXPECT_EQ(mask->markedBoundsAll(), EngineRect::make(row.x0 * 16, row.y0 * 16, row.x1 * 16, row.y1 * 16));
    }
}

} // namespace
} // namespace Qvx::PaintEngine
