#include "archive/src/Hdf5Archive.h"

#include "archive/src/MurmurHash3.h"
#include "log/src/LogManager.h"
#include "utils/src/FilePaths.h"
#include "utils/src/UrlConversion.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>
#include <atomic>
#include <hdf5.h>
#include <limits>
#include <memory>
#include <new>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Hdf5Archive");
    return name;
}

QString translated(const char* text)
{
    return QCoreApplication::translate("Hdf5Archive", text);
}

const char* const kSanityAttribute = "sanity_flags";
const char* const kChecksumAttribute = "m3_x64_128";
const char* const kWritePathProperty = "write_path";
// Link name that keeps a replaced entry until its successor is in place.
const char* const kReplacedSuffix = "\x01replaced";
// The largest entry a QByteArray can hold.
constexpr qint64 kMaxEntryBytes = std::numeric_limits<int>::max() - 64;

std::atomic<int> g_fault { static_cast<int>(detail::Hdf5Fault::None) };

bool faultInjected(detail::Hdf5Fault fault)
{
    return g_fault.load(std::memory_order_relaxed) == static_cast<int>(fault);
}

// Closes an HDF5 identifier on every path out of a scope.
class Hid
{
public:
    using Closer = herr_t (*)(hid_t);
    Hid(hid_t id, Closer closer)
        : id_(id)
        , closer_(closer)
    {
    }
    ~Hid()
    {
        if (id_ >= 0)
            closer_(id_);
    }
    Hid(const Hid&) = delete;
    Hid& operator=(const Hid&) = delete;
    hid_t get() const { return id_; }
    bool valid() const { return id_ >= 0; }

private:
    hid_t id_;
    Closer closer_;
};

// The process-wide HDF5 lock. The library's own error printing goes to stderr, past the log; we report
// failures ourselves, so it is switched off (per thread, as thread-safe builds keep it per thread).
class Hdf5Lock
{
public:
    Hdf5Lock()
        : locker_(&Hdf5Archive::hdf5Mutex())
    {
        thread_local bool silenced = false;
        if (!silenced) {
            H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
            silenced = true;
        }
    }

private:
    QMutexLocker locker_;
};

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

