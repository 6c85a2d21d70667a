/*
 * Stores tile states as packed 2-bit fields and edits or searches them a word at a time with
 * masks. The constructor fixes the grid from the surface's bounds but leaves the states unset, so
 * they must be written before they are read. computePacking then reads them to decide on a layout,
 * and uploadIndexTexture sends that layout to the GPU.
 */
#include "paintengine/src/core/EngineTileMap.h"

#include "paintengine/src/core/EngineBlockClassification.h"
#include "paintengine/src/core/EngineTileArithmetic.h"

#include <cstring>

namespace Qvx::PaintEngine {

namespace {

// Every 2-bit field of a word set to `state`.
uint32_t pattern(uint32_t state)
{
    // The field's two bits repeated sixteen times; a state above 1 is stored as 2.
    return state == 0 ? 0u : (state == 1 ? 0x55555555u : 0xAAAAAAAAu);
}

// Fields [first, last) of a word (0 <= first < last <= 16).
uint32_t fieldMask(uint32_t first, uint32_t last)
{
    // A full word is written out because shifting by 32 is undefined. Fields 2 to 5 give hi 0x3FF
    // and lo 0xF, so the mask is 0x3F0.
    const uint32_t hi = last >= 16 ? 0xFFFFFFFFu : ((1u << (2 * last)) - 1);
    const uint32_t lo = (1u << (2 * first)) - 1;
    return hi & ~lo;
}

// 32 bits of a row starting at bit `bit`; bits past the row's last word read as 0.
uint32_t bitsAt(const uint32_t* row, uint32_t wordsPerRow, uint32_t bit)
{
    const uint32_t w = bit >> 5;
    const uint32_t off = bit & 31;
    uint32_t v = row[w] >> off;
    // With off at 0 the word is complete, and the shift by 32 - off would be undefined.
    if (off != 0 && w + 1 < wordsPerRow)
        v |= row[w + 1] << (32 - off);
    return v;
}

} // namespace

EngineTileMap::EngineTileMap(OglUtils::OglTexturePool* pool, EngineVec2i extent, const EngineRect& bounds)
    : indexTexture_(pool)
    , atlasTexture_(pool)
{
    shift_ = tileShiftForSize(uint32_t(extent.x), uint32_t(extent.y));
    const uint32_t t = 1u << shift_;
    const uint32_t x0 = uint32_t(bounds.x0) >> shift_;
    const uint32_t y0 = uint32_t(bounds.y0) >> shift_;
    // The start rounds down and the end rounds up, so partly covered tiles count: with 16-pixel
    // tiles, bounds from 20 to 50 give x0 1, end 4 and 3 columns.
    columns_ = ((uint32_t(bounds.x1) + t - 1) >> shift_) - x0;
    rows_ = ((uint32_t(bounds.y1) + t - 1) >> shift_) - y0;
    originX_ = int32_t(x0);
    originY_ = int32_t(y0);
}

EngineTileMap::~EngineTileMap()
{
    atlasTexture_.release();
    indexTexture_.release();
}

void EngineTileMap::clearStates()
{
    if (!fits())
        return;
    std::memset(states_.data(), 0, size_t(wordsPerRow()) * rows_ * 4);
}

void EngineTileMap::fill(uint32_t state)
{
    if (!fits())
        return;
    const uint32_t wpr = wordsPerRow();
    const uint32_t full = pattern(state);
    const uint32_t rest = columns_ % 16;
    // Fields past the last column stay 0: 20 columns leave a rest of 4, so only the low 8 bits of
    // the pattern are kept.
    const uint32_t last = rest == 0 ? full : full & fieldMask(0, rest);
    for (uint32_t y = 0; y < rows_; ++y) {
        uint32_t* row = states_.data() + y * wpr;
        for (uint32_t w = 0; w + 1 < wpr; ++w)
            row[w] = full;
        if (wpr > 0)
            row[wpr - 1] = last;
    }
    if (hasLayout())
        fillUniformLayout(layout_, *this, state == 0 ? 0 : (state == 1 ? 1 : 2));
}

void EngineTileMap::blitStates(const EngineRect& destination, const uint32_t* source, const EngineRect& sourceRect)
{
    if (!fits() || destination.isEmpty())
        return;
    const EngineRect d = translate(destination, { -originX_, -originY_ });
    const EngineVec2i s { destination.x0 - sourceRect.x0, destination.y0 - sourceRect.y0 };
    // The signs are tested before the casts to unsigned, and a rectangle that leaves the grid is
    // refused whole, not clipped.
    if (d.x0 < 0 || d.y0 < 0 || uint32_t(d.x1) > columns_ || uint32_t(d.y1) > rows_ || s.x < 0 || s.y < 0)
        return;
    const uint32_t srcWords = (uint32_t(sourceRect.width()) + 15) / 16;
    const uint32_t dstWords = wordsPerRow();
    const uint32_t dx0 = uint32_t(d.x0);
    const uint32_t dx1 = uint32_t(d.x1);
    for (int32_t r = 0; r < d.height(); ++r) {
        const uint32_t* src = source + size_t(s.y + r) * srcWords;
        uint32_t* dst = states_.data() + size_t(d.y0 + r) * dstWords;
        // Goes by destination word, as source and destination may start at different fields.
        // Copying source field 3 onward to tiles 18 and 19 gives word 1, shiftIn 4 and mask 0xF0;
        // the other fields of that word keep their states.
        for (uint32_t w = dx0 / 16; w <= (dx1 - 1) / 16; ++w) {
            const uint32_t f0 = std::max(dx0, w * 16);
            const uint32_t f1 = std::min(dx1, w * 16 + 16);
            const uint32_t srcField = uint32_t(s.x) + (f0 - dx0);
            const uint32_t shiftIn = 2 * (f0 - w * 16);
            const uint32_t bits = bitsAt(src, srcWords, 2 * srcField) << shiftIn;
            const uint32_t mask = fieldMask(f0 - w * 16, f1 - w * 16);
            dst[w] = (dst[w] & ~mask) | (bits & mask);
        }
    }
}

std::pair<int32_t, int32_t> EngineTileMap::findFirstStates(const EngineRect& r) const
{
    int32_t first0 = -1;
    int32_t first1 = -1;
    if (r.isEmpty() || !fits())
        return { first0, first1 };
    const uint32_t wpr = wordsPerRow();
    const uint32_t x0 = uint32_t(r.x0);
    const uint32_t x1 = uint32_t(r.x1);
    const int32_t width = r.width();
    const uint32_t firstWord = x0 / 16;
    const uint32_t lastWord = (x1 - 1) / 16;
    // Tiles outside the rectangle read as detail, which neither search looks for.
    uint32_t firstMask = ~fieldMask(x0 % 16, firstWord == lastWord ? x1 - firstWord * 16 : 16);
    // When the rectangle lies in one word, firstMask already covers both edges.
    const uint32_t lastMask = firstWord == lastWord ? 0u : ~fieldMask(0, x1 - lastWord * 16);
    for (int32_t y = r.y0; y < r.y1; ++y) {
        const uint32_t* row = states_.data() + size_t(y) * wpr;
        // Adding a column to this gives the index inside the rectangle: for x from 2 to 6 and y
        // from 1 to 3, tile (3, 2) becomes 4 - 2 + 3 = 5.
        const int32_t rowBase = (y - r.y0) * width - r.x0;
        for (uint32_t w = firstWord; w <= lastWord; ++w) {
            uint32_t v = row[w];
            if (w == firstWord)
                v |= firstMask;
            else if (w == lastWord)
                v |= lastMask;
            if (v == 0xFFFFFFFFu)
                continue;
            const int32_t base = rowBase + int32_t(w * 16);
            // Leaves the low bit of each field whose two bits are both 0. For v 0xFFFFFFF3 that is
            // 0x4; ctz gives 2, and half of it is field 1.
            const uint32_t zeros = ~(v | (v >> 1)) & 0x55555555u;
            if (first0 < 0 && zeros != 0) {
                first0 = base + int32_t(__builtin_ctz(zeros) / 2);
            } else if (first1 < 0) {
                // Low bit set and high bit clear, which only state 1 has.
                const uint32_t ones = v & ~(v >> 1) & 0x55555555u;
                if (ones != 0)
                    first1 = base + int32_t(__builtin_ctz(ones) / 2);
            }
            if (first0 >= 0 && first1 >= 0)
                return { first0, first1 };
        }
    }
    return { first0, first1 };
}

EngineBlockBounds EngineTileMap::computePacking(uint32_t pixelCount, GLenum internalFormat)
{
    freeLayout();
    if (!fits())
        return {};
    const ContentCounts counts = countContentFlags(states_.data(), *this);
    // Three quarters of the surface's pixels. For 1024 x 1024 that is 786432, which 3072 mixed
    // tiles of 16 x 16 reach, so such a surface is turned down before any layout is planned.
    const uint64_t quarterLimit = (uint64_t(pixelCount) * 3) >> 2;
    if ((uint64_t(counts.mixed) << (2 * shift_)) >= quarterLimit)
        return {};
    const EngineBlockBounds rect = planPackedLayout(layout_, states_.data(), *this, internalFormat, counts);
    // Checked again with the planned atlas size, which can exceed what the mixed tiles alone take
    // up.
    const uint64_t atlas = (uint64_t(layout_.packedWidth()) * layout_.packedHeight()) << (2 * shift_);
    if (atlas >= quarterLimit)
        freeLayout();
    return rect;
}

void EngineTileMap::freeLayout()
{
    freeLayoutMap(layout_);
}

void EngineTileMap::uploadIndexTexture()
{
    // The texture is allocated even when the layout has no entries; its texels are then not
    // written here.
    const OglUtils::OglTextureDesc desc = layoutTextureDesc(*this);
    indexTexture_.allocate(desc);
    if (layout_.hasEntries())
        uploadLayout(indexTexture_.name(), *this, layout_);
    // The entries stay: a pass writing packed output compares the texels its inputs read (8 KiB a tile).
}

} // namespace Qvx::PaintEngine
