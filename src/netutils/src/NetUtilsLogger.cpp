/*
 * Keeps the single process-wide logger of the network classes, hands it out read-only and connects
 * it to the application log.
 */
#include "netutils/src/NetUtilsLogger.h"

#include "log/src/LoggerForwarding.h"

namespace Qvx::NetUtils {

namespace {
Logger& logger()
{
    static Logger instance;
    return instance;
}
} // namespace

const Logger& netUtilsLogger()
{
    return logger();
}

void installNetUtilsLogHook()
{
    logger().setCallback(loggerForwarder("NetUtils"));
}

} // namespace Qvx::NetUtils