QStringList pathParts(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool openForWriting(hid_t file)
{
    unsigned intent = 0;
    return file >= 0 && H5Fget_intent(file, &intent) >= 0 && (intent & H5F_ACC_RDWR);
}

quint8 readSanityFlags(hid_t file)
{
    if (H5Aexists(file, kSanityAttribute) != 1)
        return 0;
    Hid attribute(H5Aopen(file, kSanityAttribute, H5P_DEFAULT), H5Aclose);
    if (!attribute.valid())
        return 0;
    quint8 value = 0;
    if (H5Aread(attribute.get(), H5T_NATIVE_UINT8, &value) < 0)
        return 0;
    return value;
}

void writeSanityFlags(hid_t file, quint8 value)
{
    if (!openForWriting(file))
        return;
    hid_t id = -1;
    if (H5Aexists(file, kSanityAttribute) == 1) {
        id = H5Aopen(file, kSanityAttribute, H5P_DEFAULT);
    } else {
        const hsize_t one = 1;
        Hid space(H5Screate_simple(1, &one, nullptr), H5Sclose);
        id = H5Acreate2(file, kSanityAttribute, H5T_STD_U8BE, space.get(), H5P_DEFAULT, H5P_DEFAULT);
    }
    Hid attribute(id, H5Aclose);
    if (!attribute.valid())
        return;
    H5Awrite(attribute.get(), H5T_NATIVE_UINT8, &value);
    H5Fflush(file, H5F_SCOPE_LOCAL);
}

bool entryExists(hid_t file, const QString& path)
{
    QString prefix;
    for (const QString& part : pathParts(path)) {
        prefix += (prefix.isEmpty() ? QString() : QStringLiteral("/")) + part;
        const QByteArray name = utf8(prefix);
        if (H5Lexists(file, name.constData(), H5P_DEFAULT) <= 0
            || H5Oexists_by_name(file, name.constData(), H5P_DEFAULT) <= 0)
            return false;
    }
    return true;
}

bool verifyChecksum(hid_t dataset, const QByteArray& bytes)
{
    const htri_t exists = H5Aexists(dataset, kChecksumAttribute);
    if (exists == 0)
        return true; // written without checksum: accepted unchecked
    if (exists < 0)
        return false;
    Hid attribute(H5Aopen(dataset, kChecksumAttribute, H5P_DEFAULT), H5Aclose);
    if (!attribute.valid())
        return false;
    std::uint64_t stored[2] = { 0, 0 };
    if (H5Aread(attribute.get(), H5T_NATIVE_UINT64, stored) < 0)
        return false;
    const std::array<std::uint64_t, 2> computed = Hdf5Archive::checksum(bytes);
    if (stored[0] != computed[0] || stored[1] != computed[1]) {
        logDebugError(channel()) << "invalid checksum";
        return false;
    }
    return true;
}

// False when the dataset cannot be opened or read, or fails its checksum; `bytes` then holds what could
// be read (possibly nothing).
bool readEntry(hid_t file, const QString& path, QByteArray& bytes)
{
    Hid dataset(H5Dopen2(file, utf8(path).constData(), H5P_DEFAULT), H5Dclose);
    if (!dataset.valid())
        return false;
    Hid type(H5Dget_type(dataset.get()), H5Tclose);
    Hid space(H5Dget_space(dataset.get()), H5Sclose);
    if (!type.valid() || !space.valid())
        return false;
    const hssize_t count = H5Sget_simple_extent_npoints(space.get());
    const size_t typeSize = H5Tget_size(type.get());
    if (count < 0 || typeSize == 0)
        return false;
    // A dataset written elsewhere may be larger than any byte array: refused rather than read past the end.
    if (typeSize > static_cast<size_t>(kMaxEntryBytes) || count > kMaxEntryBytes / static_cast<qint64>(typeSize)) {
        logDebugError(channel()) << QStringLiteral("entry '%1' is too large to read").arg(path);
        return false;
    }
    try {
        bytes.resize(static_cast<int>(count * static_cast<hssize_t>(typeSize)));
    } catch (const std::bad_alloc&) {
        logDebugError(channel()) << QStringLiteral("not enough memory to read entry '%1'").arg(path);
        return false;
    }
    if (count > 0
        && (faultInjected(detail::Hdf5Fault::ReadData)
            || H5Dread(dataset.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes.data()) < 0)) {
        bytes.clear(); // nothing of it is known to be the entry's: never handed out
        return false; // a failed read is as bad as a wrong checksum
    }
    return verifyChecksum(dataset.get(), bytes);
}

// Makes every folder group of `parts` (all but the last) exist.
bool ensureGroups(hid_t file, const QStringList& parts)
{
    QString prefix;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        prefix += (prefix.isEmpty() ? QString() : QStringLiteral("/")) + parts[i];
        const QByteArray name = utf8(prefix);
        if (H5Lexists(file, name.constData(), H5P_DEFAULT) == 1)
            continue;
        Hid group(H5Gcreate2(file, name.constData(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
        if (!group.valid())
            return false;
    }
    return true;
}

// A new, not yet linked dataset holding `bytes` and their checksum.
hid_t createFilledDataset(hid_t file, const QByteArray& bytes)
{
    const hsize_t size = static_cast<hsize_t>(bytes.size());
    const bool chunked = bytes.size() > Hdf5Archive::ContiguousLimit;
    const hsize_t maximum = chunked ? H5S_UNLIMITED : size;
    Hid space(H5Screate_simple(1, &size, &maximum), H5Sclose);
    if (!space.valid())
        return -1;
    Hid properties(chunked ? H5Pcreate(H5P_DATASET_CREATE) : -1, H5Pclose); // the default list is not closed
    if (chunked) {
        const hsize_t chunk = Hdf5Archive::ChunkSize;
        if (!properties.valid() || H5Pset_chunk(properties.get(), 1, &chunk) < 0)
            return -1;
    }
    const hid_t dataset
        = H5Dcreate_anon(file, H5T_STD_U8BE, space.get(), chunked ? properties.get() : H5P_DEFAULT, H5P_DEFAULT);
    if (dataset < 0)
        return -1;
    Hid guard(dataset, H5Dclose);

    const hsize_t two = 2;
    Hid attributeSpace(H5Screate_simple(1, &two, nullptr), H5Sclose);
    Hid attribute(
        H5Acreate2(dataset, kChecksumAttribute, H5T_STD_U64BE, attributeSpace.get(), H5P_DEFAULT, H5P_DEFAULT),
        H5Aclose);
    const std::array<std::uint64_t, 2> sum = Hdf5Archive::checksum(bytes);
    if (!attribute.valid() || H5Awrite(attribute.get(), H5T_NATIVE_UINT64, sum.data()) < 0)
        return -1;
    H5Fflush(dataset, H5F_SCOPE_LOCAL);
    if (size > 0 && H5Dwrite(dataset, H5T_NATIVE_UINT8, H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes.constData()) < 0)
        return -1;
    // Handed to the caller: it owns the identifier from here.
    const hid_t result = dataset;
    return H5Iinc_ref(result) >= 0 ? result : -1;
}

// Stores `bytes` as the entry `path`. The new dataset is complete before the old entry is touched, and
// the old one is moved aside and only dropped once the new one is linked, so a failure keeps it.
bool writeEntry(hid_t file, const QString& path, const QByteArray& bytes, QString* reason)
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty()) {
        *reason = QStringLiteral("empty entry path");
        return false;
    }
    if (!ensureGroups(file, parts)) {
        *reason = QStringLiteral("cannot create its folders");
        return false;
    }
    H5Fflush(file, H5F_SCOPE_GLOBAL);
    const QByteArray name = utf8(parts.join(QLatin1Char('/')));
    const bool replacing = entryExists(file, path);
    if (replacing) {
        Hid old(H5Dopen2(file, name.constData(), H5P_DEFAULT), H5Dclose);
        if (!old.valid()) {
            *reason = QStringLiteral("a folder of that name exists");
            return false;
        }
    }
    Hid dataset(createFilledDataset(file, bytes), H5Dclose);
    if (!dataset.valid()) {
        *reason = QStringLiteral("cannot write its data");
        return false;
    }
    const QByteArray aside = name + kReplacedSuffix;
    if (H5Lexists(file, aside.constData(), H5P_DEFAULT) == 1)
        H5Ldelete(file, aside.constData(), H5P_DEFAULT); // left by an earlier interrupted write
    if (replacing && H5Lmove(file, name.constData(), file, aside.constData(), H5P_DEFAULT, H5P_DEFAULT) < 0) {
        *reason = QStringLiteral("cannot move the old entry aside");
        return false;
    }
    if (faultInjected(detail::Hdf5Fault::LinkNewEntry)
        || H5Olink(dataset.get(), file, name.constData(), H5P_DEFAULT, H5P_DEFAULT) < 0) {
        if (replacing)
            H5Lmove(file, aside.constData(), file, name.constData(), H5P_DEFAULT, H5P_DEFAULT);
        *reason = QStringLiteral("cannot link the new entry");
        return false;
    }
    if (replacing)
        H5Ldelete(file, aside.constData(), H5P_DEFAULT);
    H5Fflush(file, H5F_SCOPE_LOCAL);
    return true;
}

} // namespace

