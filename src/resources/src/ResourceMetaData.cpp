/*
 * Keeps a resource's named values in memory and moves them to and from its side file. load splits
 * the stored map into values, layout versions and the list of unversioned names, lets an upgrade
 * callback migrate them, and keeps what fits the current content version. setValue and setVersion
 * then change the entries and adjust savedKeys, the record of what each location holds. save
 * compares that record with the current names to decide whether to write. A process-wide registry
 * of unversioned names, filled by the Key constructor, tells load and save which names need no
 * listing in the file.
 */
#include "resources/src/ResourceMetaData.h"

#include "log/src/LogManager.h"
#include "resources/src/ResourceLogChannels.h"
#include "resources/src/ResourceUrl.h"

#include <QImage>
#include <QMutex>
#include <QStringList>
#include <QVector3D>
#include <atomic>

namespace Qvx {

namespace {
const QString& kChannel = ResourceLogChannels::kMetaData;
const QString kVersionSuffix = QStringLiteral("_version");
const QString kResourceVersion = QStringLiteral("resource_version");
const QString kLocalUnversioned = QStringLiteral("local_unversioned_keys");

std::atomic<bool> g_clearStoredMetaData { false };

struct UnversionedRegistry
{
    QMutex mutex;
    QSet<QString> names;
};

// Built on first use, so a static Key constructed before this file's own globals still finds a
// live registry.
UnversionedRegistry& unversionedRegistry()
{
    static UnversionedRegistry registry;
    return registry;
}

// The shared keys are function-local statics and register only when first asked for. Calling them
// here puts the unversioned ones into the registry before it is copied; otherwise load could drop
// such an entry just because nobody had used its key yet.
void ensureConstantKeys()
{
    MetaDataKeys::resourceCategory();
    MetaDataKeys::customPreview();
    MetaDataKeys::resourceKeywords();
    MetaDataKeys::relativeShelfPath();
    MetaDataKeys::resourceUsage();
    MetaDataKeys::originUrl();
}

// `version` is the layout version of this one value, with -1 for none. It is unrelated to the
// content version in Impl_, which decides whether versioned entries survive.
struct Entry
{
    QVariant value;
    int32_t versioning = ResourceMetaData::Key::NoEntry;
    int32_t version = -1;
};

// Estimates the payload only. Text counts as UTF-8 bytes, so "é" adds 2, and an image counts its
// pixel buffer. Custom types count 0 silently, while other types not handled here count 0 and log
// an error.
uint64_t valueSize(const QVariant& value)
{
    const int type = value.userType();
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::QVector3D:
        return uint64_t(QMetaType::sizeOf(type));
    case QMetaType::QString:
        return uint64_t(value.toString().toUtf8().size());
    case QMetaType::QUrl:
        return uint64_t(value.toUrl().toString().toUtf8().size());
    case QMetaType::QByteArray:
        return uint64_t(value.toByteArray().size());
    case QMetaType::QStringList:
        return uint64_t(value.toString().size());
    case QMetaType::QImage:
        return uint64_t(value.value<QImage>().sizeInBytes());
    default:
        break;
    }
    if (type >= QMetaType::User)
        return 0;
    logError(kChannel,
        QStringLiteral("Type %1 (%2) size couldn't be computed")
            .arg(type)
            .arg(QString::fromLatin1(QMetaType::typeName(type))));
    return 0;
}
} // namespace

ResourceMetaData::Key::Key(const QString& name, int32_t versioning, int32_t version)
    : name_(name)
    , versioning_(versioning)
    , version_(version)
{
    if (versioning == Unversioned && !name.isNull()) {
        UnversionedRegistry& registry = unversionedRegistry();
        QMutexLocker locker(&registry.mutex);
        registry.names.insert(name);
    }
}

// Fills a default key field by field because the public constructor would register the name. A
// name that is unversioned in one store would then count as unversioned in every store loaded
// later.
ResourceMetaData::Key ResourceMetaData::Key::described(const QString& name, int32_t versioning, int32_t version)
{
    Key key;
    key.name_ = name;
    key.versioning_ = versioning;
    key.version_ = version;
    return key;
}

// Mixes the same three fields that operator== compares, so equal keys hash alike. A versioned key
// of layout 0 contributes 1 * 31 + 0 = 31.
uint qHash(const ResourceMetaData::Key& key, uint seed)
{
    return qHash(key.name(), seed) ^ uint(key.versioning() * 31 + key.version());
}

