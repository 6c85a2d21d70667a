/*
 * Keeps fixed-size blocks in scratch files and all their bookkeeping in memory. allocateBlock
 * takes a slot from a file's free list, writeBlock stores the data and its checksum, and readBlock
 * checks the data against that checksum. releaseBlock only queues a handle; applyReleases later
 * returns the slot to its list and trims empty files from the end. Slot tables and files are
 * parallel vectors indexed by file index, and there may be fewer files than tables because a file
 * is made only at a write.
 */
#include "svt/src/SVTDiskCache.h"

#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <mutex>
#include <vector>
#include <zlib.h>

namespace Qvx::SVT {

namespace detail {

constexpr uint32_t kEndOfList = 0xFFFFFFFF;

uint32_t checksum(const void* data, uint64_t size)
{
    return uint32_t(crc32_z(0, static_cast<const Bytef*>(data), z_size_t(size)));
}

// The slots of one file index: a free list threaded through `next`, and what each slot last had written.
struct SlotTable
{
    // Chains the slots in order, 0 to 1 to 2 and so on, with the last marked as the end. The count
    // must be at least 1; class 30, with one slot per file, is the smallest case.
    explicit SlotTable(uint32_t slotCount)
        : next(slotCount)
        , sums(slotCount, 0)
        , written(slotCount, 0)
    {
        for (uint32_t i = 0; i < slotCount; ++i)
            next[i] = i + 1;
        next[slotCount - 1] = kEndOfList;
    }
    uint32_t used = 0;
    uint32_t freeHead = 0;
    std::vector<uint32_t> next;
    std::vector<uint32_t> sums;
    std::vector<uint8_t> written;
};

// One cache file; dropping it deletes the file.
struct CacheFile
{
    explicit CacheFile(const QString& path)
        : file(path)
    {
    }
    ~CacheFile() { file.remove(); }
    // Unbuffered, so a write that the disk refuses fails at once rather than at some later flush.
    bool open()
    {
        // A file that is already open is left alone, so Truncate discards only what was there
        // before the cache first opened it.
        return file.isOpen() || file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered);
    }
    QFile file;
};

struct SizeClass
{
    uint32_t firstFreeFile = 0;
    std::vector<std::unique_ptr<CacheFile>> files;
    std::vector<SlotTable> slotTables;
};

} // namespace detail

struct SVTDiskCache::Impl_
{
    explicit Impl_(const QDir& dir)
        : folder(dir)
    {
        // Up to 32768 handles can be queued between two applyReleases calls without allocating
        // under the mutex.
        pendingReleases.reserve(32768);
    }

    QDir folder;
    std::array<detail::SizeClass, kClassCount> classes;
    bool failureLogged = false;
    // Aligned so that threads releasing blocks do not share a cache line with the disk worker's
    // fields above.
    alignas(64) std::mutex releaseMutex;
    std::vector<uint32_t> pendingReleases;

    // "Disk tile cache: cannot write '<path>': <reason>", once per cache.
    void fail(const QString& what, const QString& path, const QString& reason = QString())
    {
        if (failureLogged)
            return;
        failureLogged = true;
        QString line = QStringLiteral("Disk tile cache: %1 '%2'").arg(what, path);
        if (!reason.isEmpty())
            line += QStringLiteral(": ") + reason;
        logError(LogChannels::svtPoolFactory(), line);
    }

    // The slot table of a handle the cache handed out, or null for anything else.
    detail::SlotTable* table(uint32_t handle)
    {
        const uint32_t k = sizeClassOf(handle);
        if (k >= kClassCount)
            return nullptr;
        detail::SizeClass& sizeClass = classes[k];
        const uint32_t index = fileIndexOf(handle);
        // The slot needs its own check because large classes use only part of the 14-bit field:
        // class 20 has 1024 slots per file, while the field reaches 16383.
        if (index >= sizeClass.slotTables.size() || slotOf(handle) >= sizeClass.slotTables[index].next.size())
            return nullptr;
        return &sizeClass.slotTables[index];
    }
};

SVTDiskCache::SVTDiskCache(const QDir& folder)
    : impl_(std::make_unique<Impl_>(folder))
{
}

SVTDiskCache::~SVTDiskCache()
{
    // Files that still hold unreleased blocks are deleted too, when `impl_` is destroyed after
    // this.
    applyReleases();
}

QString SVTDiskCache::fileName(uint32_t sizeClass, uint32_t fileIndex)
{
    // Class 20, file 3 gives "14_00000003.svtcache".
    return QStringLiteral("%1_%2.svtcache")
        .arg(sizeClass, 2, 16, QLatin1Char('0'))
        .arg(fileIndex, 8, 16, QLatin1Char('0'));
}

QString SVTDiskCache::filePath(uint32_t sizeClass, uint32_t fileIndex) const
{
    return impl_->folder.absoluteFilePath(fileName(sizeClass, fileIndex));
}

