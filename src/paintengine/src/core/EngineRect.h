#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Qvx::PaintEngine {

struct EngineVec2i
{
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const EngineVec2i& o) const { return x == o.x && y == o.y; }
    bool operator!=(const EngineVec2i& o) const { return !(*this == o); }
};

// A half-open box of pixels or tiles: minimum inclusive, maximum exclusive. Empty unless x0 < x1 and y0 < y1;
// the canonical empty box (INT_MAX, INT_MAX, INT_MIN, INT_MIN) leaves a union unchanged.
struct EngineRect
{
    int32_t x0 = INT_MAX;
    int32_t y0 = INT_MAX;
    int32_t x1 = INT_MIN;
    int32_t y1 = INT_MIN;

    static constexpr EngineRect empty() { return EngineRect {}; }
    static constexpr EngineRect make(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        EngineRect r;
        r.x0 = x0;
        r.y0 = y0;
        r.x1 = x1;
        r.y1 = y1;
        return r;
    }

    bool isEmpty() const { return !(x0 < x1 && y0 < y1); }
    int32_t width() const { return x1 - x0; }
    int32_t height() const { return y1 - y0; }

    // Grows to include `o`; the canonical empty box changes nothing.
    void unite(const EngineRect& o)
    {
        x0 = std::min(x0, o.x0);
        y0 = std::min(y0, o.y0);
        x1 = std::max(x1, o.x1);
        y1 = std::max(y1, o.y1);
    }
    // The common part, the canonical empty box when there is none.
    EngineRect intersected(const EngineRect& o) const
    {
        const EngineRect r = make(std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1));
        return r.isEmpty() ? empty() : r;
    }

    bool operator==(const EngineRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    bool operator!=(const EngineRect& o) const { return !(*this == o); }
};

inline EngineRect translate(const EngineRect& r, EngineVec2i offset)
{
    return EngineRect::make(r.x0 + offset.x, r.y0 + offset.y, r.x1 + offset.x, r.y1 + offset.y);
}

inline EngineRect translateIfNonEmpty(const EngineRect& r, EngineVec2i offset)
{
    return r.isEmpty() ? r : translate(r, offset);
}

} // namespace Qvx::PaintEngine
