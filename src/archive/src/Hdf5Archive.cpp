#include "archive/src/Hdf5Archive.h"

#include "archive/src/MurmurHash3.h"
#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"
#include "utils/src/FilePaths.h"
#include "utils/src/UrlConversion.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <atomic>
#include <future>
#include <hdf5.h>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    return LogChannels::hdf5Archive();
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
// Entries from this size on have their checksum computed on another thread while their bytes are written.
constexpr int kParallelChecksumBytes = 4 << 20;

std::atomic<int> g_fault { static_cast<int>(detail::Hdf5Fault::None) };
// The entries the fault is limited to, by the start of their path; guarded by g_faultLock.
QString g_faultPrefix;
std::mutex g_faultLock;

bool faultInjected(detail::Hdf5Fault fault, const QString& path)
{
    if (g_fault.load(std::memory_order_relaxed) != static_cast<int>(fault))
        return false;
    std::lock_guard<std::mutex> guard(g_faultLock);
    return path.startsWith(g_faultPrefix);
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
        : locker_(Hdf5Archive::hdf5Mutex())
    {
        thread_local bool silenced = false;
        if (!silenced) {
            H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
            silenced = true;
        }
    }

private:
    std::lock_guard<std::mutex> locker_;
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

// False when the dataset cannot be read or fails its checksum; `bytes` then holds what could be read
// (possibly nothing).
bool readDataset(hid_t dataset, const QString& path, QByteArray& bytes)
{
    Hid type(H5Dget_type(dataset), H5Tclose);
    Hid space(H5Dget_space(dataset), H5Sclose);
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
        // `bytes` may come with reserved room from an earlier entry: resizing within it allocates nothing.
        bytes.resize(static_cast<int>(count * static_cast<hssize_t>(typeSize)));
    } catch (const std::bad_alloc&) {
        logDebugError(channel()) << QStringLiteral("not enough memory to read entry '%1'").arg(path);
        return false;
    }
    if (count > 0
        && (faultInjected(detail::Hdf5Fault::ReadData, path)
            || H5Dread(dataset, type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes.data()) < 0)) {
        bytes.clear(); // nothing of it is known to be the entry's: never handed out
        return false; // a failed read is as bad as a wrong checksum
    }
    return verifyChecksum(dataset, bytes);
}

enum class ReadResult
{
    Missing,
    Read,
    Failed,
};

// Folder groups kept open while their file is: their symbol tables and name heaps then stay in the
// metadata cache instead of being evicted on close and read again for every entry. At most kMaxOpen;
// closed before the file.
class FolderGroups
{
public:
    FolderGroups() = default;
    FolderGroups(const FolderGroups&) = delete;
    FolderGroups& operator=(const FolderGroups&) = delete;
    ~FolderGroups() { closeAll(); }

    // The group of the folder that holds the entry `parts` (its last part), owned here; its folders are
    // made where missing when `create`. -1 when a part on the way is no folder, is missing, or cannot be
    // made. Later steps name the entry relative to it, so the path is walked once.
    hid_t parentOf(hid_t file, const QStringList& parts, bool create)
    {
        if (open_.size() >= kMaxOpen)
            closeAll();
        QString key;
        hid_t group = cached(key, [&] { return H5Gopen2(file, "/", H5P_DEFAULT); });
        for (int i = 0; group >= 0 && i + 1 < parts.size(); ++i) {
            key += QLatin1Char('/') + parts[i];
            const QByteArray name = utf8(parts[i]);
            const hid_t parent = group;
            group = cached(key, [&]() -> hid_t {
                if (H5Lexists(parent, name.constData(), H5P_DEFAULT) == 1)
                    return H5Gopen2(parent, name.constData(), H5P_DEFAULT);
                return create ? H5Gcreate2(parent, name.constData(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT) : -1;
            });
        }
        return group;
    }

    void closeAll()
    {
        for (const hid_t group : qAsConst(open_))
            H5Gclose(group);
        open_.clear();
    }

private:
    static constexpr int kMaxOpen = 256;

    template <typename Open> hid_t cached(const QString& key, Open&& open)
    {
        const auto found = open_.constFind(key);
        if (found != open_.constEnd())
            return found.value();
        const hid_t group = open();
        if (group >= 0)
            open_.insert(key, group);
        return group;
    }

    QHash<QString, hid_t> open_;
};

// Failed when the entry cannot be opened or read, or fails its checksum; `bytes` then holds what could
// be read (possibly nothing). The dataset is opened first and the path only walked when that fails, to
// tell a missing entry from a damaged one.
ReadResult readEntry(hid_t file, FolderGroups& groups, const QString& path, QByteArray& bytes)
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty())
        return ReadResult::Missing; // the root folder is no entry
    const hid_t group = groups.parentOf(file, parts, false);
    Hid dataset(group >= 0 ? H5Dopen2(group, utf8(parts.last()).constData(), H5P_DEFAULT) : -1, H5Dclose);
    if (!dataset.valid())
        return entryExists(file, path) ? ReadResult::Failed : ReadResult::Missing;
    return readDataset(dataset.get(), path, bytes) ? ReadResult::Read : ReadResult::Failed;
}

