#pragma once

#include "archive/src/AbstractArchive.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <mutex>

namespace Qvx {

// A whole archive in one HDF5 file (the project file): every entry is a byte dataset in groups following
// its path, with a MurmurHash3 checksum checked on every read. Entries are written contiguous, in the
// file's own element type, one flush each; containers of the first layout (entries above 32 KiB in
// 64 KiB chunks) read the same, and rewritten entries take the new layout. The root attribute
// "sanity_flags" marks a file open for writing (1) and one found not closed cleanly (2). Entries are handed out as
// in-memory buffers; a buffer opened for writing is stored when it is handed back to close().
//
// Every HDF5 call of the process is made under one mutex (hdf5Mutex()), which also guards each
// container's file identifier and its open folder groups. A standard mutex, which thread checkers see.
class Hdf5Archive : public AbstractArchive
{
public:
    enum SanityFlag : quint8
    {
        OpenForWriting = 0x1,
        PotentiallyCorrupted = 0x2,
    };
    static constexpr std::uint32_t ChecksumSeed = 0xf13a0239u;

    Hdf5Archive(const QUrl& fileUrl, AccessMode mode);
    ~Hdf5Archive() override;

    // The checksum stored beside each dataset: {0, 0} for no bytes.
    static std::array<std::uint64_t, 2> checksum(const QByteArray& bytes);
    // A file whose HDF5 signature was damaged by a line-ending conversion.
    static bool looksTextMangled(const QString& path);
    // Why the file at `path` does not open as a container, in the user's words ("not a project file", "the
    // file is cut short", ...); empty when it opens.
    static QString openFailure(const QString& path);
    // Makes the entry `path`, written into this archive, fail its check as it failed in `from`, so that a
    // damage read there stays detectable here: the entry takes the checksum `from` stores for it (which holds
    // again only for the undamaged bytes), or, where `from` stores none, one that cannot hold. False when
    // this archive is not writable or has no such entry.
    bool keepDamage(const QString& path, const Hdf5Archive& from);
    static std::mutex& hdf5Mutex();

protected:
    bool initialize_() override;
    bool exists_(const QUrl& url) const override;
    QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const override;
    bool close_(QIODevice* device) const override;
    void clear_() override;
    bool isReadOnly_(const QUrl& url) const override;
    bool isCorrupted_() const override;
    QStringList damagedEntries_() const override;
    void checkEntries_() override;
    void accessModeChanged_(bool readOnly) override;

private:
    QString entryPath(const QUrl& url) const;

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

namespace detail {
// Makes one step of storing or reading entries fail in every container of the process, as a full disk
// or a damaged file would, so that tests reach the recovery paths. None in normal use.
enum class Hdf5Fault : int
{
    None,
    LinkNewEntry, // linking a fully written new dataset under the entry's name
    ReadData, // reading an entry's bytes
};
// Only entries whose path in the container starts with `entryPrefix` meet the fault; every entry when empty.
void injectHdf5Fault(Hdf5Fault fault, const QString& entryPrefix = QString());
} // namespace detail

} // namespace Qvx
