/*
 * Puts the checks shared by all kinds of archive in front of the virtuals that do the storage
 * work. An operation on an entry tests the access mode where it matters, then has resolve() turn
 * the URL into an absolute one inside the root; an empty result ends the operation. mount()
 * prepares the storage and enters the archive in ArchiveRegistry, which the static lookups ask,
 * and unmount() takes it out again. The root is fixed at construction, while the access mode and
 * the count of failed writes are atomics.
 */
#include "archive/src/AbstractArchive.h"

#include "archive/src/ArchiveRegistry.h"
#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"
#include "utils/src/UrlConversion.h"

#include <QDataStream>
#include <QDir>
#include <atomic>

namespace Qvx {

namespace {
const LogChannel& channel()
{
    return LogChannels::archive();
}
// An encoded "/" keeps ".." inside one segment of the URL, past the check on segments; file paths and entry
// names are decoded, so the decoded path must stay inside the root as well.
bool decodedInside(const QUrl& url, const QUrl& root, bool strict)
{
    const QString path = QDir::cleanPath(url.path(QUrl::FullyDecoded));
    QString rootPath = QDir::cleanPath(root.path(QUrl::FullyDecoded));
    if (!strict && path == rootPath)
        return true;
    // Without the closing slash, the root /a/b would also accept /a/bc/x.
    if (!rootPath.endsWith(QLatin1Char('/')))
        rootPath += QLatin1Char('/');
    // The size test matters for the root "/": there the cleaned path of the root itself passes the
    // prefix test, yet is no entry below it.
    return path.startsWith(rootPath) && path.size() > rootPath.size();
}
} // namespace

struct AbstractArchive::Impl_
{
    QUrl url;
    bool mounted = false;
    std::atomic<quint8> accessMode;
    // Atomic, and raised from the const close() too, since constness ends at the impl_ pointer.
    std::atomic<int> refusedWrites { 0 };
};

AbstractArchive::AbstractArchive(const QUrl& root, AccessMode mode)
    : impl_(std::make_unique<Impl_>())
{
    impl_->url = root;
    impl_->accessMode.store(mode);
}

AbstractArchive::~AbstractArchive()
{
    unmount();
}

QUrl AbstractArchive::url() const
{
    return impl_->url;
}

QUrl AbstractArchive::absoluteUrl(const QUrl& relative) const
{
    return RelativeToAbsolute(impl_->url, relative);
}

AbstractArchive::AccessMode AbstractArchive::accessMode() const
{
    return static_cast<AccessMode>(impl_->accessMode.load());
}

// A suspended archive counts as read-only here, although its mode can still return to ReadWrite.
bool AbstractArchive::isReadOnly() const
{
    return accessMode() != ReadWrite;
}

bool AbstractArchive::setAccessMode(AccessMode mode)
{
    quint8 current = impl_->accessMode.load();
    if (current == mode || current == ReadOnly)
        return false;
    // Succeeds only if the mode is still the value tested above, so a ReadOnly set by another
    // thread in between is not overwritten.
    if (!impl_->accessMode.compare_exchange_strong(current, mode))
        return false;
    // Runs after the new mode is in place. The hook gets true for ReadWriteSuspended as well as
    // for ReadOnly.
    accessModeChanged_(mode != ReadWrite);
    return true;
}

bool AbstractArchive::mount()
{
    // A repeated call must not go on: it would initialise the storage again and list the archive
    // twice in the registry.
    if (impl_->mounted)
        return true;
    if (!initialize_())
        return false;
    // Set before the insertion, so that an archive found through the registry already reports
    // itself as mounted.
    impl_->mounted = true;
    ArchiveRegistry::instance()->insert(this);
    return true;
}

bool AbstractArchive::isMounted() const
{
    return impl_->mounted;
}

void AbstractArchive::unmount()
{
    if (!impl_->mounted)
        return;
    // instance() would create a registry just to remove nothing from it, for instance when an
    // archive goes after destroyInstance().
    if (ArchiveRegistry* registry = ArchiveRegistry::existingInstance())
        registry->remove(this);
    impl_->mounted = false;
}

// Gives the absolute URL, or an empty one when it is refused. With `strict` a URL equal to the
// root is refused, as entries lie below it.
QUrl AbstractArchive::resolve(const QUrl& url, bool strict) const
{
    const QUrl& root = impl_->url;
    if (url.isEmpty()) {
        // The root taken as a folder: the archive as a whole. A root that already ends in "/" is that
        // folder itself and goes through the checks below (only non-strict callers accept it).
        const QUrl folder = absoluteUrl(QUrl());
        if (folder != root && folder.isValid())
            return folder;
    }
    // Dot segments are removed first, so that "a/../../x" or an absolute ".." cannot leave the root.
    const QUrl resolved = (url.isRelative() ? absoluteUrl(url) : url).adjusted(QUrl::NormalizePathSegments);
    // Both views of the URL must lie inside: isParentOf looks at its form with escapes kept,
    // decodedInside at the decoded path. isParentOf is false for the root itself, hence the
    // separate comparison for non-strict callers. An absolute URL of another archive ends here
    // too.
    if ((!root.isParentOf(resolved) && (strict || resolved != root)) || !decodedInside(resolved, root, strict)) {
        logDebugWarning(channel())
            << QStringLiteral("Url '%1' outside of archive url '%2'.").arg(resolved.toString(), root.toString());
        return QUrl();
    }
    if (!resolved.isValid()) {
        logDebugWarning(channel()) << QStringLiteral("Invalid url '%1'.").arg(resolved.toString());
        return QUrl();
    }
    return resolved;
}

bool AbstractArchive::exists(const QUrl& url) const
{
    const QUrl resolved = resolve(url, true);
    return !resolved.isEmpty() && exists_(resolved);
}

QIODevice* AbstractArchive::open(const QUrl& url, QIODevice::OpenMode mode) const
{
    // QIODevice::ReadWrite contains the WriteOnly bit, so it is refused as well; plain reading
    // stays possible in every mode.
    if (accessMode() != ReadWrite && (mode & QIODevice::WriteOnly))
        return nullptr;
    const QUrl resolved = resolve(url, true);
    return resolved.isEmpty() ? nullptr : open_(resolved, mode);
}

bool AbstractArchive::close(QIODevice* device) const
{
    if (!device)
        return false;
    // Must be read before close_, which deletes the device.
    const bool writing = device->openMode() & QIODevice::WriteOnly;
    const bool stored = close_(device);
    // A device opened only for reading has nothing to store, so its failure is not counted.
    if (!stored && writing)
        ++impl_->refusedWrites;
    return stored;
}

int AbstractArchive::refusedWrites() const
{
    return impl_->refusedWrites.load();
}

void AbstractArchive::clear()
{
    if (accessMode() == ReadWrite)
        clear_();
}

bool AbstractArchive::isWritable(const QUrl& url) const
{
    // ReadWriteSuspended passes here, which is the one difference from isWritableNow().
    if (accessMode() == ReadOnly)
        return false;
    const QUrl resolved = resolve(url, false);
    return !resolved.isEmpty() && !isReadOnly_(resolved);
}

bool AbstractArchive::isWritableNow(const QUrl& url) const
{
    if (accessMode() != ReadWrite)
        return false;
    const QUrl resolved = resolve(url, false);
    return !resolved.isEmpty() && !isReadOnly_(resolved);
}

bool AbstractArchive::isWritableWithMetaData(const QUrl& url) const
{
    if (accessMode() != ReadWrite)
        return false;
    const QUrl entry = resolve(url, true);
    if (entry.isEmpty())
        return false;
    const QUrl side = metaDataUrl(entry);
    if (accessMode() != ReadWrite)
        return false;
    // The kind is asked about the side entry as well as the entry, since one may be read-only
    // while the other is not.
    const QUrl resolvedSide = resolve(side, false);
    if (resolvedSide.isEmpty() || isReadOnly_(resolvedSide))
        return false;
    return isWritableNow(entry);
}

bool AbstractArchive::isCorrupted() const
{
    return isCorrupted_();
}

QStringList AbstractArchive::damagedEntries() const
{
    return damagedEntries_();
}

void AbstractArchive::checkEntries()
{
    // Before mount() the storage has not been through initialize_(), so there is nothing to check
    // yet.
    if (isMounted())
        checkEntries_();
}

QStringList AbstractArchive::damagedEntries_() const
{
    return {};
}

void AbstractArchive::checkEntries_() { }

QUrl AbstractArchive::metaDataUrl(const QUrl& url)
{
    const QUrl folder = parentFolderUrl(url);
    const QString name = AbsoluteToRelative(url, folder).toString();
    return RelativeToAbsolute(folder, QStringLiteral(".qvx_meta/") + name);
}

QVariantMap AbstractArchive::readMetaData(const QUrl& url) const
{
    QVariantMap data;
    const QUrl entry = resolve(url, true);
    if (entry.isEmpty())
        return data;
    const QUrl side = metaDataUrl(entry);
    // An entry without meta data is a normal case and answers with an empty map, the same as an
    // entry outside the root or a side entry that does not open.
    if (!exists_(side))
        return data;
    QIODevice* device = open_(side, QIODevice::ReadOnly);
    if (!device)
        return data;
    QDataStream stream(device);
    stream >> data;
    close_(device);
    return data;
}

bool AbstractArchive::hasMetaData(const QUrl& url) const
{
    // Reads the whole map, so a stored but empty map counts as no meta data.
    return !readMetaData(url).isEmpty();
}

void AbstractArchive::writeMetaData(const QUrl& url, const QVariantMap& data)
{
    if (accessMode() != ReadWrite)
        return;
    const QUrl entry = resolve(url, true);
    if (entry.isEmpty())
        return;
    // Calls open_ and close_ directly, past the counting in close(), so both ways to fail below
    // raise refusedWrites themselves.
    QIODevice* device = open_(metaDataUrl(entry), QIODevice::WriteOnly);
    if (!device) {
        ++impl_->refusedWrites;
        return;
    }
    QDataStream stream(device);
    stream << data;
    if (!close_(device)) // a failure is logged by the kind
        ++impl_->refusedWrites;
}

bool AbstractArchive::initialize_()
{
    // A kind with nothing to prepare keeps this default; false would make mount() fail and leave
    // the archive unregistered.
    return true;
}

bool AbstractArchive::isCorrupted_() const
{
    return false;
}

void AbstractArchive::accessModeChanged_(bool) { }

AbstractArchive* AbstractArchive::archiveForUrl(const QUrl& url)
{
    // instance() creates the registry if needed, so a lookup before the first mount finds an empty
    // list and answers null.
    return ArchiveRegistry::instance()->archiveForUrl(url);
}

AbstractArchive* AbstractArchive::mountedArchiveAt(const QUrl& url)
{
    return ArchiveRegistry::instance()->mountedArchiveAt(url);
}

AbstractArchive* AbstractArchive::archiveWithEntry(const QUrl& url)
{
    return ArchiveRegistry::instance()->archiveWithEntry(url);
}

} // namespace Qvx
