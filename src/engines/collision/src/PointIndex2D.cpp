#include "engines/collision/src/PointIndex2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace Opcode {

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

struct Interval
{
    float lo = inf;
    float hi = -inf; // empty until set
};

Interval intersect(const Interval& a, const Interval& b)
{
    return Interval { std::max(a.lo, b.lo), std::min(a.hi, b.hi) };
}

// Floats in the order of their values, as integers (both zeros map to 0).
std::int64_t orderKey(float value)
{
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits >= 0 ? std::int64_t(bits) : -std::int64_t(bits & 0x7fffffff);
}

float fromKey(std::int64_t key)
{
    const std::int32_t bits = key >= 0 ? std::int32_t(key) : std::int32_t(std::uint32_t(-key) | 0x80000000u);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The float where a monotone predicate starts to hold, coming from `fails` (where it fails) toward `holds`
// (where it holds). A few steps from `guess` find it nearly always; otherwise a bisection over the floats in
// between does.
template <typename Holds> float boundary(float fails, float holds, float guess, Holds holdsAt)
{
    // One float toward `fails`; the predicate fails at both infinities, so no step passes them.
    const std::int64_t towardFails = fails < holds ? -1 : 1;
    if (holdsAt(guess)) {
        for (int step = 0; step < 4; ++step) {
            const float next = fromKey(orderKey(guess) + towardFails);
            if (!holdsAt(next))
                return guess;
            guess = next;
        }
    } else {
        for (int step = 0; step < 4; ++step) {
            guess = fromKey(orderKey(guess) - towardFails);
            if (holdsAt(guess))
                return guess; // the float before it failed
        }
    }
    std::int64_t f = orderKey(fails), h = orderKey(holds);
    while (f - h > 1 || h - f > 1) {
        const std::int64_t middle = f + (h - f) / 2;
        if (holdsAt(fromKey(middle)))
            h = middle;
        else
            f = middle;
    }
    return fromKey(h);
}

// The floats p with |p - c| <= e as the tree walk computes it. p - c rounds monotonically in p, so they are
// one interval of floats (perhaps empty, perhaps reaching an infinity).
Interval admitted(float c, float e)
{
    if (std::isnan(c) || !(e >= 0.f))
        return Interval();
    if (std::isinf(e)) {
        // |p - c| is at most infinite, unless p - c is inf - inf.
        if (c == inf)
            return Interval { -inf, std::numeric_limits<float>::max() };
        if (c == -inf)
            return Interval { -std::numeric_limits<float>::max(), inf };
        return Interval { -inf, inf };
    }
    if (std::isinf(c))
        return Interval(); // |p - c| is infinite or not a number for every p
    // c itself is admitted (|c - c| = 0 <= e), the infinities are not.
    const float lo = boundary(-inf, c, c - e, [c, e](float p) { return p - c >= -e; });
    const float hi = boundary(inf, c, c + e, [c, e](float p) { return p - c <= e; });
    return Interval { lo, hi };
}

// Calls `out(entry)` for every triangle in depth-first order (positive side first), each with the bounds of
// the node holding it, while `out` answers true; false when it stopped.
template <typename Out> bool forEachLeaf(const AABBNoLeafTree& tree, Out&& out)
{
    struct Pending
    {
        std::uint64_t word;
        Interval x, y;
    };
    std::vector<Pending> pending;
    const AABBNoLeafNode& root = tree.node(0);
    pending.push_back(
        Pending { 0, admitted(root.center[0], root.extents[0]), admitted(root.center[1], root.extents[1]) });
    while (!pending.empty()) {
        const Pending item = pending.back();
        pending.pop_back();
        if (item.word & 1u) {
            if (!out(PointIndex2D::GridEntry {
                    item.x.lo, item.x.hi, item.y.lo, item.y.hi, std::uint32_t(item.word >> 1) }))
                return false;
            continue;
        }
        const AABBNoLeafNode& n = tree.node(std::uint32_t(item.word >> 1));
        for (const std::uint64_t word : { n.negativeWord, n.positiveWord }) {
            if (word & 1u) {
                pending.push_back(Pending { word, item.x, item.y });
            } else {
                const AABBNoLeafNode& child = tree.node(std::uint32_t(word >> 1));
                pending.push_back(Pending { word, intersect(admitted(child.center[0], child.extents[0]), item.x),
                    intersect(admitted(child.center[1], child.extents[1]), item.y) });
            }
        }
    }
    return true;
}

} // namespace

void PointIndex2D::Release::operator()(void* memory) const
{
    std::free(memory);
}

