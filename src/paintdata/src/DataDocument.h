#pragma once

// The upper levels of the paint document: the document root, its texture sets (one per mesh material) with
// their UV tiles and mesh maps, and the material stacks of a texture set with their channels, layer stack and
// selection tree.

#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/PaintDataClassMacros.h"

namespace Qvx {
namespace PaintData {

class DataMaterial;
class DataMaterialStack;
class DataSelectionNode;
class DataStackLayers;

// clang-format off
#define QVX_DATA_DOCUMENT_FIELDS_(F) \
    F(DataPointerArray<DataMaterial>, materials, 0) \
    F(DataNormalMapSyscoord, normalMapSyscoord, 0) \
    F(DataTangentSpaceMode, tangentSpaceMode, 0) \
    F(bool, useUVTilesDefault, 0)
#define QVX_DATA_UV_TILE_FIELDS_(F) \
    F(bool, active, 0) \
    F(Int2, indices, 0) \
    F(bool, resolutionOverridden, 0) \
    F(Int2, resolutionLog2, 0) \
    F(ByteArray, label, 0)
#define QVX_DATA_ADDITIONAL_MAP_FIELDS_(F) \
    F(DataAdditionalMapUsage, usage, 0) \
    F(ByteArray, urlToBitmapRes, FieldFlag_ResourceUrl)
#define QVX_DATA_MATERIAL_FIELDS_(F) \
    F(std::uint64_t, sceneMaterialUID, 0) \
    F(ByteArray, sceneMaterialName, 0) \
    F(DataPointer<DataBitmap>, normalMapBitmap, 0) \
    F(Int2, resolutionLog2, 0) \
    F(DataPointerArray<DataMaterialStack>, stacks, 0) \
    F(DataArray<DataAdditionalMap>, additionalMaps, 0) \
    F(DataBlendingMode, additionalNormalMapBlending, 0) \
    F(DataBlendingMode, additionalAmbientOcclusionMapBlending, 0) \
    F(std::uint64_t, shaderId, 0) \
    F(ByteArray, description, 0) \
    F(DataPaddingMode, paddingMode, 0) \
    F(bool, useUVTiles, 0) \
    F(DataArray<DataUVTile>, uvTiles, 0)
#define QVX_DATA_MATERIAL_STACK_FIELDS_(F) \
    F(ByteArray, label, 0) \
    F(DataPointerArray<DataChannel>, channels, 0) \
    F(DataPointer<DataStackLayers>, stack, 0) \
    F(DataPointerArray<DataSelectionNode>, selections, 0)
#define QVX_DATA_CHANNEL_FIELDS_(F) \
    F(DataChannelType, type, 0) \
    F(ByteArray, userName, 0) \
    F(DataChannelFormat, format, 0)
// clang-format on

// The root of the painting data of a project.
class DataDocument : public DataObjectBase
{
    QVX_DATA_CLASS(DataDocument)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_DOCUMENT_FIELDS_)
};

// One UV tile of a texture set that works with UV tiles: its (u, v) position, and its own resolution when
// `resolutionOverridden` is set.
class DataUVTile : public DataContentBase
{
    QVX_DATA_CLASS(DataUVTile)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_UV_TILE_FIELDS_)
};

// The UDIM number of the tile at (u, v): 1001 + u + 10 v.
constexpr std::int32_t udimNumber(std::int32_t u, std::int32_t v)
{
    return 1001 + u + 10 * v;
}
inline std::int32_t udimNumber(const Int2& indices)
{
    return udimNumber(indices.x(), indices.y());
}

// One further mesh map of a texture set, at most one per usage.
class DataAdditionalMap : public DataContentBase
{
    QVX_DATA_CLASS(DataAdditionalMap)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ADDITIONAL_MAP_FIELDS_)
};

// One channel of a material stack: one channel-type bit, the name a user channel is given, its format.
class DataChannel : public DataObjectBase
{
    QVX_DATA_CLASS(DataChannel)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_CHANNEL_FIELDS_)
};

// One material stack of a texture set: an empty label for the single stack of an ordinary texture set, the
// stack name of a material-layering shader otherwise.
class DataMaterialStack : public DataObjectBase
{
    QVX_DATA_CLASS(DataMaterialStack)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_MATERIAL_STACK_FIELDS_)
};

// The first channel of the stack whose type has a bit in common with the mask; null when none has.
const DataChannel* findChannel(const DataMaterialStack& stack, std::uint32_t channelTypes);

// Whether that channel's format is a colour (RGB) format, and whether it is a floating-point one; false when
// no channel matches.
bool isColorChannel(const DataMaterialStack& stack, std::uint32_t channelTypes);
bool isFloatChannel(const DataMaterialStack& stack, std::uint32_t channelTypes);

// One texture set, bound to a mesh material by `sceneMaterialUID`; `resolutionLog2` holds base-2 logarithms
// (10, 10 is 1024 x 1024 pixels).
class DataMaterial : public DataObjectBase
{
    QVX_DATA_CLASS(DataMaterial)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_MATERIAL_FIELDS_)
};

} // namespace PaintData
} // namespace Qvx
