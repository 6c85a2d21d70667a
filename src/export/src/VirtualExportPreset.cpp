/*
 * Supplies the defaults for a preset that only builds maps: no limit on formats, and steps before
 * and after the export that do nothing and succeed, so a subclass overrides just what it needs.
 */
#include "export/src/VirtualExportPreset.h"

namespace Qvx {

VirtualExportPreset::VirtualExportPreset(const QUrl& url, const QString& name)
    : url_(url)
    , name_(name)
{
}

VirtualExportPreset::~VirtualExportPreset() = default;

QStringList VirtualExportPreset::supportedFormats() const
{
    return QStringList();
}

bool VirtualExportPreset::beforeExport(const QString&, const QList<Object>&, MemorySettings&)
{
    return true;
}

bool VirtualExportPreset::afterExport(const QString&, const QList<Object>&, MemorySettings&)
{
    return true;
}

} // namespace Qvx
