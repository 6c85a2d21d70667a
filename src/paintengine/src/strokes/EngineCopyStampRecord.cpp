#include "paintengine/src/strokes/EngineCopyStampRecord.h"

#include <algorithm>
#include <cmath>

namespace Qvx::PaintEngine {

namespace {

// sin(2 pi (x + 0.25))-like fold: exact at the quarter turns.
float foldedPhase(float t)
{
    const float a = std::fabs(t);
    const float f = a - std::floor(a);
    const float x = std::min(f, 1.0f - f) - 0.25f;
    const float x2 = x * x;
    return x * (6.2831855f + x2 * (-41.341702f + x2 * (81.605247f + x2 * -74.137184f)));
}

int32_t clampedPixel(float v, float extent, float roundUp)
{
    return int32_t(std::min(std::max(v, 0.0f) * extent + roundUp, extent));
}

} // namespace

std::array<float, 2> foldedCosSin(float angle)
{
    const float turns = angle * 0.15915494f;
    return { foldedPhase(0.5f - turns), foldedPhase(0.25f + turns) };
}

EngineCopyStampRecordUV sourceRecordUV(const EngineStampItemUV& item, int32_t width, int32_t height)
{
    const float s = item.size;
    const float u = item.position[0];
    const float v = item.position[1];
    const float turns = item.angle * 0.15915494f;
    const float c = foldedPhase(0.5f - turns) * s;
    const float sn = foldedPhase(0.25f + turns) * s;
    const float c2 = foldedPhase(0.5f - turns) * s;
    const float minusSn = foldedPhase(0.25f - turns) * s;

    // The size is a fraction of the width on both axes (stamps are square in texels): in v it scales by the
    // surface's aspect, 1 on a square surface.
    const float w = float(width);
    const float hh = float(height);
    const float aspect = height > 0 ? w / hh : 1.0f;
    EngineCopyStampRecordUV r;
    r.row0 = { c, sn, u - (c + sn) * 0.5f, -c };
    r.row1 = { minusSn * aspect, c2 * aspect, v - (c2 + minusSn) * 0.5f * aspect, -c2 };
    const float h = (std::fabs(c) + std::fabs(sn)) * 0.5f;
    const float hv = h * aspect;
    r.rect = { clampedPixel(u - h, w, 0.0f), clampedPixel(v - hv, hh, 0.0f), clampedPixel(u + h, w, 0.5f),
        clampedPixel(v + hv, hh, 0.5f) };
    return r;
}

int32_t copyTextureEdge(int32_t outputEdge, float scale, float firstColumnLength)
{
    const float limit = float(std::max(outputEdge, 1));
    float size = float(outputEdge) * scale / firstColumnLength * 1.5f;
    // Clamped before the conversion: a zero length makes the size infinite (or NaN), which no integer holds.
    if (!(size >= 16.0f))
        size = std::isnan(size) ? limit : 16.0f;
    size = std::min(size, limit);
    const int32_t n = int32_t(size + 0.5f);
    int32_t p = 1;
    while (p < n)
        p <<= 1;
    return std::min(p, outputEdge);
}

std::array<float, 9> copyUvTransform(const EngineCopyStampRecordUV& record, const std::array<int32_t, 4>& copyRect,
    int32_t sourceWidth, int32_t sourceHeight)
{
    const float dx = float(copyRect[2] - copyRect[0]);
    const float dy = float(copyRect[3] - copyRect[1]);
    const float sx = dx > 0.f ? float(sourceWidth) / dx : 0.f;
    const float sy = dy > 0.f ? float(sourceHeight) / dy : 0.f;
    const float ox = dx > 0.f ? -float(copyRect[0]) / dx : 0.f;
    const float oy = dy > 0.f ? -float(copyRect[1]) / dy : 0.f;
    // M (source UV -> copy) times the record's rows (stamp square -> source UV); column-major.
    return { sx * record.row0[0], sy * record.row1[0], 0.f, sx * record.row0[1], sy * record.row1[1], 0.f,
        sx * record.row0[2] + ox, sy * record.row1[2] + oy, 1.f };
}

} // namespace Qvx::PaintEngine
