/*
 * Writes the log line for an absorbed data failure, cutting the path after its last slash.
 */
#include "datautils/src/DataExceptionLog.h"

#include <cstring>

namespace Qvx {

void logCaughtDataException(const LogChannel& channel, const char* file, int line, const DataException& exception)
{
    const char* name = file ? std::strrchr(file, '/') : nullptr;
    logDebugError(channel) << (name ? name + 1 : (file ? file : "")) << line << exception.what();
}

} // namespace Qvx
