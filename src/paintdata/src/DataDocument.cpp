#include "paintdata/src/DataDocument.h"

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"

namespace Qvx {
namespace PaintData {

QVX_PAINTDATA_DESCRIPTOR(DataDocument, DataObjectBase, QVX_DATA_DOCUMENT_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataUVTile, DataContentBase, QVX_DATA_UV_TILE_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataAdditionalMap, DataContentBase, QVX_DATA_ADDITIONAL_MAP_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataChannel, DataObjectBase, QVX_DATA_CHANNEL_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataMaterialStack, DataObjectBase, QVX_DATA_MATERIAL_STACK_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataMaterial, DataObjectBase, QVX_DATA_MATERIAL_FIELDS_)

} // namespace PaintData
} // namespace Qvx
