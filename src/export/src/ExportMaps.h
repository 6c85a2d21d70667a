#pragma once

#include "data/src/Object.h"
#include "export/src/ExportConfig.h"
#include "export/src/MapID.h"
#include "resourceexportpreset/src/DataExportMap.h"

#include <QList>
#include <QString>
#include <optional>

namespace Qvx {

// An exported channel that takes component `source` of the map `mapId`.
ExportData::DataExportChannel makeExportChannel(const MapID& mapId, ChannelSource::Value source);

// The output map of one whole source map: one grey channel when the source is single-channel for `stack`,
// else red, green and blue; then alpha when `keepAlpha`, unless the source is a channel of type 0. No uid.
ExportData::DataExportMap makeExportMap(
    const MapID& mapId, const QString& pattern, bool keepAlpha, const Object& stack);

// One output map computed in code, with the settings that replace the stack's for it alone, if any.
struct PresetOutputMap
{
    ExportData::DataExportMap map;
    std::optional<ExportConfig> config;
};
using PresetOutputMaps = QList<PresetOutputMap>;

} // namespace Qvx
