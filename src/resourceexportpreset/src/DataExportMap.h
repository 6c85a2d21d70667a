#pragma once

#include "resourceexportpreset/src/DataExportChannel.h"

namespace Qvx {
namespace ExportData {

// One written image: its file-name pattern and the sources of its channels.
class DataExportMap : public PaintData::DataObjectBase
{
    QVX_DATA_CLASS(DataExportMap)

    PaintData::DataArray<DataExportChannel> channels;
    PaintData::ByteArray path;
};

} // namespace ExportData
} // namespace Qvx
