#pragma once

#include "paintengine/src/core/EngineRect.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// Columns, rows and tile size of a tiled image.
struct EngineTileGrid
{
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;

    bool operator==(const EngineTileGrid& o) const
    {
        return columns == o.columns && rows == o.rows && tileWidth == o.tileWidth && tileHeight == o.tileHeight;
    }
};

// The layout mode of a power-of-two grid of up to 4 x 4 tiles; every other mode is one tile.
constexpr int32_t kTileGridMode = 2;

// Index of the highest set bit, 0 for 0.
inline uint32_t floorLog2(uint64_t n)
{
    return n == 0 ? 0u : uint32_t(63 - __builtin_clzll(n));
}

// 4 up to 2048 pixels on the larger side, 5 up to 4096, 6 above: tiles of 16, 32 or 64 pixels.
inline uint32_t tileShiftForSize(uint32_t width, uint32_t height)
{
    const uint32_t s = width > height ? width : height;
    return s <= 2048 ? 4u : (s <= 4096 ? 5u : 6u);
}

// The tiles covering a pixel rectangle of non-negative coordinates.
inline EngineRect toTileRect(uint32_t shift, const EngineRect& r)
{
    const uint32_t round = (1u << shift) - 1;
    return EngineRect::make(int32_t(uint32_t(r.x0) >> shift), int32_t(uint32_t(r.y0) >> shift),
        int32_t((uint32_t(r.x1) + round) >> shift), int32_t((uint32_t(r.y1) + round) >> shift));
}

// Per axis: one tile up to 1024 pixels, then 2 or 4 tiles of a power of two, never more than 4.
EngineTileGrid tileGrid(uint32_t width, uint32_t height, int32_t mode);

} // namespace Qvx::PaintEngine
