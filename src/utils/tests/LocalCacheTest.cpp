#include "utils/src/LocalCache.h"

#include "testsupport/src/GlTestContext.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qvx;

namespace {
class LocalCacheTest : public ::testing::Test
{
protected:
    QTemporaryDir dir { testTempDir() + "/cache-XXXXXX" };
    QString folder() const { return dir.filePath("cache"); }

    // The keys listed by the index file on disk, most recent first.
    std::vector<QByteArray> indexOnDisk() const
    {
        std::vector<QByteArray> keys;
        QFile file(QDir(folder()).filePath("cache_data"));
        if (!file.open(QIODevice::ReadOnly))
            return keys;
        QDataStream stream(&file);
        while (!stream.atEnd()) {
            QByteArray key;
            stream >> key;
            keys.push_back(key);
        }
        return keys;
    }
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
        LocalCache cache(folder(), 1000);
        for (const char* key : { "a", "b", "c" })
            ASSERT_TRUE(cache.put(key, key));
    }
    EXPECT_EQ(indexOnDisk(), (Keys { "c", "b", "a" }));
    LocalCache cache(folder(), 1000);
    EXPECT_EQ(cache.keys(), (Keys { "c", "b", "a" }));
    EXPECT_EQ(cache.currentBytes(), 3u);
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

    writeFile("stray", "abc");
    EXPECT_EQ(cache.get("stray"), QByteArray("abc"));
    EXPECT_EQ(cache.keys().front(), QByteArray("stray"));

    // A reload drops keys without a file and recounts.
    cache.setFolder(dir.filePath("does-not-exist"));
    EXPECT_EQ(cache.folder(), QDir(folder()).absolutePath());
    EXPECT_EQ(cache.currentBytes(), 0u); // nothing of this session reached the index yet
}

TEST_F(LocalCacheTest, KeysThatAreNoPlainFileNamesAreRefused)
{
    LocalCache cache(folder(), 1000);
    ASSERT_TRUE(cache.put("keep", "k"));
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
    ASSERT_TRUE(cache.put("next", "1234"));
    EXPECT_EQ(cache.keys(), Keys { "next" });
    EXPECT_EQ(cache.currentBytes(), 4u);
}

namespace {
struct ResourceKey
{
    int id;
};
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
