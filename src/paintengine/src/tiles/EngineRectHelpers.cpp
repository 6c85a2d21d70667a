#include "paintengine/src/tiles/EngineRectHelpers.h"

#include <algorithm>

namespace Qvx::PaintEngine {

void subtractRect(EngineRect& a, const EngineRect& b)
{
    const EngineRect i = a.intersected(b);
    if (i == a) {
        a = EngineRect::empty();
        return;
    }
    if (i.isEmpty())
        return;
    // A band through the middle would leave two pieces: A then stands for their bounds, as for a notch,
    // rather than losing one of them.
    if (i.y0 == a.y0 && i.y1 == a.y1) {
        if (i.x1 == a.x1)
            a.x1 = i.x0;
        else if (i.x0 == a.x0)
            a.x0 = i.x1;
    } else if (i.x0 == a.x0 && i.x1 == a.x1) {
        if (i.y1 == a.y1)
            a.y1 = i.y0;
        else if (i.y0 == a.y0)
            a.y0 = i.y1;
    }
}

EngineRect rectDifference(const EngineRect& a, const EngineRect& b)
{
    EngineRect r = a;
    subtractRect(r, b);
    return r;
}

void scaleRect(EngineRect& r, int32_t sx, int32_t sy)
{
    if (r.isEmpty())
        return;
    r.x0 *= sx;
    r.x1 *= sx;
    r.y0 *= sy;
    r.y1 *= sy;
}

EngineRect maskBoundsInRect(const EngineRoiBlockMask& mask, const EngineRect& blocks)
{
    if (!mask.isValid())
        return EngineRect::empty();
    const EngineRect r = blocks.intersected(EngineRect::make(0, 0, mask.columns, mask.rows));
    if (r.isEmpty())
        return r;
    // The scan starts at the 128-bit word that holds x0 and counts columns from its first bit.
    const int32_t alignedX = r.x0 & ~127;
    const uint64_t* first = mask.data() + 2 * (size_t(r.y0) * size_t(mask.wordsPerRow()) + size_t(alignedX >> 7));
    const EngineRect found = scanBlockBits(first, mask.wordsPerRow(), r.y1 - r.y0, r.x0 - alignedX, r.x1 - alignedX);
    if (found.isEmpty())
        return found;
    return EngineRect::make(found.x0 + alignedX, found.y0 + r.y0, found.x1 + alignedX, found.y1 + r.y0);
}

} // namespace Qvx::PaintEngine
