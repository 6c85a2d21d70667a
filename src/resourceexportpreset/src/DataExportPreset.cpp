/*
 * Describes the preset, map and channel classes to the reflection layer, each with its base and
 * its fields, and enters them in the type registry, after which a data context can create them by
 * class name.
 */
#include "resourceexportpreset/src/DataExportPreset.h"

#include "data/src/DataReflection.h"
#include "data/src/DataTypeRegistry.h"

namespace Qvx {
namespace ExportData {

using namespace PaintData;

QVX_DATA_DESCRIPTOR(
    DataExportChannel, DataContentBase, QVX_DATA_FIELD(mapIdType) QVX_DATA_FIELD(mapId) QVX_DATA_FIELD(channelSrc))
QVX_DATA_DESCRIPTOR(DataExportMap, DataObjectBase, QVX_DATA_FIELD(channels) QVX_DATA_FIELD(path))
QVX_DATA_DESCRIPTOR(DataExportPreset, DataObjectBase, QVX_DATA_FIELD(maps))

void registerExportDataClasses()
{
    DataTypeRegistry::registerClass<DataExportPreset>();
    DataTypeRegistry::registerClass<DataExportMap>();
    DataTypeRegistry::registerClass<DataExportChannel>();
}

} // namespace ExportData
} // namespace Qvx
