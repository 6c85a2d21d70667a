/*
 * Stores the export options in one key-value store that is loaded from the project archive at
 * construction and written back on save. The getters supply a default for a missing key, so a new
 * project and a configuration without project work from an almost empty store. Entries with an
 * older version stamp are converted right after loading, before a getter can read them. Saving
 * writes the entry together with a copy of the chosen preset; the modified state is cleared
 * separately, by markSaved.
 */
#include "export/src/ExporterConfiguration.h"

#include "archive/src/AbstractArchive.h"
#include "export/src/DocChannelsNormalNoAlphaVEP.h"
#include "export/src/ExportConstants.h"
#include "export/src/PresetLookup.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "log/src/LogManager.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourceSaveOptions.h"
#include "utils/src/FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Qvx {

namespace {

const QString kVersion = QStringLiteral("version");
const QString kExportPath = QStringLiteral("export_path");
const QString kExtension = QStringLiteral("export_extension");
const QString kBitDepth = QStringLiteral("export_bitdepth");
const QString kPadding = QStringLiteral("export_padding");
const QString kDilation = QStringLiteral("export_dilationsize");
const QString kDithering = QStringLiteral("export_dithering");
const QString kShaderParams = QStringLiteral("export_shader_params");
const QString kPresetUrl = QStringLiteral("presetUrl");
constexpr uint32_t kCurrentVersion = 2;

// Builds keys such as "Body/override_padding". One arg call fills in both parts, so a texture set
// name that contains "%2" stays as it is.
QString textureSetKey(const QString& name, const char* key)
{
    return QStringLiteral("%1/%2").arg(name, QLatin1String(key));
}

QString presetGroup(const QString& presetUrl)
{
    return QStringLiteral("presets/") + presetUrl;
}

} // namespace

const QString& ExporterConfiguration::entryName()
{
    static const QString name = QStringLiteral("editor/exporter.ini");
    return name;
}

const QUrl& ExporterConfiguration::defaultPresetUrl()
{
    static const QUrl url(QString::fromLatin1(DocChannelsNormalNoAlphaVEP::kUrl));
    return url;
}

ExporterConfiguration::ExporterConfiguration(K7PaintProject* project)
    : project_(project)
{
    // Without a project the archive stays null, nothing is registered, and the store starts with
    // only its version stamp.
    AbstractArchive* archive = project ? project->archive() : nullptr;
    if (project)
        project->addDocument(this);
    if (archive && archive->exists(QUrl(entryName()))) {
        ProjectEntry entry = openEntry(archive, entryName());
        settings_.load(entry.device());
        upgrade();
    } else {
        // Stamped at once, because upgrade() reads a missing version as 0 when the entry is loaded
        // again.
        settings_.setValue(kVersion, kCurrentVersion);
    }
}

ExporterConfiguration::~ExporterConfiguration()
{
    // The guarded pointer is null once the project has been destroyed, so either of the two may go
    // first.
    if (project_)
        project_->removeDocument(this);
}

QString ExporterConfiguration::defaultExportPath()
{
    const QString path = QDir(documentsLocation()).absoluteFilePath(QStringLiteral("export"));
    QDir().mkpath(path);
    return path;
}

QString ExporterConfiguration::projectFolder() const
{
    // An empty result tells exportPath() and setExportPath() to use paths exactly as given: there
    // is no project, no archive, or the archive is not a local file.
    const AbstractArchive* archive = project_ ? project_->archive() : nullptr;
    if (!archive || !archive->url().isLocalFile())
        return QString();
    return QFileInfo(archive->url().toLocalFile()).absolutePath();
}

QString ExporterConfiguration::exportPath() const
{
    // The default is computed on each call, even when a path is stored, and computing it creates
    // the default folder.
    const QString stored = settings_.value(kExportPath, defaultExportPath()).toString();
    const QString folder = projectFolder();
    return folder.isEmpty() ? stored : toAbsolutePath(stored, folder);
}

