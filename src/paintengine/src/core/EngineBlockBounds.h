#pragma once

#include <cstdint>

namespace Qvx::PaintEngine {

// A rectangle of blocks (tiles) of a tile map, max exclusive; empty as (all ones, all ones, 0, 0).
struct EngineBlockBounds
{
    uint32_t x0 = 0xFFFFFFFFu;
    uint32_t y0 = 0xFFFFFFFFu;
    uint32_t x1 = 0;
    uint32_t y1 = 0;

    bool isEmpty() const { return !(x0 < x1 && y0 < y1); }
    void add(uint32_t x, uint32_t y)
    {
        x0 = x < x0 ? x : x0;
        y0 = y < y0 ? y : y0;
        x1 = x + 1 > x1 ? x + 1 : x1;
        y1 = y + 1 > y1 ? y + 1 : y1;
    }
    bool operator==(const EngineBlockBounds& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

} // namespace Qvx::PaintEngine
