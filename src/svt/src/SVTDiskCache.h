#pragma once

// The bottom tier of tile residency: a block allocator over scratch files in the pool's cache folder. Blocks come
// in 31 power-of-two size classes (class k holds 2^k bytes); a file "%1_%2.svtcache" (class as two hex digits,
// file index as eight) is a bare array of one class's blocks, so no file passes 1 GiB. A disk block handle is
// slot | ((k << 13) | file) << 14: class in bits 27-31, file in 14-26, slot in 0-13. Which slots are in use,
// and a checksum of each written block, live only in memory: the files mean nothing outside this process, and
// every file the cache made is deleted with it.
//
// Failures are answers, not garbage: a write that cannot open, seek, write or flush returns false and leaves its
// block unreadable; a read returns true only for a block whose last write succeeded and whose bytes come back
// whole with the checksum they were written with. Each cache logs its first failure on "SVT pool factory".
//
// Threads: the disk worker alone calls allocateBlock, writeBlock, readBlock and applyReleases (no lock);
// releaseBlock may come from any thread and takes the release mutex only to queue the handle.
#include <QDir>
#include <QString>
#include <cstdint>
#include <memory>

namespace Qvx::SVT {

class SVTDiskCache
{
public:
    static constexpr uint32_t kClassCount = 31;
    static constexpr uint32_t kMaxFilesPerClass = 8192;
    // Class 31 does not exist, so this is never a valid handle.
    static constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;

    explicit SVTDiskCache(const QDir& folder);
    // Applies pending releases and deletes every file the cache made.
    ~SVTDiskCache();
    SVTDiskCache(const SVTDiskCache&) = delete;
    SVTDiskCache& operator=(const SVTDiskCache&) = delete;

    static uint32_t makeHandle(uint32_t sizeClass, uint32_t fileIndex, uint32_t slot)
    {
        return slot | ((sizeClass << 13) | fileIndex) << 14;
    }
    static uint32_t sizeClassOf(uint32_t handle) { return handle >> 27; }
    static uint32_t fileIndexOf(uint32_t handle) { return (handle >> 14) & 0x1FFF; }
    static uint32_t slotOf(uint32_t handle) { return handle & 0x3FFF; }
    static uint32_t log2SlotsPerFile(uint32_t sizeClass) { return sizeClass >= 16 ? 30 - sizeClass : 14; }
    static QString fileName(uint32_t sizeClass, uint32_t fileIndex);

    // A free block of 2^sizeClass bytes: the most recently released slot of the first file from the class's
    // search hint that has one. kInvalidHandle when the class would need its 8,193rd file or does not exist.
    uint32_t allocateBlock(uint32_t sizeClass);
    // Writes 2^k bytes from `data` at the block, creating the class's missing files up to it (emptied when a
    // stale one is found). False on any failure, after which the block reads back as an error.
    bool writeBlock(uint32_t handle, const void* data);
    // Reads 2^k bytes into `data`; false unless the block was written and comes back whole and unchanged.
    bool readBlock(uint32_t handle, void* data);
    // The block becomes reusable at the next applyReleases. Any thread.
    void releaseBlock(uint32_t handle);
    // Frees the released blocks, drops trailing empty files of each class (deleting them) and clamps the
    // search hint to what is left.
    void applyReleases();

    // What the cache holds now; disk worker thread.
    uint32_t fileCount(uint32_t sizeClass) const;
    uint32_t slotTableCount(uint32_t sizeClass) const;
    QString filePath(uint32_t sizeClass, uint32_t fileIndex) const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::SVT
