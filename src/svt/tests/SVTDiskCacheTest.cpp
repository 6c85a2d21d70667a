// The disk tile cache on real files in a temporary folder: handles and file names, the layout read by a
// reader of our own in Python, lazy creation and trimming of files, reuse, and the failures a cache folder can
// meet (a folder that cannot exist, a disk that fills mid-write, a block changed behind the cache's back).

#include "svt/src/SVTDiskCache.h"

#include "log/src/LogManager.h"
#include "svt/tests/support/SVTFactoryLog.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

namespace Qvx::SVT {
namespace {

using ChannelLines = TestSupport::FactoryLog;

class SVTDiskCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        LogManager_::instance()->stopBuffering();
        LogManager_::instance()->addDelegate(log);
    }
    void TearDown() override { LogManager_::instance()->removeDelegate(log); }

    QString path(const QString& name) const { return folder.filePath(name); }
    qint64 size(const QString& name) const
    {
        const QFileInfo info(path(name));
        return info.exists() ? info.size() : -1;
    }
    static std::vector<uint8_t> pattern(std::size_t n, uint8_t seed)
    {
        std::vector<uint8_t> bytes(n);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = uint8_t(seed + i * 7);
        return bytes;
    }

    QTemporaryDir folder;
    QSharedPointer<ChannelLines> log { new ChannelLines };
};

TEST_F(SVTDiskCacheTest, HandlesNameTheirFileAndPlace)
{
    EXPECT_EQ(SVTDiskCache::makeHandle(6, 2, 5), 0x30008005u);
    EXPECT_EQ(SVTDiskCache::fileName(16, 0), QStringLiteral("10_00000000.svtcache"));
    EXPECT_EQ(SVTDiskCache::fileName(6, 2), QStringLiteral("06_00000002.svtcache"));
    EXPECT_EQ(SVTDiskCache::fileName(30, 0xabc), QStringLiteral("1e_00000abc.svtcache"));

    SVTDiskCache cache(QDir(folder.path()));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());

    struct Row
    {
        uint32_t sizeClass;
        int allocations;
        uint32_t last;
    };
    const Row rows[] = {
        { 16, 1, 0x80000000 }, { 16, 16384, 0x80004000 }, // 16,385th of the class: file 1, slot 0
        { 30, 4, 0xF000C000 }, // one 1 GiB slot per file
        { 6, 2 * 16384 + 6, 0x30008005 }, { 12, 3 * 16384 + 1, SVTDiskCache::makeHandle(12, 3, 0) },
        { 18, 4096 + 1, SVTDiskCache::makeHandle(18, 1, 0) }, // 2^12 slots: files stay within 1 GiB
    };
    for (const Row& row : rows) {
        uint32_t handle = 0;
        for (int i = 0; i < row.allocations; ++i)
            handle = cache.allocateBlock(row.sizeClass);
        EXPECT_EQ(handle, row.last) << row.sizeClass;
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList()) << "allocating writes nothing";

    const std::vector<uint8_t> tile = pattern(65536, 1);
    ASSERT_TRUE(cache.writeBlock(0x80000000, tile.data()));
    EXPECT_EQ(size(QStringLiteral("10_00000000.svtcache")), 65536);
    ASSERT_TRUE(cache.writeBlock(0x80004000, tile.data()));
    EXPECT_EQ(size(QStringLiteral("10_00000001.svtcache")), 65536);

    // Class 6, file 2, slot 5: bytes 320 to 383; the files below it are made, empty, on the way.
    const std::vector<uint8_t> small = pattern(64, 9);
    ASSERT_TRUE(cache.writeBlock(0x30008005, small.data()));
    EXPECT_EQ(size(QStringLiteral("06_00000000.svtcache")), 0);
    EXPECT_EQ(size(QStringLiteral("06_00000001.svtcache")), 0);
    EXPECT_EQ(size(QStringLiteral("06_00000002.svtcache")), 384);
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_block.py"), path(QStringLiteral("06_00000002.svtcache")),
            QStringLiteral("320"), QStringLiteral("64") });
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(
        reader.readAllStandardOutput().trimmed(), QByteArray(reinterpret_cast<const char*>(small.data()), 64).toHex());

    ASSERT_TRUE(cache.writeBlock(SVTDiskCache::makeHandle(12, 3, 0), pattern(4096, 3).data()));
    EXPECT_EQ(size(QStringLiteral("0c_00000000.svtcache")), 0);
    EXPECT_EQ(size(QStringLiteral("0c_00000002.svtcache")), 0);
    EXPECT_EQ(size(QStringLiteral("0c_00000003.svtcache")), 4096);

    std::vector<uint8_t> back(65536);
    ASSERT_TRUE(cache.readBlock(0x80004000, back.data()));
    EXPECT_EQ(back, tile);
    EXPECT_TRUE(log->taken().isEmpty());
}

