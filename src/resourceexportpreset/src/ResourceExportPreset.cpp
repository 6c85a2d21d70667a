/*
 * Keeps one export preset as a reflected object tree in a data context of its own, and reads and
 * writes it through an archive device. Creating a preset from a file validates it at once:
 * validation decodes the file, records whether the data was lifted, and passes the root to
 * `setData`, which clones it and derives the version from its content. Presets made in memory go
 * straight to `setData` and count as valid when they have a root. Failures to read are logged and
 * give an invalid resource, while failures to save are logged and thrown.
 */
#include "resourceexportpreset/src/ResourceExportPreset.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/StreamDevice.h"
#include "data/src/TranslatedValue.h"
#include "log/src/LogManager.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourceexportpreset/src/DataExportPresetSerializer.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"

#include <QDebug>
#include <atomic>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("ResourceExportPreset");
const QString kSuffix = QStringLiteral("tlexp");

} // namespace

struct ResourceExportPreset::Impl_
{
    mutable QReadWriteLock lock;
    DataContext data;
    std::atomic<bool> updated { false };
};

ResourceExportPreset::ResourceExportPreset(const QString& name, const Object& preset, ResourceContext* context)
    : AbstractResource(name, QByteArray())
    , FromFileResource<ResourceExportPreset>(QUrl())
    , impl_(std::make_unique<Impl_>())
{
    // The context is set before the data, because `setData` may already announce this resource to
    // the registry.
    setContext(context);
    setData(preset);
}

ResourceExportPreset::ResourceExportPreset(
    const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version)
    : AbstractResource(name, version)
    , FromFileResource<ResourceExportPreset>(fileUrl)
    , impl_(std::make_unique<Impl_>())
{
    setContext(context);
}

ResourceExportPreset::~ResourceExportPreset() = default;

Owner<ResourceExportPreset> ResourceExportPreset::create(
    const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version)
{
    return ownResource(validOrDelete(new ResourceExportPreset(name, fileUrl, context, version)));
}

Owner<ResourceExportPreset> ResourceExportPreset::createFromFile(
    const QString& name, const QUrl& fileUrl, ResourceContext* context)
{
    // The digest is taken first: without one the file could not be read, and no resource is made.
    const QByteArray digest = fileContentVersion(fileUrl);
    if (digest.isEmpty())
        return {};
    const QByteArray version = digest + QByteArrayLiteral(".tlexp");
    Owner<ResourceExportPreset> preset = create(name, fileUrl, context, version);
    if (!preset)
        return preset;
    // Reading installs the content fingerprint; a preset from a file is known by its bytes instead.
    preset->setVersion(version);
    preset->setProperty("originUrl", fileUrl.toString());
    return preset;
}

Object ResourceExportPreset::data() const
{
    return impl_->data.root();
}

ExportData::DataExportPreset* ResourceExportPreset::presetData() const
{
    const Object root = impl_->data.root();
    // Null as well when the root is an object of another class.
    return root.isValid() ? dynamic_cast<ExportData::DataExportPreset*>(root.instance()) : nullptr;
}

void ResourceExportPreset::setData(const Object& preset)
{
    // The clone is installed even when its content equals the old one; only the new version and
    // the announcement are skipped then.
    impl_->data.setRoot(preset.clone(&impl_->data));
    const QByteArray fingerprint = versionOf(impl_->data.root());
    if (fingerprint == version())
        return;
    setVersion(fingerprint);
    // Presets can exist without a registry; then nobody is told.
    if (ResourcesManager_* registry = ResourcesManager_::instance())
        registry->notifyUpdated(this);
}

bool ResourceExportPreset::isUpdated() const
{
    return impl_->updated.load();
}

QStringList ResourceExportPreset::fileSuffixes()
{
    return { kSuffix };
}

bool ResourceExportPreset::isExportPresetSuffix(const QString& suffix)
{
    // The suffix is expected without its dot: "TLEXP" matches, ".tlexp" does not.
    return fileSuffixes().contains(suffix, Qt::CaseInsensitive);
}

