/*
 * Turns messages of std::string-based libraries into log manager messages. A callback made by one
 * of the two factories calls its forwarder, which maps the library's severity to the manager's and
 * passes on to logStdMessage(). That function builds the channel, converts the text and picks the
 * free function or debug stream for the severity.
 */
#include "log/src/LoggerForwarding.h"

#include <cstring>

namespace Qvx {

namespace {
// Texts from libraries are UTF-8 and end at their first NUL, as C strings would.
QString fromUtf8UpToNul(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), static_cast<int>(std::strlen(text.c_str())));
}
} // namespace

void logStdMessage(
    const std::string& module, LogSeverity severity, const std::string& source, const std::string& message)
{
    // Module "Baking" with source "Mesh" gives "Baking/Mesh"; with an empty source it gives
    // "Baking", without a stray slash.
    std::string channelText;
    if (source.empty())
        channelText = module;
    else if (module.empty())
        channelText = source;
    else
        channelText = module + "/" + source;
    const LogChannel channel = fromUtf8UpToNul(channelText);

    switch (severity) {
    case LogSeverity::Info:
        logInfo(channel, fromUtf8UpToNul(message));
        break;
    case LogSeverity::Warning:
        logWarning(channel, fromUtf8UpToNul(message));
        break;
    case LogSeverity::Error:
        logError(channel, fromUtf8UpToNul(message));
        break;
    case LogSeverity::DebugInfo:
        // The temporary stream dies at the end of the statement, which sends the message. Passing
        // a C string keeps QDebug from quoting the text, as it would a QString, and ends it at the
        // first NUL.
        logDebugInfo(channel) << message.c_str();
        break;
    case LogSeverity::DebugWarning:
        logDebugWarning(channel) << message.c_str();
        break;
    case LogSeverity::DebugError:
        logDebugError(channel) << message.c_str();
        break;
    }
}

namespace {
LogSeverity mapLibrarySeverity(Logger::LogSeverity severity, bool asDebug)
{
    if (severity == Logger::Warning)
        return asDebug ? LogSeverity::DebugWarning : LogSeverity::Warning;
    if (severity == Logger::Error)
        return asDebug ? LogSeverity::DebugError : LogSeverity::Error;
    // Info lands here whatever `asDebug` says, as would a value outside the enumeration.
    return LogSeverity::DebugInfo;
}
} // namespace

void forwardLoggerMessage(
    const std::string& module, Logger::LogSeverity severity, const std::string& source, const std::string& message)
{
    logStdMessage(module, mapLibrarySeverity(severity, false), source, message);
}

void forwardLoggerMessageAsDebug(
    const std::string& module, Logger::LogSeverity severity, const std::string& source, const std::string& message)
{
    logStdMessage(module, mapLibrarySeverity(severity, true), source, message);
}

Logger::Callback loggerForwarder(const std::string& module)
{
    // The module is captured by value, because the callback outlives the reference passed in.
    return [module](Logger::LogSeverity severity, std::string source, std::string message) {
        forwardLoggerMessage(module, severity, source, message);
    };
}

Logger::Callback loggerForwarderAsDebug(const std::string& module)
{
    return [module](Logger::LogSeverity severity, std::string source, std::string message) {
        forwardLoggerMessageAsDebug(module, severity, source, message);
    };
}

} // namespace Qvx
