/*
 * Stores one bit per tile for a chain of levels, packed into 64-bit words with the levels one
 * after another and each level row by row. Marking and querying turn tiles into bit ranges, which
 * forEachWord splits into word masks. The flag allClear_ lets queries, clear and unite skip the
 * words: when true, no bit is set, but false does not promise that one is. Code that writes words
 * must therefore lower or recompute the flag.
 */
#include "svt/src/SVTTileBitmap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Qvx::SVT {

namespace detail {

// Bits [first, end) of the word at `index`, as a mask.
uint64_t rangeMask(uint64_t index, uint64_t first, uint64_t end)
{
    const uint64_t wordFirst = index << 6;
    const uint64_t lo = std::max(first, wordFirst) - wordFirst;
    const uint64_t hi = std::min(end, wordFirst + 64) - wordFirst;
    // A shift by 64 is undefined, so a full upper end gets its own case. For bits [60, 70), word 0
    // yields bits 60 to 63 and word 1 yields bits 0 to 5.
    const uint64_t upTo = hi == 64 ? ~uint64_t(0) : (uint64_t(1) << hi) - 1;
    return upTo & ~((uint64_t(1) << lo) - 1);
}

template <typename Visit> void forEachWord(uint64_t first, uint64_t end, Visit visit)
{
    // Besides skipping empty ranges, this keeps end - 1 from wrapping when end is 0.
    if (first >= end)
        return;
    for (uint64_t index = first >> 6; index <= (end - 1) >> 6; ++index) {
        if (!visit(index, rangeMask(index, first, end)))
            return;
    }
}

} // namespace detail

SVTTileBitmap::SVTTileBitmap(uint32_t log2TilesX, uint32_t log2TilesY)
    : log2TilesX_(log2TilesX)
    , log2TilesY_(log2TilesY)
{
    // Must come before the loop, which writes one entry of levelOffsets_ per level.
    if (std::min(log2TilesX, log2TilesY) + 2 > kMaxLevels)
        throw std::length_error("SVTTileBitmap: too many levels");
    uint64_t sum = 0;
    // For 8 by 4 tiles the levels hold 32, 8, 2 and 1 bits, so the offsets are 0, 32, 40 and 42,
    // and the 43 bits fit in one word.
    for (uint32_t level = 0; level < levelCount(); ++level) {
        levelOffsets_[level] = uint32_t(sum);
        const auto [gx, gy] = levelGrid(level);
        sum += uint64_t(1) << (gx + gy);
    }
    bitCount_ = sum;
    words_.assign(std::size_t((sum + 63) / 64), 0);
}

uint32_t SVTTileBitmap::levelCount() const
{
    // The shorter side reaches one tile after min + 1 levels; one more level, the tail, follows.
    return std::min(log2TilesX_, log2TilesY_) + 2;
}

std::pair<uint32_t, uint32_t> SVTTileBitmap::levelGrid(uint32_t level) const
{
    // Taking the maximum first stops the unsigned subtraction from wrapping; a side that has
    // shrunk to one tile stays there.
    return { std::max(log2TilesX_, level) - level, std::max(log2TilesY_, level) - level };
}

std::pair<uint64_t, uint64_t> SVTTileBitmap::levelRange(uint32_t level) const
{
    const auto [gx, gy] = levelGrid(level);
    return { levelOffsets_[level], levelOffsets_[level] + (uint64_t(1) << (gx + gy)) };
}

uint64_t SVTTileBitmap::tileBit(uint32_t x, uint32_t y, uint32_t level) const
{
    // Coordinates are not checked: an x beyond the row would land in the next row. With 8 by 4
    // tiles, tile (1, 1) of level 1 is bit 32 + 4 + 1 = 37.
    return levelOffsets_[level] + (uint64_t(y) << levelGrid(level).first) + x;
}

void SVTTileBitmap::writeBit(uint64_t bit, bool value)
{
    // Leaves allClear_ alone, so the calling method has to update it.
    const uint64_t mask = uint64_t(1) << (bit & 63);
    if (value)
        words_[bit >> 6] |= mask;
    else
        words_[bit >> 6] &= ~mask;
}