// A group identifier owned elsewhere, named like an owned one in the steps below.
struct GroupRef
{
    hid_t id;
    hid_t get() const { return id; }
    bool valid() const { return id >= 0; }
};

// A new, not yet linked dataset holding `bytes` and their checksum. New entries are contiguous whatever
// their size: written and read in one piece, with no chunk index to keep (containers of the first layout
// chunked entries above 32 KiB; they read the same).
hid_t createFilledDataset(hid_t file, const QByteArray& bytes)
{
    const hsize_t size = static_cast<hsize_t>(bytes.size());
    Hid space(H5Screate_simple(1, &size, &size), H5Sclose);
    if (!space.valid())
        return -1;
    const hid_t dataset = H5Dcreate_anon(file, H5T_STD_U8BE, space.get(), H5P_DEFAULT, H5P_DEFAULT);
    if (dataset < 0)
        return -1;
    Hid guard(dataset, H5Dclose);

    const hsize_t two = 2;
    Hid attributeSpace(H5Screate_simple(1, &two, nullptr), H5Sclose);
    Hid attribute(
        H5Acreate2(dataset, kChecksumAttribute, H5T_STD_U64BE, attributeSpace.get(), H5P_DEFAULT, H5P_DEFAULT),
        H5Aclose);
    if (!attribute.valid())
        return -1;
    // A large entry is summed on another thread while the library copies it out: both only read the bytes.
    std::future<std::array<std::uint64_t, 2>> parallelSum;
    if (bytes.size() >= kParallelChecksumBytes)
        parallelSum = std::async(std::launch::async, [&bytes] { return Hdf5Archive::checksum(bytes); });
    // Bytes in the file's own element type: no conversion pass (and no conversion buffer) on the way.
    const bool written
        = size == 0 || H5Dwrite(dataset, H5T_STD_U8BE, H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes.constData()) >= 0;
    const std::array<std::uint64_t, 2> sum = parallelSum.valid() ? parallelSum.get() : Hdf5Archive::checksum(bytes);
    if (!written || H5Awrite(attribute.get(), H5T_NATIVE_UINT64, sum.data()) < 0)
        return -1;
    // Handed to the caller: it owns the identifier from here.
    const hid_t result = dataset;
    return H5Iinc_ref(result) >= 0 ? result : -1;
}

