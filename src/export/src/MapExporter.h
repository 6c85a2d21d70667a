#pragma once

#include "data/src/Object.h"
#include "export/src/ExportConfig.h"
#include "export/src/MapID.h"
#include "export/src/StacksExportJob.h"
#include "renderservice/src/RenderCallbacks.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QWidget;

namespace Qvx {

class ExporterConfiguration;
class ResourceShaderFetcher;
class View2DRenderDelegate;
class VirtualExportPreset;

// The map-exporter service of the application: the export configuration of the open project, the table of
// export presets computed in code (filled with the two document-channel presets when first used; start-up
// registers the publishing presets; the 2D view's preset comes and goes with its render delegate), the
// project's export options for scripts, and the writing of one rendered map to a file or the clipboard.
//
// Threads: everything but the table runs on the main thread; `virtualPresets` snapshots may be taken on any
// thread (a mutex guards the table). A snapshot's pointers stay valid until their preset is unregistered.
class MapExporter : public QObject
{
    Q_OBJECT

public:
    // The options of a scripted export of the document.
    struct ExportOptions
    {
        QString exportPath; // the export folder
        QString presetUrl; // the export preset's URL, parsed tolerantly
        bool exportShaderParams = false; // also write the shader-instance parameters file
    };

    // Created on first use; lives until the process ends. It hears the projects of the core application that
    // exists when it is made (start-up makes that one first).
    static MapExporter* instance();

    MapExporter();
    ~MapExporter() override;
    MapExporter(const MapExporter&) = delete;
    MapExporter& operator=(const MapExporter&) = delete;

    // Takes the preset; when its URL is taken already the new one is destroyed and the first one stays.
    void registerVirtualPreset(std::unique_ptr<VirtualExportPreset> preset);
    // Removes and destroys the preset of `url`, if any.
    void unregisterVirtualPreset(const QUrl& url);
    // The presets by URL, not owned.
    QMap<QUrl, VirtualExportPreset*> virtualPresets() const;

    // Registers the 2D view's preset while a delegate is set; null removes it. Not owned.
    void setView2DRenderDelegate(View2DRenderDelegate* delegate);
    View2DRenderDelegate* view2DRenderDelegate() const;
    // The names of the converted maps, lower case, sorted.
    QStringList virtualMapIdentifiers() const;

    // The open project's export configuration; null while no project is open.
    ExporterConfiguration* configuration() const;

    // The open project's export options; their defaults while no project is open, where setters do nothing.
    QString exportPath() const;
    QString projectExportPreset() const;
    void setProjectExportPreset(const QString& url);
    QString fileFormat() const;
    void setFileFormat(const QString& format);
    uint32_t bitDepth() const;
    void setBitDepth(uint32_t bitDepth);
    uint32_t padding() const;
    void setPadding(uint32_t padding);
    uint32_t dilation() const;
    void setDilation(uint32_t dilation);
    bool exportShaderParams() const;
    void setExportShaderParams(bool exportShaderParams);

    // The export dialog, modal. False without a project, without a shader fetcher or while one is open;
    // otherwise the non-empty options are stored in the project's configuration first, and the answer is
    // whether the dialog ended with a finished export (success or warnings).
    bool showExportDialog(QWidget* parent, const ExportOptions& options, const QString& fileFormat);

    // Exports the maps of `stacks` (none given: every stack of every used texture set of the document) with a
    // temporary configuration made from the options and `config`, waiting for the end; the written files per
    // stack (a map without a file has an empty path). `status`, when given, gets the job's status (1 ok,
    // 2 warnings, 3 error, also when only some maps were written, 4 canceled; 0 without a shader fetcher).
    // Empty without a shader fetcher.
    QMap<Object, ExportedMaps> exportDocumentMaps(const ExportOptions& options, const ExportConfig& config,
        const QList<Object>& stacks = {}, int* status = nullptr);
    // The files such an export would write, per stack; nothing is rendered or written.
    QMap<Object, ExportedMaps> dryRunExportDocumentMaps(
        const ExportOptions& options, const ExportConfig& config, const QList<Object>& stacks = {});

    // Single maps for scripts, written by a maps export job into the path's folder under its complete base
    // name, the configuration's file format deciding format and extension; true when the job ends with 1.
    // The document channel of `channelType` of `stack`:
    bool exportChannelMap(int channelType, const QString& filePath, const Object& stack, const ExportConfig& config);
    // The mesh map of `usage` of the texture set `material`, through its first used stack:
    bool exportMeshMap(int usage, const QString& filePath, const Object& material, const ExportConfig& config);
    // A converted or virtual map by name:
    bool exportVirtualMap(
        const QString& name, const QString& filePath, const Object& stack, const ExportConfig& config);
    // One object's channel (a layer or a mask), through its nearest material stack:
    bool exportObjectChannel(
        int channelType, const Object& object, const QString& filePath, const ExportConfig& config);

    // Renders `desc` and writes the result to `filePath` (format from the suffix); false when the render
    // service refused the request. A failed write is only logged.
    Q_INVOKABLE bool save(const Qvx::RenderDesc& desc, const QString& filePath);
    // Renders `desc` and puts the result on the clipboard; false when the render service refused the request.
    bool copyToClipboard(const RenderDesc& desc);

    // Asks for a shader-instances file and hands its content to the shader fetcher's import.
    static void importShaderInstances();
    // The import of one file: an unreadable file is ignored, invalid JSON hands over an empty variant, nothing
    // happens without a registered fetcher.
    static void importShaderInstancesFrom(const QString& filePath);

signals:
    void exportAboutToStart(QMap<Object, ExportedMaps> maps);
    void exportFinished(int status, QMap<Object, ExportedMaps> maps);

private slots:
    void onProjectOpened();
    void onProjectAboutToClose();

private:
    QMap<Object, ExportedMaps> runDocumentExport(
        bool dryRun, const ExportOptions& options, const ExportConfig& config, QList<Object> stacks, int* status);
    int exportSingleMap(const MapID& id, const QString& filePath, const Object& stack, const ExportConfig& config);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
