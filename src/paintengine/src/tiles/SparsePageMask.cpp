/*
 * Finds runs of needed pages in 128-bit rows and turns them into rectangles to commit or decommit.
 * commitPages takes a run with nextBitRun, rebuilds it as a mask with bitRangeMask and stretches
 * it down through the rows that contain it. Each rectangle goes to the supplied call, which is
 * glPageCommit by default.
 */
#include "paintengine/src/tiles/SparsePageMask.h"

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/tiles/EngineRectHelpers.h"

namespace Qvx::PaintEngine {

namespace {

// A superset test: the row may have further bits set, and these stay behind for a later rectangle.
bool holdsAll(const PageRow& row, const PageRow& bits)
{
    for (int w = 0; w < 4; ++w)
        if ((row[size_t(w)] & bits[size_t(w)]) != bits[size_t(w)])
            return false;
    return true;
}

void clearBits(PageRow& row, const PageRow& bits)
{
    for (int w = 0; w < 4; ++w)
        row[size_t(w)] &= ~bits[size_t(w)];
}

} // namespace

// A run may cross words. With the top four bits of word 0 and the low two of word 1 set, it starts
// at 28, finds no clear bit left in word 0 and ends at 32 + 2, giving {28, 34}. Words are tested
// for zero first because __builtin_ctz is undefined for 0.
std::pair<uint32_t, uint32_t> nextBitRun(const PageRow& row)
{
    uint32_t start = 128;
    for (uint32_t w = 0; w < 4; ++w)
        if (row[w]) {
            start = w * 32 + uint32_t(__builtin_ctz(row[w]));
            break;
        }
    if (start == 128)
        return { 128, 128 };
    for (uint32_t w = start >> 5; w < 4; ++w) {
        // The clear bits at or after start in this word.
        uint32_t clear = ~row[w];
        // Clear bits below the start belong to an earlier gap and would end the run too soon.
        if (w == start >> 5)
            clear &= ~((1u << (start & 31)) - 1u);
        if (clear)
            return { start, w * 32 + uint32_t(__builtin_ctz(clear)) };
    }
    return { start, 128 };
}

// Each word gets its share of the range: [28, 34) sets the top four bits of word 0 and the low two
// of word 1. An end past 128 is clamped, and an empty or reversed range gives an empty row.
PageRow bitRangeMask(uint32_t start, uint32_t end)
{
    PageRow row {};
    end = end > 128 ? 128 : end;
    for (uint32_t w = 0; w < 4; ++w) {
        const uint32_t lo = w * 32;
        const uint32_t from = start > lo ? start - lo : 0;
        const uint32_t to = end > lo ? (end - lo > 32 ? 32 : end - lo) : 0;
        if (from >= to)
            continue;
        // A full word is handled apart because shifting a 32-bit value by 32 is undefined. `from`
        // is below `to` here, so its shift is at most 31.
        const uint32_t upper = to == 32 ? ~0u : (1u << to) - 1u;
        row[w] = upper & ~((1u << from) - 1u);
    }
    return row;
}

PageRow bitRangeMask(uint32_t start)
{
    return bitRangeMask(start, 128);
}

uint32_t SparsePageMask::pageCount() const
{
    uint32_t n = 0;
    for (uint32_t r = 0; r < rowCount(); ++r)
        for (uint32_t w : rows[r])
            n += uint32_t(__builtin_popcount(w));
    return n;
}

void SparsePageMask::merge(const SparsePageMask& other)
{
    for (uint32_t r = 0; r < rowCount(); ++r)
        for (int w = 0; w < 4; ++w)
            rows[r][size_t(w)] |= other.rows[r][size_t(w)];
}

void SparsePageMask::subtract(const SparsePageMask& other)
{
    for (uint32_t r = 0; r < rowCount(); ++r)
        for (int w = 0; w < 4; ++w)
            rows[r][size_t(w)] &= ~other.rows[r][size_t(w)];
}

uint32_t SparsePageMask::commitPages(
    GLuint texture, GLenum internalFormat, bool commit, bool clear, const CommitCall& call) const
{
    // The search uses up bits as it goes, so it works on a copy and the mask itself stays
    // unchanged.
    std::array<PageRow, kMaxRows> work = rows;
    const uint32_t count = rowCount();
    uint32_t calls = 0;
    for (uint32_t i = 0; i < count; ++i) {
        for (auto run = nextBitRun(work[i]); run.first < 128; run = nextBitRun(work[i])) {
            const PageRow bits = bitRangeMask(run.first, run.second);
            uint32_t j = i + 1;
            // With columns [2, 5) in row 0 and [2, 8) in row 1, the first rectangle covers [2, 5)
            // in both rows. Row 1 keeps [5, 8) for a second call, so no page is sent twice.
            while (j < count && holdsAll(work[j], bits)) {
                clearBits(work[j], bits);
                ++j;
            }
            EngineRect pages = EngineRect::make(int32_t(run.first), int32_t(i), int32_t(run.second), int32_t(j));
            scaleRect(pages, int32_t(1) << log2PageWidth, int32_t(1) << log2PageHeight);
            PageCommit page;
            page.texture = texture;
            page.internalFormat = internalFormat;
            page.texels = pages;
            page.commit = commit;
            page.clear = commit && clear;
            call(page);
            ++calls;
            // Removing the run is what lets the inner loop advance to the next one and end.
            clearBits(work[i], bits);
        }
    }
    return calls;
}

void SparsePageMask::glPageCommit(const PageCommit& page)
{
    const EngineRect& r = page.texels;
    glTexturePageCommitmentEXT(
        page.texture, 0, r.x0, r.y0, 0, r.width(), r.height(), 1, page.commit ? GL_TRUE : GL_FALSE);
    // The clear follows the commit because the pages need memory before they can be written. A
    // null data pointer makes glClearTexSubImage fill with zeros.
    if (page.commit && page.clear) {
        const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(page.internalFormat);
        glClearTexSubImage(
            page.texture, 0, r.x0, r.y0, 0, r.width(), r.height(), 1, OglUtils::pixelFormat(info), info.type, nullptr);
    }
}

} // namespace Qvx::PaintEngine
