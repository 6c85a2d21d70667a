#pragma once

#include <QMap>
#include <QString>
#include <QUrl>
#include <memory>

namespace Qvx {

class VirtualExportPreset;

// The map-exporter service of the application: for now the table of export presets computed in code, which
// it fills with the two document-channel presets when first used. Start-up registers the publishing presets;
// the 2D view's preset comes and goes with its view.
//
// Threads: the table is changed on the main thread; `virtualPresets` snapshots may be taken on any thread (a
// mutex guards the table). A snapshot's pointers stay valid until their preset is unregistered.
class MapExporter
{
public:
    // The options of a scripted export of the document.
    struct ExportOptions
    {
        QString exportPath; // the export folder
        QString presetUrl; // the export preset's URL, parsed tolerantly
        bool exportShaderParams = false; // also write the shader-instance parameters file
    };

    // Created on first use; lives until the process ends.
    static MapExporter* instance();

    MapExporter();
    ~MapExporter();
    MapExporter(const MapExporter&) = delete;
    MapExporter& operator=(const MapExporter&) = delete;

    // Takes the preset; when its URL is taken already the new one is destroyed and the first one stays.
    void registerVirtualPreset(std::unique_ptr<VirtualExportPreset> preset);
    // Removes and destroys the preset of `url`, if any.
    void unregisterVirtualPreset(const QUrl& url);
    // The presets by URL, not owned.
    QMap<QUrl, VirtualExportPreset*> virtualPresets() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
