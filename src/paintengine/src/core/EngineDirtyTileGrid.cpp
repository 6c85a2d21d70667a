/*
 * Stores one dirty rectangle per tile in a row-major array and merges new damage into it by union,
 * so a cell only grows until clearTile, clear or reset. Cells hold tile-local coordinates;
 * EngineTileRect converts image-space rectangles on the way in (addRect) and back out (tileRect).
 * The layout given to reset fixes the array size and the tile size that the other methods rely on.
 */
#include "paintengine/src/core/EngineDirtyTileGrid.h"

#include "paintengine/src/core/EngineTileRect.h"

#include <algorithm>

namespace Qvx::PaintEngine {

EngineRectGrid::EngineRectGrid(int32_t columns, int32_t rows, const EngineRect& start)
{
    reset(columns, rows, start);
}

void EngineRectGrid::reset(int32_t columns, int32_t rows, const EngineRect& start)
{
    // Negative counts become 0 before the multiplication, because a negative value cast to size_t
    // would ask for a huge array.
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    rects_.assign(std::size_t(columns_) * std::size_t(rows_), start);
}

void EngineDirtyTileGrid::reset(const EngineDirtyTileLayout& layout)
{
    columns_ = std::max(layout.columns, 0);
    rows_ = std::max(layout.rows, 0);
    tileWidth_ = layout.tileWidth;
    tileHeight_ = layout.tileHeight;
    rects_.assign(std::size_t(columns_) * std::size_t(rows_), EngineRect::empty());
}

// Leaves a 0 x 0 grid with tile size 0: addRect then returns early, and isEmpty is true.
void EngineDirtyTileGrid::clear()
{
    rects_.clear();
    columns_ = 0;
    rows_ = 0;
    tileWidth_ = 0;
    tileHeight_ = 0;
}

// Takes a rectangle already in tile coordinates and stores it unclipped; image-space input goes
// through addRect instead.
void EngineDirtyTileGrid::uniteTileRect(int32_t column, int32_t row, const EngineRect& rect)
{
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) {
        return;
    }
    rects_[std::size_t(row * columns_ + column)].unite(rect);
}

void EngineDirtyTileGrid::clearTile(int32_t column, int32_t row)
{
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) {
        return;
    }
    rects_[std::size_t(row * columns_ + column)] = EngineRect::empty();
}

void EngineDirtyTileGrid::addRect(const EngineRect& r)
{
    // The tile sizes are divisors below, and reset stores them as given, so sizes of 0 or less
    // must stop here.
    if (tileWidth_ <= 0 || tileHeight_ <= 0 || r.isEmpty()) {
        return;
    }
    // 64-bit sums: a rectangle reaching INT_MAX must not wrap into a negative end tile.
    const int32_t firstColumn = std::max(r.x0 / tileWidth_, 0);
    const int32_t firstRow = std::max(r.y0 / tileHeight_, 0);
    // The end is exclusive and rounded up, then capped at the grid. With 256-pixel tiles, x1 = 256
    // gives 511 / 256 = 1, so column 0 alone; x1 = 257 gives 512 / 256 = 2, so columns 0 and 1.
    const int32_t endColumn = int32_t(std::min<int64_t>((int64_t(r.x1) + tileWidth_ - 1) / tileWidth_, columns_));
    const int32_t endRow = int32_t(std::min<int64_t>((int64_t(r.y1) + tileHeight_ - 1) / tileHeight_, rows_));
    for (int32_t row = firstRow; row < endRow; ++row) {
        for (int32_t column = firstColumn; column < endColumn; ++column) {
            const EngineTileRect tile { column, row, tileWidth_, tileHeight_ };
            rects_[std::size_t(row * columns_ + column)].unite(tile.localClip(r));
        }
    }
}

void EngineDirtyTileGrid::markAll()
{
    std::fill(rects_.begin(), rects_.end(), EngineRect::make(0, 0, tileWidth_, tileHeight_));
}

void EngineDirtyTileGrid::uniteWith(const EngineDirtyTileGrid& other)
{
    // Cells are matched by index, which only means the same area when counts and tile sizes are
    // equal; a grid with another layout is ignored.
    if (!(other.gridOf() == gridOf())) {
        return;
    }
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        rects_[i].unite(other.rects_[i]);
    }
}

// Also true for a grid without tiles, since all_of holds on an empty range.
bool EngineDirtyTileGrid::isEmpty() const
{
    return std::all_of(rects_.begin(), rects_.end(), [](const EngineRect& r) { return r.isEmpty(); });
}

EngineRect EngineDirtyTileGrid::tileRect(const EngineDirtyTileQuery& query) const
{
    if (query.tileWidth == tileWidth_ && query.tileHeight == tileHeight_) {
        if (query.column < 0 || query.row < 0 || query.column >= columns_ || query.row >= rows_) {
            return EngineRect::empty();
        }
        return rects_[std::size_t(query.row * columns_ + query.column)];
    }
    // With a foreign tile size the column and row do not name a cell here, so the answer covers
    // the whole grid and is in image space, unlike the tile-local answer above.
    EngineRect all = EngineRect::empty();
    for (int32_t row = 0; row < rows_; ++row) {
        for (int32_t column = 0; column < columns_; ++column) {
            const EngineTileRect tile { column, row, tileWidth_, tileHeight_ };
            all.unite(tile.toGlobal(rects_[std::size_t(row * columns_ + column)]));
        }
    }
    return all;
}

} // namespace Qvx::PaintEngine
