#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace Qvx {

// `qvx_.mapExporter`, behind `qvx.mapexport`: renders maps of the open project to image files (a data path, a
// stack channel, a converted map, a mesh map), runs preset exports or computes their file names, opens the
// export dialog, reads and changes the project's export preset and options, and answers the vocabularies of
// channels, converted maps and mesh maps. A failure is the error text returned in place of the result; the
// wrapper turns it into an `ExportError`. Every call runs to its end before it returns; the work is the
// process-wide MapExporter's.
//
// Main thread only, where plug-in scripts run.
class JsMapExporter : public QObject
{
    Q_OBJECT

public:
    explicit JsMapExporter(QObject* parent = nullptr);
    ~JsMapExporter() override;

    Q_INVOKABLE QJSValue showExportDialog(const QString& path, const QString& format, const QString& presetName);
    Q_INVOKABLE QVariant textureSetResolution(const QString& materialName);
    Q_INVOKABLE QJSValue saveSync(const QJSValue& dataPathValue, const QString& filePath, const QJSValue& mapInfo);
    Q_INVOKABLE QJSValue saveSyncChannelMap(
        const QStringList& stackPath, const QString& channelId, const QString& filePath, const QJSValue& mapInfo);
    Q_INVOKABLE QJSValue saveSyncVirtualMap(
        const QStringList& stackPath, const QString& virtualMapId, const QString& filePath, const QJSValue& mapInfo);
    Q_INVOKABLE QJSValue saveSyncMeshMap(
        const QString& materialName, const QString& meshMapId, const QString& filePath, const QJSValue& mapInfo);
    Q_INVOKABLE QVariant dryRunExportDocumentMaps(
        const QString& preset, const QString& path, const QString& format, const QVariantList& stackPaths);
    Q_INVOKABLE QVariant exportDocumentMaps(const QString& preset, const QString& path, const QString& format,
        const QJSValue& mapInfo, const QVariantList& stackPaths, bool exportShaderParams);
    Q_INVOKABLE QVariant documentStructure();
    Q_INVOKABLE QVariant layerBlendingModes(const QJSValue& dataPathValue);
    Q_INVOKABLE QVariant channelFormat(const QStringList& stackPath, const QString& channelId);
    Q_INVOKABLE QJSValue exportPath();
    Q_INVOKABLE QVariant channelIdentifiers(const QStringList& stackPath);
    Q_INVOKABLE QVariantList virtualMapIdentifiers();
    Q_INVOKABLE QVariant meshMapIdentifiers(const QString& materialName);
    Q_INVOKABLE QVariant setProjectExportPreset(const QString& presetName);
    Q_INVOKABLE QVariant getProjectExportPreset();
    Q_INVOKABLE QVariant setProjectExportOptions(const QJSValue& options);
    Q_INVOKABLE QVariant getProjectExportOptions();

private:
    QVariant runDocumentExport(bool dryRun, const QString& preset, const QString& path, const QString& format,
        const QJSValue& mapInfo, const QVariantList& stackPaths, bool exportShaderParams);
};

} // namespace Qvx