struct PointIndex2D::Builder
{
    const AABBNoLeafTree& tree;
    std::vector<Boxes> boxes;
    std::vector<Words> words;
    std::uint32_t deepest = 0;

    struct Region
    {
        Interval x, y;
    };

    Region regionOf(std::uint32_t node, const Region& parent) const
    {
        const AABBNoLeafNode& n = tree.node(node);
        return Region { intersect(admitted(n.center[0], n.extents[0]), parent.x),
            intersect(admitted(n.center[1], n.extents[1]), parent.y) };
    }

    // Makes the wide node of binary node `node` (whose region is `region`) and, below it, those of its
    // grandchildren; returns its index.
    std::uint32_t make(std::uint32_t node, const Region& region, std::uint32_t level)
    {
        deepest = std::max(deepest, level);
        const std::uint32_t index = std::uint32_t(boxes.size());
        boxes.emplace_back();
        words.emplace_back();
        Region slots[4];
        std::uint32_t slotWords[4] = {};
        std::uint32_t inner[4] = {};
        bool isInner[4] = {};
        int count = 0;
        auto add = [&](const Region& r, std::uint64_t word) {
            slots[count] = r;
            if (word & 1u) {
                slotWords[count] = std::uint32_t(word);
            } else {
                isInner[count] = true;
                inner[count] = std::uint32_t(word >> 1);
            }
            ++count;
        };
        const AABBNoLeafNode& n = tree.node(node);
        for (const std::uint64_t childWord : { n.positiveWord, n.negativeWord }) {
            if (childWord & 1u) {
                add(region, childWord);
                continue;
            }
            const std::uint32_t child = std::uint32_t(childWord >> 1);
            const Region childRegion = regionOf(child, region);
            const AABBNoLeafNode& c = tree.node(child);
            for (const std::uint64_t grandWord : { c.positiveWord, c.negativeWord }) {
                if (grandWord & 1u)
                    add(childRegion, grandWord);
                else
                    add(regionOf(std::uint32_t(grandWord >> 1), childRegion), grandWord);
            }
        }
        for (int slot = 0; slot < count; ++slot) {
            if (isInner[slot])
                slotWords[slot] = make(inner[slot], slots[slot], level + 1) << 1;
        }
        Boxes& b = boxes[index];
        for (int slot = 0; slot < 4; ++slot) {
            const Region r = slot < count ? slots[slot] : Region();
            b.loX[slot] = r.x.lo;
            b.hiX[slot] = r.x.hi;
            b.loY[slot] = r.y.lo;
            b.hiY[slot] = r.y.hi;
            words[index].word[slot] = slotWords[slot];
        }
        return index;
    }
};

bool PointIndex2D::build(const AABBNoLeafTree& tree, const MeshInterface& mesh, const ParallelFor& parallel)
{
    *this = PointIndex2D();
    if (tree.empty())
        return false;
    // Fine cells first: a cell then lists fewer entries, so a query reads fewer lines, although the cells
    // hold more entries in all. Where they would hold too many (the limit below), coarser cells.
    // The entries do not depend on the cells: one walk serves both tries.
    std::vector<GridEntry> entries;
    entries.reserve(std::size_t(tree.nodeCount()) + 1);
    forEachLeaf(tree, [&entries](const GridEntry& e) {
        entries.push_back(e);
        return true;
    });
    return buildGrid(tree, entries, mesh, 4.0, parallel) || buildGrid(tree, entries, mesh, 16.0, parallel)
        || buildWide(tree);
}

