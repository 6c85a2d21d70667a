#pragma once

// The region-of-interest bitmap of one output surface: one bit per square block of 2^shift pixels, set for
// every block that stamps touch. Rows of 512 blocks or fewer, in 128-bit words: 4 words a row for 512 columns,
// 2 for 256, 1 otherwise; block (x, y) is bit x mod 128 of word y W + x / 128. A plain value held by its owner
// and used on the engine thread only; nothing allocates.

#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/strokes/EngineStampItemUV.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineRoiBlockMask
{
public:
    static constexpr int32_t kMaxColumns = 512;
    static constexpr int32_t kMaxRows = 512;
    static constexpr int32_t kWords = 2048; // 128-bit words

    // Set by the owner before init; consumers never change them.
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t shift = 0;
    // ceil(log2(columns)); -1 until init.
    int32_t log2Columns = -1;
    int32_t log2Rows = 0;

    // Computes the log2 sizes and clears the words in use. Columns and rows are clamped to 512.
    void init();
    void setAll();
    bool isEmpty() const;
    // ORs in a mask of the same layout.
    void merge(const EngineRoiBlockMask& other);
    // Copies the header and, unless the source is invalid, its words.
    void assign(const EngineRoiBlockMask& other);
    // The pixel rectangle, relative to the tile's origin, of the marked blocks inside the tile (tile x, tile y in
    // tiles of the given size in pixels); the empty rectangle when none is marked.
    EngineRect markedBounds(int32_t tileX, int32_t tileY, int32_t tileWidth, int32_t tileHeight) const;
    // The same over the whole surface, in surface pixels.
    EngineRect markedBoundsAll() const;
    // 128-bit words in use: rows x words per row.
    int32_t wordCount() const { return rows * wordsPerRow(); }
    int32_t wordsPerRow() const { return log2Columns == 9 ? 4 : log2Columns == 8 ? 2 : 1; }
    bool isValid() const { return log2Columns >= 0; }

    void set(int32_t x, int32_t y);
    bool test(int32_t x, int32_t y) const;
    // Sets blocks [x0, x1) x [y0, y1), clipped to the mask.
    void setRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Marks the UV stamps items[first], items[first + step], ... below items[last]: each stamp's square of half
    // side k s (k 0.5 for an unturned stamp, else 0.75, which holds the turned square), s being a fraction of
    // the surface width on both axes (so k s `widthOverHeight` in v), clamped at 0 and with its upper corner
    // rounded up to the next block when the square reaches a texel centre of it.
    void markUVStamps(
        const EngineStampItemUV* items, uint64_t first, uint64_t last, uint64_t step, float widthOverHeight = 1.0f);

    // The 64-bit halves, low half first.
    const uint64_t* data() const { return bits_.data(); }

private:
    std::array<uint64_t, 2 * kWords> bits_ {};
};

// The bounds (x0, y0, x1, y1), x1 and y1 exclusive, of the set bits of `rowCount` rows of 128-bit words
// (`wordsPerRow` words a row, as 64-bit halves from `firstWord`), looking only at bits [bitBegin, bitEnd) counted
// from the first word's bit 0; the empty rectangle when no such bit is set.
EngineRect scanBlockBits(
    const uint64_t* firstWord, int32_t wordsPerRow, int32_t rowCount, int32_t bitBegin, int32_t bitEnd);

// The stamp-coverage mask of the stamp geometry is this mask.
using EngineStampsCoverageMask = EngineRoiBlockMask;

} // namespace Qvx::PaintEngine
