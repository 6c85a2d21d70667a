/*
 * Checks a bit grid of texture pages, 128 columns to a row, and helpers for half-open integer
 * rectangles and block masks. One helper fills a page mask from column runs, and another records
 * what commitPages hands to its callback, so expected results are plain lists of texel rectangles.
 * The other tests cover counting and set operations on the grid, the bit runs within a row, and
 * then rectangle subtraction, scaling and mask bounds.
 */
#include "paintengine/src/tiles/SparsePageMask.h"

#include "paintengine/src/tiles/EngineRectHelpers.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

std::vector<SparsePageMask::PageCommit> commitsOf(const SparsePageMask& mask, bool commit = true, bool clear = true)
{
    std::vector<SparsePageMask::PageCommit> calls;
    const uint32_t n = mask.commitPages(
        7, GL_RGBA8, commit, clear, [&](const SparsePageMask::PageCommit& page) { calls.push_back(page); });
    // The returned count has to match the number of callback calls, so each test that goes through
    // here checks it too.
    EXPECT_EQ(n, calls.size());
    return calls;
}

// Runs are half-open column ranges, and 1 << log2Rows rows are in use. A run may name a row past
// those: with log2Rows 0 a bit in row 1 is set but must not count.
SparsePageMask maskWith(uint32_t log2Rows, uint32_t log2W, uint32_t log2H,
    const std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>& runs) // row, start, end
{
    SparsePageMask mask;
    mask.log2Rows = log2Rows;
    mask.log2PageWidth = log2W;
    mask.log2PageHeight = log2H;
    for (const auto& [row, start, end] : runs)
        for (uint32_t c = start; c < end; ++c)
            mask.set(c, row);
    return mask;
}

TEST(SparsePageMask, CommitsMergeEachRunWithTheRowsBelowThatHoldAllOfIt)
{
    struct Case
    {
        const char* name;
        SparsePageMask mask;
        std::vector<EngineRect> rects; // in texels
    };
    // Expected rectangles are page indices times the page size, in call order: 4 pages of 128
    // texels end at 512, and columns 30 to 34 at width 2 give 60 to 68. In the third case the run
    // [2, 4) of row 0 takes the same columns from row 1, which leaves [0, 2) and [4, 6) of [0, 6)
    // as two further calls.
    const std::vector<Case> cases = {
        { "a 4 x 4 block of pages: one call", maskWith(3, 7, 7, { { 0, 0, 4 }, { 1, 0, 4 }, { 2, 0, 4 }, { 3, 0, 4 } }),
            { EngineRect::make(0, 0, 512, 512) } },
        { "rows [0, 4) and [0, 2): the narrower row below is a call of its own",
            maskWith(3, 0, 0, { { 0, 0, 4 }, { 1, 0, 2 } }),
            { EngineRect::make(0, 0, 4, 1), EngineRect::make(0, 1, 2, 2) } },
        { "a wide run below a narrow one joins it, the rest of the wide run stays for its own row",
            maskWith(3, 0, 0, { { 0, 2, 4 }, { 1, 0, 6 } }),
            { EngineRect::make(2, 0, 4, 2), EngineRect::make(0, 1, 2, 2), EngineRect::make(4, 1, 6, 2) } },
        { "two runs in one row, across the 32-bit words, up to the row's end",
            maskWith(1, 1, 2, { { 0, 30, 34 }, { 0, 100, 128 } }),
            { EngineRect::make(60, 0, 68, 4), EngineRect::make(200, 0, 256, 4) } },
        { "rows beyond the rows in use are not committed", maskWith(0, 0, 0, { { 0, 0, 1 }, { 1, 0, 1 } }),
            { EngineRect::make(0, 0, 1, 1) } },
        { "an empty mask: no call", maskWith(7, 7, 7, {}), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto calls = commitsOf(c.mask);
        // Fatal on a mismatch, because the loop indexes both lists with the same i.
        ASSERT_EQ(calls.size(), c.rects.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].texels, c.rects[i]) << "call " << i;
            EXPECT_EQ(calls[i].texture, 7u);
            EXPECT_TRUE(calls[i].commit);
            EXPECT_TRUE(calls[i].clear);
        }
    }
    // Decommitting never clears; the mask itself is left as it was.
    const SparsePageMask mask = maskWith(3, 7, 7, { { 0, 0, 4 } });
    // Clear is requested here on purpose, to show that commitPages drops it when commit is false.
    const auto calls = commitsOf(mask, false, true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].commit);
    EXPECT_FALSE(calls[0].clear);
    EXPECT_EQ(mask.pageCount(), 4u);
}

TEST(SparsePageMask, CountsMergesAndSubtractsTheRowsInUse)
{
    SparsePageMask empty = maskWith(7, 7, 7, {});
    EXPECT_EQ(empty.pageCount(), 0u);
    SparsePageMask two = maskWith(7, 7, 7, { { 5, 9, 11 } });
    EXPECT_EQ(two.pageCount(), 2u);
    // 2 pages of 128 x 128 texels.
    EXPECT_EQ(two.committedTexels(), 32768u);

    // After the merge row 0 holds [0, 12) and row 1 holds [0, 1) and [120, 128), so 12 + 9.
    // Subtracting b then leaves [0, 4) and [120, 128), so 4 + 8.
    SparsePageMask a = maskWith(1, 0, 0, { { 0, 0, 8 }, { 1, 120, 128 } });
    const SparsePageMask b = maskWith(2, 0, 0, { { 0, 4, 12 }, { 1, 0, 1 }, { 2, 0, 128 } });
    a.merge(b);
    EXPECT_EQ(a.pageCount(), 12u + 9u); // row 2 of b lies outside a's two rows
    a.subtract(b);
    EXPECT_EQ(a.pageCount(), 4u + 8u);
    EXPECT_TRUE(a.test(3, 0));
    EXPECT_FALSE(a.test(4, 0));
}

