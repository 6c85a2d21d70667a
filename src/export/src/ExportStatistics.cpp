/*
 * Holds one process-wide hook and calls it directly on the reporting thread; reports made before
 * one is installed are dropped.
 */
#include "export/src/ExportStatistics.h"

namespace Qvx {

namespace {

ExportTriggeredHook& hook()
{
    static ExportTriggeredHook installed;
    return installed;
}

} // namespace

void setExportTriggeredHook(ExportTriggeredHook installed)
{
    hook() = std::move(installed);
}

void reportExportTriggered(const QString& presetName)
{
    if (hook())
        hook()(presetName);
}

} // namespace Qvx