struct Hdf5Archive::Impl_
{
    hid_t fileId = -1;
    bool corrupted = false;
    QString path;

    hid_t openFile(bool readOnly) const;
    void closeFile();
};

hid_t Hdf5Archive::Impl_::openFile(bool readOnly) const
{
    const QFileInfo info(path);
    const QByteArray name = utf8(path);
    if (info.exists()) {
        if (!info.isFile())
            return -1;
        const unsigned access = (!readOnly && isWritablePath(path)) ? H5F_ACC_RDWR : H5F_ACC_RDONLY;
        const hid_t file = H5Fopen(name.constData(), access, H5P_DEFAULT);
        quint8 flags = file >= 0 ? readSanityFlags(file) : 0;
        if (flags & PotentiallyCorrupted)
            logDebugWarning(channel()) << QStringLiteral("Archive '%1' is potentially corrupted").arg(path);
        if (flags & OpenForWriting) {
            logWarning(
                channel(), translated("Archive '%1' was not closed properly and is potentially corrupted").arg(path));
            flags |= PotentiallyCorrupted;
        }
        if (file < 0 && looksTextMangled(path))
            logError(channel(),
                translated("Archive '%1' appears to have been processed as a text file and is "
                           "irremediably corrupted.")
                    .arg(path));
        if (file >= 0)
            writeSanityFlags(file, flags | OpenForWriting);
        return file;
    }
    if (readOnly)
        return -1;
    QDir().mkpath(info.absolutePath());
    const hid_t file = H5Fcreate(name.constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    if (file >= 0)
        writeSanityFlags(file, OpenForWriting);
    return file;
}

void Hdf5Archive::Impl_::closeFile()
{
    if (fileId < 0)
        return;
    if (openForWriting(fileId))
        writeSanityFlags(fileId, readSanityFlags(fileId) & ~OpenForWriting);
    H5Fclose(fileId);
    fileId = -1;
}

Hdf5Archive::Hdf5Archive(const QUrl& fileUrl, AccessMode mode)
    : AbstractArchive(fileUrl, mode)
    , impl_(std::make_unique<Impl_>())
{
    impl_->path = QFileInfo(fileUrl.toLocalFile()).absoluteFilePath();
}

Hdf5Archive::~Hdf5Archive()
{
    unmount();
    Hdf5Lock lock;
    impl_->closeFile();
}

QMutex& Hdf5Archive::hdf5Mutex()
{
    static QMutex mutex;
    return mutex;
}

std::array<std::uint64_t, 2> Hdf5Archive::checksum(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return { 0, 0 };
    return murmurHash3_x64_128(bytes.constData(), static_cast<std::size_t>(bytes.size()), ChecksumSeed);
}

bool Hdf5Archive::looksTextMangled(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(8);
    return head.size() == 8 && head.startsWith("\x89HDF") && head.mid(4) != QByteArray("\r\n\x1a\n", 4);
}

QString Hdf5Archive::entryPath(const QUrl& url) const
{
    return AbsoluteToRelative(url, this->url()).toString();
}

bool Hdf5Archive::initialize_()
{
    Hdf5Lock lock;
    if (H5open() < 0 || !url().isLocalFile())
        return false;
    impl_->fileId = impl_->openFile(isReadOnly());
    return impl_->fileId >= 0;
}

bool Hdf5Archive::exists_(const QUrl& url) const
{
    const QString path = entryPath(url);
    Hdf5Lock lock;
    return impl_->fileId >= 0 && entryExists(impl_->fileId, path);
}

QIODevice* Hdf5Archive::open_(const QUrl& url, QIODevice::OpenMode mode) const
{
    const QString path = entryPath(url);
    auto buffer = std::make_unique<QBuffer>();
    if (mode & QIODevice::Append)
        mode |= QIODevice::ReadWrite;
    else if (mode & QIODevice::WriteOnly)
        mode |= QIODevice::Truncate;
    const bool writing = mode & QIODevice::WriteOnly;
    const bool reading = mode & QIODevice::ReadOnly;

    if (writing) {
        Hdf5Lock lock;
        if (!openForWriting(impl_->fileId))
            return nullptr;
    }
    if (reading && !(mode & QIODevice::Truncate)) {
        Hdf5Lock lock;
        if (impl_->fileId >= 0 && entryExists(impl_->fileId, path)) {
            QByteArray bytes;
            const bool ok = readEntry(impl_->fileId, path, bytes);
            buffer->setData(bytes);
            if (!ok) {
                logError(channel(),
                    translated("Archive '%1' appears to be corrupted. Cannot read '%2'")
                        .arg(this->url().toString(), path));
                impl_->corrupted = true;
                if (bytes.isEmpty())
                    return nullptr;
            }
        } else if (!writing) {
            return nullptr;
        }
    }
    if (!buffer->open(mode))
        return nullptr;
    if (writing)
        buffer->setProperty(kWritePathProperty, path);
    return buffer.release(); // owned by the caller until close()
}

bool Hdf5Archive::close_(QIODevice* device) const
{
    std::unique_ptr<QIODevice> owned(device);
    device->close();
    const QString path = device->property(kWritePathProperty).toString();
    auto* buffer = qobject_cast<QBuffer*>(device);
    if (path.isEmpty() || !buffer)
        return true; // opened for reading only
    QString reason;
    bool stored = false;
    {
        Hdf5Lock lock;
        if (!openForWriting(impl_->fileId))
            reason = QStringLiteral("the archive is not open for writing");
        else
            stored = writeEntry(impl_->fileId, path, buffer->data(), &reason);
    }
    if (!stored)
        logError(channel(), translated("Archive '%1': cannot store '%2' (%3)").arg(url().toString(), path, reason));
    return stored;
}

void Hdf5Archive::clear_()
{
    Hdf5Lock lock;
    if (!openForWriting(impl_->fileId))
        return;
    impl_->closeFile();
    removeAll(impl_->path);
    impl_->fileId = impl_->openFile(isReadOnly());
}

bool Hdf5Archive::isReadOnly_(const QUrl&) const
{
    Hdf5Lock lock;
    const bool writable = isWritablePath(impl_->path);
    const bool wantReadOnly = !writable || accessMode() != ReadWrite;
    if (openForWriting(impl_->fileId) == wantReadOnly || impl_->fileId < 0) {
        impl_->closeFile();
        impl_->fileId = impl_->openFile(wantReadOnly);
    }
    return !writable;
}

bool Hdf5Archive::isCorrupted_() const
{
    Hdf5Lock lock;
    return impl_->corrupted;
}

void Hdf5Archive::accessModeChanged_(bool readOnly)
{
    Hdf5Lock lock;
    impl_->closeFile();
    impl_->fileId = impl_->openFile(readOnly);
}

void detail::injectHdf5Fault(Hdf5Fault fault)
{
    g_fault.store(static_cast<int>(fault), std::memory_order_relaxed);
}

} // namespace Qvx