bool SVTTileBitmap::testTile(uint32_t x, uint32_t y, uint32_t level) const
{
    return testBit(tileBit(x, y, level));
}

void SVTTileBitmap::setTile(uint32_t x, uint32_t y, uint32_t level, bool value)
{
    writeBit(tileBit(x, y, level), value);
    allClear_ = false;
}

void SVTTileBitmap::markRect(uint32_t level, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    // The upper bounds are exclusive. Returning here keeps x1 - x0 from wrapping and leaves
    // allClear_ standing when nothing is marked.
    if (x0 >= x1 || y0 >= y1)
        return;
    for (uint32_t y = y0; y < y1; ++y) {
        const uint64_t first = tileBit(x0, y, level);
        detail::forEachWord(first, first + (x1 - x0), [this](uint64_t index, uint64_t mask) {
            words_[index] |= mask;
            return true;
        });
    }
    allClear_ = false;
}

void SVTTileBitmap::markFootprint(float umin, float vmin, float umax, float vmax, float fu, float fv)
{
    // The size is taken as 64 units per tile. For 8 by 4 tiles that is 512 by 256, so a footprint
    // of 1/128 in both directions covers 4 by 2 units and gives lod 2.
    const float width = std::ldexp(1.0f, int(log2TilesX_ + 6));
    const float height = std::ldexp(1.0f, int(log2TilesY_ + 6));
    float lod = 0.0f;
    if (std::max(fu, fv) != 0.0f)
        lod = std::max(std::log2(std::max(width * fu, height * fv)), 0.0f);
    if (!(lod >= 0.0f)) // not a number
        lod = 0.0f;
    const uint32_t tail = levelCount() - 1;
    const float floored = std::floor(lod);
    // The comparison is made in float because converting an infinite or huge lod to an integer is
    // undefined.
    const uint32_t level = floored >= float(tail) ? tail : uint32_t(floored);
    const auto markAt = [&](uint32_t l) {
        const auto [gx, gy] = levelGrid(l);
        const float columns = std::ldexp(1.0f, int(gx));
        const float rows = std::ldexp(1.0f, int(gy));
        // Clamped to the grid, so a rectangle a caller failed to clamp cannot write past the level.
        const auto clampTo = [](float value, float limit) { return uint32_t(std::min(std::max(value, 0.0f), limit)); };
        // Rounding outward includes partly covered tiles: with 8 columns, u from 0.3 to 0.6 spans
        // 2.4 to 4.8 and marks columns 2 to 4.
        markRect(l, clampTo(std::trunc(umin * columns), columns), clampTo(std::trunc(vmin * rows), rows),
            clampTo(std::ceil(umax * columns), columns), clampTo(std::ceil(vmax * rows), rows));
    };
    markAt(level);
    // A fractional lod lies between two levels, so both are marked: 2.4 marks 2 and 3, while
    // exactly 2 marks just level 2. At the tail the minimum folds the second level into the first.
    const uint32_t second = std::min(lod != float(level) ? level + 1 : level, tail);
    if (second != level)
        markAt(second);
}

bool SVTTileBitmap::anyInLevel(uint32_t level) const
{
    if (allClear_)
        return false;
    const auto [first, end] = levelRange(level);
    bool found = false;
    detail::forEachWord(first, end, [&](uint64_t index, uint64_t mask) {
        found = (words_[index] & mask) != 0;
        return !found;
    });
    return found;
}

