#pragma once

// The layer side of a material stack: the ordered layer stack, the layer kinds (paint or fill layer, folder,
// instance layer) with their masks, per-channel blending and colour tags, and the roots of the two preset
// documents that keep a saved folder (smart material) or a saved mask stack (smart mask).

#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/PaintDataClassMacros.h"
#include "paintdata/src/PaintDataVersion.h"

namespace Qvx {
namespace PaintData {

class DataLayerBase;
class DataLayerGroup;
class DataStackActions;

// clang-format off
#define QVX_DATA_STACK_LAYERS_FIELDS_(F) \
    F(DataPointerArray<DataLayerBase>, items, 0)
#define QVX_DATA_LAYER_BASE_FIELDS_(F) \
    F(bool, enabled, 0) \
    F(bool, enabledUVTileDefault, 0) \
    F(DataArray<DataInt2Box>, enabledUVTileList, 0) \
    F(ByteArray, label, 0) \
    F(DataMaskInitial, maskInitial, 0) \
    F(DataPointer<DataStackActions>, maskActions, 0) \
    F(bool, maskEnabled, 0) \
    F(DataArray<DataBlending>, perChannelBlending, 0) \
    F(DataLayerColorTag, colorTag, 0)
#define QVX_DATA_LAYER_PAINT_BASE_FIELDS_(F) \
    F(DataPointer<DataStackActions>, actions, 0)
#define QVX_DATA_LAYER_GROUP_FIELDS_(F) \
    F(DataPointer<DataStackLayers>, subStack, 0) \
    F(bool, GUIcollapsedState, 0)
#define QVX_DATA_LAYER_INSTANCE_FIELDS_(F) \
    F(DataWeakRef<DataLayerBase>, model, 0)
#define QVX_DATA_LAYERS_PRESET_FIELDS_(F) \
    F(DataPointer<DataLayerGroup>, layerGroup, 0) \
    F(std::uint32_t, preset_dataversion, 0) \
    F(ByteArray, uuid, 0)
#define QVX_DATA_SMART_MASK_FIELDS_(F) \
    F(DataPointer<DataStackActions>, actionsStack, 0) \
    F(std::uint32_t, preset_dataversion, 0) \
    F(ByteArray, uuid, 0)
// clang-format on

// An ordered list of layers, from the bottom of the stack (index 0) to the top.
class DataStackLayers : public DataObjectBase
{
    QVX_DATA_CLASS(DataStackLayers)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_STACK_LAYERS_FIELDS_)
};

// What every layer has. `maskActions` is null while the layer has no mask; `perChannelBlending` says how the
// layer combines with what lies below it, per channel (the first entry naming a channel applies).
class DataLayerBase : public DataObjectBase
{
    QVX_DATA_CLASS(DataLayerBase)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_LAYER_BASE_FIELDS_)
};

// A layer whose content is a stack of actions.
class DataLayerPaintBase : public DataLayerBase
{
    QVX_DATA_CLASS(DataLayerPaintBase)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_LAYER_PAINT_BASE_FIELDS_)
};

// The paint layer, and the fill layer (one whose first action is a fill).
class DataLayerColor : public DataLayerPaintBase
{
    QVX_DATA_CLASS(DataLayerColor)
};

// A folder of layers, with the collapsed state of its row in the layer stack panel.
class DataLayerGroup : public DataLayerBase
{
    QVX_DATA_CLASS(DataLayerGroup)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_LAYER_GROUP_FIELDS_)
};

// A layer that repeats the content of another layer, named by uid and not owned.
class DataLayerInstance : public DataLayerBase
{
    QVX_DATA_CLASS(DataLayerInstance)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_LAYER_INSTANCE_FIELDS_)
};

// The root of a smart-material preset document: a saved folder. A new preset carries the current paint-data
// version, so that a preset written now says so.
class DataLayersPreset : public DataObjectBase
{
    QVX_DATA_CLASS(DataLayersPreset)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_LAYERS_PRESET_FIELDS_)

    DataLayersPreset() { preset_dataversion = paintDataVersion; }
};

// The root of a smart-mask preset document: a saved stack of mask actions; versioned like DataLayersPreset.
class DataSmartMask : public DataObjectBase
{
    QVX_DATA_CLASS(DataSmartMask)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_SMART_MASK_FIELDS_)

    DataSmartMask() { preset_dataversion = paintDataVersion; }
};

// The kinds of layer the program tells apart, and their default labels.
enum class LayerKind : std::int32_t
{
    Layer = 0, // a paint layer (its first action, if any, is not a fill)
    FillLayer = 1, // a paint layer whose first action is of class exactly DataActionFill
    Folder = 2, // a DataLayerGroup
    InstanceLayer = 3, // a DataLayerInstance
    Unknown = 4, // anything else
};

// The kind of a layer: by its exact class, and for a paint layer by the exact class of its first action.
LayerKind layerKind(const DataLayerBase& layer);

// "Layer", "Fill layer", "Folder", "Instance layer", "Unknown layer": source texts of the translation context
// "LayerKind".
const char* layerKindLabel(LayerKind kind);

} // namespace PaintData
} // namespace Qvx
