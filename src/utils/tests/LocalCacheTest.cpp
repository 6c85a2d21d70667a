/*
 * Tests a disk cache that stores each blob as a file in one folder, evicts the least recently used
 * keys to stay within a byte budget, and saves the key order in an index file named cache_data.
 * The tests compare what the cache answers with what lies on disk, which the fixture can read or
 * change behind its back. Further cases cover restarts, refused keys, a damaged index and use from
 * several threads.
 */
#include "utils/src/LocalCache.h"

#include "testsupport/src/GlTestContext.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qvx;

namespace {
class LocalCacheTest : public ::testing::Test
{
protected:
    QTemporaryDir dir { testTempDir() + "/cache-XXXXXX" };
    // A subfolder that does not exist at first, so the cache has to create it. The space beside it
    // holds files that must survive whatever the cache does.
    QString folder() const { return dir.filePath("cache"); }

    // The keys listed by the index file on disk, most recent first.
    std::vector<QByteArray> indexOnDisk() const
    {
        std::vector<QByteArray> keys;
        QFile file(QDir(folder()).filePath("cache_data"));
        if (!file.open(QIODevice::ReadOnly))
            return keys;
        // The index is a bare run of serialized byte arrays with no count in front, so reading
        // goes on to the end of the file. A missing index gives an empty list.
        QDataStream stream(&file);
        while (!stream.atEnd()) {
            QByteArray key;
            stream >> key;
            keys.push_back(key);
        }
        return keys;
    }
    // Goes around the cache. The folder must exist already, as opening a file does not create it.
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(QDir(folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

using Keys = std::vector<QByteArray>;
} // namespace

TEST_F(LocalCacheTest, LeastRecentlyUsedEvictionWithinTheBudget)
{
    LocalCache cache(folder(), 10);
    EXPECT_TRUE(QDir(folder()).exists());
    ASSERT_TRUE(cache.put("a", "1234"));
    ASSERT_TRUE(cache.put("b", "1234"));
    EXPECT_EQ(cache.get("a"), QByteArray("1234")); // a becomes the most recent
    ASSERT_TRUE(cache.put("c", "1234")); // 12 bytes: b, the least recent, goes
    EXPECT_EQ(cache.keys(), (Keys { "c", "a" }));
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath("b")));
    EXPECT_EQ(cache.currentBytes(), 8u);

