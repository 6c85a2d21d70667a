#pragma once

#include "resources/src/Ownable.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceUrl.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace Qvx {

class AbstractArchive;
class AbstractResource;
class ArchiveDevice;
struct ResourceSaveOptions;
class ResourceContext;
class ResourceMetaData;

// Every holder other than the owner keeps one of these and locks it before use.
using WeakResourcePtr = WeakRef<AbstractResource>;

// The base of every loadable asset: images, scenes, shaders, presets, procedural packages. A resource is
// named by a path inside one resource context, owned by exactly one Owner (which registers it with the
// resources manager), loaded on demand under its content lock and unloaded by the memory manager when
// memory runs short.
//
// Threads: any thread may call it. The content is guarded by `readWriteLock` alone: readers hold the read
// side, `load`, `unload` and content writes the write side (ResourceLockGuard does this). The name and the
// version bytes are guarded by a name lock of their own; the loaded, valid, outdated flags, the pin count
// and the context pointer change atomically. Signals are emitted on the thread that made the change, only
// once an owner has installed the self reference, and carry that reference (receivers lock it first).
// Never call the resources manager while holding the content lock.
class AbstractResource : public QObject, public Ownable<AbstractResource>
{
    Q_OBJECT

public:
    using OwnableType = AbstractResource;

    enum Usage : int
    {
        NO_USAGE = 0x0,
        MATERIAL = 0x1,
        ENVIRONMENT = 0x2,
        // 0x4 is not assigned.
        MASK = 0x8,
        TEXTURE = 0x10,
        FILTER = 0x20,
        EMITTER = 0x40,
        RECEIVER = 0x80,
        PROCEDURAL = 0x100,
        PRESET_MATERIAL = 0x200,
        PRESET_BRUSH = 0x400,
        PRESET_PARTICLE = 0x800,
        PRESET_TOOL = 0x1000,
        SHADER = 0x2000,
        PRESET_EXPORT = 0x4000,
        GENERATOR = 0x8000,
        PRESET_LAYERS = 0x10000,
        PRESET_MASK = 0x20000,
        LUT = 0x40000,
        ANY_USAGE = -1,
    };
    Q_ENUM(Usage)
    Q_DECLARE_FLAGS(Usages, Usage)
    Q_FLAG(Usages)

    AbstractResource(const QString& name, const QByteArray& version);
    ~AbstractResource() override;

    // --- the operations each kind implements, in this order ---
    virtual bool validate();
    virtual void doLoad() = 0;
    virtual void doUnload() = 0;
    virtual uint64_t computeMemorySize() const = 0;
    virtual QReadWriteLock* readWriteLock() const = 0;
    // A null target means the resource's own storage.
    virtual bool enterReadWriteMode(const ResourceUrl& target);
    virtual void leaveReadWriteMode(const ResourceUrl& target);
    virtual void save(const ResourceUrl& target, const QString& typeName);
    virtual void fileType(QString& suffix, QString& typeName) const;
    virtual void relocate(const ResourceUrl& location);
    virtual ResourceMetaData* metaDataStore() = 0;
    virtual ResourceUrl fileUrl(const ResourceUrl& hint) const = 0;
    virtual bool hasValidUrl() const;
    virtual ResourceMetaData::Key metaDataKey(const ResourceMetaData::Key& key) const;
    virtual void upgradeMetaData(ResourceMetaData::VersionedMap& output, QSet<QString>& unversioned,
        const ResourceMetaData::VersionedMap& input, const QSet<QString>& registeredUnversioned, bool sameVersion,
        bool hadVersion) const;
    virtual void inheritMetaData(AbstractResource* source);
    virtual void saveSubResourcesMetaData(const QList<QRegularExpression>& excluded);
    virtual Usages allowedUsages() const = 0;
    // The resource that stands for this one when it is stored or listed.
    virtual AbstractResource* self();
    // Attaches the resource to its context, once: false for a second context (the first stays) and for
    // the same one again.
    virtual bool setContext(ResourceContext* context);
    virtual QString customLabel() const;

    // --- identity ---
    QString name() const;
    void rename(const QString& newName);
    // The custom label, else the name after its last "/".
    QString label() const;
    AbstractResource* parentResource() const;
    // Every resource among the Qt descendants, in child order.
    QList<AbstractResource*> subResources() const;

