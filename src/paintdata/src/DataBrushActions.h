#pragma once

// The actions of the brush tools (paint, projection paint, eraser, clone, smudge), which record the brush, its
// sources and the strokes painted with it, and the geometry fill with its hits (clicks and dragged rectangles).

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataStrokes.h"

namespace Qvx {
namespace PaintData {

class DataDecalHitBase;

// clang-format off
#define QVX_DATA_ACTION_BRUSH_BASE_FIELDS_(F) \
    F(float, opacity, 0) \
    F(DataPointerArray<DataSourceBase>, sourceTransparent, 0) \
    F(DataPointer<DataSourceBase>, sourceStencil, 0) \
    F(DataPointer<DataBrush>, brush, 0) \
    F(Matrix3, projMatrix, 0) \
    F(DataSamplingWrap, projSamplingWrap, 0) \
    F(bool, projDuplicates, 0) \
    F(bool, stencilPostBlending, 0) \
    F(DataPointerArray<DataStroke>, strokes, 0)
#define QVX_DATA_ACTION_PAINT_BASE_FIELDS_(F) \
    F(DataPointerArray<DataSourceBase>, sourceColor, 0)
#define QVX_DATA_ACTION_ERASER_FIELDS_(F) \
    F(DataEraserMode, eraseMode, 0)
#define QVX_DATA_ACTION_DECAL_FIELDS_(F) \
    F(DataPointerArray<DataDecalHitBase>, hits, 0)
#define QVX_DATA_DECAL_HIT_BASE_FIELDS_(F) \
    F(Float3, color, 0) \
    F(DataDecalGranularity, granularity, 0) \
    F(DataViewType, viewType, 0) \
    F(Matrix4, projViewInvMatrix, 0) \
    F(std::uint32_t, duplicateCount, 0) \
    F(Matrix4, duplicateMatrix, 0)
#define QVX_DATA_DECAL_HIT_PUNCTUAL_FIELDS_(F) \
    F(Float2, position, 0)
#define QVX_DATA_DECAL_HIT_RECT_FIELDS_(F) \
    F(Float2, position0, 0) \
    F(Float2, position1, 0)
// clang-format on

// What every brush tool records: opacity, the brush alpha sources, the stencil (null when none), the brush,
// the placement of the projected images and the strokes in drawing order.
class DataActionBrushBase : public DataActionBase
{
    QVX_DATA_CLASS(DataActionBrushBase)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_BRUSH_BASE_FIELDS_)
};

// The two painting tools: they also lay down a material, from `sourceColor`.
class DataActionPaintBase : public DataActionBrushBase
{
    QVX_DATA_CLASS(DataActionPaintBase)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_PAINT_BASE_FIELDS_)
};

class DataActionPaint : public DataActionPaintBase
{
    QVX_DATA_CLASS(DataActionPaint)
};

// Projection painting.
class DataActionPaintProj : public DataActionPaintBase
{
    QVX_DATA_CLASS(DataActionPaintProj)
};

class DataActionEraser : public DataActionBrushBase
{
    QVX_DATA_CLASS(DataActionEraser)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_ERASER_FIELDS_)
};

// The clone tool; the clone offset of each stroke is the stroke's own `cloneTranslation`.
class DataActionClone : public DataActionBrushBase
{
    QVX_DATA_CLASS(DataActionClone)
};

class DataActionSmudge : public DataActionBrushBase
{
    QVX_DATA_CLASS(DataActionSmudge)
};

// What every hit of a geometry fill records; `duplicateMatrix` is meaningful only with a non-zero
// `duplicateCount`.
class DataDecalHitBase : public DataObjectBase
{
    QVX_DATA_CLASS(DataDecalHitBase)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_DECAL_HIT_BASE_FIELDS_)
};

// A click, in the view's coordinates.
class DataDecalHitPunctual : public DataDecalHitBase
{
    QVX_DATA_CLASS(DataDecalHitPunctual)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_DECAL_HIT_PUNCTUAL_FIELDS_)
};

// A dragged rectangle given by two opposite corners.
class DataDecalHitRect : public DataDecalHitBase
{
    QVX_DATA_CLASS(DataDecalHitRect)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_DECAL_HIT_RECT_FIELDS_)
};

// The geometry fill: its hits in the order they were added.
class DataActionDecal : public DataActionBase
{
    QVX_DATA_CLASS(DataActionDecal)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_DECAL_FIELDS_)
};

} // namespace PaintData
} // namespace Qvx