    ASSERT_TRUE(cache.put("c", "1")); // a smaller blob lowers the count
    // The 4 bytes of the old c are swapped for 1, so 8 becomes 5.
    EXPECT_EQ(cache.currentBytes(), 5u);
    cache.setMaxBytes(0);
    EXPECT_TRUE(cache.keys().empty());
    EXPECT_EQ(cache.currentBytes(), 0u);
    ASSERT_TRUE(cache.put("d", "x")); // written, then evicted at once
    EXPECT_TRUE(cache.keys().empty());
    EXPECT_FALSE(cache.get("d"));
}

TEST_F(LocalCacheTest, IndexSurvivesRestartsAndIsWrittenEveryTenTouches)
{
    {
        // This scope ends the cache after three puts, short of ten touches, so the index read
        // below was written by the destructor.
        LocalCache cache(folder(), 1000);
        for (const char* key : { "a", "b", "c" })
            ASSERT_TRUE(cache.put(key, key));
    }
    EXPECT_EQ(indexOnDisk(), (Keys { "c", "b", "a" }));
    LocalCache cache(folder(), 1000);
    EXPECT_EQ(cache.keys(), (Keys { "c", "b", "a" }));
    EXPECT_EQ(cache.currentBytes(), 3u);
    // Even rounds fetch a and odd ones b, which leaves a in front after nine. The tenth touch, on
    // b, then gives b, a, c.
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(cache.get(i % 2 ? "b" : "a"));
    EXPECT_EQ(indexOnDisk(), (Keys { "c", "b", "a" })); // nine touches: not yet written
    ASSERT_TRUE(cache.get("b"));
    EXPECT_EQ(indexOnDisk(), (Keys { "b", "a", "c" }));
}

TEST_F(LocalCacheTest, FilesChangedBehindTheCachesBack)
{
    LocalCache cache(folder(), 1000);
    ASSERT_TRUE(cache.put("gone", "12345"));
    QFile::remove(QDir(folder()).filePath("gone"));
    ASSERT_TRUE(cache.put("other", "1"));
    EXPECT_FALSE(cache.get("gone"));
    EXPECT_EQ(cache.keys(), (Keys { "other", "gone" })); // a miss does not touch

    // A file that was not stored through the cache is still found by get, which takes it into the
    // key list as the most recent.
    writeFile("stray", "abc");
    EXPECT_EQ(cache.get("stray"), QByteArray("abc"));
    EXPECT_EQ(cache.keys().front(), QByteArray("stray"));

    // A reload drops keys without a file and recounts.
    cache.setFolder(dir.filePath("does-not-exist"));
    // A folder that does not exist is not taken over: the old one stays, and its state is read
    // again.
    EXPECT_EQ(cache.folder(), QDir(folder()).absolutePath());
    EXPECT_EQ(cache.currentBytes(), 0u); // nothing of this session reached the index yet
}

TEST_F(LocalCacheTest, KeysThatAreNoPlainFileNamesAreRefused)
{
    LocalCache cache(folder(), 1000);
    ASSERT_TRUE(cache.put("keep", "k"));
    // The explicit length 8 keeps the NUL inside the last key. Without it the key would stop at
    // nul, a plain file name.
    for (const QByteArray& key : { QByteArray(), QByteArray("."), QByteArray(".."), QByteArray("../escape"),
             QByteArray("a/b"), QByteArray("a\\b"), QByteArray("cache_data"), QByteArray("nul\0byte", 8) }) {
        EXPECT_FALSE(cache.put(key, "evil")) << key.toStdString();
        EXPECT_FALSE(cache.get(key)) << key.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("escape")));
    EXPECT_EQ(cache.keys(), Keys { "keep" });
}

TEST_F(LocalCacheTest, FailedEvictionDoesNotStayCounted)
{
    LocalCache cache(folder(), 4);
    ASSERT_TRUE(cache.put("stuck", "12"));
    // A folder where the file should be cannot be removed by QDir::remove.
    QFile::remove(QDir(folder()).filePath("stuck"));
    QDir(folder()).mkpath("stuck/inside");
    // 2 + 4 bytes exceed the budget of 4, so stuck has to go. Its removal from disk fails, yet the
    // key and its 2 bytes leave the index, or the cache would stay over budget for good.
    ASSERT_TRUE(cache.put("next", "1234"));
    EXPECT_EQ(cache.keys(), Keys { "next" });
    EXPECT_EQ(cache.currentBytes(), 4u);
}

namespace {
struct ResourceKey
{
    int id;
};
// SpecializedLocalCache finds this function by argument-dependent lookup, so it belongs in the
// namespace of ResourceKey. The id 7 becomes the file name resource-7.
QByteArray cacheKey(const ResourceKey& key)
{
    return "resource-" + QByteArray::number(key.id);
}
} // namespace

TEST_F(LocalCacheTest, TypedKeys)
{
    SpecializedLocalCache<ResourceKey> cache(folder(), 1000);
    ASSERT_TRUE(cache.put(ResourceKey { 7 }, "preview"));
    EXPECT_EQ(cache.get(ResourceKey { 7 }), QByteArray("preview"));
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath("resource-7")));
}

