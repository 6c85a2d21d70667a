#pragma once

#include "data/src/Object.h"
#include "export/src/ExportConfig.h"
#include "export/src/ExportMapEntry.h"
#include "export/src/RenderRequest.h"

#include <QMap>
#include <QSet>
#include <QString>

namespace Qvx {

// What the output maps of one stack need rendered before anything can be written, and what they lack.
struct RequiredExportInputs
{
    QMap<RenderRequestKey, RenderRequest> requests;
    QSet<QString> warnings; // each distinct message once; translated, not logged here
    bool hasInputs = false; // at least one needed input is present in the stack
};

// Walks the maps once. A map's own parameters replace `jobParameters`. A map of 2 or 4 channels exported to a
// format without alpha is collected without its last channel: `mapForFormat` gives that same copy, which is
// what the writing step must resolve as well. Runs on the caller's thread; reads the document only.
RequiredExportInputs collectRequiredInputs(
    const ExportMapsDesc& maps, const ExportConfig& jobParameters, const Object& stack);

// The map as written in `parameters`' format: without its last channel when it has 2 or 4 channels and the
// format cannot store alpha.
ExportData::DataExportMap mapForFormat(const ExportData::DataExportMap& map, const ExportConfig& parameters);

// The parameters in force for one map.
inline const ExportConfig& effectiveParameters(const ExportMapEntry& entry, const ExportConfig& jobParameters)
{
    return entry.config ? *entry.config : jobParameters;
}

// Translated in the context the export's user messages share.
QString exportTr(const char* text);

} // namespace Qvx
