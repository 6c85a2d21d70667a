/*
 * Keeps one bit per pixel block and turns stamp squares into marked blocks, then marked blocks
 * back into pixel bounds. The owner sets columns, rows and shift and calls init, whose log2Columns
 * fixes the row stride that the other methods index with. Marking runs from markUVStamps through
 * setRect to bitRange; reading runs from markedBounds through scanBlockBits to the same bitRange.
 * Changing the size fields without a new init would leave the stride and the stored bits out of
 * step.
 */
#include "paintengine/src/strokes/EngineRoiBlockMask.h"

#include "paintengine/src/core/EngineRenderContext.h"

#include <algorithm>
#include <cmath>

namespace Qvx::PaintEngine {

namespace {

// Bits [from, to) of a 64-bit half, 0 <= from <= to <= 64.
uint64_t bitRange(int32_t from, int32_t to)
{
    // Shifting a 64-bit value by 64 is undefined. This return covers from = 64, and the next line
    // treats to = 64 apart. For example, bits [2, 5) give 31 & ~3 = 28.
    if (from >= to)
        return 0;
    const uint64_t upper = to >= 64 ? ~uint64_t(0) : (uint64_t(1) << to) - 1;
    return upper & ~((uint64_t(1) << from) - 1);
}

} // namespace

void EngineRoiBlockMask::init()
{
    // Clamping comes first because it bounds the storage: 512 rows of 4 words fill exactly the
    // 2048 words held. 300 columns give log2Columns 9, hence also 4 words a row.
    columns = std::clamp(columns, 0, kMaxColumns);
    rows = std::clamp(rows, 0, kMaxRows);
    log2Columns = columns == 0 ? 0 : ceilLog2(uint64_t(columns));
    log2Rows = rows == 0 ? 0 : ceilLog2(uint64_t(rows));
    std::fill(bits_.begin(), bits_.begin() + 2 * wordCount(), 0);
}

void EngineRoiBlockMask::setAll()
{
    const int32_t n = wordCount();
    if (log2Columns >= 7) {
        std::fill(bits_.begin(), bits_.begin() + 2 * n, ~uint64_t(0));
        return;
    }
    // Rows are filled up to the next power of two: 40 columns set bits 0 to 63. The bits past the
    // last column stay out of markedBounds, which clips to columns.
    const uint64_t low = bitRange(0, 1 << std::max(log2Columns, 0));
    for (int32_t w = 0; w < n; ++w) {
        bits_[std::size_t(2 * w)] = low;
        bits_[std::size_t(2 * w + 1)] = 0;
    }
}

bool EngineRoiBlockMask::isEmpty() const
{
    const int32_t halves = 2 * wordCount();
    // OR in runs of 32 words, so that the test stays out of the inner loop.
    for (int32_t i = 0; i < halves; i += 64) {
        uint64_t any = 0;
        const int32_t end = std::min(i + 64, halves);
        for (int32_t j = i; j < end; ++j)
            any |= bits_[std::size_t(j)];
        if (any)
            return false;
    }
    return true;
}

void EngineRoiBlockMask::merge(const EngineRoiBlockMask& other)
{
    // The smaller count keeps both arrays in range, but bits are combined by position, so they
    // name the same blocks only when the layouts match.
    const int32_t halves = 2 * std::min(wordCount(), other.wordCount());
    for (int32_t i = 0; i < halves; ++i)
        bits_[std::size_t(i)] |= other.bits_[std::size_t(i)];
}

void EngineRoiBlockMask::assign(const EngineRoiBlockMask& other)
{
    columns = other.columns;
    rows = other.rows;
    shift = other.shift;
    log2Columns = other.log2Columns;
    log2Rows = other.log2Rows;
    // An invalid source leaves the old words here, while the copied log2Columns of -1 marks this
    // mask invalid too.
    if (other.isValid())
        std::copy(other.bits_.begin(), other.bits_.begin() + 2 * other.wordCount(), bits_.begin());
}

// Coordinates are not clipped here, unlike in setRect, so the caller keeps them inside the mask.
// With 256 columns, block (200, 3) is word 3 * 2 + 1 = 7, high half, bit 8.
void EngineRoiBlockMask::set(int32_t x, int32_t y)
{
    const std::size_t word = std::size_t(y) * std::size_t(wordsPerRow()) + std::size_t(x >> 7);
    bits_[2 * word + std::size_t((x >> 6) & 1)] |= uint64_t(1) << (x & 63);
}

bool EngineRoiBlockMask::test(int32_t x, int32_t y) const
{
    const std::size_t word = std::size_t(y) * std::size_t(wordsPerRow()) + std::size_t(x >> 7);
    return (bits_[2 * word + std::size_t((x >> 6) & 1)] >> (x & 63)) & 1;
}

void EngineRoiBlockMask::setRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, columns);
    y1 = std::min(y1, rows);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int32_t perRow = wordsPerRow();
    for (int32_t y = y0; y < y1; ++y) {
        uint64_t* row = bits_.data() + 2 * std::size_t(y) * std::size_t(perRow);
        // The last half comes from x1 - 1, so an end on a multiple of 64 does not reach into the
        // next half. Blocks [60, 130) touch halves 0, 1 and 2, with bits 60-63, 0-63 and 0-1.
        for (int32_t half = x0 >> 6; half <= (x1 - 1) >> 6; ++half) {
            const int32_t base = half * 64;
            row[half] |= bitRange(std::max(x0 - base, 0), std::min(x1 - base, 64));
        }
    }
}