namespace MetaDataKeys {
const ResourceMetaData::Key& resourceCategory()
{
    static const ResourceMetaData::Key key(QStringLiteral("resource_category"), ResourceMetaData::Key::Versioned);
    return key;
}
const ResourceMetaData::Key& customPreview()
{
    static const ResourceMetaData::Key key(QStringLiteral("custom-preview"), ResourceMetaData::Key::Unversioned);
    return key;
}
// This key carries layout version 0, and value() wants an exact match. Keywords stored without a
// layout version load as -1 and are not found through it.
const ResourceMetaData::Key& resourceKeywords()
{
    static const ResourceMetaData::Key key(QStringLiteral("resource_keywords"), ResourceMetaData::Key::Versioned, 0);
    return key;
}
const ResourceMetaData::Key& relativeShelfPath()
{
    static const ResourceMetaData::Key key(QStringLiteral("relative_shelf_path"), ResourceMetaData::Key::Unversioned);
    return key;
}
const ResourceMetaData::Key& resourceUsage()
{
    static const ResourceMetaData::Key key(QStringLiteral("resource_usage"), ResourceMetaData::Key::Unversioned);
    return key;
}
const ResourceMetaData::Key& originUrl()
{
    static const ResourceMetaData::Key key(QStringLiteral("originUrl"), ResourceMetaData::Key::Unversioned);
    return key;
}
const ResourceMetaData::Key& previews()
{
    static const ResourceMetaData::Key key(QStringLiteral("previews"), ResourceMetaData::Key::Versioned);
    return key;
}
const ResourceMetaData::Key& isEmitterReceiver()
{
    static const ResourceMetaData::Key key(QStringLiteral("isEmitterReceiver"), ResourceMetaData::Key::Versioned);
    return key;
}
const ResourceMetaData::Key& isGlobal()
{
    static const ResourceMetaData::Key key(QStringLiteral("isGlobal"), ResourceMetaData::Key::Versioned);
    return key;
}
} // namespace MetaDataKeys

struct ResourceMetaData::Impl_
{
    QMap<QString, Entry> entries;
    QByteArray version;
    mutable QReadWriteLock lock;
    QString loadedFrom;
    // Maps a side file's location to the names whose current values it holds. A name missing here,
    // or a missing location, makes the next save write the file.
    QHash<QString, QSet<QString>> savedKeys;

    // Takes no lock itself; the caller must hold `lock`.
    QSet<QString> entryNames() const
    {
        QSet<QString> names;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            names.insert(it.key());
        return names;
    }
};

ResourceMetaData::ResourceMetaData(const QByteArray& version)
    : impl_(std::make_unique<Impl_>())
{
    impl_->version = version;
}

ResourceMetaData::~ResourceMetaData() = default;

QSet<QString> ResourceMetaData::registeredUnversionedKeys()
{
    ensureConstantKeys();
    UnversionedRegistry& registry = unversionedRegistry();
    QMutexLocker locker(&registry.mutex);
    return registry.names;
}

void ResourceMetaData::setClearStoredMetaData(bool clear)
{
    g_clearStoredMetaData.store(clear);
}

bool ResourceMetaData::clearStoredMetaData()
{
    return g_clearStoredMetaData.load();
}

bool ResourceMetaData::isLoaded() const
{
    QReadLocker locker(&impl_->lock);
    return !impl_->loadedFrom.isEmpty();
}

