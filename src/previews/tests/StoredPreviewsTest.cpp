/*
 * Checks how previews outlive the manager's memory: in a resource's meta data and in files of a
 * local cache. A computation made slow on purpose is written to both, and later requests are
 * expected to find it by name, version and variant without running the engine. Some tests call the
 * encoding and loading functions directly. The last one has a separate Python script find and
 * decode the cache file, which ties down the file name and format for readers outside the program.
 */
#include "previews/src/StoredPreviews.h"

#include "PreviewsTestSupport.h"
#include "previews/src/ResourceLocalCacheKey.h"
#include "testsupport/src/GlTestContext.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

namespace Qvx::PreviewsTest {
namespace {

class StoredPreviewsTest : public PreviewsFixture
{
protected:
    QTemporaryDir dir { testTempDir() + "/previews-XXXXXX" };
    // A folder below the temporary one that the fixture does not create, so a test can tell
    // whether a cache was made there.
    QString folder() const { return dir.filePath("previews"); }
    QStringList cacheFiles() const
    {
        QStringList files = QDir(folder()).entryList(QDir::Files);
        // The cache's own index file is not a stored preview.
        files.removeAll("cache_data");
        return files;
    }
    // A computation slow enough to be stored.
    void makeSlow() { script.delayMs = 60; }
};

TEST_F(StoredPreviewsTest, StorageVariantsAndMetaDataKeys)
{
    // The variant is combined with 0x30000 by exclusive or: -1 has all bits set, so clearing those
    // two gives -196609. For 9, where they are clear, they are added, which gives 196617.
    EXPECT_EQ(storageVariant(-1), -196609);
    EXPECT_EQ(storageVariant(9), 9 ^ 0x30000);
    const ResourceMetaData::Key key = storedPreviewsKey(-196609);
    EXPECT_EQ(key.name(), "previews");
    EXPECT_EQ(key.versioning(), 1);
    EXPECT_EQ(key.version(), -196609);
    // The encoded previews are WebP, so a missing plug-in is named here instead of showing up as
    // puzzling failures further down.
    ASSERT_TRUE(QImageWriter::supportedImageFormats().contains("webp")) << "the Qt WebP plug-in is missing";
}

TEST_F(StoredPreviewsTest, BlobsThatDoNotDecodeWholeCountAsAbsent)
{
    const QMap<QString, QImage> images
        = { { kDefaultPreviewKey, filled(QSize(16, 8), Qt::red) }, { "2048", filled(QSize(4, 4), Qt::blue) } };
    const QMap<QString, QImage> back = decodePreviews(encodePreviews(images));
    // Keys and sizes are compared, not pixels, because the encoding is lossy.
    ASSERT_EQ(back.keys(), images.keys());
    EXPECT_EQ(back[kDefaultPreviewKey].size(), QSize(16, 8));

    QByteArray broken;
    {
        QDataStream stream(&broken, QIODevice::WriteOnly);
        // left(0) gives an empty byte array, so the map itself reads back well and only its one
        // image cannot be decoded.
        stream << QMap<QString, QByteArray>({ { "ok", encodePreviews(images).left(0) } });
    }
    EXPECT_TRUE(decodePreviews(broken).isEmpty()); // one empty image voids the set
    EXPECT_TRUE(decodePreviews("garbage").isEmpty());
    EXPECT_TRUE(decodePreviews(QByteArray()).isEmpty());
}

TEST_F(StoredPreviewsTest, SlowComputationsAreStoredAndFoundAgainWithoutComputing)
{
    registerResourceEngine();
    manager->setLocalCache(folder(), 500);
    ResourcesTest::TestResource* first = addResource("brush", "v7");

    // Fast: nothing stored.
    manager->icon(first);
    settle();
    // Without a delay the scripted compute stays below the 50 ms from which results are stored.
    EXPECT_TRUE(cacheFiles().isEmpty());
    EXPECT_FALSE(first->hasMetaData(storedPreviewsKey(-196609)));

    // Slow: stored in the meta data and in one file named by the key.
    script.hash = 2;
    makeSlow();
    manager->icon(first);
    settle();
    EXPECT_TRUE(first->hasMetaData(storedPreviewsKey(-196609)));
    const QByteArray name = cacheKey(ResourceLocalCacheKey { first, -196609 });
    EXPECT_EQ(cacheFiles(), QStringList({ QString::fromLatin1(name) }));

    // Another shelf's resource of the same name and version finds the file; its engine never runs.
    ResourceContext* other = registry.registry->createContext(QStringLiteral("other"), nullptr, 1);
    auto* twin = new ResourcesTest::TestResource("brush", other, "v7");
    owners.push_back(std::make_unique<Owner<AbstractResource>>(ownResource<AbstractResource>(twin)));
    const int computes = script.computes.load();
    manager->icon(twin);
    settle();
    // The count stands still although the manager has no preview of the twin in memory: name,
    // version and variant were enough to find the file.
    EXPECT_EQ(script.computes.load(), computes);
    EXPECT_TRUE(isNear(iconColor(manager->icon(twin)), qRgb(255, 0, 0)));

    // Another preview shader: stored under its own variant.
    script.variant = 5;
    // The variant alone would go unnoticed, since the manager asks for a new computation when the
    // state hash changes.
    script.hash = 3;
    manager->icon(first);
    settle();
    // The file of the first variant stays beside the new one.
    EXPECT_EQ(cacheFiles().size(), 2);
    EXPECT_TRUE(first->hasMetaData(storedPreviewsKey(5 ^ 0x30000)));
}

TEST_F(StoredPreviewsTest, WithoutLocalCacheOnlyTheMetaDataIsWritten)
{
    registerResourceEngine();
    // Needed for the test to mean something: a fast computation would not be written to the meta
    // data either.
    makeSlow();
    ResourcesTest::TestResource* resource = addResource("brush");
    manager->icon(resource);
    settle();
    EXPECT_FALSE(manager->hasLocalCache());
    EXPECT_TRUE(resource->hasMetaData(storedPreviewsKey(-196609)));
    // The folder is not even created, as no local cache was set.
    EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(StoredPreviewsTest, ACustomPreviewWinsForAnyVariant)
{
    ResourcesTest::TestResource* resource = addResource("brush");
    resource->setMetaData(
        storedPreviewsKey(-196609), encodePreviews({ { kDefaultPreviewKey, filled(QSize(4, 4), Qt::red) } }));
    resource->setMetaData(MetaDataKeys::customPreview(), filled(QSize(4, 4), Qt::green));
    // Nothing is stored for variant 12, yet both variants give the custom image, so it is looked
    // at before the variant matters.
    for (int variant : { -196609, 12 }) {
        const QMap<QString, QImage> found = loadStoredPreviews(resource, variant, {});
        ASSERT_EQ(found.keys(), QStringList({ kDefaultPreviewKey }));
        // Compared exactly, since the custom image is kept as a plain image and not as lossy WebP.
        EXPECT_EQ(found[kDefaultPreviewKey].pixel(0, 0), qRgb(0, 255, 0));
    }
    // An invalid QVariant takes the custom preview away. The stored red set shows again for its
    // own variant, and variant 12 is left with nothing.
    resource->setMetaData(MetaDataKeys::customPreview(), QVariant());
    EXPECT_TRUE(isNear(loadStoredPreviews(resource, -196609, {})[kDefaultPreviewKey].pixel(0, 0), qRgb(255, 0, 0)));
    EXPECT_TRUE(loadStoredPreviews(resource, 12, {}).isEmpty());
}

TEST_F(StoredPreviewsTest, AnOutsideReaderRecomputesTheFileNameAndDecodesTheImages)
{
    registerResourceEngine();
    manager->setLocalCache(folder(), 500);
    makeSlow();
    script.images
        = { { kDefaultPreviewKey, filled(QSize(32, 16), Qt::red) }, { "2048", filled(QSize(8, 8), Qt::blue) } };
    // The slash makes a name that could not serve as a plain file name, so the outside reader has
    // to derive the name from the whole key.
    ResourcesTest::TestResource* resource = addResource("stone/brush", "abc123");
    manager->icon(resource);
    settle();
    manager.reset(); // the cache writes its index "cache_data" when it goes

    QProcess check;
    // The script's error output is read together with its normal output and so appears in the
    // failure messages below.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_SOURCE_DIR "/src/previews/tests/data/read_previews.py"), folder(), "abc123", "-196609",
            "stone/brush" });
    ASSERT_TRUE(check.waitForFinished(60000));
    const QString output = QString::fromUtf8(check.readAll());
    EXPECT_EQ(check.exitCode(), 0) << output.toStdString();
    // Both images come back at their scripted size, as they are smaller than the fixture's 64 by
    // 64 hints and need no scaling.
    EXPECT_TRUE(output.contains("__DEFAULT_PREVIEW__ 32x16")) << output.toStdString();
    EXPECT_TRUE(output.contains("2048 8x8")) << output.toStdString();
}

} // namespace
} // namespace Qvx::PreviewsTest
