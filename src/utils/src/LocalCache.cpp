#include "utils/src/LocalCache.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <mutex>

namespace Qvx {

namespace {
struct KeyHash
{
    std::size_t operator()(const QByteArray& key) const { return qHash(key); }
};

// Each key remembers the size it is counted with, so that what leaves the index leaves the count exactly.
struct Entry
{
    QByteArray key;
    mutable std::uint64_t size = 0;
};

using Entries = boost::multi_index_container<Entry,
    boost::multi_index::indexed_by<boost::multi_index::sequenced<>,
        boost::multi_index::hashed_unique<boost::multi_index::member<Entry, QByteArray, &Entry::key>, KeyHash>>>;

constexpr int kTouchesBetweenSaves = 10;
} // namespace

struct LocalCache::Impl_
{
    QDir folder;
    std::uint64_t maxBytes = 0;
    std::uint64_t currentBytes = 0;
    Entries entries;
    // A standard lock, which thread checkers understand (Qt's slow paths are hidden from them).
    mutable std::mutex mutex;
    int touchesSinceSave = 0;

    QString filePath(const QByteArray& key) const { return folder.filePath(QString::fromUtf8(key)); }

    // Moves the key to the front, indexing it when new; returns its entry.
    const Entry& touch(const QByteArray& key)
    {
        auto& sequence = entries.get<0>();
        auto& hashed = entries.get<1>();
        auto found = hashed.find(key);
        if (found == hashed.end())
            sequence.push_front(Entry { key, 0 });
        else
            sequence.relocate(sequence.begin(), entries.project<0>(found));
        if (++touchesSinceSave >= kTouchesBetweenSaves)
            writeIndex();
        return sequence.front();
    }

    // Counts `entry` with `size` from now on.
    void recount(const Entry& entry, std::uint64_t size)
    {
        currentBytes = currentBytes - std::min(entry.size, currentBytes) + size;
        entry.size = size;
    }

    void writeIndex()
    {
        // Replaced whole, so that a crash while writing leaves the previous index.
        QSaveFile file(folder.filePath(QString::fromLatin1(indexFileName())));
        if (file.open(QIODevice::WriteOnly)) {
            QDataStream stream(&file);
            for (const Entry& entry : entries.get<0>())
                stream << entry.key;
            file.commit();
        }
        touchesSinceSave = 0;
    }

    void reload()
    {
        currentBytes = 0;
        entries.clear();
        touchesSinceSave = 0;
        QFile file(folder.filePath(QString::fromLatin1(indexFileName())));
        if (!file.open(QIODevice::ReadOnly))
            return;
        QDataStream stream(&file);
        while (!stream.atEnd()) {
            QByteArray key;
            stream >> key;
            if (stream.status() != QDataStream::Ok)
                break;
            const QFileInfo info(filePath(key));
            const std::uint64_t size = static_cast<std::uint64_t>(info.size());
            if (isValidKey(key) && info.isFile() && entries.get<0>().push_back(Entry { key, size }).second)
                currentBytes += size;
        }
    }

    void evict()
    {
        auto& sequence = entries.get<0>();
        while (!sequence.empty() && currentBytes > maxBytes) {
            // The key leaves the index either way; a file that could not be deleted is no longer one of
            // ours, so its size is not counted any more either.
            const Entry& last = sequence.back();
            folder.remove(QString::fromUtf8(last.key));
            currentBytes -= std::min(last.size, currentBytes);
            sequence.pop_back();
        }
    }
};

LocalCache::LocalCache(const QString& folder, std::uint64_t maxBytes)
    : impl_(std::make_unique<Impl_>())
{
    impl_->folder = QDir(folder);
    impl_->maxBytes = maxBytes;
    if (!impl_->folder.exists())
        impl_->folder.mkpath(QStringLiteral("."));
    impl_->reload();
}

LocalCache::~LocalCache()
{
    std::lock_guard<std::mutex> locker(impl_->mutex);
    impl_->writeIndex();
}

bool LocalCache::isValidKey(const QByteArray& key)
{
    return !key.isEmpty() && key != "." && key != ".." && key != indexFileName() && !key.contains('/')
        && !key.contains('\\') && !key.contains('\0');
}

std::optional<QByteArray> LocalCache::get(const QByteArray& key)
{
    if (!isValidKey(key))
        return std::nullopt;
    std::lock_guard<std::mutex> locker(impl_->mutex);
    QFile file(impl_->filePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    // A file that was there without being indexed is counted from now on, keeping the count exact.
    impl_->recount(impl_->touch(key), static_cast<std::uint64_t>(data.size()));
    return data;
}

bool LocalCache::put(const QByteArray& key, const QByteArray& data)
{
    if (!isValidKey(key))
        return false;
    std::lock_guard<std::mutex> locker(impl_->mutex);
    const Entry& entry = impl_->touch(key);
    const QString path = impl_->filePath(key);
    // Written beside and renamed over the old file, so a reader never sees half a blob.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool written = file.write(data) == data.size() && file.commit();
    impl_->recount(entry, static_cast<std::uint64_t>(QFileInfo(path).size()));
    impl_->evict();
    return written;
}

void LocalCache::setMaxBytes(std::uint64_t maxBytes)
{
    std::lock_guard<std::mutex> locker(impl_->mutex);
    if (maxBytes == impl_->maxBytes)
        return;
    impl_->maxBytes = maxBytes;
    impl_->evict();
}

std::uint64_t LocalCache::maxBytes() const
{
    std::lock_guard<std::mutex> locker(impl_->mutex);
    return impl_->maxBytes;
}

std::uint64_t LocalCache::currentBytes() const
{
    std::lock_guard<std::mutex> locker(impl_->mutex);
    return impl_->currentBytes;
}

void LocalCache::setFolder(const QString& folder)
{
    std::lock_guard<std::mutex> locker(impl_->mutex);
    if (folder == impl_->folder.absolutePath())
        return;
    impl_->folder.cd(folder);
    impl_->reload();
}

QString LocalCache::folder() const
{
    std::lock_guard<std::mutex> locker(impl_->mutex);
    return impl_->folder.absolutePath();
}

std::vector<QByteArray> LocalCache::keys() const
{
    std::lock_guard<std::mutex> locker(impl_->mutex);
    std::vector<QByteArray> keys;
    for (const Entry& entry : impl_->entries.get<0>())
        keys.push_back(entry.key);
    return keys;
}

} // namespace Qvx
