#include "archive/src/MemoryArchive.h"

#include <QBuffer>
#include <QMap>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace Qvx {

namespace {
QUrl rootFor(const QString& name)
{
    QUrl root;
    root.setScheme(QStringLiteral("memory"));
    root.setPath(name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/%1").arg(name), QUrl::DecodedMode);
    return root;
}

using Storage = std::shared_ptr<QByteArray>;

// A buffer over an entry's bytes that shares ownership of them.
class EntryBuffer : public QBuffer
{
public:
    explicit EntryBuffer(Storage storage)
        : storage_(std::move(storage))
    {
        setBuffer(storage_.get());
    }
    ~EntryBuffer() override { close(); }

private:
    Storage storage_;
};
} // namespace

struct MemoryArchive::Impl_
{
    QMap<QUrl, Storage> entries;
    // A standard lock, which thread checkers understand (Qt's slow paths are hidden from them).
    mutable std::shared_mutex lock;
};

MemoryArchive::MemoryArchive(const QString& name)
    : AbstractArchive(rootFor(name), ReadWrite)
    , impl_(std::make_unique<Impl_>())
{
}

MemoryArchive::~MemoryArchive()
{
    unmount();
    // Wait for current users before the entries go.
    std::unique_lock<std::shared_mutex> wait(impl_->lock);
}

QByteArray MemoryArchive::data(const QString& path) const
{
    const QUrl url = absoluteUrl(QUrl(path, QUrl::TolerantMode));
    std::shared_lock<std::shared_mutex> locker(impl_->lock);
    const Storage storage = impl_->entries.value(url);
    return storage ? *storage : QByteArray();
}

void MemoryArchive::setData(const QString& path, const QByteArray& bytes)
{
    const QUrl url = absoluteUrl(QUrl(path, QUrl::TolerantMode));
    std::unique_lock<std::shared_mutex> locker(impl_->lock);
    // A fresh storage: devices still open on the old bytes keep them.
    impl_->entries.insert(url, std::make_shared<QByteArray>(bytes));
}

bool MemoryArchive::exists_(const QUrl& url) const
{
    std::shared_lock<std::shared_mutex> locker(impl_->lock);
    return impl_->entries.contains(url);
}

QIODevice* MemoryArchive::open_(const QUrl& url, QIODevice::OpenMode mode) const
{
    std::unique_lock<std::shared_mutex> locker(impl_->lock);
    auto it = impl_->entries.find(url);
    if (it == impl_->entries.end()) {
        if (!(mode & QIODevice::WriteOnly))
            return nullptr;
        it = impl_->entries.insert(url, std::make_shared<QByteArray>());
    }
    auto buffer = std::make_unique<EntryBuffer>(it.value());
    const QIODevice::OpenMode openMode
        = mode == QIODevice::WriteOnly ? (QIODevice::WriteOnly | QIODevice::Truncate) : mode;
    if (!buffer->open(openMode))
        return nullptr;
    return buffer.release(); // owned by the caller until close()
}

bool MemoryArchive::close_(QIODevice* device) const
{
    std::shared_lock<std::shared_mutex> locker(impl_->lock);
    device->close();
    delete device;
    return true; // the bytes were stored as they were written
}

void MemoryArchive::clear_()
{
    std::unique_lock<std::shared_mutex> locker(impl_->lock);
    impl_->entries.clear();
}

bool MemoryArchive::isReadOnly_(const QUrl&) const
{
    return false;
}

} // namespace Qvx