uint32_t SVTDiskCache::allocateBlock(uint32_t sizeClass)
{
    if (sizeClass >= kClassCount)
        return kInvalidHandle;
    detail::SizeClass& c = impl_->classes[sizeClass];
    uint32_t i = c.firstFreeFile;
    for (;;) {
        // The hint never exceeds the table count and `i` advances by one, so adding a single table
        // is enough to make index `i` valid.
        if (i >= c.slotTables.size()) {
            if (i >= kMaxFilesPerClass) {
                impl_->fail(QStringLiteral("no file index left for"), filePath(sizeClass, i));
                return kInvalidHandle;
            }
            // Class 16 gets 1 << 14 = 16384 slots of 64 KiB, which is 1 GiB; class 20 gets 1024
            // slots of 1 MiB.
            c.slotTables.emplace_back(1u << log2SlotsPerFile(sizeClass));
        }
        if (c.slotTables[i].freeHead != detail::kEndOfList)
            break;
        // This file is full, so the hint moves past it and later calls do not test it again.
        c.firstFreeFile = ++i;
    }
    detail::SlotTable& table = c.slotTables[i];
    const uint32_t slot = table.freeHead;
    table.freeHead = table.next[slot];
    // A reused slot must not be readable before its new owner writes it.
    table.written[slot] = 0;
    ++table.used;
    return makeHandle(sizeClass, i, slot);
}

bool SVTDiskCache::writeBlock(uint32_t handle, const void* data)
{
    detail::SlotTable* table = impl_->table(handle);
    if (!table)
        return false;
    const uint32_t k = sizeClassOf(handle);
    const uint32_t index = fileIndexOf(handle);
    const uint32_t slot = slotOf(handle);
    detail::SizeClass& c = impl_->classes[k];
    // Cleared first, so every early return below leaves the block unreadable.
    table->written[slot] = 0;
    // A file's position in the vector is its index, so the lower ones must exist too: a first
    // write to file 2 makes files 0, 1 and 2. A failed open here is tried again below for the file
    // being written.
    while (index >= c.files.size()) {
        c.files.push_back(std::make_unique<detail::CacheFile>(filePath(k, uint32_t(c.files.size()))));
        c.files.back()->open();
    }
    QFile& file = c.files[index]->file;
    const qint64 size = qint64(1) << k;
    if (!c.files[index]->open()) {
        impl_->fail(QStringLiteral("cannot open"), file.fileName(), file.errorString());
        return false;
    }
    // Slot 3 of class 16 starts at 3 << 16 = 196608.
    if (!file.seek(qint64(slot) << k)) {
        impl_->fail(QStringLiteral("cannot seek in"), file.fileName(), file.errorString());
        return false;
    }
    if (file.write(static_cast<const char*>(data), size) != size) {
        impl_->fail(QStringLiteral("cannot write"), file.fileName(), file.errorString());
        return false;
    }
    if (!file.flush()) {
        impl_->fail(QStringLiteral("cannot flush"), file.fileName(), file.errorString());
        return false;
    }
    table->sums[slot] = detail::checksum(data, uint64_t(size));
    // Set only once the data is flushed and its checksum stored, since readBlock relies on both.
    table->written[slot] = 1;
    return true;
}

bool SVTDiskCache::readBlock(uint32_t handle, void* data)
{
    detail::SlotTable* table = impl_->table(handle);
    const uint32_t slot = slotOf(handle);
    // A written slot also proves that its file exists, which makes the index into `files` below
    // valid.
    if (!table || !table->written[slot])
        return false;
    const uint32_t k = sizeClassOf(handle);
    QFile& file = impl_->classes[k].files[fileIndexOf(handle)]->file;
    const qint64 size = qint64(1) << k;
    if (!file.seek(qint64(slot) << k) || file.read(static_cast<char*>(data), size) != size) {
        impl_->fail(QStringLiteral("cannot read a whole block of"), file.fileName(), file.errorString());
        return false;
    }
    // By now `data` has already been overwritten, so the caller must not use it when this returns
    // false.
    if (detail::checksum(data, uint64_t(size)) != table->sums[slot]) {
        impl_->fail(QStringLiteral("a block changed on disk in"), file.fileName());
        return false;
    }
    return true;
}

void SVTDiskCache::releaseBlock(uint32_t handle)
{
    if (handle == kInvalidHandle)
        return;
    std::lock_guard<std::mutex> lock(impl_->releaseMutex);
    // The block keeps its contents until applyReleases. Each handle must be queued only once: a
    // second release would link the slot into the free list twice and lower `used` again.
    impl_->pendingReleases.push_back(handle);
}

void SVTDiskCache::applyReleases()
{
    {
        std::lock_guard<std::mutex> lock(impl_->releaseMutex);
        for (uint32_t handle : impl_->pendingReleases) {
            detail::SlotTable* table = impl_->table(handle);
            if (!table)
                continue;
            const uint32_t slot = slotOf(handle);
            // Pushed at the head, so releasing slot 5 and then slot 9 makes 9 the next one
            // allocated, followed by 5.
            table->next[slot] = table->freeHead;
            table->freeHead = slot;
            table->written[slot] = 0;
            --table->used;
        }
        impl_->pendingReleases.clear();
    }
    for (detail::SizeClass& c : impl_->classes) {
        // Only the end can be trimmed, because live handles hold file indices; an empty file
        // before one in use stays.
        while (!c.slotTables.empty() && c.slotTables.back().used == 0) {
            c.slotTables.pop_back();
            // The last table may never have had a file, so a file is dropped only when it has no
            // table left.
            if (c.files.size() > c.slotTables.size())
                c.files.pop_back();
        }
        // Keeps the hint within the table count, as allocateBlock requires.
        c.firstFreeFile = std::min(c.firstFreeFile, uint32_t(c.slotTables.size()));
    }
}

uint32_t SVTDiskCache::fileCount(uint32_t sizeClass) const
{
    // The class is not checked here and must be below kClassCount.
    return uint32_t(impl_->classes[sizeClass].files.size());
}

uint32_t SVTDiskCache::slotTableCount(uint32_t sizeClass) const
{
    return uint32_t(impl_->classes[sizeClass].slotTables.size());
}

} // namespace Qvx::SVT