void ExporterConfiguration::setExportPath(const QString& path)
{
    const QString folder = projectFolder();
    if (folder.isEmpty()) {
        settings_.setValue(kExportPath, path);
        return;
    }
    // For a project in /work/car, the folder /work/car/out is stored as "out" and is found again
    // after the project folder moves. /work/out would become "../out", so its absolute path is
    // stored instead.
    const QString relative = toRelativePath(path, folder);
    // Only folders inside the project's folder move with it; ".." alone is the parent as well.
    const bool outside = relative.contains(QLatin1String("../")) || relative == QLatin1String("..");
    settings_.setValue(kExportPath, outside ? path : relative);
}

QString ExporterConfiguration::fileFormat() const
{
    return settings_.value(kExtension, QStringLiteral("png")).toString();
}

void ExporterConfiguration::setFileFormat(const QString& format)
{
    settings_.setValue(kExtension, format);
}

uint32_t ExporterConfiguration::bitDepth() const
{
    // The values are 1 for 8 bits, 2 for 16 bits and 3 for 32-bit float, as upgrade() and the
    // dialog's labels use them.
    return settings_.value(kBitDepth, 1u).toUInt();
}

void ExporterConfiguration::setBitDepth(uint32_t bitDepth)
{
    settings_.setValue(kBitDepth, bitDepth);
}

uint32_t ExporterConfiguration::padding() const
{
    return settings_.value(kPadding, 4u).toUInt();
}

void ExporterConfiguration::setPadding(uint32_t padding)
{
    settings_.setValue(kPadding, padding);
}

uint32_t ExporterConfiguration::dilation() const
{
    return settings_.value(kDilation, 16u).toUInt();
}

void ExporterConfiguration::setDilation(uint32_t dilation)
{
    settings_.setValue(kDilation, dilation);
}

uint32_t ExporterConfiguration::dithering() const
{
    return settings_.value(kDithering, 1u).toUInt();
}

void ExporterConfiguration::setDithering(uint32_t dithering)
{
    settings_.setValue(kDithering, dithering);
}

bool ExporterConfiguration::exportShaderParams() const
{
    return settings_.value(kShaderParams, false).toBool();
}

void ExporterConfiguration::setExportShaderParams(bool exportShaderParams)
{
    settings_.setValue(kShaderParams, exportShaderParams);
}

QUrl ExporterConfiguration::presetUrl() const
{
    return settings_.value(kPresetUrl, defaultPresetUrl()).toUrl();
}

void ExporterConfiguration::setPresetUrl(const QUrl& url)
{
    settings_.setValue(kPresetUrl, url);
}

ExporterConfiguration::TextureSetSettings ExporterConfiguration::textureSetSettings(const QString& name) const
{
    TextureSetSettings out;
    // Despite its last letter, this key holds both dimensions. A stored single number such as 11
    // becomes 11 x 11, which is 2048 x 2048 pixels; a missing key gives 0 x 0.
    const QVariant size = settings_.value(textureSetKey(name, "resolutionLog2X"), 0);
    if (size.userType() == QMetaType::QSize) {
        out.resolutionLog2 = size.toSize();
    } else {
        const int side = size.toInt(); // older projects stored one number
        out.resolutionLog2 = QSize(side, side);
    }
    out.overridePadding = settings_.value(textureSetKey(name, "override_padding_on"), false).toBool();
    out.padding = settings_.value(textureSetKey(name, "override_padding"), 4u).toUInt();
    out.dilation = settings_.value(textureSetKey(name, "override_dilationsize"), 16u).toUInt();
    return out;
}

void ExporterConfiguration::setTextureSetSettings(const QString& name, const TextureSetSettings& settings)
{
    // Stored as a QSize, the type that textureSetSettings() tests for before it falls back to a
    // single number.
    settings_.setValue(textureSetKey(name, "resolutionLog2X"), settings.resolutionLog2);
    settings_.setValue(textureSetKey(name, "override_padding_on"), settings.overridePadding);
    settings_.setValue(textureSetKey(name, "override_padding"), settings.padding);
    settings_.setValue(textureSetKey(name, "override_dilationsize"), settings.dilation);
}

