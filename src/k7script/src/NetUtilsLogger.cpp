#include "k7script/src/NetUtilsLogger.h"

#include "log/src/LoggerForwarding.h"

namespace Qvx::NetUtils {

const Logger& netUtilsLogger()
{
    static const Logger logger = [] {
        Logger made;
        made.setCallback(loggerForwarder("NetUtils"));
        return made;
    }();
    return logger;
}

} // namespace Qvx::NetUtils
