#pragma once

#include <QIODevice>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <memory>

namespace Qvx {

namespace noncopyable_ {
class noncopyable
{
protected:
    noncopyable() = default;
    ~noncopyable() = default;
    noncopyable(const noncopyable&) = delete;
    noncopyable& operator=(const noncopyable&) = delete;
};
} // namespace noncopyable_

// A tree of entries under a root URL, read and written as Qt devices. Public operations resolve and
// check URLs (relative ones are taken inside the root), then call the protected virtual of the same
// name with a trailing underscore that each kind implements. Devices from `open` must be handed back to
// `close` of the same archive: some kinds store their content only then, and `close` answers whether
// they did. An empty URL names the root taken as a folder, that is the archive as a whole.
//
// Owners construct an archive, `mount` it (which registers it so that `archiveForUrl` finds it) and
// delete it again when mounting fails; destruction unregisters it.
class AbstractArchive : noncopyable_::noncopyable
{
public:
    enum AccessMode : quint8
    {
        ReadOnly = 0,
        ReadWrite = 1,
        // Writable storage, but every write of the archive is refused until the mode becomes ReadWrite.
        ReadWriteSuspended = 2,
    };

    AbstractArchive(const QUrl& root, AccessMode mode);
    virtual ~AbstractArchive();

    QUrl url() const;
    // The root taken as a folder, resolved with `relative`; an absolute argument comes back unchanged.
    QUrl absoluteUrl(const QUrl& relative) const;
    AccessMode accessMode() const;
    bool isReadOnly() const;
    // False when the mode is already `mode`, when it is ReadOnly (final), or when another thread changed
    // it meanwhile.
    bool setAccessMode(AccessMode mode);

    bool mount();
    bool isMounted() const;

    bool exists(const QUrl& url) const;
    QIODevice* open(const QUrl& url, QIODevice::OpenMode mode) const;
    // Deletes the device. True when what was written through it is stored (always true for a device
    // opened for reading only); a failure is logged as well.
    bool close(QIODevice* device) const;
    // How many writes this archive failed to store since it was made: devices opened for writing whose
    // `close` answered false, and meta data it could not write. A save counts these around its writes, so
    // that no entry a writer forgot to check can fail unseen.
    int refusedWrites() const;
    void clear();
    // Can the URL be written, now or once the mode is ReadWrite. An empty URL asks about the archive.
    bool isWritable(const QUrl& url = QUrl()) const;
    bool isWritableNow(const QUrl& url = QUrl()) const;
    bool isWritableWithMetaData(const QUrl& url) const;
    bool isCorrupted() const;
    // The entries whose content failed its check when read (a checksum that does not hold, bytes that cannot
    // be read), in the order found; paths relative to the root. Only kinds that check their entries find any.
    QStringList damagedEntries() const;
    // Reads and checks every entry now, so that damagedEntries() lists all damage the archive holds, not only
    // that of the entries read so far. Reads the whole archive; nothing for kinds without checks.
    void checkEntries();

    // The side entry ".qvx_meta/<name>" beside the entry that holds its meta data.
    static QUrl metaDataUrl(const QUrl& url);
    QVariantMap readMetaData(const QUrl& url) const;
    bool hasMetaData(const QUrl& url) const;
    void writeMetaData(const QUrl& url, const QVariantMap& data);

    // The mounted archive whose root is the nearest proper parent of `url` (earliest mounted among equal
    // roots), or null.
    static AbstractArchive* archiveForUrl(const QUrl& url);
    static AbstractArchive* mountedArchiveAt(const QUrl& url);
    // The first mounted archive, in root order, that has an entry at `url`.
    static AbstractArchive* archiveWithEntry(const QUrl& url);

protected:
    // URLs given to these are absolute and inside the root.
    virtual bool initialize_();
    virtual bool exists_(const QUrl& url) const = 0;
    virtual QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const = 0;
    virtual bool close_(QIODevice* device) const = 0;
    virtual void clear_() = 0;
    virtual bool isReadOnly_(const QUrl& url) const = 0;
    virtual bool isCorrupted_() const;
    virtual QStringList damagedEntries_() const;
    virtual void checkEntries_();
    virtual void accessModeChanged_(bool readOnly);

    // Leaves the registry. Kinds call it first thing in their destructor, so that no other thread finds
    // a half-destroyed archive through the registry; the base destructor calls it too.
    void unmount();

private:
    friend class ArchiveRegistry;
    QUrl resolve(const QUrl& url, bool strict) const;

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::AbstractArchive*)
