/*
 * Opens streams whose sink passes the text to the callback with a fixed severity and source.
 */
#include "log/src/Logger.h"

namespace Qvx {

void Logger::setCallback(const Callback& callback)
{
    callback_ = callback;
}

StreamLogger Logger::stream(LogSeverity severity, const std::string& source) const
{
    if (!callback_)
        return StreamLogger([](std::string) {});
    // The sink holds copies, so it does not depend on this logger.
    return StreamLogger([callback = callback_, severity, source](
                            std::string message) { callback(severity, source, std::move(message)); });
}

} // namespace Qvx