bool SVTTileBitmap::anyInRect(uint32_t level, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const
{
    // An inverted x range would wrap in the subtraction below; an empty y range needs no test
    // because the loop does not run.
    if (allClear_ || x0 >= x1)
        return false;
    bool found = false;
    for (uint32_t y = y0; y < y1 && !found; ++y) {
        const uint64_t first = tileBit(x0, y, level);
        detail::forEachWord(first, first + (x1 - x0), [&](uint64_t index, uint64_t mask) {
            found = (words_[index] & mask) != 0;
            return !found;
        });
    }
    return found;
}

void SVTTileBitmap::clear()
{
    if (allClear_)
        return;
    std::fill(words_.begin(), words_.end(), 0);
    allClear_ = true;
}

void SVTTileBitmap::assignWords(const uint64_t* words)
{
    // The caller must supply as many words as this bitmap holds, in the same layout.
    std::copy(words, words + words_.size(), words_.begin());
    allClear_ = std::all_of(words_.begin(), words_.end(), [](uint64_t word) { return word == 0; });
}

void SVTTileBitmap::unite(const SVTTileBitmap& other)
{
    if (other.allClear_)
        return;
    if (allClear_) {
        words_ = other.words_;
        bitCount_ = other.bitCount_;
        allClear_ = false;
        return;
    }
    // Words are joined by position, not by tile, so the result is meaningful just for bitmaps with
    // the same tile grid.
    const std::size_t n = std::min(words_.size(), other.words_.size());
    for (std::size_t i = 0; i < n; ++i)
        words_[i] |= other.words_[i];
}

void SVTTileBitmap::reduceFrom(const SVTTileBitmap& finer)
{
    // The source must have exactly twice the tiles in each direction; otherwise the result is
    // empty.
    if (finer.allClear_ || finer.log2TilesX_ != log2TilesX_ + 1 || finer.log2TilesY_ != log2TilesY_ + 1) {
        clear();
        return;
    }
    const uint32_t mD = std::min(log2TilesX_, log2TilesY_);
    const uint32_t mS = mD + 1;
    // At the same level number the finer grid is twice as wide and high, so each tile here is set
    // if one of its four children is. Each bit is overwritten, which makes a prior clear
    // unnecessary.
    for (uint32_t level = 0; level <= mD; ++level) {
        const auto [gx, gy] = levelGrid(level);
        for (uint32_t y = 0; y < (1u << gy); ++y) {
            for (uint32_t x = 0; x < (1u << gx); ++x) {
                const bool any = finer.testTile(2 * x, 2 * y, level) || finer.testTile(2 * x + 1, 2 * y, level)
                    || finer.testTile(2 * x, 2 * y + 1, level) || finer.testTile(2 * x + 1, 2 * y + 1, level);
                writeBit(tileBit(x, y, level), any);
            }
        }
    }
    // The finer chain has one level more. Both tails have the same grid, so the bits are copied
    // one to one.
    const uint64_t tailFirst = levelOffsets_[mD + 1];
    const uint64_t finerTailFirst = finer.levelOffsets_[mS + 1];
    for (uint64_t bit = tailFirst; bit < bitCount_; ++bit)
        writeBit(bit, finer.testBit(finerTailFirst + (bit - tailFirst)));
    // The finer level before its tail has no counterpart here, so it is folded into this tail.
    // Reducing 16 by 8 tiles to 8 by 4, the finer 2 by 1 level joins the single tail tile. This
    // must follow the copy, which would overwrite it.
    const auto [fx, fy] = finer.levelGrid(mS);
    for (uint32_t y = 0; y < (1u << fy); ++y) {
        for (uint32_t x = 0; x < (1u << fx); ++x) {
            if (finer.testTile(x, y, mS))
                writeBit(tileBit(x / 2, y / 2, mD + 1), true);
        }
    }
    allClear_ = false;
}

std::vector<uint32_t> SVTTileBitmap::countPerLevel() const
{
    if (levelCount() > kMaxCountedLevels)
        throw std::length_error("SVTTileBitmap::countPerLevel: more than nine levels");
    std::vector<uint32_t> counts;
    counts.reserve(levelCount());
    for (uint32_t level = 0; level < levelCount(); ++level) {
        const auto [first, end] = levelRange(level);
        uint32_t count = 0;
        // Masking matters because small levels share a word, and an unmasked count would include
        // neighbouring levels.
        detail::forEachWord(first, end, [&](uint64_t index, uint64_t mask) {
            count += uint32_t(__builtin_popcountll(words_[index] & mask));
            return true;
        });
        counts.push_back(count);
    }
    return counts;
}

} // namespace Qvx::SVT