TEST_F(SVTDiskCacheTest, ReleasedBlocksComeBackLastFirstAfterTheReleasesApply)
{
    SVTDiskCache cache(QDir(folder.path()));
    // Class 20: 1,024 slots of 1 MiB per file. Only what is written reaches the disk.
    std::vector<uint32_t> handles;
    for (int i = 0; i < 1025; ++i)
        handles.push_back(cache.allocateBlock(20));
    ASSERT_EQ(handles.back(), SVTDiskCache::makeHandle(20, 1, 0));

    cache.releaseBlock(handles[3]);
    cache.releaseBlock(handles[7]);
    EXPECT_EQ(cache.allocateBlock(20), SVTDiskCache::makeHandle(20, 1, 1)) << "nothing is reused before applying";
    cache.applyReleases();
    // File 1 holds blocks, so the free slots of file 0 wait behind the search hint.
    EXPECT_EQ(cache.allocateBlock(20), SVTDiskCache::makeHandle(20, 1, 2));

    // In the file at the hint, the last slot released is the first handed out again.
    cache.releaseBlock(SVTDiskCache::makeHandle(20, 1, 1));
    cache.releaseBlock(SVTDiskCache::makeHandle(20, 1, 2));
    cache.applyReleases();
    EXPECT_EQ(cache.allocateBlock(20), SVTDiskCache::makeHandle(20, 1, 2));
    EXPECT_EQ(cache.allocateBlock(20), SVTDiskCache::makeHandle(20, 1, 1));
    EXPECT_EQ(cache.allocateBlock(20), SVTDiskCache::makeHandle(20, 1, 3));

    // Emptying file 1 drops its table; the hint is only clamped to what is left, so allocation starts a new
    // file 1 while file 0's free slots wait.
    for (uint32_t slot = 0; slot < 4; ++slot)
        cache.releaseBlock(SVTDiskCache::makeHandle(20, 1, slot));
    cache.applyReleases();
    EXPECT_EQ(cache.slotTableCount(20), 1u);
    EXPECT_EQ(cache.allocateBlock(20), SVTDiskCache::makeHandle(20, 1, 0));
    EXPECT_EQ(cache.slotTableCount(20), 2u);
}

TEST_F(SVTDiskCacheTest, TrailingEmptyFilesAreDeletedAndEveryFileGoesWithTheCache)
{
    const std::vector<uint8_t> tile = pattern(65536, 5);
    {
        SVTDiskCache cache(QDir(folder.path()));
        std::vector<uint32_t> handles;
        for (int i = 0; i < 16385; ++i)
            handles.push_back(cache.allocateBlock(16));
        ASSERT_TRUE(cache.writeBlock(handles[0], tile.data()));
        ASSERT_TRUE(cache.writeBlock(handles[16384], tile.data()));
        // A file in the middle stays while a later file of its class is in use.
        for (int i = 0; i < 16384; ++i)
            cache.releaseBlock(handles[i]);
        cache.applyReleases();
        EXPECT_EQ(size(QStringLiteral("10_00000000.svtcache")), 65536);
        EXPECT_EQ(cache.fileCount(16), 2u);

        cache.releaseBlock(handles[16384]);
        cache.applyReleases();
        EXPECT_EQ(cache.slotTableCount(16), 0u);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());

        // A stale file of the same name is emptied when the cache makes the file again.
        QFile stale(path(QStringLiteral("10_00000000.svtcache")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(3 * 65536, 'x'));
        stale.close();
        const uint32_t again = cache.allocateBlock(16);
        EXPECT_EQ(again, 0x80000000u);
        ASSERT_TRUE(cache.writeBlock(again, tile.data()));
        EXPECT_EQ(size(QStringLiteral("10_00000000.svtcache")), 65536);
        ASSERT_TRUE(cache.writeBlock(cache.allocateBlock(8), tile.data()));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList()) << "used blocks or not, all go";
}

