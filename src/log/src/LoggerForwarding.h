#pragma once

#include "log/src/LogManager.h"
#include "log/src/Logger.h"

#include <string>

namespace Qvx {

// Bridges of library loggers into the log manager. The channel is "module/source", or whichever of the
// two is not empty. Info/Warning/Error go to logInfo/logWarning/logError; the Debug* severities go
// through the debug streams (so they arrive on channel "Qt" with their bracketed prefix).
void logStdMessage(
    const std::string& module, LogSeverity severity, const std::string& source, const std::string& message);

// Library Info becomes DebugInfo; Warning and Error stay.
void forwardLoggerMessage(
    const std::string& module, Logger::LogSeverity severity, const std::string& source, const std::string& message);
// Everything becomes its debug counterpart.
void forwardLoggerMessageAsDebug(
    const std::string& module, Logger::LogSeverity severity, const std::string& source, const std::string& message);

// Callbacks to install on a library's logger: they fix the module ("Baking", "NetUtils", ...) and pick
// the forwarder, so `logger.setCallback(loggerForwarder("Baking"))` is all start-up has to do.
Logger::Callback loggerForwarder(const std::string& module);
Logger::Callback loggerForwarderAsDebug(const std::string& module);

} // namespace Qvx
