#pragma once

// Which virtual pages of a sparse texture hold (or are to hold) storage: one bit per page, pages of
// 2^log2PageWidth by 2^log2PageHeight pixels, 2^log2PagesX pages a row. A plain value held inside its owner
// (8 KiB of bits, up to 65536 pages) so that nothing allocates per frame. Engine thread only.

#include "paintengine/src/EngineRect.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineRoiBlockMask;

class EngineSparsePageMask
{
public:
    static constexpr int32_t kMaxPages = 65536;

    int32_t log2PagesX = 0;
    int32_t log2PagesY = 0;
    int32_t log2PageWidth = 0;
    int32_t log2PageHeight = 0;

    bool isConfigured() const { return log2PageWidth > 0 && log2PageHeight > 0; }
    int32_t pagesX() const { return int32_t(1) << log2PagesX; }
    int32_t pagesY() const { return int32_t(1) << log2PagesY; }
    int32_t pageWidth() const { return int32_t(1) << log2PageWidth; }
    int32_t pageHeight() const { return int32_t(1) << log2PageHeight; }

    void clear() { bits_.fill(0); }
    // Pages outside the mask are ignored.
    void set(int32_t x, int32_t y);
    bool test(int32_t x, int32_t y) const;
    int32_t count() const;
    // Every page under a marked block of the region mask is set (each page the OR of the blocks it covers).
    void reduce(const EngineRoiBlockMask& roi);
    // The pages set here and not in `other`.
    EngineSparsePageMask minus(const EngineSparsePageMask& other) const;
    void merge(const EngineSparsePageMask& other);
    // Pixels of page (x, y), clipped to a texture of width x height.
    EngineRect pageRect(int32_t x, int32_t y, int32_t width, int32_t height) const;

private:
    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < pagesX() && y < pagesY(); }
    uint32_t index(int32_t x, int32_t y) const { return uint32_t(y) << log2PagesX | uint32_t(x); }
    std::array<uint64_t, kMaxPages / 64> bits_ {};
};

} // namespace Qvx::PaintEngine
