/*
 * Keeps one bit per page in a fixed array of 64-bit words, row after row. Pages are marked singly
 * or from a region mask, and whole masks are combined word by word. Those combinations go by bit
 * index alone, so both masks must have the same page layout.
 */
#include "paintengine/src/EngineSparsePageMask.h"

#include "paintengine/src/EngineRoiBlockMask.h"

#include <algorithm>

namespace Qvx::PaintEngine {

void EngineSparsePageMask::set(int32_t x, int32_t y)
{
    // The array holds 2^16 bits, so a layout with more pages than that is ignored altogether
    // instead of writing past the end.
    if (!inside(x, y) || log2PagesX + log2PagesY > 16)
        return;
    const uint32_t i = index(x, y);
    // With 32 pages a row, page (3, 2) has index 2 * 32 + 3 = 67, which is bit 3 of word 1.
    bits_[i / 64] |= uint64_t(1) << (i % 64);
}

bool EngineSparsePageMask::test(int32_t x, int32_t y) const
{
    if (!inside(x, y) || log2PagesX + log2PagesY > 16)
        return false;
    const uint32_t i = index(x, y);
    return (bits_[i / 64] >> (i % 64)) & 1u;
}

int32_t EngineSparsePageMask::count() const
{
    int32_t n = 0;
    for (uint64_t w : bits_)
        n += __builtin_popcountll(w);
    return n;
}

// Adds to the bits already set, so call clear() first for a fresh result. An invalid region mask
// leaves them as they are.
void EngineSparsePageMask::reduce(const EngineRoiBlockMask& roi)
{
    if (!roi.isValid())
        return;
    const int32_t block = int32_t(1) << roi.shift;
    for (int32_t by = 0; by < roi.rows; ++by)
        for (int32_t bx = 0; bx < roi.columns; ++bx) {
            if (!roi.test(bx, by))
                continue;
            const int32_t px0 = (bx * block) >> log2PageWidth;
            // The - 1 takes the block's last pixel, not the next block's first. With blocks of 256
            // and pages of 128, block 1 covers pixels 256 to 511 and so pages 2 to 3; without it
            // page 4 would be set too.
            const int32_t px1 = ((bx + 1) * block - 1) >> log2PageWidth;
            const int32_t py0 = (by * block) >> log2PageHeight;
            const int32_t py1 = ((by + 1) * block - 1) >> log2PageHeight;
            for (int32_t py = py0; py <= py1; ++py)
                for (int32_t px = px0; px <= px1; ++px)
                    set(px, py);
        }
}

EngineSparsePageMask EngineSparsePageMask::minus(const EngineSparsePageMask& other) const
{
    EngineSparsePageMask out = *this;
    for (std::size_t i = 0; i < bits_.size(); ++i)
        out.bits_[i] &= ~other.bits_[i];
    return out;
}

void EngineSparsePageMask::merge(const EngineSparsePageMask& other)
{
    for (std::size_t i = 0; i < bits_.size(); ++i)
        bits_[i] |= other.bits_[i];
}

EngineRect EngineSparsePageMask::pageRect(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    const int32_t x0 = x << log2PageWidth;
    const int32_t y0 = y << log2PageHeight;
    // On a texture 300 wide with pages of 128, page 2 runs from 256 to 300. The intersection deals
    // with pages that lie wholly outside.
    return EngineRect::make(x0, y0, std::min(width, x0 + pageWidth()), std::min(height, y0 + pageHeight()))
        .intersected(EngineRect::make(0, 0, width, height));
}

} // namespace Qvx::PaintEngine
