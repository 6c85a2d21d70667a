#pragma once

// The brush of a brush-like action and its stamp emitters: a stroke emitter lays stamps along the stroke path,
// a physics emitter runs a particle simulation from an emitter and a receiver resource with their parameters.

#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataTweaks.h"
#include "paintdata/src/PaintDataClassMacros.h"

namespace Qvx {
namespace PaintData {

class DataEmitterBase;

// clang-format off
#define QVX_DATA_BRUSH_FIELDS_(F) \
    F(float, flow, 0) \
    F(float, flowJitter, 0) \
    F(DataBrushAlignment, alignment, 0) \
    F(DataBrushFiltering, filtering, 0) \
    F(bool, cullingEnabled, 0) \
    F(float, cullingAngle, 0) \
    F(float, brushSize, 0) \
    F(DataBrushSizeSpace, brushSizeSpace, 0) \
    F(float, brushSizeJitter, 0) \
    F(DataPointer<DataEmitterBase>, stampsEmitter, 0)
#define QVX_DATA_EMITTER_STROKE_FIELDS_(F) \
    F(float, spacing, 0) \
    F(float, positionJitter, 0) \
    F(float, aspectRatio, 0) \
    F(float, aspectRatioJitter, 0) \
    F(float, rotation, 0) \
    F(float, rotationJitter, 0) \
    F(bool, followPath, 0) \
    F(float, pressure2Size, 0) \
    F(float, pressure2Flow, 0) \
    F(float, tilt2AspectRatio, 0)
#define QVX_DATA_EMITTER_PHYSICS_FIELDS_(F) \
    F(float, time, 0) \
    F(float, deltaTime, 0) \
    F(ByteArray, urlEmitter, FieldFlag_ResourceUrl) \
    F(ByteArray, urlReceiver, FieldFlag_ResourceUrl) \
    F(DataPointerArray<DataTweakBase>, tweaksEmitter, 0) \
    F(DataPointerArray<DataTweakBase>, tweaksReceiver, 0) \
    F(DataEmitterPhysicsSource, source, 0)
// clang-format on

// The stamp settings of one brush action; owns its emitter (null in a default brush).
class DataBrush : public DataObjectBase
{
    QVX_DATA_CLASS(DataBrush)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_BRUSH_FIELDS_)
};

// The common base of the emitters; a concrete class with no member of its own.
class DataEmitterBase : public DataObjectBase
{
    QVX_DATA_CLASS(DataEmitterBase)
};

// Stamps laid along the stroke path.
class DataEmitterStroke : public DataEmitterBase
{
    QVX_DATA_CLASS(DataEmitterStroke)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_EMITTER_STROKE_FIELDS_)
};

// A particle brush; owns the tweaks of both lists.
class DataEmitterPhysics : public DataEmitterBase
{
    QVX_DATA_CLASS(DataEmitterPhysics)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_EMITTER_PHYSICS_FIELDS_)
};

} // namespace PaintData
} // namespace Qvx
