/*
 * Gives the layers preset code one shared log channel, built on first use.
 */
#include "resourcelayerspreset/src/LayersPresetLog.h"

namespace Qvx {
namespace LayersPresetLog {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Layers Preset");
    return name;
}

} // namespace LayersPresetLog
} // namespace Qvx