bool PointIndex2D::buildGrid(const AABBNoLeafTree& tree, const std::vector<GridEntry>& entries,
    const MeshInterface& mesh, double trianglesPerCell, const ParallelFor& parallel)
{
    const std::uint32_t leafCount = tree.nodeCount() + 1;
    const AABBNoLeafNode& root = tree.node(0);
    // About `trianglesPerCell` triangles a cell, the cells about square. Any origin and scale give the same
    // answers; these only spread the triangles.
    const double target = std::max(1.0, double(leafCount) / trianglesPerCell);
    double extent[2];
    for (int axis = 0; axis < 2; ++axis) {
        origin_[axis] = root.center[axis] - root.extents[axis];
        extent[axis] = 2.0 * double(root.extents[axis]);
        if (!(std::isfinite(extent[axis]) && extent[axis] > 0.0 && std::isfinite(origin_[axis])))
            extent[axis] = 0.0;
    }
    double columns = 1.0, rows = 1.0;
    if (extent[0] > 0.0 && extent[1] > 0.0) {
        columns = std::round(std::sqrt(target * extent[0] / extent[1]));
        columns = std::min(std::max(columns, 1.0), target);
        rows = std::max(1.0, std::floor(target / columns));
    } else if (extent[0] > 0.0) {
        columns = std::floor(target);
    } else if (extent[1] > 0.0) {
        rows = std::floor(target);
    }
    columns_ = std::uint32_t(columns);
    rows_ = std::uint32_t(rows);
    const std::uint32_t cells[2] = { columns_, rows_ };
    for (int axis = 0; axis < 2; ++axis) {
        scale_[axis] = extent[axis] > 0.0 ? float(double(cells[axis]) / extent[axis]) : 0.f;
        if (!std::isfinite(scale_[axis])) {
            scale_[axis] = 0.f;
            (axis == 0 ? columns_ : rows_) = 1;
        }
    }

    // Two passes: count the entries of every cell, then fill them in the triangles' order.
    const std::size_t cellCount = std::size_t(columns_) * rows_;
    std::vector<std::uint32_t> start(cellCount + 1, 0);
    auto span = [this](const GridEntry& e, std::uint32_t range[4]) {
        if (!(e.loX <= e.hiX && e.loY <= e.hiY))
            return false; // admits no point
        range[0] = cellOf(e.loX, origin_[0], scale_[0], columns_);
        range[1] = cellOf(e.hiX, origin_[0], scale_[0], columns_);
        range[2] = cellOf(e.loY, origin_[1], scale_[1], rows_);
        range[3] = cellOf(e.hiY, origin_[1], scale_[1], rows_);
        return true;
    };
    // Large overlapping triangles would list each triangle in many cells: the wide tree then.
    const std::uint64_t limit = 4 * std::uint64_t(leafCount) + 4096;
    std::uint64_t total = 0;
    for (const GridEntry& e : entries) {
        std::uint32_t range[4];
        if (!span(e, range))
            continue;
        total += std::uint64_t(range[1] - range[0] + 1) * (range[3] - range[2] + 1);
        if (total > limit)
            return false;
        for (std::uint32_t row = range[2]; row <= range[3]; ++row) {
            for (std::uint32_t column = range[0]; column <= range[1]; ++column)
                ++start[std::size_t(row) * columns_ + column + 1];
        }
    }
    if (total == 0)
        return false;
    // Each cell rounded up to whole blocks of four. Every cell gets a place of as many blocks as all but the
    // longest fifth of the cells need, at most twice as many blocks in places as the cells need in all.
    std::vector<std::uint32_t> length(cellCount);
    std::vector<std::uint32_t> lengths(17, 0); // cells by length, the last for 16 blocks and more
    std::uint64_t needed = 0;
    for (std::size_t cell = 0; cell < cellCount; ++cell) {
        length[cell] = (start[cell + 1] + 3) / 4;
        needed += length[cell];
        ++lengths[std::min<std::uint32_t>(length[cell], 16)];
    }
    std::uint32_t place = 1;
    for (std::uint64_t longer = cellCount - lengths[0] - lengths[1]; place < 16 && longer * 5 > cellCount;)
        longer -= lengths[++place];
    while (place > 1 && std::uint64_t(place) * cellCount > 2 * needed)
        --place;
    // The blocks of cell c beyond its place start at more[c].
    std::vector<std::uint32_t> more(cellCount, 0);
    std::uint64_t blockTotal = std::uint64_t(place) * cellCount;
    for (std::size_t cell = 0; cell < cellCount; ++cell) {
        if (length[cell] > place) {
            more[cell] = std::uint32_t(std::min<std::uint64_t>(blockTotal, UINT32_MAX));
            blockTotal += length[cell] - place;
        }
    }
    if (blockTotal > UINT32_MAX)
        return false;
    const std::uint32_t blockCount = std::uint32_t(blockTotal);
    blocks_.reset(static_cast<GridBlock*>(allocateTreeMemory(std::size_t(blockCount) * sizeof(GridBlock))));
    cellLengths_.reset(static_cast<std::uint8_t*>(allocateTreeMemory(cellCount)));
    if (!blocks_ || !cellLengths_) {
        blocks_.reset();
        cellLengths_.reset();
        return false;
    }
    for (std::size_t cell = 0; cell < cellCount; ++cell)
        cellLengths_[cell] = std::uint8_t(std::min(length[cell], place + 1));
    auto blockOf = [place, &more](std::size_t cell, std::uint32_t k) {
        return k < place ? cell * place + k : std::size_t(more[cell]) + (k - place);
    };
    // Every slot starts empty; the first writes of this big array fault its pages in, on several threads.
    constexpr std::uint32_t parts = 16;
    const std::uint32_t chunk = (blockCount + parts - 1) / parts;
    runJobs(blockCount >= (1u << 14) ? parallel : ParallelFor(), parts, [&](std::uint32_t part) {
        const std::uint32_t end = std::min(blockCount, (part + 1) * chunk);
        for (std::uint32_t b = part * chunk; b < end; ++b) {
            GridBlock& block = blocks_[b];
            for (int slot = 0; slot < 4; ++slot) {
                block.loX[slot] = block.loY[slot] = inf;
                block.hiX[slot] = block.hiY[slot] = -inf;
                block.triangle[slot] = 0;
                block.x0[slot] = block.y0[slot] = 0.f;
                block.ax[slot] = block.ay[slot] = block.bx[slot] = block.by[slot] = 0.f;
            }
            block.cellLength = block.moreBlocks = 0;
            block.unused[0] = block.unused[1] = 0;
        }
    });
    // `start` now counts the entries placed in each cell so far. Each part fills the cells of its own rows,
    // every cell in the walk's order.
    std::fill(start.begin(), start.end(), 0);
    const std::uint32_t rowsPerPart = (rows_ + parts - 1) / parts;
    runJobs(blockCount >= (1u << 14) ? parallel : ParallelFor(), parts, [&](std::uint32_t part) {
        const std::uint32_t firstRow = part * rowsPerPart;
        const std::uint32_t endRow = std::min(rows_, firstRow + rowsPerPart);
        for (std::size_t cell = std::size_t(firstRow) * columns_; cell < std::size_t(endRow) * columns_; ++cell) {
            GridBlock& first = blocks_[cell * place];
            first.cellLength = length[cell];
            first.moreBlocks = more[cell];
        }
        for (const GridEntry& e : entries) {
            std::uint32_t range[4];
            if (!span(e, range) || range[3] < firstRow || range[2] >= endRow)
                continue;
            const VertexPointers v = mesh.triangle(e.triangle);
            for (std::uint32_t row = std::max(range[2], firstRow); row <= std::min(range[3], endRow - 1); ++row) {
                for (std::uint32_t column = range[0]; column <= range[1]; ++column) {
                    const std::size_t cell = std::size_t(row) * columns_ + column;
                    const std::uint32_t placed = start[cell]++;
                    GridBlock& block = blocks_[blockOf(cell, placed / 4)];
                    const std::uint32_t slot = placed % 4;
                    block.loX[slot] = e.loX;
                    block.hiX[slot] = e.hiX;
                    block.loY[slot] = e.loY;
                    block.hiY[slot] = e.hiY;
                    block.triangle[slot] = e.triangle;
                    block.x0[slot] = v.vertex[0]->x;
                    block.y0[slot] = v.vertex[0]->y;
                    block.ax[slot] = v.vertex[2]->x - v.vertex[0]->x;
                    block.ay[slot] = v.vertex[2]->y - v.vertex[0]->y;
                    block.bx[slot] = v.vertex[1]->x - v.vertex[0]->x;
                    block.by[slot] = v.vertex[1]->y - v.vertex[0]->y;
                }
            }
        }
    });
    blockCount_ = blockCount;
    placeBlocks_ = place;
    entryCount_ = std::uint32_t(total);
    return true;
}