TEST(SparsePageMask, BitRunsAndRangeMasks)
{
    struct Case
    {
        uint32_t start, end;
    };
    // The ranges cover a full row, the first and last bit, a crossing between 32-bit words,
    // exactly one word, and a span over all four words.
    for (const Case& c :
        { Case { 0, 128 }, Case { 0, 1 }, Case { 31, 33 }, Case { 64, 96 }, Case { 127, 128 }, Case { 5, 100 } }) {
        const PageRow row = bitRangeMask(c.start, c.end);
        EXPECT_EQ(nextBitRun(row), std::make_pair(c.start, c.end)) << c.start << ".." << c.end;
    }
    // A row without bits gives a start equal to the row width, 128, which no real run can have.
    EXPECT_EQ(nextBitRun(PageRow {}), std::make_pair(128u, 128u));
    EXPECT_EQ(bitRangeMask(96), (PageRow { 0, 0, 0, ~0u }));
    EXPECT_EQ(bitRangeMask(3, 3), PageRow {});
    // The first of two runs.
    PageRow two = bitRangeMask(2, 4);
    two[3] = 1;
    EXPECT_EQ(nextBitRun(two), std::make_pair(2u, 4u));
}

TEST(EngineRectHelpers, SubtractingGivesTheRestWhenItIsARectangle)
{
    const EngineRect a = EngineRect::make(0, 0, 10, 10);
    struct Case
    {
        const char* name;
        EngineRect b, expected;
    };
    // When the rest of A is not one rectangle, the result is A unchanged, so it may cover too much
    // but never too little.
    const Case cases[] = {
        { "covers A", EngineRect::make(-1, -1, 11, 11), EngineRect::empty() },
        { "equals A", a, EngineRect::empty() },
        { "a notch in the middle", EngineRect::make(3, 3, 6, 6), a },
        { "no overlap", EngineRect::make(20, 0, 30, 10), a },
        { "touching only", EngineRect::make(10, 0, 20, 10), a },
        { "from the right, full height", EngineRect::make(7, -5, 15, 15), EngineRect::make(0, 0, 7, 10) },
        { "from the left, full height", EngineRect::make(-5, 0, 4, 10), EngineRect::make(4, 0, 10, 10) },
        { "a full-height band inside: two pieces, A stands for both", EngineRect::make(4, 0, 6, 10), a },
        { "a full-width band inside", EngineRect::make(-1, 4, 11, 6), a },
        { "from the bottom, full width", EngineRect::make(0, 8, 10, 12), EngineRect::make(0, 0, 10, 8) },
        { "from the top, full width", EngineRect::make(-3, -3, 13, 2), EngineRect::make(0, 2, 10, 10) },
        { "a corner", EngineRect::make(5, 5, 20, 20), a },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rectDifference(a, c.b), c.expected) << c.name;
        EngineRect in = a;
        subtractRect(in, c.b);
        EXPECT_EQ(in, c.expected) << c.name;
    }
    // Empty is stored with inverted bounds, the minimum at INT_MAX and the maximum at INT_MIN.
    EXPECT_EQ(EngineRect::empty(), EngineRect::make(INT_MAX, INT_MAX, INT_MIN, INT_MIN));

    EngineRect r = EngineRect::make(1, 2, 3, 4);
    scaleRect(r, 128, 64);
    EXPECT_EQ(r, EngineRect::make(128, 128, 384, 256));
    EngineRect e = EngineRect::empty();
    // Multiplying those extreme bounds would overflow int, so an empty rectangle has to come
    // through scaling unchanged.
    scaleRect(e, 2, 2);
    EXPECT_EQ(e, EngineRect::empty());
}

TEST(EngineRectHelpers, MaskBoundsInsideARectangleAndTheMaskCopy)
{
    EngineRoiBlockMask mask;
    mask.columns = 512;
    mask.rows = 64;
    mask.shift = 4;
    mask.init();
    mask.set(3, 2);
    mask.set(200, 40);
    mask.set(300, 10);
    mask.set(511, 63);
    EXPECT_EQ(maskBoundsInRect(mask, EngineRect::make(0, 0, 512, 64)), EngineRect::make(3, 2, 512, 64));
    // Blocks (200, 40) and (300, 10) lie inside; the upper bounds are one past the last set block,
    // hence 301 and 41.
    EXPECT_EQ(maskBoundsInRect(mask, EngineRect::make(150, 0, 400, 64)), EngineRect::make(200, 10, 301, 41));
    // Column 300 is the exclusive end, so the block there is left out.
    EXPECT_EQ(maskBoundsInRect(mask, EngineRect::make(201, 0, 300, 64)), EngineRect::empty());
    // Starts one row below (300, 10) and ends just before row 63, so it misses both blocks by one.
    EXPECT_EQ(maskBoundsInRect(mask, EngineRect::make(300, 11, 512, 63)), EngineRect::empty());

    EngineRoiBlockMask copy;
    copyCoverageMask(copy, mask);
    EXPECT_EQ(copy.columns, 512);
    EXPECT_EQ(copy.log2Columns, 9);
    EXPECT_TRUE(copy.test(300, 10));
    EXPECT_TRUE(copy.test(511, 63));
    EXPECT_FALSE(copy.test(301, 10));
}

} // namespace
} // namespace Qvx::PaintEngine
