#pragma once

// A recorded stroke: its points in time, the pen pressure and tilt curves, the view it was drawn in, its
// symmetry duplicates, the lazy-mouse distance and the clone offset in force when it was drawn.

#include "paintdata/src/DataEnums.h"
#include "paintdata/src/PaintDataClassMacros.h"

namespace Qvx {
namespace PaintData {

// clang-format off
#define QVX_DATA_STROKE_KEY_FIELDS_(F) \
    F(DataKeyType, type, 0) \
    F(Float2, position, 0) \
    F(float, time, 0)
#define QVX_DATA_TIMELINE_KEY_FIELDS_(F) \
    F(DataKeyType, type, 0) \
    F(float, x, 0) \
    F(float, value, 0)
#define QVX_DATA_STROKE_FIELDS_(F) \
    F(std::uint32_t, randomSeed, 0) \
    F(DataViewType, viewType, 0) \
    F(Matrix4, viewMatrix, 0) \
    F(Matrix4, projectionMatrix, 0) \
    F(DataArray<DataStrokeKey>, points, 0) \
    F(DataArray<DataTimelineKey>, pressure, 0) \
    F(DataArray<DataTimelineKey>, tilt, 0) \
    F(std::uint32_t, duplicateCount, 0) \
    F(Matrix4, duplicateMatrix, 0) \
    F(float, lazyDistance, 0) \
    F(Float2, cloneTranslation, 0)
// clang-format on

// One point of a stroke path; `time` in seconds since the stroke began.
class DataStrokeKey : public DataContentBase
{
    QVX_DATA_CLASS(DataStrokeKey)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_STROKE_KEY_FIELDS_)
};

// One sample of a curve over time (pressure, tilt); `x` on the same clock as the `time` of the points.
class DataTimelineKey : public DataContentBase
{
    QVX_DATA_CLASS(DataTimelineKey)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_TIMELINE_KEY_FIELDS_)
};

// One stroke. The view and projection matrices are those of the 3D view (3D strokes only); `duplicateMatrix`
// is meaningful only with a non-zero `duplicateCount`. The key arrays are held by value.
class DataStroke : public DataObjectBase
{
    QVX_DATA_CLASS(DataStroke)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_STROKE_FIELDS_)
};

} // namespace PaintData
} // namespace Qvx