// Stores `bytes` as the entry `path`. The new dataset is complete before the old entry is touched, and
// the old one is moved aside and only dropped once the new one is linked, so a failure keeps it. The
// caller flushes once afterwards, whatever the outcome.
bool writeEntry(hid_t file, FolderGroups& groups, const QString& path, const QByteArray& bytes, QString* reason)
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty()) {
        *reason = QStringLiteral("empty entry path");
        return false;
    }
    const GroupRef group { groups.parentOf(file, parts, true) };
    if (!group.valid()) {
        *reason = QStringLiteral("cannot create its folders");
        return false;
    }
    const QByteArray name = utf8(parts.last());
    const bool replacing = H5Lexists(group.get(), name.constData(), H5P_DEFAULT) == 1
        && H5Oexists_by_name(group.get(), name.constData(), H5P_DEFAULT) > 0;
    if (replacing) {
        // Asked of the link, so that the old dataset is not opened (and its header read) just to be checked.
        H5O_info_t info;
        if (H5Oget_info_by_name2(group.get(), name.constData(), &info, H5O_INFO_BASIC, H5P_DEFAULT) < 0
            || info.type != H5O_TYPE_DATASET) {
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
    if (H5Lexists(group.get(), aside.constData(), H5P_DEFAULT) == 1)
        H5Ldelete(group.get(), aside.constData(), H5P_DEFAULT); // left by an earlier interrupted write
    if (replacing
        && H5Lmove(group.get(), name.constData(), group.get(), aside.constData(), H5P_DEFAULT, H5P_DEFAULT) < 0) {
        *reason = QStringLiteral("cannot move the old entry aside");
        return false;
    }
    if (faultInjected(detail::Hdf5Fault::LinkNewEntry, path)
        || H5Olink(dataset.get(), group.get(), name.constData(), H5P_DEFAULT, H5P_DEFAULT) < 0) {
        if (replacing)
            H5Lmove(group.get(), aside.constData(), group.get(), name.constData(), H5P_DEFAULT, H5P_DEFAULT);
        *reason = QStringLiteral("cannot link the new entry");
        return false;
    }
    if (replacing)
        H5Ldelete(group.get(), aside.constData(), H5P_DEFAULT);
    return true;
}

// The file access of every container: an object's metadata leaves the cache when the object is closed,
// so that the cache, which every flush walks whole, stays as small as the open objects.
hid_t fileAccess()
{
    static const hid_t list = [] {
        const hid_t created = H5Pcreate(H5P_FILE_ACCESS);
        if (created >= 0)
            H5Pset_evict_on_close(created, 1);
        return created;
    }();
    return list >= 0 ? list : H5P_DEFAULT;
}

// The paths of every dataset below the root, skipping what an interrupted write left aside.
QStringList datasetPaths(hid_t file)
{
    QStringList paths;
    const auto visit = [](hid_t group, const char* name, const H5L_info_t*, void* data) -> herr_t {
        H5O_info_t info;
        if (H5Oget_info_by_name2(group, name, &info, H5O_INFO_BASIC, H5P_DEFAULT) >= 0 && info.type == H5O_TYPE_DATASET
            && !QByteArray(name).endsWith(kReplacedSuffix))
            static_cast<QStringList*>(data)->append(QString::fromUtf8(name));
        return 0;
    };
    H5Lvisit(file, H5_INDEX_NAME, H5_ITER_INC, visit, &paths);
    return paths;
}

// The checksum stored beside the entry `path`, if one can be read.
std::optional<std::array<std::uint64_t, 2>> storedChecksum(hid_t file, const QString& path)
{
    const QByteArray name = utf8(path);
    if (file < 0 || !entryExists(file, path))
        return std::nullopt;
    Hid dataset(H5Dopen2(file, name.constData(), H5P_DEFAULT), H5Dclose);
    if (!dataset.valid() || H5Aexists(dataset.get(), kChecksumAttribute) != 1)
        return std::nullopt;
    Hid attribute(H5Aopen(dataset.get(), kChecksumAttribute, H5P_DEFAULT), H5Aclose);
    std::array<std::uint64_t, 2> stored { 0, 0 };
    if (!attribute.valid() || H5Aread(attribute.get(), H5T_NATIVE_UINT64, stored.data()) < 0)
        return std::nullopt;
    return stored;
}

// The first description on the library's error stack that holds `word`, else the deepest one.
QString errorStackText(const char* word)
{
    struct Found
    {
        const char* word;
        QString match;
        QString last;
    } found { word, {}, {} };
    const auto walk = [](unsigned, const H5E_error2_t* error, void* data) -> herr_t {
        auto* result = static_cast<Found*>(data);
        const QString text = QString::fromUtf8(error->desc ? error->desc : "");
        if (result->match.isEmpty() && text.contains(QLatin1String(result->word), Qt::CaseInsensitive))
            result->match = text;
        result->last = text;
        return 0;
    };
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, walk, &found);
    return found.match.isEmpty() ? found.last : found.match;
}

} // namespace

