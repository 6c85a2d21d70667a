#pragma once

// Where the copy of a UV destination stamp comes from: the source stamp's square in UV space (the first
// three entries of the first two rows map the stamp's unit square onto it) and its pixel rectangle on the
// output. Also the size rule of a mesh-space copy texture. Pure functions; any thread.

#include "paintengine/src/strokes/EngineStampItemUV.h"

#include <array>
#include <cstdint>
#include <limits>

namespace Qvx::PaintEngine {

struct EngineCopyStampRecordUV
{
    std::array<float, 4> row0 { 0.f, 0.f, 0.f, 0.f };
    std::array<float, 4> row1 { 0.f, 0.f, 0.f, 0.f };
    std::array<float, 4> row2 { 0.f, 0.f, 1.f, 0.f };
    std::array<float, 4> row3 { 0.f, 0.f, 0.f, 0.f };
    // x0, y0, x1, y1 (exclusive) in output pixels; empty until computed.
    std::array<int32_t, 4> rect { std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() };

    bool isEmpty() const { return rect[2] <= rect[0] || rect[3] <= rect[1]; }
};

static_assert(sizeof(EngineCopyStampRecordUV) == 80, "a UV copy record is 80 bytes");

// The record of the source stamp `item` on an output of `width` x `height` pixels. The sine and cosine come
// from a folded odd polynomial so that every platform finds the same rectangle. The stamp is square in
// texels: on a surface wider than high its square spans width / height times its size in v.
EngineCopyStampRecordUV sourceRecordUV(const EngineStampItemUV& item, int32_t width, int32_t height);

// (cos a, sin a) by the folded polynomial.
std::array<float, 2> foldedCosSin(float angle);

// The edge of the square copy texture of a mesh-space stamp: the stamp's size on an output whose larger edge
// is `outputEdge`, from the stamp list's `scale` and the length `firstColumnLength` of the first column of the
// stamp matrix, times 1.5, at least 16, up to the next power of two, at most `outputEdge`. A degenerate
// matrix (length 0, or values that are not finite) gives `outputEdge`.
int32_t copyTextureEdge(int32_t outputEdge, float scale, float firstColumnLength);

// The 3 x 3 map (column-major) from the destination stamp's unit square to the normalised coordinates of a
// copy of the output pixels `copyRect` (x0, y0, x1, y1) of a source of `sourceWidth` x `sourceHeight`.
std::array<float, 9> copyUvTransform(const EngineCopyStampRecordUV& record, const std::array<int32_t, 4>& copyRect,
    int32_t sourceWidth, int32_t sourceHeight);

} // namespace Qvx::PaintEngine
