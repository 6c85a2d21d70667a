#pragma once

#include <QRect>
#include <QVarLengthArray>
#include <cfloat>

namespace Qvx {

// The union of what changed in the results published since the last reset: a flag, a 3-D box (empty when
// min > max) and the dirty tile rectangles.
struct DirtyRegion
{
    bool dirty = false;
    float boxMin[3] = { FLT_MAX, FLT_MAX, FLT_MAX };
    float boxMax[3] = { -FLT_MAX, -FLT_MAX, -FLT_MAX };
    QVarLengthArray<QRect, 1> rects;

    void reset() { *this = DirtyRegion(); }
    bool isBoxEmpty() const { return boxMin[0] > boxMax[0]; }

    void merge(const DirtyRegion& other)
    {
        dirty = dirty || other.dirty;
        for (int i = 0; i < 3; ++i) {
            boxMin[i] = other.boxMin[i] < boxMin[i] ? other.boxMin[i] : boxMin[i];
            boxMax[i] = other.boxMax[i] > boxMax[i] ? other.boxMax[i] : boxMax[i];
        }
        for (const QRect& r : other.rects)
            rects.append(r);
    }
};

} // namespace Qvx
