/*
 * Builds the channel on the first call and returns that one object afterwards.
 */
#include "smartmask/src/SmartMaskLog.h"

namespace Qvx {
namespace SmartMaskLog {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Smart Mask");
    return name;
}

} // namespace SmartMaskLog
} // namespace Qvx
