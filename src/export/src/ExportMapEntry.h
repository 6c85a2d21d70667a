#pragma once

#include "export/src/ExportMaps.h"

#include <QMetaType>

namespace Qvx {

// One output map of a maps export job with its own parameters, if any, and the job's list of them.
using ExportMapEntry = PresetOutputMap;
using ExportMapsDesc = PresetOutputMaps;

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::ExportMapsDesc)