// A URL that cannot be resolved leaves the store unloaded, so a later call may still succeed.
// After one successful load, further calls only log a warning, which keeps values set since then
// from being overwritten.
void ResourceMetaData::load(const ResourceUrl& url, const UpgradeCallback& upgrade)
{
    if (!url.isResolvable())
        return;
    const QSet<QString> registered = registeredUnversionedKeys();
    QWriteLocker locker(&impl_->lock);
    if (!impl_->loadedFrom.isEmpty()) {
        logWarning(kChannel, QStringLiteral("Meta data already loaded ") + impl_->loadedFrom);
        return;
    }
    QVariantMap stored = url.readMetaData();
    // Both bookkeeping entries must come out before the suffix scan below: "resource_version"
    // itself ends in "_version" and would be taken for the layout version of an entry named
    // "resource".
    const QByteArray storedVersion = stored.take(kResourceVersion).toByteArray();
    const QStringList localList = stored.take(kLocalUnversioned).toStringList();
    const QSet<QString> local(localList.cbegin(), localList.cend());

    if (clearStoredMetaData()) {
        for (auto it = stored.begin(); it != stored.end();) {
            if (!local.contains(it.key()) && !registered.contains(it.key()))
                it = stored.erase(it);
            else
                ++it;
        }
    }

    // Separates layout versions from values. A stored "resource_keywords_version" of 0 becomes
    // versions["resource_keywords"] = 0 and disappears as an entry; a value without such a
    // companion gets -1.
    QHash<QString, int32_t> versions;
    for (auto it = stored.begin(); it != stored.end();) {
        if (it.key().endsWith(kVersionSuffix)) {
            versions.insert(it.key().left(it.key().size() - kVersionSuffix.size()), it.value().toInt());
            it = stored.erase(it);
        } else {
            ++it;
        }
    }

    VersionedMap input;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        input.insert(it.key(), { it.value(), versions.value(it.key(), -1) });
    // Two empty versions count as the same version, so a store without a version keeps the
    // versioned entries of a file without one. hadVersion lets the callback tell that case apart.
    const bool sameVersion = storedVersion == impl_->version;
    const bool hadVersion = !storedVersion.isEmpty();

    // Starts from the file's own list, which the callback may extend or shorten. Registered names
    // stay unversioned whatever it does.
    QSet<QString> unversioned = local;
    VersionedMap upgraded;
    // Runs with the write lock held, and that lock is not recursive: the callback must work on its
    // arguments and not call this store.
    if (upgrade)
        upgrade(upgraded, unversioned, input, registered, sameVersion, hadVersion);

    // Tracks whether memory ends up different from the file. Any migrated value, dropped entry or
    // switch in versioning counts, and the location then gets no record, so the next save rewrites
    // it.
    bool changed = !upgraded.isEmpty();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QString& name = it.key();
        const bool isUnversioned = unversioned.contains(name) || registered.contains(name);
        // With a stored version "A" and a current version "B", only unversioned entries pass;
        // versioned ones are dropped unless the callback has put them into `upgraded`.
        if (sameVersion || isUnversioned) {
            impl_->entries.insert(
                name, { it.value(), isUnversioned ? Key::Unversioned : Key::Versioned, versions.value(name, -1) });
            if (local.contains(name) != unversioned.contains(name))
                changed = true;
        } else {
            changed = true;
        }
    }
    // Applied after the stored entries so that migrated values replace them. An invalid value is
    // the callback's way to delete an entry.
    for (auto it = upgraded.cbegin(); it != upgraded.cend(); ++it) {
        const QString& name = it.key();
        if (it.value().first.isValid()) {
            const bool isUnversioned = unversioned.contains(name) || registered.contains(name);
            impl_->entries.insert(
                name, { it.value().first, isUnversioned ? Key::Unversioned : Key::Versioned, it.value().second });
        } else {
            impl_->entries.remove(name);
        }
    }

    impl_->savedKeys.clear();
    const QString location = url.toArchiveUrl().toString();
    if (!changed)
        impl_->savedKeys.insert(location, impl_->entryNames());
    impl_->loadedFrom = location;
}

// The layout version must match exactly, but the key's versioning is not compared. An absent entry
// and one of another layout both give an invalid variant.
QVariant ResourceMetaData::value(const Key& key) const
{
    QReadLocker locker(&impl_->lock);
    const auto it = impl_->entries.constFind(key.name());
    if (it == impl_->entries.cend() || it->version != key.version())
        return QVariant();
    return it->value;
}

// An entry with a null value is reported like an absent one. The null key returned then is ignored
// by setValue.
ResourceMetaData::Key ResourceMetaData::keyOf(const QString& name) const
{
    QReadLocker locker(&impl_->lock);
    const auto it = impl_->entries.constFind(name);
    if (it == impl_->entries.cend() || it->value.isNull())
        return Key();
    return Key::described(name, it->versioning, it->version);
}

// An invalid value removes the entry. Setting what is already there returns early and leaves the
// saved records alone, so it causes no rewrite.
void ResourceMetaData::setValue(const Key& key, const QVariant& value)
{
    if (key.isNull())
        return;
    QWriteLocker locker(&impl_->lock);
    const auto it = impl_->entries.constFind(key.name());
    const QVariant current = it == impl_->entries.cend() ? QVariant() : it->value;
    // The same value under another version is a change: lookups of the old version must stop finding it.
    const bool sameVersion
        = it == impl_->entries.cend() || (it->version == key.version() && it->versioning == key.versioning());
    if (sameVersion && current == value && current.isValid() == value.isValid())
        return;
    if (value.isValid())
        impl_->entries.insert(key.name(), { value, key.versioning(), key.version() });
    else
        impl_->entries.remove(key.name());
    if (key.versioning() == Key::NoEntry)
        return;
    for (auto saved = impl_->savedKeys.begin(); saved != impl_->savedKeys.end();) {
        if (!value.isValid() && saved->contains(key.name())) {
            // Those files still hold the removed entry; dropping only the name would leave their key sets
            // equal to ours and the entry would come back on the next read.
            saved = impl_->savedKeys.erase(saved);
            continue;
        }
        // Taking the name out makes the record differ from the current names. With entries {a, b}
        // on file, changing a leaves {b}, which no longer equals {a, b}, so save writes.
        saved->remove(key.name());
        ++saved;
    }
}