TEST_F(SVTDiskCacheTest, ABlockThatCannotBeTrustedReadsAsAnError)
{
    SVTDiskCache cache(QDir(folder.path()));
    const std::vector<uint8_t> tile = pattern(65536, 7);
    const uint32_t first = cache.allocateBlock(16);
    const uint32_t second = cache.allocateBlock(16);
    std::vector<uint8_t> back(65536, 0);
    EXPECT_FALSE(cache.readBlock(first, back.data())) << "never written";
    ASSERT_TRUE(cache.writeBlock(first, tile.data()));
    ASSERT_TRUE(cache.writeBlock(second, tile.data()));

    // One byte changed behind the cache's back.
    QFile file(path(QStringLiteral("10_00000000.svtcache")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(65536 + 1000);
    file.write("!", 1);
    file.flush();
    EXPECT_TRUE(cache.readBlock(first, back.data()));
    EXPECT_EQ(back, tile);
    EXPECT_FALSE(cache.readBlock(second, back.data()));
    // A file cut short.
    file.resize(65536 + 100);
    file.close();
    EXPECT_FALSE(cache.readBlock(second, back.data()));
    // Writing the block again makes it whole; a released block is no longer readable.
    ASSERT_TRUE(cache.writeBlock(second, tile.data()));
    EXPECT_TRUE(cache.readBlock(second, back.data()));
    cache.releaseBlock(first);
    cache.applyReleases();
    EXPECT_FALSE(cache.readBlock(first, back.data()));
    EXPECT_FALSE(cache.readBlock(SVTDiskCache::kInvalidHandle, back.data()));

    const QStringList lines = log->taken();
    ASSERT_EQ(lines.size(), 1) << "only the first failure is logged";
    EXPECT_TRUE(lines[0].contains(path(QStringLiteral("10_00000000.svtcache")))) << lines[0].toStdString();
}

TEST_F(SVTDiskCacheTest, AFolderThatCannotExistFailsEveryWrite)
{
    const QString under = QStringLiteral("/sys/devices/system/cpu/possible/svt-cache");
    SVTDiskCache cache { QDir(under) };
    const std::vector<uint8_t> tile = pattern(65536, 1);
    std::vector<uint8_t> back(65536);
    const uint32_t handle = cache.allocateBlock(16);
    EXPECT_FALSE(cache.writeBlock(handle, tile.data()));
    EXPECT_FALSE(cache.readBlock(handle, back.data()));
    EXPECT_FALSE(cache.writeBlock(cache.allocateBlock(16), tile.data()));
    const QStringList lines = log->taken();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(under + QStringLiteral("/10_00000000.svtcache"))) << lines[0].toStdString();
}

TEST_F(SVTDiskCacheTest, ADiskThatFillsMidWriteLeavesTheBlockUnreadable)
{
    // The file-size limit stands in for a full disk: a write past it is cut short, as on a full disk.
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous
    {
    };
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    SVTDiskCache cache(QDir(folder.path()));
    const std::vector<uint8_t> tile = pattern(65536, 2);
    const uint32_t first = cache.allocateBlock(16);
    const uint32_t second = cache.allocateBlock(16);
    const bool firstWritten = cache.writeBlock(first, tile.data());
    const bool secondWritten = cache.writeBlock(second, tile.data());
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_TRUE(firstWritten);
    EXPECT_FALSE(secondWritten);
    std::vector<uint8_t> back(65536);
    EXPECT_TRUE(cache.readBlock(first, back.data()));
    EXPECT_FALSE(cache.readBlock(second, back.data())) << "a torn block never reads as a tile";
    const QStringList lines = log->taken();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("cannot write"))) << lines[0].toStdString();
}

TEST_F(SVTDiskCacheTest, AClassOutOfFileIndicesAnswersTheInvalidHandle)
{
    SVTDiskCache cache(QDir(folder.path()));
    uint32_t last = 0;
    for (uint32_t i = 0; i < SVTDiskCache::kMaxFilesPerClass; ++i)
        last = cache.allocateBlock(30);
    EXPECT_EQ(last, SVTDiskCache::makeHandle(30, 8191, 0));
    EXPECT_EQ(cache.allocateBlock(30), SVTDiskCache::kInvalidHandle);
    EXPECT_EQ(cache.allocateBlock(31), SVTDiskCache::kInvalidHandle);
    EXPECT_FALSE(cache.writeBlock(SVTDiskCache::kInvalidHandle, nullptr));
    cache.releaseBlock(SVTDiskCache::kInvalidHandle);
    cache.applyReleases();
    EXPECT_EQ(cache.slotTableCount(30), 8192u);
    EXPECT_EQ(log->taken().size(), 1);
}

} // namespace
} // namespace Qvx::SVT