// The byte arrays of closed entries, kept for the next one. An entry of tens of megabytes otherwise costs
// a fresh mapping whose every page the kernel faults in and zeroes, for the write buffer and again for
// the read buffer; reused, the bytes are copied into pages already there. Only an array whose room fits
// the entries going through is kept, so a run of small entries after a large one lets the room go.
class SpareBytes
{
public:
    // An empty array with the kept room, if any; the room is reserved, so emptying it keeps it.
    QByteArray take()
    {
        QByteArray bytes;
        bytes.swap(spare_);
        if (bytes.capacity() > 0) {
            bytes.reserve(bytes.capacity());
            bytes.resize(0);
        }
        return bytes;
    }

    // Kept when nobody else shares it and it is neither too large to hold on to nor far larger than
    // the entry it held.
    void keep(QByteArray& bytes)
    {
        const int room = bytes.capacity();
        if (!bytes.isDetached() || room > kMaxRoom || room < kMinRoom || bytes.size() < room / 4)
            return;
        spare_.swap(bytes);
    }

    void release() { spare_ = QByteArray(); }

private:
    static constexpr int kMinRoom = 1 << 20; // below that the allocator reuses its own free memory
    static constexpr int kMaxRoom = 256 << 20;
    QByteArray spare_;
};

struct Hdf5Archive::Impl_
{
    hid_t fileId = -1;
    bool corrupted = false;
    QStringList damaged; // entries that failed their check, in the order found
    QString path;
    FolderGroups groups; // of fileId
    SpareBytes spareWrite;
    SpareBytes spareRead;

    hid_t openFile(bool readOnly) const;
    void closeFile();
    void noteDamaged(const QString& entry)
    {
        if (!damaged.contains(entry))
            damaged << entry;
    }
};