QByteArray ResourceExportPreset::versionOf(const Object& preset)
{
    if (!preset.isValid())
        return QByteArray();
    // Uids differ between two clones of the same content, so they must stay out of the hash. A
    // hash of 123 gives the version "123.tlexp".
    const uint64_t hash = preset.hash({ QStringLiteral("*/uid") }, 1);
    return QByteArray::number(static_cast<qulonglong>(hash)) + '.' + kSuffix.toLatin1();
}

bool ResourceExportPreset::validate()
{
    const ResourceUrl url = resolvedFileUrl();
    // A preset read straight from a local file has no context: its URL is absolute.
    if (!url.isValid() && !url.url().isLocalFile())
        return impl_->data.root().isValid();
    const QString where = url.toArchiveUrl().toString();
    ArchiveDevice device(url.archive(), url.toArchiveUrl(), QIODevice::ReadOnly);
    if (!device.isOpen()) {
        logError(kChannel, tr("Invalid export preset.\n%1").arg(where));
        return false;
    }
    try {
        Stream::QIODeviceStream in(device.device());
        std::optional<IDataSerializer::ReadData> read
            = DataExportPresetSerializer::instance().binaryDecode(in, nullptr);
        // The flag records that the stored version was older, even when no step altered a value.
        if (read)
            impl_->updated.exchange(read->updated);
        if (!read || !read->context) {
            logError(kChannel, tr("Cannot decode export preset.\n%1").arg(where));
            return false;
        }
        // This also replaces the version given to the constructor with the content fingerprint.
        setData(read->context->root());
        return true;
    } catch (const DataException& error) {
        logError(kChannel, tr("Failed to load export preset '%1' [%2]").arg(name(), QString::fromUtf8(error.what())));
        logDebugError(kChannel) << __FILE__ << __LINE__ << error.what();
        return false;
    }
}

void ResourceExportPreset::doLoad() { }

void ResourceExportPreset::doUnload() { }

uint64_t ResourceExportPreset::computeMemorySize() const
{
    // A fixed figure that does not grow with the number of maps or channels.
    return 40;
}

QReadWriteLock* ResourceExportPreset::readWriteLock() const
{
    return &impl_->lock;
}

// Takes no lock itself: the caller holds the read side of `readWriteLock` while the tree is
// encoded.
void ResourceExportPreset::save(const ResourceUrl& target, const QString&)
{
    const QString where = target.toArchiveUrl().toString();
    ArchiveDevice device(target.archive(), target.toArchiveUrl(), QIODevice::WriteOnly | QIODevice::Truncate);
    if (!device.isOpen() || !device.device()->isWritable()) {
        logError(kChannel, tr("Failed to save export preset.\n%1").arg(where));
        throw save_resource_error("fail to save export preset");
    }
    // The result outlives the inner block, so that the stream is flushed, asked for its state and
    // destroyed before the device under it is closed.
    bool written = false;
    {
        Stream::QIODeviceStream out(device.device());
        DataExportPresetSerializer::instance().binaryEncode(out, TranslatedValue(impl_->data.root()));
        out.flush();
        written = out.good();
    }
    // Closing comes first in the condition, so the device is closed even when writing has already
    // failed, and a failure of either counts.
    if (!device.close() || !written) {
        logError(kChannel, tr("Failed to save export preset.\n%1").arg(where));
        throw save_resource_error("fail to save export preset");
    }
}

void ResourceExportPreset::relocate(const ResourceUrl& location)
{
    FromFileResource<ResourceExportPreset>::relocate(location);
    // At its new location the preset no longer asks to be written again.
    impl_->updated.exchange(false);
}

ResourceMetaData* ResourceExportPreset::metaDataStore()
{
    return FromFileResource<ResourceExportPreset>::metaDataStore();
}

ResourceUrl ResourceExportPreset::fileUrl(const ResourceUrl& hint) const
{
    return FromFileResource<ResourceExportPreset>::fileUrl(hint);
}

AbstractResource::Usages ResourceExportPreset::allowedUsages() const
{
    return Usages(PRESET_EXPORT);
}

} // namespace Qvx
