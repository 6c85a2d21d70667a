/*
 * Exports textures from the open project: through the modal dialog, as a whole document without a
 * dialog, as one map, or as a single render to a file or the clipboard. One process-wide object
 * holds the project's export configuration, which is made when a project opens and dropped when it
 * closes, and a table of virtual presets. The dialog works on that configuration, while document
 * exports fill a temporary one from their arguments and hand it to a stacks job. The single-map
 * calls build a map id and meet in exportSingleMap(), which runs a maps job. Rendering to a file
 * or the clipboard goes straight to the render service and finishes in a callback.
 */
#include "export/src/MapExporter.h"

#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/DocChannelsNormalNoAlphaVEP.h"
#include "export/src/DocChannelsNormalWithAlphaVEP.h"
#include "export/src/ExportConstants.h"
#include "export/src/ExportMapEntry.h"
#include "export/src/ExportPlaceholders.h"
#include "export/src/ExporterConfiguration.h"
#include "export/src/MapExportDialog.h"
#include "export/src/MapsExportJob.h"
#include "export/src/ObjectHelpers.h"
#include "export/src/StacksExportJob.h"
#include "export/src/Viewport2DExportPreset.h"
#include "export/src/VirtualExportPreset.h"
#include "image/src/QImageConversion.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectSettings.h"
#include "k7applicationstate/src/ResourceShaderFetcher.h"
#include "log/src/LogManager.h"
#include "renderservice/src/RenderService.h"
#include "resources/src/SurfaceExporter.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMutex>
#include <QSettings>
#include <map>

