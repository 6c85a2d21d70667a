#pragma once

#include "data/src/DataObjectModel.h"

#include <cstdint>

namespace Qvx {
namespace ExportData {

// Where one channel of an exported map takes its values from. What the codes mean is the export engine's;
// `mapId` holds a QDataStream-written QVariant with the map's text identifier.
class DataExportChannel : public PaintData::DataContentBase
{
    QVX_DATA_CLASS(DataExportChannel)

    PaintData::EnumBase mapIdType { 0 };
    PaintData::ByteArray mapId;
    PaintData::EnumBase channelSrc { 0 };
};

} // namespace ExportData
} // namespace Qvx
