#pragma once

#include "resourceexportpreset/src/DataExportMap.h"

namespace Qvx {
namespace ExportData {

// The root of a user export preset: the maps an export writes.
class DataExportPreset : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(DataExportPreset)

    PaintData::DataPointerArray<DataExportMap> maps;
};

// Enters the three classes in the type registry (preset, map, channel), each only when missing; start-up
// calls it once, calling again changes nothing.
void registerExportDataClasses();

} // namespace ExportData
} // namespace Qvx