hid_t Hdf5Archive::Impl_::openFile(bool readOnly) const
{
    const QFileInfo info(path);
    const QByteArray name = utf8(path);
    if (info.exists()) {
        if (!info.isFile())
            return -1;
        const unsigned access = (!readOnly && isWritablePath(path)) ? H5F_ACC_RDWR : H5F_ACC_RDONLY;
        const hid_t file = H5Fopen(name.constData(), access, fileAccess());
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
    const hid_t file = H5Fcreate(name.constData(), H5F_ACC_TRUNC, H5P_DEFAULT, fileAccess());
    if (file >= 0)
        writeSanityFlags(file, OpenForWriting);
    return file;
}

void Hdf5Archive::Impl_::closeFile()
{
    groups.closeAll(); // an open group would keep the file open past H5Fclose
    spareWrite.release();
    spareRead.release();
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

std::mutex& Hdf5Archive::hdf5Mutex()
{
    static std::mutex mutex;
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
        if (mode & QIODevice::Truncate)
            buffer->buffer() = impl_->spareWrite.take();
    }
    if (reading && !(mode & QIODevice::Truncate)) {
        Hdf5Lock lock;
        QByteArray bytes = impl_->spareRead.take();
        const ReadResult result
            = impl_->fileId >= 0 ? readEntry(impl_->fileId, impl_->groups, path, bytes) : ReadResult::Missing;
        if (result != ReadResult::Missing) {
            buffer->setData(bytes);
            if (result == ReadResult::Failed) {
                if (!impl_->damaged.contains(path)) // told once, when it is found
                    logError(channel(),
                        translated("Archive '%1' appears to be corrupted. Cannot read '%2'")
                            .arg(this->url().toString(), path));
                impl_->corrupted = true;
                impl_->noteDamaged(path);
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
    if (path.isEmpty() || !buffer) {
        if (buffer) {
            Hdf5Lock lock;
            impl_->spareRead.keep(buffer->buffer());
        }
        return true; // opened for reading only
    }
    QString reason;
    bool stored = false;
    {
        Hdf5Lock lock;
        if (!openForWriting(impl_->fileId))
            reason = QStringLiteral("the archive is not open for writing");
        else
            stored = writeEntry(impl_->fileId, impl_->groups, path, buffer->data(), &reason);
        // One flush a stored entry: what a crash leaves behind then holds every entry closed before it.
        if (openForWriting(impl_->fileId))
            H5Fflush(impl_->fileId, H5F_SCOPE_LOCAL);
        impl_->spareWrite.keep(buffer->buffer());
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

QStringList Hdf5Archive::damagedEntries_() const
{
    Hdf5Lock lock;
    return impl_->damaged;
}

void Hdf5Archive::checkEntries_()
{
    Hdf5Lock lock;
    if (impl_->fileId < 0)
        return;
    QByteArray bytes = impl_->spareRead.take();
    for (const QString& path : datasetPaths(impl_->fileId)) {
        if (impl_->damaged.contains(path) || readEntry(impl_->fileId, impl_->groups, path, bytes) != ReadResult::Failed)
            continue;
        logError(channel(),
            translated("Archive '%1' appears to be corrupted. Cannot read '%2'").arg(url().toString(), path));
        impl_->corrupted = true;
        impl_->noteDamaged(path);
    }
    impl_->spareRead.keep(bytes);
}

bool Hdf5Archive::keepDamage(const QString& path, const Hdf5Archive& from)
{
    Hdf5Lock lock;
    const hid_t file = impl_->fileId;
    if (!openForWriting(file) || !entryExists(file, path))
        return false;
    const std::optional<std::array<std::uint64_t, 2>> written = storedChecksum(file, path);
    std::optional<std::array<std::uint64_t, 2>> kept = storedChecksum(from.impl_->fileId, path);
    if (!kept && written)
        kept = std::array<std::uint64_t, 2> { ~(*written)[0], ~(*written)[1] };
    if (!kept)
        kept = std::array<std::uint64_t, 2> { 1, 1 }; // no checksum here either: one that no bytes give
    if (written && *written == *kept)
        return true; // the bytes written are the ones the entry held before its damage
    Hid dataset(H5Dopen2(file, utf8(path).constData(), H5P_DEFAULT), H5Dclose);
    if (!dataset.valid())
        return false;
    hid_t id = -1;
    if (H5Aexists(dataset.get(), kChecksumAttribute) == 1) {
        id = H5Aopen(dataset.get(), kChecksumAttribute, H5P_DEFAULT);
    } else {
        const hsize_t two = 2;
        Hid space(H5Screate_simple(1, &two, nullptr), H5Sclose);
        id = H5Acreate2(dataset.get(), kChecksumAttribute, H5T_STD_U64BE, space.get(), H5P_DEFAULT, H5P_DEFAULT);
    }
    Hid attribute(id, H5Aclose);
    const bool stored = attribute.valid() && H5Awrite(attribute.get(), H5T_NATIVE_UINT64, kept->data()) >= 0;
    H5Fflush(file, H5F_SCOPE_LOCAL);
    return stored;
}

QString Hdf5Archive::openFailure(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return translated("the file does not exist");
    if (!info.isFile())
        return translated("it is not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return translated("the file cannot be read (%1)").arg(file.errorString());
    if (file.size() == 0)
        return translated("the file is empty");
    file.close();
    if (looksTextMangled(path))
        return translated("the file was processed as a text file and is damaged beyond repair");
    Hdf5Lock lock;
    const QByteArray name = utf8(info.absoluteFilePath());
    if (H5Fis_hdf5(name.constData()) <= 0)
        return translated("not a project file");
    const hid_t opened = H5Fopen(name.constData(), H5F_ACC_RDONLY, fileAccess());
    if (opened >= 0) {
        H5Fclose(opened);
        return QString();
    }
    const QString cause = errorStackText("truncated");
    if (cause.contains(QLatin1String("truncated"), Qt::CaseInsensitive))
        return translated("the file is cut short");
    return translated("the file is damaged (%1)").arg(cause);
}

void Hdf5Archive::accessModeChanged_(bool readOnly)
{
    Hdf5Lock lock;
    impl_->closeFile();
    impl_->fileId = impl_->openFile(readOnly);
}

void detail::injectHdf5Fault(Hdf5Fault fault, const QString& entryPrefix)
{
    {
        std::lock_guard<std::mutex> guard(g_faultLock);
        g_faultPrefix = entryPrefix;
    }
    g_fault.store(static_cast<int>(fault), std::memory_order_relaxed);
}

} // namespace Qvx
