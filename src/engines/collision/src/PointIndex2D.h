#pragma once

#include "engines/collision/src/AABBNoLeafTree.h"
#include "engines/collision/src/MeshInterface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <xmmintrin.h>

namespace Opcode {

// An index of a no-leaf tree for 2D point queries (x and y) that answers exactly as the walk over the tree
// does, in the same order, with far fewer scattered reads.
//
// A node's box test |p - c| <= e admits, on each axis, an interval of floats (p - c rounds monotonically in
// p), and a triangle is reached when the point lies in every box on its path. So the index keeps, per entry,
// the intersection of the intervals of a node and of all its ancestors as closed float bounds: one test of
// those is exact on its own, and the levels in between can be skipped.
//
// Mostly the index is a grid over the root's box: each cell lists, in the tree's depth-first order, the
// triangles whose bounds (those of the node holding them) meet it, found through the same monotone cell
// function a query uses, so a point's cell lists every triangle that can admit it. A cell holds its entries
// four to a block, bounds side by side, so that one compare answers for four of them without a branch each
// (the outcomes of neighbouring entries are what a branch predictor cannot guess). Every cell owns the same
// number of blocks at a place its number gives; the blocks of a longer cell go on in a second region, and
// the cell's first block says where: a query's first reads need no other lookup. A byte per cell of its
// length, in a small array that mostly stays in cache, spares a short cell's query the lines past its end.
// Where the triangles' bounds would fill the cells too often (large overlapping triangles), it is a
// four-wide copy of the tree instead: a slot is a node two levels down or a triangle, in depth-first order
// (positive side first).
class PointIndex2D
{
public:
    // A triangle in a cell, with the bounds that admit a point to it.
    struct GridEntry
    {
        float loX, hiX, loY, hiY;
        std::uint32_t triangle;
    };

    // Builds over a tree of two or more triangles of `mesh`. False (and an empty index) otherwise, or when
    // neither form can be built (out of memory, or a tree too deep for the wide form's fixed stack).
    bool build(const AABBNoLeafTree& tree, const MeshInterface& mesh, const ParallelFor& parallel = {});

    PointIndex2D() = default;
    PointIndex2D(PointIndex2D&&) noexcept = default;
    PointIndex2D& operator=(PointIndex2D&&) noexcept = default;

    bool empty() const { return count_ == 0 && entryCount_ == 0; }
    bool isGrid() const { return entryCount_ != 0; }
    std::size_t memoryBytes() const
    {
        return std::size_t(count_) * (sizeof(Boxes) + sizeof(Words)) + std::size_t(blockCount_) * sizeof(GridBlock)
            + std::size_t(columns_) * rows_ * (entryCount_ != 0 ? 1 : 0);
    }

    // Calls `leaf(triangle)` for every triangle the tree walk would test for the point, in the same order.
    template <typename Leaf> void visit(float x, float y, Leaf& leaf) const;

    // On the grid form: calls `hit(triangle, u, v)` for every triangle of `visit` that holds the point, in the
    // same order, with the weights `pointInTriangle2D` gives, from the copy of its corners the cell keeps;
    // false (and no call) on the wide form.
    template <typename Hit> bool hits(float x, float y, Hit& hit) const;

    // On the grid form: answers `count` points (x, y pairs of `xy`) one after the other, each exactly as
    // `hits` does, then calls `done(point)`; false (and no call) on the wide form. The cells of the points a
    // little ahead are found and asked for while the current one is tested, so that their reads overlap.
    template <typename Hit, typename Done>
    bool hitsMany(const float* xy, std::size_t count, Hit& hit, Done& done) const;

