/*
 * Builds the "Preset Tool" log channel on first use and shares that one object.
 */
#include "toolpreset/src/ToolPresetLog.h"

namespace Qvx {
namespace ToolPresetLog {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Preset Tool");
    return name;
}

} // namespace ToolPresetLog

const LogChannel& kPresetToolLog = ToolPresetLog::channel();
} // namespace Qvx
