#pragma once

// One flag per tile of every mip level of a texture at one tile size. The bit layout is shared with the GPU
// visibility pass, which writes whole bitmaps as raw 64-bit words: levels follow each other without gaps, each
// level row-major with x fastest, bit i in word i / 64 at position i % 64. With m the smaller of the two grid
// logs there are m + 2 levels; the last one stands for the whole mip tail. A value type used on the thread that
// owns its texture; nothing locks and no operation checks coordinates.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Qvx::SVT {

class SVTTileBitmap
{
public:
    static constexpr uint32_t kMaxLevels = 10;
    static constexpr uint32_t kMaxCountedLevels = 9;

    SVTTileBitmap()
        : SVTTileBitmap(0, 0)
    {
    }
    // Grids beyond 512 × 512 tiles at their smaller side throw std::length_error.
    SVTTileBitmap(uint32_t log2TilesX, uint32_t log2TilesY);

    uint32_t log2TilesX() const { return log2TilesX_; }
    uint32_t log2TilesY() const { return log2TilesY_; }
    uint32_t levelCount() const;
    // The logs of the columns and rows of a level.
    std::pair<uint32_t, uint32_t> levelGrid(uint32_t level) const;
    // [first, end) bit indices of a level.
    std::pair<uint64_t, uint64_t> levelRange(uint32_t level) const;
    uint32_t levelOffset(uint32_t level) const { return levelOffsets_[level]; }
    uint64_t bitCount() const { return bitCount_; }
    bool allClear() const { return allClear_; }
    const std::vector<uint64_t>& words() const { return words_; }
    uint64_t tileBit(uint32_t x, uint32_t y, uint32_t level) const;

    bool testTile(uint32_t x, uint32_t y, uint32_t level) const;
    // Also a clear marks the bitmap as possibly holding bits.
    void setTile(uint32_t x, uint32_t y, uint32_t level, bool value);
    // Sets every tile of [x0, x1) × [y0, y1) of the level; an empty rectangle changes nothing.
    void markRect(uint32_t level, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
    // Marks what a view of the UV rectangle samples when one screen pixel steps (fu, fv) in UV: the level of its
    // level of detail, and the next one too when that level of detail is fractional.
    void markFootprint(float umin, float vmin, float umax, float vmax, float fu, float fv);
    bool anyInLevel(uint32_t level) const;
    bool anyInRect(uint32_t level, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const;
    void clear();
    // Copies as many words as the bitmap holds.
    void assignWords(const uint64_t* words);
    // Ors in a bitmap of the same grid.
    void unite(const SVTTileBitmap& other);
    // Recomputes this bitmap from the one of the next smaller tile size, whose logs are these plus (1, 1);
    // any other bitmap clears this one.
    void reduceFrom(const SVTTileBitmap& finer);
    // Set bits per level, finest first; more than nine levels throws std::length_error.
    std::vector<uint32_t> countPerLevel() const;

private:
    uint32_t log2TilesX_ = 0;
    uint32_t log2TilesY_ = 0;
    std::array<uint32_t, kMaxLevels> levelOffsets_ {};
    std::vector<uint64_t> words_;
    uint64_t bitCount_ = 0;
    bool allClear_ = true;

    bool testBit(uint64_t bit) const { return (words_[bit >> 6] >> (bit & 63)) & 1u; }
    void writeBit(uint64_t bit, bool value);
};

} // namespace Qvx::SVT