    // Entries of the query's stack: three siblings wait per level at most.
    static constexpr std::uint32_t stackSize = 256;

private:
    // Lower and upper bounds of four slots, x then y. An empty slot has bounds (+inf, -inf).
    struct alignas(64) Boxes
    {
        float loX[4], hiX[4], loY[4], hiY[4];
    };
    // Per slot: (triangle << 1) | 1, or the index of a node shifted left by one.
    struct Words
    {
        std::uint32_t word[4];
    };
    // Four entries of a cell; an unused slot has bounds (+inf, -inf). With each entry its triangle's corner 0
    // and the edges to corners 2 (a) and 1 (b), as `pointInTriangle2D` computes them: the mesh's own corners
    // lie behind an index, each a read that misses the cache. A block fills three cache lines exactly, its
    // bounds on the first. The first block of a cell also holds the cell's length in blocks and where the
    // blocks beyond its own place go on.
    struct alignas(64) GridBlock
    {
        float loX[4], hiX[4], loY[4], hiY[4];
        std::uint32_t triangle[4];
        float x0[4], y0[4], ax[4], ay[4], bx[4], by[4];
        std::uint32_t cellLength; // in blocks
        std::uint32_t moreBlocks; // the number of the cell's first block beyond its place
        std::uint32_t unused[2];
    };
    // A cell's blocks: `own` at its place, then `more` from `rest`.
    struct CellSpan
    {
        const GridBlock* first;
        std::uint32_t own;
        const GridBlock* rest;
        std::uint32_t more;
    };
    static_assert(sizeof(GridBlock) == 3 * 64, "a block is three whole cache lines");
    struct Release
    {
        void operator()(void* memory) const;
    };
    struct Builder;

    // `entries`: every triangle in the tree walk's order, with the bounds of the node holding it.
    bool buildGrid(const AABBNoLeafTree& tree, const std::vector<GridEntry>& entries, const MeshInterface& mesh,
        double trianglesPerCell, const ParallelFor& parallel);
    bool buildWide(const AABBNoLeafTree& tree);
    // Monotone in `value` (for every non-NaN value), so bounds lo <= p <= hi give cells around p's cell.
    static std::uint32_t cellOf(float value, float origin, float scale, std::uint32_t cells)
    {
        const float t = (value - origin) * scale;
        if (!(t >= 0.f))
            return 0;
        if (t >= float(cells))
            return cells - 1;
        return std::uint32_t(t);
    }

    // The blocks of the point's cell. A point far from the last one finds them in memory: the lines of the
    // cell's blocks are asked for at once, so that their reads overlap instead of waiting on the tests of the
    // blocks before them. The bounds lines of the whole place go first, before the cell's length is read
    // from the small array of lengths (mostly in cache, but a miss there must not hold up the first block);
    // then the other lines of the cell's own blocks only, and those of its further blocks, if it has any.
    CellSpan cellBlocks(float x, float y) const
    {
        const std::uint32_t cell = cellIndex(x, y);
        const GridBlock* place = placeOf(cell);
        for (const GridBlock *b = place, *end = place + placeBlocks_; b != end; ++b)
            __builtin_prefetch(b->loX);
        const std::uint32_t length = cellLengths_[cell];
        for (const GridBlock *b = place, *end = place + std::min(length, placeBlocks_); b != end; ++b) {
            __builtin_prefetch(b->triangle);
            __builtin_prefetch(b->ay);
        }
        if (length <= placeBlocks_)
            return CellSpan { place, length, place, 0 };
        const CellSpan span = longSpanOf(place);
        askLines(span.rest, span.rest + span.more);
        return span;
    }
    // Asks for every line of the blocks [first, last), the bounds of all of them first: those are tested
    // first, and the rest of a block is read only when its bounds admit the point.
    static void askLines(const GridBlock* first, const GridBlock* last)
    {
        for (const GridBlock* b = first; b != last; ++b)
            __builtin_prefetch(b->loX);
        for (const GridBlock* b = first; b != last; ++b) {
            __builtin_prefetch(b->triangle);
            __builtin_prefetch(b->ay);
        }
    }
    std::uint32_t cellIndex(float x, float y) const
    {
        return cellOf(y, origin_[1], scale_[1], rows_) * columns_ + cellOf(x, origin_[0], scale_[0], columns_);
    }
    const GridBlock* placeOf(std::uint32_t cell) const { return blocks_.get() + std::size_t(cell) * placeBlocks_; }
    // The cell's first block says how long it is and, for a cell longer than its place, where it goes on.
    CellSpan spanOf(const GridBlock* place) const
    {
        const std::uint32_t length = place->cellLength;
        if (length <= placeBlocks_)
            return CellSpan { place, length, place, 0 };
        return longSpanOf(place);
    }
    CellSpan longSpanOf(const GridBlock* place) const
    {
        return CellSpan { place, placeBlocks_, blocks_.get() + place->moreBlocks, place->cellLength - placeBlocks_ };
    }
    // The hits among the blocks [first, last) of the point's cell.
    template <typename Hit>
    void blockHits(const GridBlock* first, const GridBlock* last, float x, float y, Hit& hit) const;
    template <typename Hit> void cellHits(const CellSpan& span, float x, float y, Hit& hit) const
    {
        blockHits(span.first, span.first + span.own, x, y, hit);
        if (span.more != 0)
            blockHits(span.rest, span.rest + span.more, x, y, hit);
    }
    template <typename Leaf>
    static void blockVisit(const GridBlock* block, const GridBlock* last, float x, float y, Leaf& leaf);

