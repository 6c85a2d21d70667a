#pragma once

#include "log/src/Logger.h"

namespace Qvx::NetUtils {

// The network classes' logger: a source "X" lands on the log channel "NetUtils/X".
const Logger& netUtilsLogger();

} // namespace Qvx::NetUtils
