#pragma once

#include "log/src/LogManager.h"

namespace Qvx {
namespace ToolPresetLog {

// "Preset Tool": the tool preset kind and resource log their data errors here.
const LogChannel& channel();

} // namespace ToolPresetLog

// The same channel under the name the other log channel constants use.
extern const LogChannel& kPresetToolLog;
} // namespace Qvx
