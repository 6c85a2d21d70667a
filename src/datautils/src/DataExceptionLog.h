#pragma once

// The one way the document utilities report a data-framework failure they absorb: one debug error line
// "[DBG ERROR][<channel>] <file> <line> <what>" naming the catch site. Only DataException is caught;
// anything else is a programming error and passes.

#include "data/src/DataException.h"
#include "log/src/LogManager.h"

#include <utility>

namespace Qvx {

// `file` may be a full path: only its file name is written.
void logCaughtDataException(const LogChannel& channel, const char* file, int line, const DataException& exception);

// The result of `read`, or `fallback` after logging when it raises a DataException.
template <typename T, typename Read>
T readOrDefault(const LogChannel& channel, const char* file, int line, T fallback, Read&& read)
{
    try {
        return std::forward<Read>(read)();
    } catch (const DataException& exception) {
        logCaughtDataException(channel, file, line, exception);
        return fallback;
    }
}

// Runs `action`; a DataException it raises is logged and absorbed. True when it ran through.
template <typename Action>
bool runLoggingFailure(const LogChannel& channel, const char* file, int line, Action&& action)
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const DataException& exception) {
        logCaughtDataException(channel, file, line, exception);
        return false;
    }
}

} // namespace Qvx

#define QVX_LOG_DATA_EXCEPTION(channel, exception) ::Qvx::logCaughtDataException(channel, __FILE__, __LINE__, exception)
// QVX_READ_OR(channel, fallback, expression): the expression's value, or the fallback after one logged line.
#define QVX_READ_OR(channel, fallback, ...)                                                                            \
    ::Qvx::readOrDefault(channel, __FILE__, __LINE__, fallback, [&]() { return __VA_ARGS__; })
#define QVX_RUN_LOGGED(channel, ...) ::Qvx::runLoggingFailure(channel, __FILE__, __LINE__, [&]() { __VA_ARGS__; })
