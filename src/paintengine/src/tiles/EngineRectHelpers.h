#pragma once

// Small rectangle operations of the tile cursor sets and the block-coverage masks: the part of one rectangle
// outside another (when that is a rectangle), scaling, the bounds of a mask's set blocks inside a rectangle,
// and the copy of a coverage mask. Plain functions on values.

#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/strokes/EngineRoiBlockMask.h"

namespace Qvx::PaintEngine {

// A minus B, in place. When B covers A, A becomes the canonical empty rectangle; when B cuts A from one side,
// A shrinks; otherwise (no overlap, or the rest is not a rectangle) A is unchanged and stands for its bounds.
void subtractRect(EngineRect& a, const EngineRect& b);
EngineRect rectDifference(const EngineRect& a, const EngineRect& b);
// x0, x1 times sx and y0, y1 times sy; an empty rectangle is left as it is.
void scaleRect(EngineRect& r, int32_t sx, int32_t sy);
// The set blocks of the mask inside `blocks`, in the mask's block coordinates; empty when none is.
EngineRect maskBoundsInRect(const EngineRoiBlockMask& mask, const EngineRect& blocks);
// The header and, for a mask in use, its rows.
inline void copyCoverageMask(EngineRoiBlockMask& to, const EngineRoiBlockMask& from)
{
    to.assign(from);
}

} // namespace Qvx::PaintEngine