TEST_F(LocalCacheTest, HostileOrTruncatedIndexIsTakenEntryByEntry)
{
    QDir().mkpath(folder());
    writeFile("a", "1234");
    writeFile("b", "12");
    QFile outside(dir.filePath("outside"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("not the cache's");
    outside.close();
    // The size of a link is that of its target, so the 15 bytes of outside join the 4 of a and the
    // 2 of b in the count below.
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), QDir(folder()).filePath("link")));
    QDir().mkpath(QDir(folder()).filePath("sub"));
    QFile inSub(QDir(folder()).filePath("sub/x"));
    ASSERT_TRUE(inSub.open(QIODevice::WriteOnly));
    inSub.close();
    {
        QFile index(QDir(folder()).filePath("cache_data"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        QDataStream stream(&index);
        // Expected to pass are a, b and link. The rest are names with a path in them, a folder, an
        // empty key, the index file itself, a second a that would be counted twice, and a key
        // without a file.
        for (const QByteArray& key : { QByteArray("../outside"), QByteArray("a"), QByteArray("sub/x"), QByteArray(".."),
                 QByteArray("sub"), QByteArray(), QByteArray("cache_data"), QByteArray("a"), QByteArray("missing"),
                 QByteArray("/abs"), QByteArray("b"), QByteArray("link") })
            stream << key;
        // An entry that claims more bytes than the file holds: the index ends there.
        stream << quint32(0x7ffffff0);
        // Goes to the file without a length of its own, so 5 bytes follow a prefix that announces
        // 0x7ffffff0.
        index.write("short");
    }
    LocalCache cache(folder(), 100);
    // A link inside the folder is a file of the cache; removing it leaves its target alone.
    EXPECT_EQ(cache.keys(), (Keys { "a", "b", "link" }));
    EXPECT_EQ(cache.currentBytes(), 6u + 15u);

    // Evicting everything removes the indexed files only.
    cache.setMaxBytes(0);
    EXPECT_TRUE(cache.keys().empty());
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath("a")));
    // isSymLink looks at the link itself, where an existence check would follow it to the target.
    EXPECT_FALSE(QFileInfo(QDir(folder()).filePath("link")).isSymLink());
    EXPECT_TRUE(QFile::exists(dir.filePath("outside")));
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath("sub/x")));
}

TEST_F(LocalCacheTest, ManyThreadsKeepTheCountExact)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 120;
    LocalCache cache(folder(), 4000);
    // Length and letter follow from the key alone, so any thread can check a blob it did not
    // write. Key 95 gives 10 + 5 = 15 bytes of the letter r.
    auto bytesFor = [](int key) { return QByteArray(10 + key % 90, static_cast<char>('a' + key % 26)); };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // t is captured by value because the loop variable moves on while the threads run.
            for (int i = 0; i < kRounds; ++i) {
                const int key = (t * 7 + i * 13) % 150;
                const QByteArray name = "k" + QByteArray::number(key);
                // Every third round writes and the others read. A miss is no error, since the key
                // may be evicted or not stored yet.
                if (i % 3 == 0) {
                    if (!cache.put(name, bytesFor(key)))
                        ++wrong;
                } else if (const std::optional<QByteArray> got = cache.get(name); got && *got != bytesFor(key)) {
                    ++wrong; // never half a blob, never another key's
                }
                // Rounds 0 and 100 shrink the budget and round 50 raises it again, so evictions
                // fall between the calls of other threads.
                if (i % 50 == 0)
                    cache.setMaxBytes(i % 100 == 0 ? 2000 : 4000);
                // The margin of 100 leaves room for one blob of the largest size, 99 bytes, above
                // the larger budget.
                if (cache.currentBytes() > 4000 + 100)
                    ++wrong;
                cache.keys();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // The count is the sum of the indexed files, as they are on disk.
    std::uint64_t onDisk = 0;
    for (const QByteArray& key : cache.keys())
        onDisk += static_cast<std::uint64_t>(QFileInfo(QDir(folder()).filePath(QString::fromLatin1(key))).size());
    EXPECT_EQ(cache.currentBytes(), onDisk);
    // The last budget change of each thread is in round 100, so 2000 is in force here whatever
    // order the threads ended in.
    EXPECT_LE(cache.currentBytes(), cache.maxBytes());
}