    ResourceContext* context() const;
    void setContextAndNotify(ResourceContext* context);

    // True once `validate` has said so (only a true answer is remembered).
    bool isValid();
    bool isValidConfirmed() const;

    // --- loading; the caller holds the write side of readWriteLock ---
    bool isLoaded() const;
    uint64_t memorySize() const;
    int pinCount() const;
    void load();
    // False while pinned or not loaded.
    bool unload();
    int pin();
    int unpin();
    // Loads on the loading thread and then calls `member` (a slot or signal taking one WeakResourcePtr,
    // given with SLOT() or SIGNAL()) of `receiver` on the receiver's thread; both may be null.
    void loadAsync(QObject* receiver, const char* member);

    // --- the content lock; each success counts as a use for the memory manager ---
    bool tryLockForRead(int timeoutMs = -1);
    bool tryLockForWrite(int timeoutMs = -1);
    void unlock();

    bool isOutdated() const;
    void setOutdated(bool outdated);

    // --- usages, kept in the meta data under "resource_usage" ---
    Usages usage();
    void setUsage(Usages usages);

    // --- meta data ---
    // The store, read from the resource's own storage on first use.
    ResourceMetaData* metaData();
    QVariant metaData(const ResourceMetaData::Key& key, const QVariant& defaultValue = QVariant());
    bool hasMetaData(const ResourceMetaData::Key& key);
    void setMetaData(const ResourceMetaData::Key& key, const QVariant& value);
    void forEachMetaData(const std::function<void(const ResourceMetaData::Key&, const QVariant&)>& callback);
    bool canSaveMetaData();
    uint64_t metaDataMemorySize();
    // The same as inheritMetaData, under the name older callers use.
    void syncUsage(AbstractResource* source) { inheritMetaData(source); }
    static void inheritMetaDataIfSameType(AbstractResource* target, AbstractResource* source);

    // --- versions ---
    QByteArray version() const;
    void setVersion(const QByteArray& version);
    // SHA-1 of the bytes as 40 lower-case hexadecimal characters.
    static QByteArray contentVersion(const QByteArray& bytes);
    static QByteArray contentVersion(QIODevice* device);
    static QByteArray contentVersion(const ArchiveDevice& device);
    // The content version of the file a URL names, read through its archive; empty when it cannot be opened.
    static QByteArray fileContentVersion(const QUrl& url);

    // --- saving and relocation; each throws save_resource_error or relocate_resource_error after logging ---
    // Writes the content (loading it first when needed) and the meta data to `url`; returns the URL written
    // (with the kind's suffix appended under ResourceSaveOptions::AppendSuffix). Leaves read-write mode and
    // unlocks on every path.
    ResourceUrl saveAs(const ResourceUrl& url, const ResourceSaveOptions& options);
    ResourceUrl saveAndRelocate(const ResourceUrl& url, const ResourceSaveOptions& options);
    // Into the archive's version-data entry "resources/<version>", keeping an existing one; then relocates.
    ResourceUrl saveToArchive(const AbstractArchive* archive, const ResourceSaveOptions& options);
    ResourceUrl saveCopyToArchive(const AbstractArchive* archive, const ResourceSaveOptions& options);
    void relocateTo(const ResourceUrl& url);
    void relocateToArchive(const AbstractArchive* archive);
    void saveMetaData(const QList<QRegularExpression>& excludedKeys = {});
    QString fileSuffix() const;

    // "/" + the percent-encoded name (a "/" in it becomes %2F), the context, and "?version=" when versioned.
    ResourceUrl resourceUrl() const;
    static ResourceUrl resourceUrl(const AbstractResource* resource);

signals:
    // Passed by reference on direct connections (the memory manager's hot path); queued ones copy.
    void loaded(const Qvx::WeakResourcePtr& resource);
    void unloaded(const Qvx::WeakResourcePtr& resource);
    void touched(const Qvx::WeakResourcePtr& resource);

protected:
    // Emits only when the self reference is installed.
    void emitLoaded();
    void emitUnloaded();
    void emitTouched();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AbstractResource::Usages)

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::WeakResourcePtr)
