#pragma once

#include <QString>
#include <functional>

namespace Qvx {

// Where started exports are counted. The online services point it at their statistics at start-up; without a
// hook nothing is counted. GUI thread only.
using ExportTriggeredHook = std::function<void(const QString& presetName)>;
void setExportTriggeredHook(ExportTriggeredHook hook);
// `presetName`: a built-in or default-shelf preset's name, "Custom preset" for the others.
void reportExportTriggered(const QString& presetName);

} // namespace Qvx
