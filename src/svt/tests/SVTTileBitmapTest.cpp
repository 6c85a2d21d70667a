// Tile bitmaps: the bit layout shared with the GPU visibility pass, the footprint of a view, the fold between
// tile-size classes, and the rectangle, union, reduction and count operations against a plain model.

#include "svt/src/SVTTileBitmap.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <vector>

namespace Qvx::SVT {
namespace {

// One bool per tile and level, with the grid of each level worked out on its own.
struct Model
{
    Model(uint32_t lx, uint32_t ly)
        : lx(lx)
        , ly(ly)
    {
        for (uint32_t level = 0; level < levels(); ++level)
            bits.emplace_back(size_t(columns(level) * rows(level)), false);
    }
    uint32_t levels() const { return std::min(lx, ly) + 2; }
    uint32_t columns(uint32_t level) const { return 1u << (std::max(lx, level) - level); }
    uint32_t rows(uint32_t level) const { return 1u << (std::max(ly, level) - level); }
    bool get(uint32_t x, uint32_t y, uint32_t level) const { return bits[level][y * columns(level) + x]; }
    void set(uint32_t x, uint32_t y, uint32_t level, bool value) { bits[level][y * columns(level) + x] = value; }

    uint32_t lx;
    uint32_t ly;
    std::vector<std::vector<bool>> bits;
};

void expectSame(const SVTTileBitmap& bitmap, const Model& model, const char* where)
{
    std::vector<uint32_t> counts;
    for (uint32_t level = 0; level < model.levels(); ++level) {
        uint32_t count = 0;
        for (uint32_t y = 0; y < model.rows(level); ++y) {
            for (uint32_t x = 0; x < model.columns(level); ++x) {
                ASSERT_EQ(bitmap.testTile(x, y, level), model.get(x, y, level))
                    << where << " tile " << x << "," << y << " level " << level;
                count += model.get(x, y, level) ? 1 : 0;
            }
        }
        counts.push_back(count);
        EXPECT_EQ(bitmap.anyInLevel(level), count != 0) << where;
    }
    EXPECT_EQ(bitmap.countPerLevel(), counts) << where;
}

TEST(SVTTileBitmapTest, LevelsFollowEachOtherRowMajor)
{
    struct Row
    {
        uint32_t lx;
        uint32_t ly;
        std::vector<uint32_t> offsets;
        uint64_t bitCount;
    };
    const Row rows[] = {
        { 3, 2, { 0, 32, 40, 42 }, 43 },
        { 0, 0, { 0, 1 }, 2 },
        { 2, 2, { 0, 16, 20, 21 }, 22 },
        { 1, 4, { 0, 32, 40 }, 44 },
    };
    for (const Row& row : rows) {
        SVTTileBitmap bitmap(row.lx, row.ly);
        ASSERT_EQ(bitmap.levelCount(), row.offsets.size());
        for (uint32_t level = 0; level < bitmap.levelCount(); ++level)
            EXPECT_EQ(bitmap.levelOffset(level), row.offsets[level]) << row.lx << "," << row.ly;
        EXPECT_EQ(bitmap.bitCount(), row.bitCount);
        EXPECT_EQ(bitmap.words().size(), (row.bitCount + 63) / 64);
        EXPECT_TRUE(bitmap.allClear());
    }

    // (3, 2): tile (1, 1) of level 1 is bit 32 + 1 * 4 + 1; raw words from the GPU land the same way.
    SVTTileBitmap bitmap(3, 2);
    EXPECT_EQ(bitmap.levelGrid(2), std::make_pair(1u, 0u));
    bitmap.setTile(1, 1, 1, true);
    EXPECT_EQ(bitmap.words()[0], uint64_t(1) << 37);
    const uint64_t raw = (uint64_t(1) << 41) | (uint64_t(1) << 42);
    bitmap.assignWords(&raw);
    EXPECT_FALSE(bitmap.allClear());
    EXPECT_TRUE(bitmap.testTile(1, 0, 2));
    EXPECT_TRUE(bitmap.testTile(0, 0, 3));
    EXPECT_EQ(bitmap.countPerLevel(), (std::vector<uint32_t> { 0, 0, 1, 1 }));
    const uint64_t zero = 0;
    bitmap.assignWords(&zero);
    EXPECT_TRUE(bitmap.allClear());

    // A clear on an empty bitmap still says it may hold bits.
    SVTTileBitmap empty(3, 2);
    empty.setTile(0, 0, 0, false);
    EXPECT_FALSE(empty.allClear());
    EXPECT_EQ(empty.countPerLevel(), (std::vector<uint32_t> { 0, 0, 0, 0 }));

    EXPECT_THROW(SVTTileBitmap(8, 8).countPerLevel(), std::length_error);
}

TEST(SVTTileBitmapTest, AFootprintMarksTheLevelsTrilinearFilteringReads)
{
    // 8 × 4 tiles of 64 texels: 512 × 256 texels; a footprint of 2^e / 512 has level of detail e.
    struct Row
    {
        const char* what;
        float lod;
        std::vector<uint32_t> counts;
    };
    const Row rows[] = {
        { "no footprint: level 0", -1.0f, { 32, 0, 0, 0 } },
        { "an integer level of detail: one level", 1.0f, { 0, 8, 0, 0 } },
        { "a fractional one: that level and the next", 1.5f, { 0, 8, 2, 0 } },
        { "level 2.5 marks 2 and 3", 2.5f, { 0, 0, 2, 1 } },
        { "beyond the tail: the tail alone", 7.3f, { 0, 0, 0, 1 } },
    };
    for (const Row& row : rows) {
        SVTTileBitmap bitmap(3, 2);
        const float footprint = row.lod < 0 ? 0.0f : std::exp2(row.lod) / 512.0f;
        bitmap.markFootprint(0.0f, 0.0f, 1.0f, 1.0f, footprint, 0.0f);
        EXPECT_EQ(bitmap.countPerLevel(), row.counts) << row.what;
    }

    // A part of the unit square: u in [0.3, 0.55] covers columns 2 to 4 of 8, v in [0, 0.2] row 0 of 4.
    SVTTileBitmap part(3, 2);
    part.markFootprint(0.3f, 0.0f, 0.55f, 0.2f, 0.0f, 0.0f);
    EXPECT_EQ(part.countPerLevel(), (std::vector<uint32_t> { 3, 0, 0, 0 }));
    EXPECT_TRUE(part.testTile(2, 0, 0));
    EXPECT_TRUE(part.testTile(4, 0, 0));
    EXPECT_FALSE(part.testTile(5, 0, 0));
}

TEST(SVTTileBitmapTest, AReductionFoldsTheFinerLastRegularLevelIntoTheTail)
{
    // Finer (4, 2): level 2 is a 4 × 1 strip, level 3 its 2 × 1 tail; coarser (3, 1) has a 2 × 1 tail at 2.
    SVTTileBitmap finer(4, 2);
    finer.setTile(1, 0, 2, true);
    finer.setTile(2, 0, 2, true);
    SVTTileBitmap coarser(3, 1);
    coarser.reduceFrom(finer);
    EXPECT_TRUE(coarser.testTile(0, 0, 2));
    EXPECT_TRUE(coarser.testTile(1, 0, 2));
    EXPECT_EQ(coarser.countPerLevel(), (std::vector<uint32_t> { 0, 0, 2 }));

    // The finer tail is copied under the fold; the finer regular levels or into their halves.
    SVTTileBitmap other(4, 2);
    other.setTile(1, 0, 3, true);
    other.setTile(13, 3, 0, true);
    coarser.reduceFrom(other);
    EXPECT_EQ(coarser.countPerLevel(), (std::vector<uint32_t> { 1, 0, 1 }));
    EXPECT_TRUE(coarser.testTile(6, 1, 0));
    EXPECT_TRUE(coarser.testTile(1, 0, 2));

    // Anything but logs one more than its own clears the bitmap.
    SVTTileBitmap wrong(4, 3);
    wrong.setTile(0, 0, 0, true);
    coarser.reduceFrom(wrong);
    EXPECT_TRUE(coarser.allClear());
    EXPECT_EQ(coarser.countPerLevel(), (std::vector<uint32_t> { 0, 0, 0 }));
}

TEST(SVTTileBitmapTest, RandomOperationsMatchTheModel)
{
    std::mt19937 random(186);
    const auto below = [&random](uint32_t n) { return uint32_t(random() % n); };
    const std::pair<uint32_t, uint32_t> grids[] = { { 0, 0 }, { 3, 2 }, { 1, 4 }, { 5, 5 }, { 6, 3 } };
    for (const auto& [lx, ly] : grids) {
        for (int trial = 0; trial < 20; ++trial) {
            SVTTileBitmap a(lx, ly);
            SVTTileBitmap b(lx, ly);
            Model ma(lx, ly);
            Model mb(lx, ly);
            const auto mark = [&](SVTTileBitmap& bitmap, Model& model) {
                const uint32_t level = below(model.levels());
                const uint32_t w = model.columns(level);
                const uint32_t h = model.rows(level);
                const uint32_t x0 = below(w + 1);
                const uint32_t y0 = below(h + 1);
                const uint32_t x1 = x0 + below(w - x0 + 1);
                const uint32_t y1 = y0 + below(h - y0 + 1);
                bitmap.markRect(level, x0, y0, x1, y1);
                for (uint32_t y = y0; y < y1; ++y)
                    for (uint32_t x = x0; x < x1; ++x)
                        model.set(x, y, level, true);
                bool any = false;
                for (uint32_t y = y0; y < y1; ++y)
                    for (uint32_t x = x0; x < x1; ++x)
                        any = any || model.get(x, y, level);
                EXPECT_EQ(bitmap.anyInRect(level, x0, y0, x1, y1), any);
            };
            for (int i = 0; i < 3; ++i)
                mark(a, ma);
            for (int i = 0, n = int(below(3)); i < n; ++i)
                mark(b, mb);
            expectSame(a, ma, "markRect");
            a.unite(b);
            for (uint32_t level = 0; level < ma.levels(); ++level)
                for (size_t i = 0; i < ma.bits[level].size(); ++i)
                    ma.bits[level][i] = ma.bits[level][i] || mb.bits[level][i];
            expectSame(a, ma, "unite");

            // Reduce into the next larger tile size: or of 2 × 2 on regular levels, the tail copied, the last
            // regular level folded into the tail.
            SVTTileBitmap coarse(lx ? lx - 1 : 0, ly ? ly - 1 : 0);
            if (lx == 0 || ly == 0)
                continue;
            Model mc(lx - 1, ly - 1);
            coarse.setTile(0, 0, 0, true); // overwritten, not ored
            coarse.reduceFrom(a);
            const uint32_t md = std::min(lx, ly) - 1;
            for (uint32_t level = 0; level <= md; ++level)
                for (uint32_t y = 0; y < mc.rows(level); ++y)
                    for (uint32_t x = 0; x < mc.columns(level); ++x)
                        mc.set(x, y, level,
                            ma.get(2 * x, 2 * y, level) || ma.get(2 * x + 1, 2 * y, level)
                                || ma.get(2 * x, 2 * y + 1, level) || ma.get(2 * x + 1, 2 * y + 1, level));
            for (uint32_t y = 0; y < mc.rows(md + 1); ++y)
                for (uint32_t x = 0; x < mc.columns(md + 1); ++x)
                    mc.set(x, y, md + 1, ma.get(x, y, md + 2));
            for (uint32_t y = 0; y < ma.rows(md + 1); ++y)
                for (uint32_t x = 0; x < ma.columns(md + 1); ++x)
                    if (ma.get(x, y, md + 1))
                        mc.set(x / 2, y / 2, md + 1, true);
            expectSame(coarse, mc, "reduceFrom");
        }
    }
}

} // namespace
} // namespace Qvx::SVT
