/*
 * Splits each axis of an image into tiles independently, so columns and rows can differ.
 */
#include "paintengine/src/core/EngineTileArithmetic.h"

#include <algorithm>

namespace Qvx::PaintEngine {

namespace {

void axis(uint32_t size, int32_t mode, int32_t& tiles, int32_t& length)
{
    if (mode != kTileGridMode) {
        tiles = 1;
        length = int32_t(size);
        return;
    }
    const int32_t k = int32_t(floorLog2(size));
    // 2048 gives k 11 and 2 tiles of 1024; 8192 gives k 13, capped at 4 tiles of 2048.
    const int32_t g = std::clamp(k - 10, 0, 2);
    tiles = 1 << g;
    length = 1 << (k - g);
}

} // namespace

EngineTileGrid tileGrid(uint32_t width, uint32_t height, int32_t mode)
{
    EngineTileGrid g;
    axis(width, mode, g.columns, g.tileWidth);
    axis(height, mode, g.rows, g.tileHeight);
    return g;
}

} // namespace Qvx::PaintEngine