    // One bit per slot of four bounds that hold the point (NaN coordinates hold in none).
    static std::uint32_t admitMask(
        const float* loX, const float* hiX, const float* loY, const float* hiY, float x, float y)
    {
        const __m128 px = _mm_set1_ps(x);
        const __m128 py = _mm_set1_ps(y);
        const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(px, _mm_load_ps(loX)), _mm_cmple_ps(px, _mm_load_ps(hiX))),
            _mm_and_ps(_mm_cmpge_ps(py, _mm_load_ps(loY)), _mm_cmple_ps(py, _mm_load_ps(hiY))));
        return std::uint32_t(_mm_movemask_ps(in));
    }

    // The slots of a node whose bounds hold the point, one bit each; false when none does.
    bool slotsAdmit(std::uint32_t node, float x, float y, std::uint32_t& mask) const
    {
        const Boxes& b = boxes_[node];
        mask = admitMask(b.loX, b.hiX, b.loY, b.hiY, x, y);
        return mask != 0;
    }

    float root_[4] = {}; // the root's own bounds: loX, hiX, loY, hiY
    std::unique_ptr<Boxes[], Release> boxes_;
    std::unique_ptr<Words[], Release> words_;
    std::uint32_t count_ = 0;

    // The cells' places, row by row, `placeBlocks_` blocks each, then the blocks of longer cells.
    std::unique_ptr<GridBlock[], Release> blocks_;
    // Per cell, its length in blocks, or `placeBlocks_` + 1 for any cell longer than its place.
    std::unique_ptr<std::uint8_t[], Release> cellLengths_;
    std::uint32_t blockCount_ = 0;
    std::uint32_t placeBlocks_ = 0;
    std::uint32_t entryCount_ = 0;
    std::uint32_t columns_ = 0;
    std::uint32_t rows_ = 0;
    float origin_[2] = {};
    float scale_[2] = {};
};

template <typename Leaf> void PointIndex2D::visit(float x, float y, Leaf& leaf) const
{
    if (entryCount_ != 0) {
        const CellSpan span = cellBlocks(x, y);
        blockVisit(span.first, span.first + span.own, x, y, leaf);
        blockVisit(span.rest, span.rest + span.more, x, y, leaf);
        return;
    }
    if (count_ == 0 || !(x >= root_[0] && x <= root_[1] && y >= root_[2] && y <= root_[3]))
        return;
    // Words still to visit, the next on top: popping them in turn gives the tree's depth-first order.
    std::uint32_t stack[stackSize];
    std::uint32_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const std::uint32_t word = stack[--depth];
        if (word & 1u) {
            leaf(word >> 1);
            continue;
        }
        const std::uint32_t node = word >> 1;
        std::uint32_t mask;
        if (!slotsAdmit(node, x, y, mask))
            continue;
        const Words& words = words_[node];
        for (int slot = 3; slot >= 0; --slot) {
            if (mask & (1u << slot)) {
                if (!(words.word[slot] & 1u))
                    __builtin_prefetch(&boxes_[words.word[slot] >> 1]);
                stack[depth++] = words.word[slot];
            }
        }
    }
}

template <typename Hit> bool PointIndex2D::hits(float x, float y, Hit& hit) const
{
    if (entryCount_ == 0)
        return false;
    cellHits(cellBlocks(x, y), x, y, hit);
    return true;
}

