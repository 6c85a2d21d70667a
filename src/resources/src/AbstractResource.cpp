/*
 * Holds the state and the workflows that resources share: validation, loading, naming, versions,
 * meta data, and saving with relocation. Type-specific steps are hooks such as doLoad, save and
 * relocate, which the workflows here call in a fixed order. Changes are reported through the
 * resource manager when there is one, and through signals when the object has a self reference.
 * State flags are atomic, and the name and version share a small lock of their own. The content is
 * covered by the read/write lock: saveAs takes it itself, while load and unload leave that to
 * their caller.
 */
#include "resources/src/AbstractResource.h"

#include "archive/src/ArchiveDevice.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesLoader.h"
#include "resources/src/ResourcesManager.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QReadLocker>
#include <QUrlQuery>
#include <QWriteLocker>
#include <atomic>

namespace Qvx {

struct AbstractResource::Impl_
{
    // Raised after doLoad has finished and lowered before doUnload starts, so it is false while
    // either is under way.
    std::atomic<bool> loaded { false };
    // Records success only, and nothing here lowers it again.
    std::atomic<bool> validConfirmed { false };
    // Written by the holder of the write lock, read by the memory manager without it.
    std::atomic<uint64_t> memorySize { 0 };
    std::atomic<ResourceContext*> context { nullptr };
    // Above zero, unload() refuses to run.
    std::atomic<int> pinCount { 0 };
    std::atomic<bool> outdated { false };
    QByteArray version;
    // Guards the object name and the version bytes.
    mutable QReadWriteLock nameLock;
    // Makes the first read of the meta data happen once when several threads ask at once.
    QMutex metaDataReadMutex;
};

namespace {
// Can be null, so callers test the result before they notify.
ResourcesManager_* registry()
{
    return ResourcesManager_::instance();
}

const QVariant& invalidVariant()
{
    static const QVariant invalid;
    return invalid;
}
} // namespace

AbstractResource::AbstractResource(const QString& name, const QByteArray& version)
    : impl_(std::make_unique<Impl_>())
{
    // Set directly and not through rename(), so no rename notification goes out for a new object.
    setObjectName(name);
    impl_->version = version;
}

AbstractResource::~AbstractResource() = default;

bool AbstractResource::validate()
{
    return true;
}

// Nothing to prepare by default. When an override returns false, saveAs throws and saveMetaData
// returns without writing.
bool AbstractResource::enterReadWriteMode(const ResourceUrl&)
{
    return true;
}

void AbstractResource::leaveReadWriteMode(const ResourceUrl&) { }

void AbstractResource::save(const ResourceUrl&, const QString&) { }

// Takes the suffix from the version, not from a file: "data/ab12.tlsm" gives "tlsm". The part up
// to the last slash is cut first, so a dot in a folder name does not count. Without a dot the
// suffix is empty.
void AbstractResource::fileType(QString& suffix, QString& typeName) const
{
    const QString versionName = QString::fromLatin1(version());
    const QString fileName = versionName.mid(versionName.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
    typeName.clear();
}

void AbstractResource::relocate(const ResourceUrl&) { }

bool AbstractResource::hasValidUrl() const
{
    const ResourceUrl url = fileUrl(ResourceUrl());
    return url.isResolvable() && url.isWritable();
}

// Lets a subclass keep a value under another key. Access to a single value maps the key for the
// store, while notifications carry the unmapped key.
ResourceMetaData::Key AbstractResource::metaDataKey(const ResourceMetaData::Key& key) const
{
    return key;
}

void AbstractResource::upgradeMetaData(ResourceMetaData::VersionedMap&, QSet<QString>&,
    const ResourceMetaData::VersionedMap&, const QSet<QString>&, bool, bool) const
{
}

// Takes over the source's usages and custom preview. Usages are joined bit by bit, so 0x1 here and
// 0x10000 in the source give 0x10001; a preview from the source replaces the one here.
void AbstractResource::inheritMetaData(AbstractResource* source)
{
    if (!source)
        return;
    const ResourceMetaData::Key& usageKey = MetaDataKeys::resourceUsage();
    const QVariant sourceUsage = source->metaData(usageKey);
    if (sourceUsage.isValid()) {
        const QVariant ownUsage = metaData(usageKey);
        const qulonglong merged
            = ownUsage.isValid() ? (ownUsage.toULongLong() | sourceUsage.toULongLong()) : sourceUsage.toULongLong();
        // Nothing is written when the source adds no bit: 0x3 joined with 0x1 is still 0x3. A
        // resource with no usage of its own stores the source's value as it is.
        if (!ownUsage.isValid() || ownUsage.toULongLong() != merged) {
            if (ResourceMetaData* store = metaData())
                store->setValue(metaDataKey(usageKey), QVariant(merged));
            if (registry())
                registry()->notifyMetaDataUpdated(this, usageKey);
        }
    }
    const ResourceMetaData::Key& previewKey = MetaDataKeys::customPreview();
    const QVariant preview = source->metaData(previewKey);
    const QImage image
        = preview.userType() == QMetaType::QImage ? preview.value<QImage>() : qvariant_cast<QImage>(preview);
    // A source with no preview yields a null image, and the preview here is then kept.
    if (!image.isNull()) {
        if (ResourceMetaData* store = metaData())
            store->setValue(metaDataKey(previewKey), image);
        if (registry())
            registry()->notifyMetaDataUpdated(this, previewKey);
    }
}

void AbstractResource::saveSubResourcesMetaData(const QList<QRegularExpression>&) { }

AbstractResource* AbstractResource::self()
{
    return this;
}

// The context can be set once. Going from null to a context returns true; the same context again
// returns false; a different one, or null, is refused with false and the old context stays.
bool AbstractResource::setContext(ResourceContext* context)
{
    ResourceContext* old = impl_->context.exchange(context);
    if (old == context)
        return false;
    if (!old)
        return true;
    impl_->context.exchange(old);
    return false;
}

QString AbstractResource::customLabel() const
{
    return QString();
}

QString AbstractResource::name() const
{
    QReadLocker locker(&impl_->nameLock);
    // The string is copied while the lock is held, so a rename on another thread cannot change it
    // during the copy.
    return objectName();
}

void AbstractResource::rename(const QString& newName)
{
    QString oldName;
    {
        QWriteLocker locker(&impl_->nameLock);
        oldName = objectName();
        setObjectName(newName);
    }
    // Sent after the write lock is released. A listener that calls name() on this thread would
    // otherwise wait for a lock its own thread holds.
    if (registry())
        registry()->notifyRenamed(this, oldName);
}

QString AbstractResource::label() const
{
    const QString custom = customLabel();
    if (!custom.isEmpty())
        return custom;
    const QString own = name();
    // With no slash lastIndexOf gives -1, so the cut starts at 0 and the whole name is the label.
    // A name that ends in a slash gives an empty label.
    return own.mid(own.lastIndexOf(QLatin1Char('/')) + 1);
}

AbstractResource* AbstractResource::parentResource() const
{
    return qobject_cast<AbstractResource*>(parent());
}

QList<AbstractResource*> AbstractResource::subResources() const
{
    return findChildren<AbstractResource*>(QString(), Qt::FindChildrenRecursively);
}

ResourceContext* AbstractResource::context() const
{
    return impl_->context.load();
}

void AbstractResource::setContextAndNotify(ResourceContext* context)
{
    if (setContext(context) && registry())
        registry()->notifyContextChanged(this);
}

// Runs validate() until it succeeds once, then answers from the flag. A failure is not remembered,
// so the next call validates again.
bool AbstractResource::isValid()
{
    if (impl_->validConfirmed.load())
        return true;
    if (!validate())
        return false;
    impl_->validConfirmed.exchange(true);
    return true;
}

bool AbstractResource::isValidConfirmed() const
{
    return impl_->validConfirmed.load();
}

bool AbstractResource::isLoaded() const
{
    return impl_->loaded.load();
}

uint64_t AbstractResource::memorySize() const
{
    return impl_->memorySize.load(std::memory_order_relaxed);
}

int AbstractResource::pinCount() const
{
    return impl_->pinCount.load();
}

// The caller holds the write lock, as saveAs does. If doLoad throws, the resource stays marked as
// not loaded, no signal is sent, and a later call tries again.
void AbstractResource::load()
{
    if (impl_->loaded.load())
        return;
    doLoad();
    impl_->memorySize.store(computeMemorySize(), std::memory_order_relaxed);
    impl_->loaded.exchange(true);
    // Comes last, so a directly connected listener finds the flag and the memory size already up
    // to date.
    emitLoaded();
}

// Returns false and changes nothing when the resource is not loaded or is pinned.
bool AbstractResource::unload()
{
    if (!impl_->loaded.load() || impl_->pinCount.load() > 0)
        return false;
    impl_->loaded.exchange(false);
    doUnload();
    // Computed again after doUnload, so the figure covers only what the resource still holds.
    impl_->memorySize.store(computeMemorySize(), std::memory_order_relaxed);
    emitUnloaded();
    return true;
}

// Returns the count before the change, as unpin() does: the first pin returns 0, and the unpin
// that releases the last one returns 1.
int AbstractResource::pin()
{
    return impl_->pinCount.fetch_add(1);
}

int AbstractResource::unpin()
{
    return impl_->pinCount.fetch_sub(1);
}

void AbstractResource::loadAsync(QObject* receiver, const char* member)
{
    ResourcesManager_* manager = registry();
    // The loader is given a self reference, so without one, or without a manager, nothing is
    // queued and the receiver is not called.
    if (!manager || !hasSelfReference())
        return;
    manager->loader()->load(selfReference(), receiver, member);
}

// When this returns false nothing is locked, so the caller must not call unlock().
bool AbstractResource::tryLockForRead(int timeoutMs)
{
    if (!readWriteLock()->tryLockForRead(timeoutMs))
        return false;
    emitTouched();
    return true;
}

bool AbstractResource::tryLockForWrite(int timeoutMs)
{
    if (!readWriteLock()->tryLockForWrite(timeoutMs))
        return false;
    emitTouched();
    return true;
}

void AbstractResource::unlock()
{
    readWriteLock()->unlock();
}

bool AbstractResource::isOutdated() const
{
    return impl_->outdated.load();
}

void AbstractResource::setOutdated(bool outdated)
{
    impl_->outdated.exchange(outdated);
    if (registry())
        registry()->notifyOutdatedStateChanged(this);
    // Direct children are enough because each child repeats this for its own; a recursive search
    // would reach the deeper ones more than once.
    for (AbstractResource* child : findChildren<AbstractResource*>(QString(), Qt::FindDirectChildrenOnly))
        child->setOutdated(outdated);
}

AbstractResource::Usages AbstractResource::usage()
{
    const QVariant stored = metaData(MetaDataKeys::resourceUsage());
    if (!stored.isValid())
        return allowedUsages();
    // The stored value only narrows what the type allows: with 0x10000 allowed, a stored value
    // with all bits set gives 0x10000. Cutting it to 32 bits undoes the sign extension made in
    // setUsage.
    return allowedUsages() & Usages(int(uint32_t(stored.toULongLong())));
}

void AbstractResource::setUsage(Usages usages)
{
    const ResourceMetaData::Key& key = MetaDataKeys::resourceUsage();
    // Sign-extended, so that ANY_USAGE is stored with all 64 bits set.
    const qulonglong value = qulonglong(qint64(int32_t(int(usages))));
    const QVariant stored = metaData(key);
    // An equal value is neither stored nor announced; a missing value is written even when it
    // equals the default.
    if (stored.isValid() && stored.toULongLong() == value)
        return;
    ResourceMetaData* store = metaData();
    if (!store)
        return;
    store->setValue(metaDataKey(key), QVariant(value));
    if (registry())
        registry()->notifyMetaDataUpdated(this, key);
}

// Reads the store on first use, so callers get it filled. The result is null when the resource has
// no store.
ResourceMetaData* AbstractResource::metaData()
{
    ResourceMetaData* store = metaDataStore();
    if (store && !store->isLoaded()) {
        QMutexLocker locker(&impl_->metaDataReadMutex);
        // Tested again under the mutex, because a thread that waited here may find that another
        // has just read the store.
        if (!store->isLoaded()) {
            store->load(fileUrl(ResourceUrl()),
                [this](ResourceMetaData::VersionedMap& output, QSet<QString>& unversioned,
                    const ResourceMetaData::VersionedMap& input, const QSet<QString>& registered, bool sameVersion,
                    bool hadVersion) {
                    upgradeMetaData(output, unversioned, input, registered, sameVersion, hadVersion);
                });
        }
    }
    return store;
}

QVariant AbstractResource::metaData(const ResourceMetaData::Key& key, const QVariant& defaultValue)
{
    ResourceMetaData* store = metaData();
    // The default stands in for a missing value, not for a missing store: with no store the result
    // is an invalid variant.
    if (!store)
        return invalidVariant();
    const QVariant value = store->value(metaDataKey(key));
    return value.isValid() ? value : defaultValue;
}

bool AbstractResource::hasMetaData(const ResourceMetaData::Key& key)
{
    return metaData(key, QVariant()).isValid();
}

void AbstractResource::setMetaData(const ResourceMetaData::Key& key, const QVariant& value)
{
    ResourceMetaData* store = metaData();
    if (!store)
        return;
    store->setValue(metaDataKey(key), value);
    if (registry())
        registry()->notifyMetaDataUpdated(this, key);
}

void AbstractResource::forEachMetaData(
    const std::function<void(const ResourceMetaData::Key&, const QVariant&)>& callback)
{
    if (ResourceMetaData* store = metaData())
        store->forEach(callback);
}

bool AbstractResource::canSaveMetaData()
{
    return metaData() && hasValidUrl();
}

uint64_t AbstractResource::metaDataMemorySize()
{
    ResourceMetaData* store = metaData();
    return store ? store->memorySize() : 0;
}

void AbstractResource::inheritMetaDataIfSameType(AbstractResource* target, AbstractResource* source)
{
    // Compares the exact class: a resource of a derived class does not count as the same type and
    // inherits nothing.
    if (target && source && target->metaObject() == source->metaObject())
        target->inheritMetaData(source);
}

QByteArray AbstractResource::version() const
{
    QReadLocker locker(&impl_->nameLock);
    return impl_->version;
}

void AbstractResource::setVersion(const QByteArray& version)
{
    {
        QWriteLocker locker(&impl_->nameLock);
        if (impl_->version == version)
            return;
        impl_->version = version;
    }
    // Uses metaDataStore() and not metaData(), so a change of version does not cause the meta data
    // to be read. The lock is already released, and an unchanged version has returned above.
    if (ResourceMetaData* store = metaDataStore())
        store->setVersion(version);
}

QByteArray AbstractResource::contentVersion(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray AbstractResource::contentVersion(QIODevice* device)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // With no device nothing is added, and the result is the digest of empty input, not an empty
    // array.
    if (device)
        hash.addData(device);
    return hash.result().toHex();
}

QByteArray AbstractResource::contentVersion(const ArchiveDevice& device)
{
    return contentVersion(device.device());
}

QByteArray AbstractResource::fileContentVersion(const QUrl& url)
{
    const ResourceUrl located(url, nullptr);
    const AbstractArchive* archive = located.archive();
    // An empty result means the file could not be reached or opened. An empty file still gives a
    // digest of 40 characters, so the two cases can be told apart.
    if (!archive)
        return QByteArray();
    ArchiveDevice device(archive, located.toArchiveUrl(), QIODevice::ReadOnly);
    if (!device.isOpen())
        return QByteArray();
    return contentVersion(device);
}

namespace {
// Writes the meta data to `target` when it can be written there.
void writeMetaDataTo(AbstractResource* resource, const ResourceUrl& target, const QList<QRegularExpression>& excluded)
{
    // Going through metaData() reads the store first, so a save that is also the first access does
    // not write a store that was never read.
    ResourceMetaData* store = resource->metaData();
    if (!store || !target.isResolvable() || !target.isWritable())
        return;
    store->save(target, excluded);
}
} // namespace

// Writes the content and then the meta data while holding the resource's lock. The returned
// address is the one written to, which differs from the given one when a suffix was added. Throws
// save_resource_error when the target cannot be resolved or entered.
ResourceUrl AbstractResource::saveAs(const ResourceUrl& url, const ResourceSaveOptions& options)
{
    readWriteLock()->lockForRead();
    emitTouched();
    ResourceUrl result = url;
    bool readWriteEntered = false;
    // Runs however the procedure ends, exceptions included.
    struct ExitAction
    {
        AbstractResource* resource;
        // Held by reference because both change after this object is made. The suffix may alter
        // the address, and the mode must be left with the address it was entered with.
        const ResourceUrl& result;
        const bool& entered;
        ~ExitAction()
        {
            if (entered)
                resource->leaveReadWriteMode(result);
            // The same call releases either kind of lock, so it also fits when loading has
            // replaced the read lock with a write lock.
            resource->unlock();
        }
    } exit { this, result, readWriteEntered };

    if (!result.isResolvable())
        throw save_resource_error("invalid file url");

    // exists() tests the address as it was given. AppendSuffix may still change that address, so
    // with it the content is written even if something is there.
    const bool keepExisting = (options.flags & ResourceSaveOptions::KeepExistingContent)
        && !(options.flags & ResourceSaveOptions::AppendSuffix) && result.exists();
    if (!keepExisting) {
        if (!isLoaded()) {
            // A read lock cannot be turned into a write lock; asking for the write lock while
            // still holding the read lock would block this thread for good.
            readWriteLock()->unlock();
            readWriteLock()->lockForWrite();
            emitTouched();
            load(); // another thread may have loaded it meanwhile: load() tests again
        }
        // Filled only when a suffix is asked for; otherwise save() gets an empty type name.
        QString typeName;
        if (options.flags & ResourceSaveOptions::AppendSuffix) {
            QString suffix;
            fileType(suffix, typeName);
            const QString target = result.toArchiveUrl().toString();
            // With suffix "tlsm", "shelf/rust" becomes "shelf/rust.tlsm", while "shelf/rust.tlsm"
            // is left as it is.
            if (!suffix.isEmpty() && !target.endsWith(suffix))
                result = ResourceUrl(QStringLiteral("%1.%2").arg(target, suffix), nullptr);
        }
        if (!enterReadWriteMode(result))
            throw save_resource_error("can't enter readwrite mode for resource write");
        // Set only after entering has succeeded, so the exit action does not leave a mode that was
        // never entered.
        readWriteEntered = true;
        save(result, typeName);
    }
    if (!(options.flags & ResourceSaveOptions::SkipMetaData)) {
        // The mode has not been entered yet when existing content was kept, since the whole block
        // above was skipped.
        if (!readWriteEntered) {
            if (!enterReadWriteMode(result))
                throw save_resource_error("can't enter readwrite mode for meta data write");
            readWriteEntered = true;
        }
        writeMetaDataTo(this, fileUrl(result), options.excludedMetaData);
    }
    return result;
}

ResourceUrl AbstractResource::saveAndRelocate(const ResourceUrl& url, const ResourceSaveOptions& options)
{
    // The resource moves only after saving has succeeded; if saveAs throws, it still points to its
    // old place.
    const ResourceUrl written = saveAs(url, options);
    relocateTo(written);
    return written;
}

// The target follows from the resource's name and version. Content already there is kept unless
// AppendSuffix is set, but the meta data is written again unless SkipMetaData is set. A target
// that cannot be resolved is returned, not thrown, so the caller has to test it.
ResourceUrl AbstractResource::saveCopyToArchive(const AbstractArchive* archive, const ResourceSaveOptions& options)
{
    const ResourceUrl target = resourceUrl().versionDataUrl(archive);
    if (!target.isResolvable())
        return target;
    ResourceSaveOptions keeping = options;
    keeping.flags |= ResourceSaveOptions::KeepExistingContent;
    return saveAs(target, keeping);
}

ResourceUrl AbstractResource::saveToArchive(const AbstractArchive* archive, const ResourceSaveOptions& options)
{
    const ResourceUrl written = saveCopyToArchive(archive, options);
    relocateTo(written);
    return written;
}

void AbstractResource::relocateTo(const ResourceUrl& url)
{
    if (!url.exists())
        throw relocate_resource_error(url.toArchiveUrl().toString().toStdString());
    relocate(url);
}

void AbstractResource::relocateToArchive(const AbstractArchive* archive)
{
    relocateTo(resourceUrl().versionDataUrl(archive));
}

void AbstractResource::saveMetaData(const QList<QRegularExpression>& excludedKeys)
{
    const ResourceUrl own;
    if (!enterReadWriteMode(own))
        return;
    writeMetaDataTo(this, fileUrl(own), excludedKeys);
    // Runs before the mode is left, so the meta data of the sub-resources is written while it
    // still holds.
    saveSubResourcesMetaData(excludedKeys);
    leaveReadWriteMode(own);
}

QString AbstractResource::fileSuffix() const
{
    QString suffix, typeName;
    fileType(suffix, typeName);
    return suffix;
}

ResourceUrl AbstractResource::resourceUrl() const
{
    QUrl url;
    // Encoding turns a slash in the name into %2F, so the whole name is one path segment:
    // "metals/rust" at version "ab.tlsm" gives "/metals%2Frust?version=ab.tlsm". An empty version
    // adds no query.
    url.setPath(QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name())), QUrl::StrictMode);
    const QByteArray bytes = version();
    if (!bytes.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("version"), QString::fromLatin1(bytes));
        url.setQuery(query);
    }
    return ResourceUrl(url, context());
}

ResourceUrl AbstractResource::resourceUrl(const AbstractResource* resource)
{
    return resource ? resource->resourceUrl() : ResourceUrl();
}

void AbstractResource::emitLoaded()
{
    // The signal carries a self reference; a resource without one still loads, but silently.
    if (hasSelfReference())
        emit loaded(selfReference());
}

void AbstractResource::emitUnloaded()
{
    if (hasSelfReference())
        emit unloaded(selfReference());
}

void AbstractResource::emitTouched()
{
    if (hasSelfReference())
        emit touched(selfReference());
}

} // namespace Qvx
