#pragma once

#include "log/src/Logger.h"

namespace Qvx::NetUtils {

// The network classes' logger. It reports nothing until the application installs its hook; with the hook a
// source "X" lands on the log channel "NetUtils/X". The hook is installed once at start-up, before any thread
// logs through it; after that any thread may log.
const Logger& netUtilsLogger();

// Forwards the logger's messages to the application log.
void installNetUtilsLogHook();

} // namespace Qvx::NetUtils
