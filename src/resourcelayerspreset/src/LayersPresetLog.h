#pragma once

#include "log/src/LogManager.h"

namespace Qvx {
namespace LayersPresetLog {

// "Layers Preset": the smart material kind and resource log their data errors here.
const LogChannel& channel();

} // namespace LayersPresetLog
} // namespace Qvx
