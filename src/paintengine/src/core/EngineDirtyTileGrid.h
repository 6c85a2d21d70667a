#pragma once

#include "paintengine/src/core/EngineRect.h"

#include <boost/container/small_vector.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

inline void uniteRect(EngineRect& a, const EngineRect& b)
{
    a.unite(b);
}
inline void uniteRect(const EngineRect& a, const EngineRect& b, EngineRect& out)
{
    out = a;
    out.unite(b);
}

// The tile grid and tile size of a dirty-tile grid.
struct EngineDirtyTileLayout
{
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;

    bool operator==(const EngineDirtyTileLayout& o) const
    {
        return columns == o.columns && rows == o.rows && tileWidth == o.tileWidth && tileHeight == o.tileHeight;
    }
};

// A query of one tile: its column and row, and the tile size the caller works with.
struct EngineDirtyTileQuery
{
    int32_t column = 0;
    int32_t row = 0;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
};

// A grid of rectangles without a tile size: every cell starts with the same rectangle.
class EngineRectGrid
{
public:
    EngineRectGrid() = default;
    EngineRectGrid(int32_t columns, int32_t rows, const EngineRect& start = EngineRect::empty());
    void reset(int32_t columns, int32_t rows, const EngineRect& start = EngineRect::empty());

    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }
    EngineRect& at(int32_t column, int32_t row) { return rects_[std::size_t(row * columns_ + column)]; }
    const EngineRect& at(int32_t column, int32_t row) const { return rects_[std::size_t(row * columns_ + column)]; }

private:
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    boost::container::small_vector<EngineRect, 16> rects_;
};

// The dirty region of a render node (or of a render job), one tile-local rectangle per tile, row by row. Up to
// 16 tiles live inside the object.
class EngineDirtyTileGrid
{
public:
    using Rects = boost::container::small_vector<EngineRect, 16>;

    EngineDirtyTileGrid() = default;
    explicit EngineDirtyTileGrid(const EngineDirtyTileLayout& layout) { reset(layout); }

    void reset(const EngineDirtyTileLayout& layout);
    void clear();
    EngineDirtyTileLayout gridOf() const { return { columns_, rows_, tileWidth_, tileHeight_ }; }

    void uniteTileRect(int32_t column, int32_t row, const EngineRect& rect);
    // The tile's rectangle becomes empty; a tile outside the grid changes nothing.
    void clearTile(int32_t column, int32_t row);
    // An image-space rectangle, clipped into every tile it touches.
    void addRect(const EngineRect& r);
    void markAll();
    void uniteWith(const EngineDirtyTileGrid& other);
    bool isEmpty() const;
    // With the grid's own tile size: the tile's local rectangle. With another one: the image-space union of
    // every tile, whatever the column and row asked.
    EngineRect tileRect(const EngineDirtyTileQuery& query) const;

    const Rects& rects() const { return rects_; }
    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }

private:
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    Rects rects_;
    int32_t tileWidth_ = 0;
    int32_t tileHeight_ = 0;
};

} // namespace Qvx::PaintEngine
