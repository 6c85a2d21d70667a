#pragma once

// Every class of the paint document, and the list of them in registration order.

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintdata/src/DataTweaks.h"

// X(Class) for each of the 74 classes of the paint document, in the order in which start-up registers them.
// clang-format off
#define QVX_PAINTDATA_CLASSES_(X) \
    X(DataObjectBase) X(DataTweakBase) X(DataTweakBool) X(DataTweakInt) X(DataTweakInt2) X(DataTweakInt3) \
    X(DataTweakInt4) X(DataTweakFloat) X(DataTweakFloat2) X(DataTweakFloat3) X(DataTweakFloat4) \
    X(DataTweakByteArray) X(DataTweakResourceUrl) X(Data2DTransformation) X(DataActionBase) \
    X(DataActionSeparator) X(DataActionAnchor) X(DataActionBrushBase) X(DataActionClone) X(DataActionDecal) \
    X(DataActionEraser) X(DataActionFill) X(DataActionFilterBase) X(DataActionFilterCompareOp) \
    X(DataActionFilterLevels) X(DataActionFilterProcedural) X(DataActionFilterColorSelection) X(DataActionGroup) \
    X(DataActionPaintBase) X(DataActionPaint) X(DataActionPaintProj) X(DataActionSmudge) X(DataAdditionalMap) \
    X(DataBitmap) X(DataBlending) X(DataBrush) X(DataChannel) X(DataColor) X(DataDecalHitBase) \
    X(DataDecalHitPunctual) X(DataDecalHitRect) X(DataDocument) X(DataEmitterBase) X(DataEmitterPhysics) \
    X(DataEmitterStroke) X(DataInt2Box) X(DataLayerBase) X(DataLayerPaintBase) X(DataLayerColor) \
    X(DataLayerGroup) X(DataLayerInstance) X(DataLevels) X(DataMaterial) X(DataMaterialStack) X(DataProcedural) \
    X(DataProceduralIOBase) X(DataProceduralInput) X(DataProceduralInputsSource) X(DataProceduralOutput) \
    X(DataReference) X(DataReferenceBinding) X(DataSelectionNode) X(DataSourceBase) X(DataSourceBitmap) \
    X(DataSourceProcedural) X(DataSourceReference) X(DataSourceUniform) X(DataSourceUniformJitter) \
    X(DataStackActions) X(DataStackLayers) X(DataStroke) X(DataStrokeKey) X(DataTimelineKey) X(DataUVTile)

// The roots of the smart-material and smart-mask preset documents, registered after the other preset classes.
#define QVX_PAINTDATA_PRESET_CLASSES_(X) X(DataLayersPreset) X(DataSmartMask)
// clang-format on