bool ExporterConfiguration::isTextureSetEnabled(const QString& name) const
{
    // The selection is kept under the bare texture set name, next to the "name/..." keys of its
    // overrides. A set that was never stored counts as selected.
    return settings_.value(name, true).toBool();
}

void ExporterConfiguration::setTextureSetEnabled(const QString& name, bool enabled)
{
    settings_.setValue(name, enabled);
}

MemorySettings ExporterConfiguration::presetSettings(const QString& presetUrl) const
{
    return settings_.group(presetGroup(presetUrl));
}

void ExporterConfiguration::setPresetSettings(const QString& presetUrl, const MemorySettings& settings)
{
    // Copied into a plain map first, since setGroup takes the complete new content of the group.
    QMap<QString, QVariant> values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    settings_.setGroup(presetGroup(presetUrl), values);
}

QString ExporterConfiguration::documentName() const
{
    return QCoreApplication::translate("ExporterConfiguration", "Exporter configuration");
}

int ExporterConfiguration::isModified() const
{
    return settings_.isModified() ? Modified : NotModified;
}

// Version 1 stored the bit depth as its label, so " 16 bits" is trimmed and becomes 2, "32f bits"
// becomes 3, and other text becomes 1. An entry of another version keeps its values and only
// receives the current stamp. Add new conversions before the stamp is written, or the next load
// will skip them.
void ExporterConfiguration::upgrade()
{
    const uint32_t version = settings_.value(kVersion, 0u).toUInt();
    if (version == kCurrentVersion)
        return;
    if (version == 1 && settings_.contains(kBitDepth)) {
        const QString name = settings_.value(kBitDepth).toString().trimmed();
        uint32_t depth = 1;
        if (name == QLatin1String("16 bits"))
            depth = 2;
        else if (name == QLatin1String("32f bits"))
            depth = 3;
        settings_.setValue(kBitDepth, depth);
    }
    settings_.setValue(kVersion, kCurrentVersion);
}

// Shared by save(), which passes the whole store, and saveAsTemplate(), which passes a reduced
// one. The preset is looked up through this object's own settings, which agree with both stores
// because the template keeps the preset key. The commit comes last, so an exception while copying
// the preset leaves the entry uncommitted.
void ExporterConfiguration::write(AbstractArchive* destination, const MemorySettings& store) const
{
    ProjectEntry entry = createEntry(destination, entryName());
    store.save(entry.device());
    // The project carries the stored preset it was exported with; presets computed in code find nothing.
    if (ResourceExportPreset* preset = findExportPreset(presetUrl()))
        preset->saveCopyToArchive(destination, ResourceSaveOptions());
    entry.commit();
}

// Does not clear the modified state; that waits for markSaved().
void ExporterConfiguration::save(const AbstractArchive*, AbstractArchive* destination)
{
    if (settings_.contains(kExportPath))
        logDebugInfo(ExportChannel::MapExporter).noquote()
            << QStringLiteral("Export path saved: ") + settings_.value(kExportPath).toString();
    write(destination, settings_);
}

void ExporterConfiguration::saveAsTemplate(AbstractArchive* destination, ResourceList*, const Object&)
{
    // Leaves out the export path, the texture set keys and the preset groups. A new global option
    // must be added to this list to reach templates. Only keys that are present are copied, so
    // getter defaults are not frozen into the template.
    MemorySettings kept;
    for (const QString& key :
        { kVersion, kExtension, kBitDepth, kPadding, kDilation, kDithering, kShaderParams, kPresetUrl }) {
        if (settings_.contains(key))
            kept.setValue(key, settings_.value(key));
    }
    write(destination, kept);
}

void ExporterConfiguration::markSaved(AbstractArchive* archive)
{
    findEntry(archive, entryName());
    ResourceExportPreset* preset = findExportPreset(presetUrl());
    // Only a preset that belongs to the project's own resource context is moved to the new
    // archive; one from elsewhere, such as a shelf, keeps its location.
    if (preset && project_ && preset->context() == project_->resourceContext())
        preset->relocateToArchive(archive);
    settings_.setSaved();
}

} // namespace Qvx