namespace Qvx {

namespace {

constexpr const char* kContext = "MapExporter";

// Stands in for QObject::tr in free functions, which have no class to supply a translation
// context.
QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// The first rendered surface of a request, or null (with the failure logged) when there is none.
const Surfaces::Surface* firstSurface(const RenderSurfaceList& surfaces)
{
    if (surfaces.empty() || !surfaces.front()) {
        logError(ExportChannel::MapExporter, tr("Map export failed (%1)").arg(tr("nothing was rendered")));
        return nullptr;
    }
    return surfaces.front().get();
}

// Shared by the read and the write in importShaderInstances(), so both use the same settings
// entry.
constexpr const char* kLastImportFolderKey = "map_exporter_shader_instances_dir";

} // namespace

struct MapExporter::Impl_
{
    // Null whenever no project is open; the accessors below then fall back to fixed values.
    std::unique_ptr<ExporterConfiguration> configuration;
    // Guards presetTable alone. It isn't recursive, so no method may call another that locks while
    // holding it.
    mutable QMutex mutex;
    std::map<QUrl, std::unique_ptr<VirtualExportPreset>> presetTable; // QUrl's order
    // True while showExportDialog() is running, to refuse a nested call.
    bool dialogOpen = false;
    // Not owned. Whoever sets it must clear it with null before destroying it.
    View2DRenderDelegate* view2DRenderDelegate = nullptr;
};

// Built on the first call, so the constructor's connections are made at that moment.
MapExporter* MapExporter::instance()
{
    static MapExporter service;
    return &service;
}

MapExporter::MapExporter()
    : impl_(std::make_unique<Impl_>())
{
    // These two presets need nothing from outside, so they are present from the start. The
    // viewport preset is absent here because it depends on a delegate; see
    // setView2DRenderDelegate().
    registerVirtualPreset(std::make_unique<DocChannelsNormalNoAlphaVEP>());
    registerVirtualPreset(std::make_unique<DocChannelsNormalWithAlphaVEP>());
    // Follows the core application that exists now and never makes one: a first preset lookup would otherwise
    // start the application's services (and its resources manager) for the rest of the process.
    if (K7CoreApplication_* core = K7CoreApplication_::existingInstance()) {
        connect(core, &K7CoreApplication_::projectOpened, this, &MapExporter::onProjectOpened);
        connect(core, &K7CoreApplication_::projectAboutToClose, this, &MapExporter::onProjectAboutToClose);
    }
}

MapExporter::~MapExporter() = default;

// Takes ownership. The first preset registered for a URL wins, and a null preset is ignored.
void MapExporter::registerVirtualPreset(std::unique_ptr<VirtualExportPreset> preset)
{
    if (!preset)
        return;
    QMutexLocker locker(&impl_->mutex);
    // Read before the move below, since arguments are evaluated in no fixed order and the pointer
    // could already be empty.
    const QUrl url = preset->url();
    impl_->presetTable.emplace(url, std::move(preset)); // a taken URL leaves `preset` to die here
}

void MapExporter::unregisterVirtualPreset(const QUrl& url)
{
    std::unique_ptr<VirtualExportPreset> removed; // destroyed outside the lock
    // Must stay declared after the removed preset: locals die in reverse order, so the lock is
    // released before the preset's destructor runs.
    QMutexLocker locker(&impl_->mutex);
    auto found = impl_->presetTable.find(url);
    if (found == impl_->presetTable.end())
        return;
    removed = std::move(found->second);
    impl_->presetTable.erase(found);
}

// Copies the table under the lock so that callers can iterate without it. The presets still belong
// to the table, so a pointer is good only until its URL is unregistered.
QMap<QUrl, VirtualExportPreset*> MapExporter::virtualPresets() const
{
    QMutexLocker locker(&impl_->mutex);
    QMap<QUrl, VirtualExportPreset*> snapshot;
    for (const auto& [url, preset] : impl_->presetTable)
        snapshot.insert(url, preset.get());
    return snapshot;
}

// Keeps the viewport preset in the table exactly while there is a delegate. Going from null to a
// delegate adds it, going back to null removes it, and swapping one delegate for another leaves
// the table alone. The lookup has released the mutex by the time either call below takes it again.
void MapExporter::setView2DRenderDelegate(View2DRenderDelegate* delegate)
{
    impl_->view2DRenderDelegate = delegate;
    const bool registered = virtualPresets().contains(viewport2DExportPresetUrl());
    if (!registered && delegate)
        registerVirtualPreset(createViewport2DExportPreset());
    else if (registered && !delegate)
        unregisterVirtualPreset(viewport2DExportPresetUrl());
}

View2DRenderDelegate* MapExporter::view2DRenderDelegate() const
{
    return impl_->view2DRenderDelegate;
}

QStringList MapExporter::virtualMapIdentifiers() const
{
    QStringList names;
    // Lower-cased before the sort, because the string sort is case-sensitive and would otherwise
    // put capitals first.
    for (const ConvertedMapDesc& desc : convertedMaps())
        names << QString::fromLatin1(desc.id).toLower();
    names.sort();
    return names;
}

// The object is replaced on each project opening and destroyed on closing, so callers should ask
// again instead of keeping the pointer.
ExporterConfiguration* MapExporter::configuration() const
{
    return impl_->configuration.get();
}

void MapExporter::onProjectOpened()
{
    K7CoreApplication_* core = K7CoreApplication_::instance();
    impl_->configuration.reset(); // unregisters from its project first
    // Assigning without the reset above would build the new configuration before destroying the
    // old one, and the old one's unregistering would then come last.
    impl_->configuration = std::make_unique<ExporterConfiguration>(core->project());
    const ProjectSettings* settings = core->projectSettings();
    // Without an export URL in the project settings, the configuration keeps the path it was built
    // with.
    if (!settings || !settings->exportUrl)
        return;
    const QUrl& url = *settings->exportUrl;
    // Only a local file URL can become a folder path. Any other one is logged and leaves the path
    // unchanged.
    if (url.isValid() && url.isLocalFile())
        impl_->configuration->setExportPath(url.toLocalFile());
    else
        logWarning(ExportChannel::MapExporter, tr("%1 isn't a valid export url").arg(url.toString()));
}

void MapExporter::onProjectAboutToClose()
{
    impl_->configuration.reset(); // its destructor unregisters it from the project
}

// With no project open, this and the getters below return a default, and the setters drop their
// value.
QString MapExporter::exportPath() const
{
    return impl_->configuration ? impl_->configuration->exportPath() : QString();
}

QString MapExporter::projectExportPreset() const
{
    return impl_->configuration ? impl_->configuration->presetUrl().toString() : QString();
}

void MapExporter::setProjectExportPreset(const QString& url)
{
    // Tolerant parsing mends small slips in the text, for example a lone percent sign, which
    // becomes %25.
    if (impl_->configuration)
        impl_->configuration->setPresetUrl(QUrl(url, QUrl::TolerantMode));
}

QString MapExporter::fileFormat() const
{
    return impl_->configuration ? impl_->configuration->fileFormat() : QString();
}

void MapExporter::setFileFormat(const QString& format)
{
    if (impl_->configuration)
        impl_->configuration->setFileFormat(format);
}

uint32_t MapExporter::bitDepth() const
{
    // The fallback 1 is the "8 bits" entry of the dialog's bit depth choices.
    return impl_->configuration ? impl_->configuration->bitDepth() : 1;
}

void MapExporter::setBitDepth(uint32_t bitDepth)
{
    if (impl_->configuration)
        impl_->configuration->setBitDepth(bitDepth);
}

uint32_t MapExporter::padding() const
{
    return impl_->configuration ? impl_->configuration->padding() : 4;
}

void MapExporter::setPadding(uint32_t padding)
{
    if (impl_->configuration)
        impl_->configuration->setPadding(padding);
}

uint32_t MapExporter::dilation() const
{
    return impl_->configuration ? impl_->configuration->dilation() : 16;
}

void MapExporter::setDilation(uint32_t dilation)
{
    if (impl_->configuration)
        impl_->configuration->setDilation(dilation);
}

bool MapExporter::exportShaderParams() const
{
    return impl_->configuration ? impl_->configuration->exportShaderParams() : false;
}

void MapExporter::setExportShaderParams(bool exportShaderParams)
{
    if (impl_->configuration)
        impl_->configuration->setExportShaderParams(exportShaderParams);
}

// Returns true only when the dialog was accepted. False covers a cancel as well as a refusal to
// open: no project, no shader fetcher, or a dialog already showing. The last can happen because
// exec() runs its own event loop, which may deliver a second request.
bool MapExporter::showExportDialog(QWidget* parent, const ExportOptions& options, const QString& fileFormat)
{
    if (!impl_->configuration || !K7AppState::instance()->resourceShaderFetcher() || impl_->dialogOpen)
        return false;
    impl_->dialogOpen = true;
    // Clears the flag on whichever path leaves the function. Being declared before the dialog, it
    // does so after the dialog is destroyed.
    struct ClearOnReturn
    {
        bool& flag;
        ~ClearOnReturn() { flag = false; }
    } clear { impl_->dialogOpen };
    // These overrides go in before the dialog is constructed on the configuration. They are
    // written to the project's configuration itself, so a cancel doesn't undo them. Empty values
    // keep the current choice.
    if (!fileFormat.isEmpty())
        impl_->configuration->setFileFormat(fileFormat);
    if (!options.exportPath.isEmpty())
        impl_->configuration->setExportPath(options.exportPath);
    if (!options.presetUrl.isEmpty())
        impl_->configuration->setPresetUrl(QUrl(options.presetUrl, QUrl::TolerantMode));
    // The dialog keeps a pointer to this without owning it, so it must be declared first to
    // outlive it.
    ExportContext host { impl_->view2DRenderDelegate, K7AppState::instance()->resourceShaderFetcher() };
    MapExportDialog dialog(parent, impl_->configuration.get(), &host);
    connect(&dialog, &MapExportDialog::exportAboutToStart, this, &MapExporter::exportAboutToStart);
    connect(&dialog, &MapExportDialog::exportFinished, this, &MapExporter::exportFinished);
    return dialog.exec() == QDialog::Accepted;
}

QMap<Object, ExportedMaps> MapExporter::exportDocumentMaps(
    const ExportOptions& options, const ExportConfig& config, const QList<Object>& stacks, int* status)
{
    return runDocumentExport(false, options, config, stacks, status);
}

QMap<Object, ExportedMaps> MapExporter::dryRunExportDocumentMaps(
    const ExportOptions& options, const ExportConfig& config, const QList<Object>& stacks)
{
    return runDocumentExport(true, options, config, stacks, nullptr);
}

// Shared body of the real and the dry run. The dry run returns the job's expected exports and
// never starts it. The stacks come by value because an empty list is filled in here.
QMap<Object, ExportedMaps> MapExporter::runDocumentExport(
    bool dryRun, const ExportOptions& options, const ExportConfig& config, QList<Object> stacks, int* status)
{
    // Set first, so a return before the job runs reports 0.
    if (status)
        *status = 0;
    // An empty list means the whole document: the stacks of each material in use.
    if (stacks.isEmpty())
        for (const Object& material : DocumentPresenter(K7AppState::instance()->document()).usedMaterials())
            stacks += MaterialPresenter(material).stacks();
    ExportPlaceholders placeholders;
    // Having no project behind it, this configuration leaves the project's own export choices
    // untouched.
    ExporterConfiguration settings(nullptr); // never saved
    settings.setExportPath(options.exportPath);
    settings.setFileFormat(config.fileFormat);
    settings.setPresetUrl(QUrl(options.presetUrl, QUrl::TolerantMode));
    settings.setBitDepth(config.bitDepth);
    settings.setPadding(config.padding);
    settings.setDilation(config.dilation);
    settings.setDithering(config.dithering);
    settings.setExportShaderParams(options.exportShaderParams);
    for (const Object& stack : stacks) {
        // Each stack gets the requested resolution under its display name, joined with "_". The
        // requested padding and dilation went into the common settings above; the values here are
        // fixed.
        ExporterConfiguration::TextureSetSettings textureSet;
        textureSet.resolutionLog2 = config.resolutionLog2;
        textureSet.padding = 4;
        textureSet.dilation = 0;
        settings.setTextureSetSettings(MaterialStackPresenter(stack).displayName(QStringLiteral("_")), textureSet);
    }
    ExportContext host { impl_->view2DRenderDelegate, K7AppState::instance()->resourceShaderFetcher() };
    if (!host.shaderFetcher)
        return {};
    StacksExportJob job(&settings, host, &placeholders, stacks);
    if (dryRun)
        return job.expectedExports();
    job.start();
    const StacksExportJob::Results results = job.results();
    if (status)
        *status = results.status;
    return results.maps;
}

// Returns the job's status, of which the wrappers below count only 1 as success. A null stack is
// logged and gives 3 without starting a job, so the wrappers can pass one on instead of checking.
int MapExporter::exportSingleMap(
    const MapID& id, const QString& filePath, const Object& stack, const ExportConfig& config)
{
    if (stack.isNull()) {
        logError(ExportChannel::MapExporter, tr("Map export failed (%1)").arg(tr("no material stack")));
        return 3;
    }
    const QFileInfo file(filePath);
    // The path supplies only the folder and the base name, cut at the last dot: /out/wood.v2.png
    // gives folder /out and name wood.v2. Its extension isn't passed on, so the format has to be
    // set in the config.
    const ExportMapsDesc maps { { makeExportMap(id, file.completeBaseName(), config.keepAlpha, stack), std::nullopt } };
    MapsExportJob job(impl_->view2DRenderDelegate, maps, file.absolutePath(), stack, config);
    job.start();
    return job.results().status;
}

bool MapExporter::exportChannelMap(
    int channelType, const QString& filePath, const Object& stack, const ExportConfig& config)
{
    return exportSingleMap(MapID(MapIdType::DocumentChannel, unsigned(channelType)), filePath, stack, config) == 1;
}

bool MapExporter::exportMeshMap(int usage, const QString& filePath, const Object& material, const ExportConfig& config)
{
    // A null material becomes a null stack, which exportSingleMap() reports as a failure.
    const Object stack = material.isNull() ? Object() : MaterialPresenter(material).usedStack();
    return exportSingleMap(MapID(MapIdType::MeshMap, unsigned(usage)), filePath, stack, config) == 1;
}

bool MapExporter::exportVirtualMap(
    const QString& name, const QString& filePath, const Object& stack, const ExportConfig& config)
{
    return exportSingleMap(MapID(name), filePath, stack, config) == 1;
}

bool MapExporter::exportObjectChannel(
    int channelType, const Object& object, const QString& filePath, const ExportConfig& config)
{
    const Object stack = object.isNull() ? Object() : findMaterialStack(object, false);
    // The uid is read only from a non-null object. The 0 used otherwise never reaches a job,
    // because the stack is null too.
    const MapID id(MapID::ObjectChannel { qint64(object.isNull() ? 0 : object.uid()), qint32(channelType) });
    return exportSingleMap(id, filePath, stack, config) == 1;
}

// The result is what render() returns for the request. Whether the file was written is known only
// in the callback, which logs it.
bool MapExporter::save(const RenderDesc& desc, const QString& filePath)
{
    // The path is captured by value, so the callback doesn't depend on the caller's string still
    // existing.
    SurfaceRenderCallback callback = [filePath](const RenderDescList&, const RenderSurfaceList& surfaces) {
        const Surfaces::Surface* surface = firstSurface(surfaces);
        if (!surface)
            return;
        SurfaceExporter exporter;
        if (exporter.exportToUrl(QUrl::fromLocalFile(filePath), *surface))
            logInfo(ExportChannel::MapExporter, tr("Map export successful"));
        else
            logError(ExportChannel::MapExporter, tr("Map export failed (%1)").arg(exporter.errorString()));
    };
    return RenderService::instance().render(RenderDescList { desc }, callback);
}

bool MapExporter::copyToClipboard(const RenderDesc& desc)
{
    SurfaceRenderCallback callback = [](const RenderDescList&, const RenderSurfaceList& surfaces) {
        const Surfaces::Surface* surface = firstSurface(surfaces);
        if (!surface)
            return;
        QGuiApplication::clipboard()->setImage(Image::toQImage(*surface));
        logInfo(ExportChannel::MapExporter, tr("Map successfully exported to clipboard"));
    };
    return RenderService::instance().render(RenderDescList { desc }, callback);
}

void MapExporter::importShaderInstances()
{
    QSettings settings;
    const QString path
        = QFileDialog::getOpenFileName(nullptr, QCoreApplication::translate("QObject", "Import shaders instances file"),
            settings.value(QLatin1String(kLastImportFolderKey)).toString(), QStringLiteral("JSON (*.json)"));
    // A cancelled file dialog returns an empty path and leaves the remembered folder as it was.
    if (path.isEmpty())
        return;
    settings.setValue(QLatin1String(kLastImportFolderKey), QFileInfo(path).absolutePath());
    importShaderInstancesFrom(path);
}

// Does nothing, and reports nothing, when there is no shader fetcher or the file can't be opened.
void MapExporter::importShaderInstancesFrom(const QString& filePath)
{
    ResourceShaderFetcher* fetcher = K7AppState::instance()->resourceShaderFetcher();
    QFile file(filePath);
    if (!fetcher || !file.open(QIODevice::ReadOnly))
        return;
    fetcher->importInstances(QJsonDocument::fromJson(file.readAll()).toVariant());
}

} // namespace Qvx
