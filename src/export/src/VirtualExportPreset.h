#pragma once

#include "data/src/Object.h"
#include "export/src/ExportConfig.h"
#include "export/src/ExportMaps.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Qvx {

class MemorySettings;

// An export preset computed in code, named by an "export-preset-generator" URL: it builds the output maps of
// each material stack when asked, may restrict the file formats offered for it, and may run code before and
// after an export (the publishing presets write meshes and archives next to the textures there).
//
// Presets are created and called on the main thread; `createMaps` may run on its caller's thread.
class VirtualExportPreset
{
public:
    VirtualExportPreset(const QUrl& url, const QString& name);
    virtual ~VirtualExportPreset();
    VirtualExportPreset(const VirtualExportPreset&) = delete;
    VirtualExportPreset& operator=(const VirtualExportPreset&) = delete;

    const QUrl& url() const { return url_; }
    const QString& name() const { return name_; }

    // Replaces `maps` with the output maps of `stack` (a DataMaterialStack of the open document).
    virtual void createMaps(PresetOutputMaps& maps, const Object& stack, const ExportConfig& config) = 0;
    // Lower-case extensions the preset writes to; empty: any format.
    virtual QStringList supportedFormats() const;
    // Once per export job, before any map is computed; false ends the job without writing. `settings` is the
    // preset's own group of the project's export configuration, written back afterwards.
    virtual bool beforeExport(const QString& exportPath, const QList<Object>& stacks, MemorySettings& settings);
    // Once per export job, after every map was written; false makes the job fail (the maps stay).
    virtual bool afterExport(const QString& exportPath, const QList<Object>& stacks, MemorySettings& settings);
    // Older names of the two steps.
    bool prepareExport(const QString& exportPath, const QList<Object>& stacks, MemorySettings& settings)
    {
        return beforeExport(exportPath, stacks, settings);
    }
    bool finalizeExport(const QString& exportPath, const QList<Object>& stacks, MemorySettings& settings)
    {
        return afterExport(exportPath, stacks, settings);
    }

private:
    const QUrl url_;
    const QString name_;
};

} // namespace Qvx
