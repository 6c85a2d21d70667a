/*
 * Lists the paint document's classes as a macro that takes another macro, so one table can produce
 * declarations, functions or switch cases without being repeated. Nothing is generated here: the
 * expansion happens where a user passes its own X. X receives the name of a field-list macro as
 * its third argument and applies it to a macro F of its own, which makes two levels, one call per
 * class and within it one per field. Classes without fields of their own name the empty list, so X
 * can treat every row alike.
 */
#pragma once

// Every reflected class of the paint document as X(Class, Base, FIELDS): its reflected base (DataContentBase for
// a struct class) and the field list its header declares, so that code generated per class (the structural
// digest, the script document walker) follows the classes as they are declared. The typed tweaks follow from
// their own table, QVX_DATA_TWEAKS_.

#include "paintdata/src/DataToolPreset.h"
#include "paintdata/src/PaintDataClasses.h"

// clang-format off
#define QVX_PAINTDATA_NO_FIELDS_(F)
// The uid is listed by hand in this one place and belongs to the row of DataObjectBase. Code that
// needs it for a derived class has to follow the Base column: from DataLayerInstance to
// DataLayerBase to DataObjectBase, where the uid is found. An F used with this list must accept
// three arguments, the type, the member name and a trailing value. The type contains no comma,
// which would otherwise split it into two macro arguments.
#define QVX_PAINTDATA_OBJECT_BASE_FIELDS_(F) F(std::uint64_t, uid, 0)
// A base's row stands before the rows of its derived classes, so generated code can refer to what
// it produced for the base; keep that order when adding a class. DataContentBase ends every chain
// and has no row, so X must handle it as a base by itself. Having it as base does not mark a
// struct class, because DataObjectBase has it too. Each row but the last needs its trailing
// backslash, and a line comment inside the table would swallow all rows after it, since lines are
// joined before comments are removed.
#define QVX_PAINTDATA_CLASS_FIELDS_(X) \
    X(DataObjectBase, DataContentBase, QVX_PAINTDATA_OBJECT_BASE_FIELDS_) \
    X(DataTweakBase, DataObjectBase, QVX_DATA_TWEAK_BASE_FIELDS_) \
    X(Data2DTransformation, DataContentBase, QVX_DATA_2D_TRANSFORMATION_FIELDS_) \
    X(DataColor, DataContentBase, QVX_DATA_COLOR_FIELDS_) \
    X(DataInt2Box, DataContentBase, QVX_DATA_INT2_BOX_FIELDS_) \
    X(DataBlending, DataContentBase, QVX_DATA_BLENDING_FIELDS_) \
    X(DataReferenceBinding, DataContentBase, QVX_DATA_REFERENCE_BINDING_FIELDS_) \
    X(DataProceduralIOBase, DataContentBase, QVX_DATA_PROCEDURAL_IO_BASE_FIELDS_) \
    X(DataProceduralInput, DataProceduralIOBase, QVX_DATA_PROCEDURAL_INPUT_FIELDS_) \
    X(DataProceduralOutput, DataProceduralIOBase, QVX_DATA_PROCEDURAL_OUTPUT_FIELDS_) \
    X(DataStrokeKey, DataContentBase, QVX_DATA_STROKE_KEY_FIELDS_) \
    X(DataTimelineKey, DataContentBase, QVX_DATA_TIMELINE_KEY_FIELDS_) \
    X(DataUVTile, DataContentBase, QVX_DATA_UV_TILE_FIELDS_) \
    X(DataAdditionalMap, DataContentBase, QVX_DATA_ADDITIONAL_MAP_FIELDS_) \
    X(DataBitmap, DataObjectBase, QVX_DATA_BITMAP_FIELDS_) \
    X(DataLevels, DataObjectBase, QVX_DATA_LEVELS_FIELDS_) \
    X(DataSelectionNode, DataObjectBase, QVX_DATA_SELECTION_NODE_FIELDS_) \
    X(DataReference, DataObjectBase, QVX_DATA_REFERENCE_FIELDS_) \
    X(DataSourceBase, DataObjectBase, QVX_DATA_SOURCE_BASE_FIELDS_) \
    X(DataSourceUniform, DataSourceBase, QVX_DATA_SOURCE_UNIFORM_FIELDS_) \
    X(DataSourceUniformJitter, DataSourceUniform, QVX_DATA_SOURCE_UNIFORM_JITTER_FIELDS_) \
    X(DataSourceBitmap, DataSourceBase, QVX_DATA_SOURCE_BITMAP_FIELDS_) \
    X(DataSourceProcedural, DataSourceBase, QVX_DATA_SOURCE_PROCEDURAL_FIELDS_) \
    X(DataSourceReference, DataSourceBase, QVX_DATA_SOURCE_REFERENCE_FIELDS_) \
    X(DataProcedural, DataObjectBase, QVX_DATA_PROCEDURAL_FIELDS_) \
    X(DataProceduralInputsSource, DataObjectBase, QVX_DATA_PROCEDURAL_INPUTS_SOURCE_FIELDS_) \
    X(DataStroke, DataObjectBase, QVX_DATA_STROKE_FIELDS_) \
    X(DataEmitterBase, DataObjectBase, QVX_PAINTDATA_NO_FIELDS_) \
    X(DataEmitterStroke, DataEmitterBase, QVX_DATA_EMITTER_STROKE_FIELDS_) \
    X(DataEmitterPhysics, DataEmitterBase, QVX_DATA_EMITTER_PHYSICS_FIELDS_) \
    X(DataBrush, DataObjectBase, QVX_DATA_BRUSH_FIELDS_) \
    X(DataStackActions, DataObjectBase, QVX_DATA_STACK_ACTIONS_FIELDS_) \
    X(DataActionBase, DataObjectBase, QVX_DATA_ACTION_BASE_FIELDS_) \
    X(DataActionSeparator, DataActionBase, QVX_DATA_ACTION_SEPARATOR_FIELDS_) \
    X(DataActionAnchor, DataActionSeparator, QVX_PAINTDATA_NO_FIELDS_) \
    X(DataActionFill, DataActionSeparator, QVX_DATA_ACTION_FILL_FIELDS_) \
    X(DataActionGroup, DataActionSeparator, QVX_DATA_ACTION_GROUP_FIELDS_) \
    X(DataActionFilterBase, DataActionSeparator, QVX_PAINTDATA_NO_FIELDS_) \
    X(DataActionFilterColorSelection, DataActionFilterBase, QVX_DATA_ACTION_FILTER_COLOR_SELECTION_FIELDS_) \
    X(DataActionFilterCompareOp, DataActionFilterBase, QVX_DATA_ACTION_FILTER_COMPARE_OP_FIELDS_) \
    X(DataActionFilterLevels, DataActionFilterBase, QVX_DATA_ACTION_FILTER_LEVELS_FIELDS_) \
    X(DataActionFilterProcedural, DataActionFilterBase, QVX_DATA_ACTION_FILTER_PROCEDURAL_FIELDS_) \
    X(DataActionBrushBase, DataActionBase, QVX_DATA_ACTION_BRUSH_BASE_FIELDS_) \
    X(DataActionPaintBase, DataActionBrushBase, QVX_DATA_ACTION_PAINT_BASE_FIELDS_) \
    X(DataActionPaint, DataActionPaintBase, QVX_PAINTDATA_NO_FIELDS_) \
    X(DataActionPaintProj, DataActionPaintBase, QVX_PAINTDATA_NO_FIELDS_) \
    X(DataActionEraser, DataActionBrushBase, QVX_DATA_ACTION_ERASER_FIELDS_) \
    X(DataActionClone, DataActionBrushBase, QVX_PAINTDATA_NO_FIELDS_) \
    X(DataActionSmudge, DataActionBrushBase, QVX_PAINTDATA_NO_FIELDS_) \
    X(DataDecalHitBase, DataObjectBase, QVX_DATA_DECAL_HIT_BASE_FIELDS_) \
    X(DataDecalHitPunctual, DataDecalHitBase, QVX_DATA_DECAL_HIT_PUNCTUAL_FIELDS_) \
    X(DataDecalHitRect, DataDecalHitBase, QVX_DATA_DECAL_HIT_RECT_FIELDS_) \
    X(DataActionDecal, DataActionBase, QVX_DATA_ACTION_DECAL_FIELDS_) \
    X(DataChannel, DataObjectBase, QVX_DATA_CHANNEL_FIELDS_) \
    X(DataStackLayers, DataObjectBase, QVX_DATA_STACK_LAYERS_FIELDS_) \
    X(DataLayerBase, DataObjectBase, QVX_DATA_LAYER_BASE_FIELDS_) \
    X(DataLayerPaintBase, DataLayerBase, QVX_DATA_LAYER_PAINT_BASE_FIELDS_) \
    X(DataLayerColor, DataLayerPaintBase, QVX_PAINTDATA_NO_FIELDS_) \
    X(DataLayerGroup, DataLayerBase, QVX_DATA_LAYER_GROUP_FIELDS_) \
    X(DataLayerInstance, DataLayerBase, QVX_DATA_LAYER_INSTANCE_FIELDS_) \
    X(DataMaterialStack, DataObjectBase, QVX_DATA_MATERIAL_STACK_FIELDS_) \
    X(DataMaterial, DataObjectBase, QVX_DATA_MATERIAL_FIELDS_) \
    X(DataDocument, DataObjectBase, QVX_DATA_DOCUMENT_FIELDS_) \
    X(DataToolPreset, DataObjectBase, QVX_DATA_TOOL_PRESET_FIELDS_) \
    X(DataLayersPreset, DataObjectBase, QVX_DATA_LAYERS_PRESET_FIELDS_) \
    X(DataSmartMask, DataObjectBase, QVX_DATA_SMART_MASK_FIELDS_)
// clang-format on