void EngineRoiBlockMask::markUVStamps(
    const EngineStampItemUV* items, uint64_t first, uint64_t last, uint64_t step, float widthOverHeight)
{
    // A step of 0 would never advance the loop.
    if (step == 0)
        return;
    const float cols = float(columns);
    const float rowsF = float(rows);
    // A square reaching 7/16 of a pixel into the next block may cover the centre of that block's first texel
    // (the rasteriser snaps the quad's corners by less than the sixteenth left to spare): the block is marked.
    const float roundUp = 1.0f - (7.0f / 16.0f) / float(int64_t(1) << std::clamp(shift, 0, 30));
    for (uint64_t i = first; i < last; i += step) {
        const EngineStampItemUV& item = items[i];
        // A turned square reaches at most half its diagonal, about 0.707 of its size, so 0.75
        // covers every angle.
        const float k = item.angle == 0.0f ? 0.5f : 0.75f;
        // The size is a fraction of the surface width on both axes: stamps are square in texels.
        const float halfU = k * item.size;
        const float halfV = halfU * widthOverHeight;
        const float u0 = std::max(item.position[0] - halfU, 0.0f) * cols;
        const float v0 = std::max(item.position[1] - halfV, 0.0f) * rowsF;
        // With shift 4, roundUp is about 0.973: a right edge at 2.01 blocks truncates to an end of
        // 2, while 2.05 gives 3 and marks block 2. A stamp wholly left of the surface ends at 0
        // and marks nothing.
        const float u1 = std::min(std::max(item.position[0] + halfU, 0.0f) * cols + roundUp, cols);
        const float v1 = std::min(std::max(item.position[1] + halfV, 0.0f) * rowsF + roundUp, rowsF);
        // A stamp with a non-finite box would mark nothing sensible; it is left out.
        if (!(std::isfinite(u0) && std::isfinite(v0) && std::isfinite(u1) && std::isfinite(v1)))
            continue;
        setRect(int32_t(u0), int32_t(v0), int32_t(u1), int32_t(v1));
    }
}

EngineRect scanBlockBits(
    const uint64_t* firstWord, int32_t wordsPerRow, int32_t rowCount, int32_t bitBegin, int32_t bitEnd)
{
    EngineRect bounds = EngineRect::empty();
    bitBegin = std::max(bitBegin, 0);
    bitEnd = std::min(bitEnd, wordsPerRow * 128);
    if (bitBegin >= bitEnd)
        return bounds;
    for (int32_t y = 0; y < rowCount; ++y) {
        const uint64_t* row = firstWord + 2 * std::size_t(y) * std::size_t(wordsPerRow);
        for (int32_t half = bitBegin >> 6; half <= (bitEnd - 1) >> 6; ++half) {
            const int32_t base = half * 64;
            const uint64_t bits = row[half] & bitRange(std::max(bitBegin - base, 0), std::min(bitEnd - base, 64));
            if (!bits)
                continue;
            // The zero test above is required, as both builtins are undefined for 0. If half 1 has
            // bits 4 and 9 set, lo is 68 and hi is 64 + 63 - 54 + 1 = 74.
            const int32_t lo = base + __builtin_ctzll(bits);
            const int32_t hi = base + 63 - __builtin_clzll(bits) + 1;
            bounds.unite(EngineRect::make(lo, y, hi, y + 1));
        }
    }
    return bounds;
}

EngineRect EngineRoiBlockMask::markedBounds(int32_t tileX, int32_t tileY, int32_t tileWidth, int32_t tileHeight) const
{
    if (!isValid())
        return EngineRect::empty();
    // The products are taken in 64 bits so that a far tile does not overflow. Tile edges round
    // down to blocks, so the result is exact only for tiles aligned to whole blocks.
    const int64_t px0 = int64_t(tileX) * tileWidth;
    const int64_t py0 = int64_t(tileY) * tileHeight;
    const int32_t bx0 = int32_t(px0 >> shift);
    const int32_t by0 = int32_t(py0 >> shift);
    const int32_t bx1 = std::min(int32_t((px0 + tileWidth) >> shift), columns);
    const int32_t by1 = std::min(int32_t((py0 + tileHeight) >> shift), rows);
    if (bx0 >= bx1 || by0 >= by1)
        return EngineRect::empty();
    // The scan starts at the 128-aligned word holding bx0 and counts columns from its first bit.
    const int32_t alignedX = bx0 & ~127;
    const uint64_t* first = data() + 2 * (std::size_t(by0) * std::size_t(wordsPerRow()) + std::size_t(alignedX >> 7));
    const EngineRect found = scanBlockBits(first, wordsPerRow(), by1 - by0, bx0 - alignedX, bx1 - alignedX);
    if (found.isEmpty())
        return found;
    // Only x needs shifting back, since the scan already starts at row by0. With bx0 = 130, dx is
    // 2, so a found column 5 is block 3 of the tile, or pixel 48 at shift 4.
    const int32_t dx = bx0 - alignedX;
    return EngineRect::make((found.x0 - dx) << shift, found.y0 << shift, (found.x1 - dx) << shift, found.y1 << shift);
}

EngineRect EngineRoiBlockMask::markedBoundsAll() const
{
    // One tile at the origin spans the whole mask, so tile-relative and surface pixels agree.
    return markedBounds(0, 0, columns << shift, rows << shift);
}

} // namespace Qvx::PaintEngine