bool PointIndex2D::buildWide(const AABBNoLeafTree& tree)
{
    Builder builder { tree, {}, {}, 0 };
    builder.boxes.reserve(tree.nodeCount() / 2 + 1);
    builder.words.reserve(tree.nodeCount() / 2 + 1);
    const AABBNoLeafNode& root = tree.node(0);
    const Builder::Region rootRegion { admitted(root.center[0], root.extents[0]),
        admitted(root.center[1], root.extents[1]) };
    builder.make(0, rootRegion, 1);
    // A level leaves at most three siblings waiting on the query's stack.
    if (3 * builder.deepest + 4 > stackSize)
        return false;
    const std::size_t count = builder.boxes.size();
    boxes_.reset(static_cast<Boxes*>(allocateTreeMemory(count * sizeof(Boxes))));
    words_.reset(static_cast<Words*>(allocateTreeMemory(count * sizeof(Words))));
    if (!boxes_ || !words_) {
        boxes_.reset();
        words_.reset();
        return false;
    }
    std::memcpy(static_cast<void*>(boxes_.get()), builder.boxes.data(), count * sizeof(Boxes));
    std::memcpy(static_cast<void*>(words_.get()), builder.words.data(), count * sizeof(Words));
    root_[0] = rootRegion.x.lo;
    root_[1] = rootRegion.x.hi;
    root_[2] = rootRegion.y.lo;
    root_[3] = rootRegion.y.hi;
    count_ = std::uint32_t(count);
    return true;
}

} // namespace Opcode