QByteArray ResourceMetaData::version() const
{
    QReadLocker locker(&impl_->lock);
    return impl_->version;
}

void ResourceMetaData::setVersion(const QByteArray& version)
{
    QWriteLocker locker(&impl_->lock);
    if (version == impl_->version)
        return;
    impl_->version = version;
    // Unversioned entries stay, and so do those set with a NoEntry key, since only the Versioned
    // mark is tested.
    for (auto it = impl_->entries.begin(); it != impl_->entries.end();) {
        if (it->versioning == Key::Versioned)
            it = impl_->entries.erase(it);
        else
            ++it;
    }
    const QSet<QString> remaining = impl_->entryNames();
    for (auto saved = impl_->savedKeys.begin(); saved != impl_->savedKeys.end(); ++saved)
        saved->intersect(remaining);
}

void ResourceMetaData::save(const ResourceUrl& url, const QList<QRegularExpression>& excluded)
{
    const QSet<QString> registered = registeredUnversionedKeys();
    QWriteLocker locker(&impl_->lock);
    QSet<QString> names;
    for (auto it = impl_->entries.cbegin(); it != impl_->entries.cend(); ++it) {
        bool skip = false;
        // Patterns are not anchored: "preview" also excludes "custom-preview". Use ^ and $ to name
        // exactly one entry.
        for (const QRegularExpression& pattern : excluded)
            skip = skip || pattern.match(it.key()).hasMatch();
        if (!skip)
            names.insert(it.key());
    }
    const QString location = url.toArchiveUrl().toString();
    // A location without a record is written: nothing says what it holds.
    const auto saved = impl_->savedKeys.constFind(location);
    // Skipping needs all three: a record for this location, the same set of names, and a URL that
    // still reports meta data. The last one brings back a side file that was removed after the
    // record was made.
    if (saved != impl_->savedKeys.cend() && *saved == names && url.hasMetaData())
        return;

    QVariantMap written;
    QStringList localUnversioned;
    for (const QString& name : names) {
        // `names` was collected from `entries` under this same lock, so operator[] finds the entry
        // and does not insert an empty one.
        const Entry& entry = impl_->entries[name];
        written.insert(name, entry.value);
        // The counterpart of the suffix scan in load: no companion is written for -1, because load
        // reads a missing one as -1.
        if (entry.version != -1)
            written.insert(name + kVersionSuffix, QVariant(int(entry.version)));
        // Only names outside the registry are listed, since load recognises the registered ones by
        // itself.
        if (entry.versioning == Key::Unversioned && !registered.contains(name))
            localUnversioned.append(name);
    }
    // The names come from a hash set with no fixed order; sorting gives the same list for the same
    // entries.
    localUnversioned.sort();
    written.insert(kResourceVersion, impl_->version);
    written.insert(kLocalUnversioned, localUnversioned);
    url.writeMetaData(written);
    // Recorded only once writeMetaData has returned, so an exception from it cannot mark the new
    // names as stored.
    impl_->savedKeys.insert(location, names);
}

// The snapshot lets the callback call setValue or save on this same store without deadlocking.
// Changes it makes do not show up in the running iteration.
void ResourceMetaData::forEach(const std::function<void(const Key&, const QVariant&)>& callback) const
{
    if (!callback)
        return;
    QMap<QString, Entry> snapshot;
    {
        QReadLocker locker(&impl_->lock);
        snapshot = impl_->entries;
    }
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
        callback(Key::described(it.key(), it->versioning, it->version), it->value);
}

// An entry named "originUrl" that holds 20 bytes of text counts 20 + 9 + 8 = 37.
uint64_t ResourceMetaData::memorySize() const
{
    QWriteLocker locker(&impl_->lock);
    uint64_t total = 0;
    for (auto it = impl_->entries.cbegin(); it != impl_->entries.cend(); ++it)
        total += valueSize(it->value) + uint64_t(it.key().toUtf8().size()) + 8;
    return total;
}

} // namespace Qvx
