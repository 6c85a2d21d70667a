#pragma once

#include "data/src/Object.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/FromFileResource.h"
#include "resources/src/Owner.h"

#include <QStringList>
#include <memory>

namespace Qvx {

namespace ExportData {
class DataExportPreset;
}

// A user export preset (a ".tlexp" file): which maps an export writes. The data is read when the resource is
// first validated and kept for its whole life; loading and unloading change nothing. The version is a
// fingerprint of the content (uids left out), so presets of equal content have equal versions.
//
// Threads: readers of `data` hold the read side of readWriteLock, `setData` runs under its write side. The
// first validation installs the data without that lock, before other threads can reach the resource (inside
// `create`). The file URL has the file-backed base's own lock; the updated flag is atomic.
class ResourceExportPreset : public AbstractResource, public FromFileResource<ResourceExportPreset>
{
    Q_OBJECT

public:
    // A preset made in memory: no file, a clone of `preset` as its data.
    ResourceExportPreset(const QString& name, const Object& preset, ResourceContext* context);
    // A preset stored at `fileUrl`; nothing is read yet.
    ResourceExportPreset(const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version);
    ~ResourceExportPreset() override;

    // Reads the file; an empty owner when it is not a readable preset.
    static Owner<ResourceExportPreset> create(
        const QString& name, const QUrl& fileUrl, ResourceContext* context, const QByteArray& version);

    // A preset read from `fileUrl` through its archive, versioned by the content's SHA-1 ("<hex>.tlexp"), its
    // "originUrl" property set to the URL; an empty owner when the file does not open or is not a preset.
    static Owner<ResourceExportPreset> createFromFile(
        const QString& name, const QUrl& fileUrl, ResourceContext* context = nullptr);
    // The root preset object (null before the data is read).
    Object data() const;
    ExportData::DataExportPreset* presetData() const;
    // Installs a clone; announces an update when the content changed.
    void setData(const Object& preset);
    // The data was lifted from an older data version when read, and wants writing again.
    bool isUpdated() const;

    static QStringList fileSuffixes();
    // Case-insensitive.
    static bool isExportPresetSuffix(const QString& suffix);
    // The content fingerprint "<hash>.tlexp"; empty for a null object.
    static QByteArray versionOf(const Object& preset);

    bool validate() override;
    void doLoad() override;
    void doUnload() override;
    uint64_t computeMemorySize() const override;
    QReadWriteLock* readWriteLock() const override;
    void save(const ResourceUrl& target, const QString& typeName) override;
    void relocate(const ResourceUrl& location) override;
    ResourceMetaData* metaDataStore() override;
    ResourceUrl fileUrl(const ResourceUrl& hint) const override;
    Usages allowedUsages() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
