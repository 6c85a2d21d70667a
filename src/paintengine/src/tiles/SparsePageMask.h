#pragma once

// Which memory pages of a sparse render target are needed: one bit per page, up to 128 x 128 pages, in rows
// of 128 bits. Counted so that the target draw can decide whether a sparse target pays off, merged and
// subtracted row by row, and committed (or decommitted) in as few rectangles as a greedy downward merge of
// the rows' bit runs gives. The commit goes through an injectable call, so that the rectangles can be checked
// where the driver lacks sparse textures; the default call is GL (engine thread, context current).
//
// A plain value; no locks.

#include "oglutils/src/OglInclude.h"
#include "paintengine/src/core/EngineRect.h"

#include <array>
#include <cstdint>
#include <functional>

namespace Qvx::PaintEngine {

// 128 bits, bit k in word k / 32 at bit k mod 32.
using PageRow = std::array<uint32_t, 4>;

// The first run of set bits {start, end}; {128, 128} for an empty row.
std::pair<uint32_t, uint32_t> nextBitRun(const PageRow& row);
// Bits [start, end) set; the one-argument form sets [start, 128).
PageRow bitRangeMask(uint32_t start, uint32_t end);
PageRow bitRangeMask(uint32_t start);

class SparsePageMask
{
public:
    static constexpr uint32_t kMaxRows = 128;

    // One page rectangle in texels, with the texture and what to do with it.
    struct PageCommit
    {
        GLuint texture = 0;
        GLenum internalFormat = 0;
        EngineRect texels;
        bool commit = true;
        bool clear = false;
    };
    using CommitCall = std::function<void(const PageCommit&)>;

    uint32_t tag = 0;
    uint32_t log2Rows = 0;
    uint32_t log2PageWidth = 0;
    uint32_t log2PageHeight = 0;
    std::array<PageRow, kMaxRows> rows {};

    uint32_t rowCount() const { return 1u << (log2Rows > 7 ? 7 : log2Rows); }
    void set(uint32_t column, uint32_t row) { rows[row][column >> 5] |= 1u << (column & 31); }
    bool test(uint32_t column, uint32_t row) const { return (rows[row][column >> 5] >> (column & 31)) & 1u; }

    // Set bits in the rows in use.
    uint32_t pageCount() const;
    uint64_t committedTexels() const { return uint64_t(pageCount()) << (log2PageWidth + log2PageHeight); }
    // Row-wise OR / AND NOT of the other mask, over this mask's rows in use.
    void merge(const SparsePageMask& other);
    void subtract(const SparsePageMask& other);
    // Commits (or decommits) the marked pages of level 0, one call per merged rectangle; with commit and clear
    // the new pages are cleared to zero. Returns the number of calls.
    uint32_t commitPages(
        GLuint texture, GLenum internalFormat, bool commit, bool clear, const CommitCall& call = glPageCommit) const;

    // glTexturePageCommitmentEXT, then glClearTexSubImage for a committed and cleared rectangle.
    static void glPageCommit(const PageCommit& page);
};

// The name the tile renderers use for the same mask.
using EngineSparsePageMask = SparsePageMask;

} // namespace Qvx::PaintEngine