template <typename Leaf>
void PointIndex2D::blockVisit(const GridBlock* block, const GridBlock* last, float x, float y, Leaf& leaf)
{
    for (; block != last; ++block) {
        // Lowest slot first: the cell's order.
        for (std::uint32_t mask = admitMask(block->loX, block->hiX, block->loY, block->hiY, x, y); mask != 0;
             mask &= mask - 1)
            leaf(block->triangle[__builtin_ctz(mask)]);
    }
}

template <typename Hit, typename Done>
bool PointIndex2D::hitsMany(const float* xy, std::size_t count, Hit& hit, Done& done) const
{
    if (entryCount_ == 0)
        return false;
    // Three stages over the points: `lead` * 2 ahead every line of a point's cell place is asked for;
    // `lead` ahead (its first block has arrived by then) those of the cell's further blocks are; then the
    // point is tested. More points in flight only crowd out each other's lines.
    constexpr std::size_t lead = 4;
    constexpr std::size_t ringSize = 16; // > 2 * lead: a point's cell stays in the ring until it is tested
    const GridBlock* places[ringSize];
    auto find = [&](std::size_t i) {
        const GridBlock* place = placeOf(cellIndex(xy[2 * i], xy[2 * i + 1]));
        places[i % ringSize] = place;
        askLines(place, place + placeBlocks_);
    };
    auto ask = [&](std::size_t i) {
        const CellSpan span = spanOf(places[i % ringSize]);
        askLines(span.rest, span.rest + span.more);
    };
    for (std::size_t i = 0; i < count && i < 2 * lead; ++i) {
        find(i);
        if (i >= lead)
            ask(i - lead);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 2 * lead < count)
            find(i + 2 * lead);
        if (i + lead < count)
            ask(i + lead);
        cellHits(spanOf(places[i % ringSize]), xy[2 * i], xy[2 * i + 1], hit);
        done(i);
    }
    return true;
}

template <typename Hit>
void PointIndex2D::blockHits(const GridBlock* block, const GridBlock* last, float x, float y, Hit& hit) const
{
    const __m128 px = _mm_set1_ps(x), py = _mm_set1_ps(y);
    for (; block != last; ++block) {
        std::uint32_t mask = admitMask(block->loX, block->hiX, block->loY, block->hiY, x, y);
        if (mask == 0)
            continue;
        // Each lane computes what pointInTriangle2D computes, in the same order of operations.
        const __m128 ax = _mm_load_ps(block->ax), ay = _mm_load_ps(block->ay);
        const __m128 bx = _mm_load_ps(block->bx), by = _mm_load_ps(block->by);
        const __m128 dx = _mm_sub_ps(px, _mm_load_ps(block->x0)), dy = _mm_sub_ps(py, _mm_load_ps(block->y0));
        const __m128 aa = _mm_add_ps(_mm_mul_ps(ax, ax), _mm_mul_ps(ay, ay));
        const __m128 bb = _mm_add_ps(_mm_mul_ps(bx, bx), _mm_mul_ps(by, by));
        const __m128 ab = _mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by));
        const __m128 den = _mm_sub_ps(_mm_mul_ps(aa, bb), _mm_mul_ps(ab, ab));
        const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.f), den);
        const __m128 ad = _mm_add_ps(_mm_mul_ps(ax, dx), _mm_mul_ps(ay, dy));
        const __m128 bd = _mm_add_ps(_mm_mul_ps(bx, dx), _mm_mul_ps(by, dy));
        const __m128 u = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(aa, bd), _mm_mul_ps(ab, ad)), inverse);
        const __m128 v = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(bb, ad), _mm_mul_ps(ab, bd)), inverse);
        const __m128 low = _mm_set1_ps(-1e-7f);
        const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpneq_ps(den, _mm_setzero_ps()), _mm_cmpge_ps(u, low)),
            _mm_and_ps(_mm_cmpge_ps(v, low), _mm_cmple_ps(_mm_add_ps(u, v), _mm_set1_ps(1.0000001f))));
        mask &= std::uint32_t(_mm_movemask_ps(in));
        if (mask == 0)
            continue;
        alignas(16) float us[4], vs[4];
        _mm_store_ps(us, u);
        _mm_store_ps(vs, v);
        for (; mask != 0; mask &= mask - 1) {
            const std::uint32_t slot = std::uint32_t(__builtin_ctz(mask));
            hit(block->triangle[slot], us[slot], vs[slot]);
        }
    }
}

} // namespace Opcode
