/*
 * Exercises the rebuilding of an image whose resource is gone but whose version data is still
 * stored in a mounted project archive. The fixture writes such a project and closes it; a test
 * then creates an orphanage, mounts the project read-only and looks up a URL whose context was
 * never registered. The rebuilt image is expected in the orphanage's own context, reading a copy
 * in its temporary folder, until a reset drops context, folder and images together. An orphanage
 * can be created only while the temp dir manager exists, so the fixture sets that up first and the
 * tests keep the orphanage local, to be destroyed before it.
 */
#include "resources/src/ResourceOrphanage.h"

#include "ImageTestSupport.h"
#include "ResourceTestSupport.h"
#include "archive/src/ArchiveDevice.h"
#include "archive/src/Hdf5Archive.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "utils/src/TempDirManager.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Qvx::ResourcesTest {
namespace {

// Used both as the entry's name below resources/ and as the version query of the URLs; a restore
// finds the data because the two agree.
const QByteArray kVersion = "5e1f.image";

// For "restored_from_cache7" this returns 7. A name of another form records a test failure but
// still returns, with 0, because the empty capture converts to 0.
int contextNumber(const ResourceOrphanage& orphanage)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^restored_from_cache(\\d+)$")).match(orphanage.context()->fullName());
    EXPECT_TRUE(match.hasMatch()) << orphanage.context()->fullName().toStdString();
    return match.captured(1).toInt();
}

// The registry scope is a member, so it exists before the constructor body creates the temp dir
// manager and is still there when the destructor destroys that manager.
struct OrphanageFixture : ::testing::Test
{
    OrphanageFixture()
    {
        TempDirManager_::createInstance(false);
        projectPath = dir.filePath(QStringLiteral("project.tlp"));
    }
    ~OrphanageFixture() override { TempDirManager_::destroyInstance(); }

    // A closed project file holding one image version, as a save on another machine left it.
    QByteArray writeProject(const Image::Surface& surface)
    {
        // Local to this function, so the writing archive is gone before a test mounts the same
        // path again for reading.
        Hdf5Archive project(QUrl::fromLocalFile(projectPath), AbstractArchive::ReadWrite);
        EXPECT_TRUE(project.mount());
        ArchiveDevice device(&project, QUrl(QStringLiteral("resources/") + kVersion), QIODevice::WriteOnly);
        EXPECT_TRUE(device.isOpen());
        // The image is encoded in memory first, so that the very bytes written to the entry can
        // also be returned for a checksum comparison.
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        QString error;
        EXPECT_TRUE(writeImageResourceData(surface, &bytes, error));
        device.device()->write(bytes.data());
        EXPECT_TRUE(device.close());
        return bytes.data();
    }

    // Declared first and therefore destroyed last: the folder is removed after the registry scope
    // has ended.
    QTemporaryDir dir;
    QString projectPath;
    RegistryScope scope;
};

TEST_F(OrphanageFixture, ContextsAreNumberedAndResetDropsOrphansContextAndFolder)
{
    std::unique_ptr<ResourceOrphanage> orphanage = ResourceOrphanage::create();
    ASSERT_NE(orphanage->context(), nullptr);
    ASSERT_NE(orphanage->archive(), nullptr);
    // The first number is read instead of assumed, so the test holds wherever the numbering
    // stands; only the step of one is checked.
    const int first = contextNumber(*orphanage);
    // Name and folder are copied now, because after the reset the orphanage answers with the new
    // ones.
    const QString oldName = orphanage->context()->fullName();
    const QString oldFolder = orphanage->folderPath();
    EXPECT_TRUE(QFileInfo(oldFolder).fileName().startsWith(QLatin1String("resources-orphanage")));
    EXPECT_TRUE(QDir(oldFolder).exists());
    EXPECT_EQ(scope.registry->findContext(oldName), orphanage->context());

    auto* orphan = new TestResource(QStringLiteral("lost.png"), orphanage->context(), "1");
    // A QPointer becomes null when its object is deleted, which shows the orphan's end without
    // touching a dangling pointer.
    QPointer<TestResource> watch(orphan);
    orphanage->add(ownResource(orphan));
    EXPECT_EQ(orphanage->orphanCount(), 1);

    orphanage->reset();
    EXPECT_EQ(contextNumber(*orphanage), first + 1);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(orphanage->orphanCount(), 0);
    EXPECT_EQ(scope.registry->findContext(oldName), nullptr);
    EXPECT_FALSE(QDir(oldFolder).exists());
    EXPECT_TRUE(QDir(orphanage->folderPath()).exists());
}

TEST_F(OrphanageFixture, WithoutTemporaryFolderCreationFails)
{
    // Takes away what the fixture set up. The fixture's destructor calls destroyInstance() again
    // afterwards, so a second call has to be harmless.
    TempDirManager_::destroyInstance();
    try {
        ResourceOrphanage::create();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Failed to create a temp dir for ResourceOrphanage");
    }
}

TEST_F(OrphanageFixture, AMissingImageIsRestoredOnceFromTheProjectsVersionData)
{
    const Image::Surface surface = patternSurface(Image::RGBA8, 16, 8, false);
    const QByteArray stored = writeProject(surface);
    int exitCode = -1;
    // A Python script reads the entry back, so the stored bytes are checked without relying on the
    // archive classes that wrote them.
    const QString report = runTool(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/h5_entry.py"), projectPath, QStringLiteral("resources/") + kVersion },
        &exitCode);
    ASSERT_EQ(exitCode, 0) << report.toStdString();
    const QJsonObject entry = QJsonDocument::fromJson(report.toUtf8()).object();
    EXPECT_EQ(entry.value("sha1").toString(),
        QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Sha1).toHex()));

    std::unique_ptr<ResourceOrphanage> orphanage = ResourceOrphanage::create();
    // The lookups below are never handed this archive; it has to stay mounted for them to find the
    // version data.
    Hdf5Archive project(QUrl::fromLocalFile(projectPath), AbstractArchive::ReadOnly);
    ASSERT_TRUE(project.mount());
    const ResourceUrl missing(
        QStringLiteral("resource://elsewhere.shelf/tex/stone.png?version=") + QString::fromLatin1(kVersion), nullptr);

    // The second argument turns restoring on; the same lookup with 0 further down returns null.
    ResourceImage* restored = findResourceByUrl<ResourceImage>(missing, 1);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->isOutdated());
    EXPECT_EQ(restored->resourceUrl().absolute().authority(), orphanage->context()->fullName());
    EXPECT_EQ(restored->name(), "tex/stone.png");
    EXPECT_EQ(restored->version(), kVersion);
    // It now reads its own copy in the orphanage's folder, with the same content.
    const QString copy = QDir(orphanage->folderPath()).filePath(QStringLiteral("resources/") + kVersion);
    EXPECT_EQ(restored->resolvedFileUrl().toArchiveUrl(), QUrl::fromLocalFile(copy));
    {
        // The surface is read under the lock, and the inner scope releases it before the next
        // lookup.
        ResourceLockGuard guard(ResourceLockGuard::Read, restored);
        ASSERT_NE(restored->surface(), nullptr);
        EXPECT_TRUE(samePixels(*restored->surface(), surface));
    }
    // Asking again yields the same object rather than a second copy, so the count stays at 1.
    EXPECT_EQ(findResourceByUrl<ResourceImage>(missing, 1), restored);
    EXPECT_EQ(orphanage->orphanCount(), 1);

    EXPECT_EQ(findResourceByUrl<ResourceImage>(missing, 0), nullptr); // only the restoring lookup rebuilds
    // Without a version there is nothing to name the stored data, and version 0.image below has no
    // entry in the project. Neither attempt may leave an orphan behind.
    const ResourceUrl unversioned(QStringLiteral("resource://elsewhere.shelf/tex/stone.png"), nullptr);
    EXPECT_EQ(findResourceByUrl<ResourceImage>(unversioned, 1), nullptr);
    const ResourceUrl nowhere(QStringLiteral("resource://elsewhere.shelf/tex/stone.png?version=0.image"), nullptr);
    EXPECT_EQ(findResourceByUrl<ResourceImage>(nowhere, 1), nullptr);
    EXPECT_EQ(orphanage->orphanCount(), 1);
}

TEST_F(OrphanageFixture, RestoresOnOtherThreadsNeverOverlapAReset)
{
    writeProject(patternSurface(Image::RGBA8, 16, 8, false));
    std::unique_ptr<ResourceOrphanage> orphanage = ResourceOrphanage::create();
    Hdf5Archive project(QUrl::fromLocalFile(projectPath), AbstractArchive::ReadOnly);
    ASSERT_TRUE(project.mount());
    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 };
    std::vector<std::thread> threads;
    // Three threads with one URL each, t0.png to t2.png, all share one version. Repeated restores
    // of a URL give one orphan, hence the upper bound of 3 at the end.
    for (int t = 0; t < 3; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // threads run; the rest is shared by reference.
        threads.emplace_back([&, t] {
            const ResourceUrl url(
                QStringLiteral("resource://elsewhere/t%1.png?version=").arg(t) + QString::fromLatin1(kVersion),
                nullptr);
            while (!stop.load()) {
                // The orphan may go with the next reset as soon as this returns: only count it.
                if (restoreImageFromCache(url))
                    restores.fetch_add(1);
            }
        });
    }
    // Twenty resets with pauses of 5 ms leave the threads at least 100 ms in which restores and
    // resets can meet.
    for (int reset = 0; reset < 20; ++reset) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        orphanage->reset();
    }
    // The threads use the orphanage and the URL's project, so they are stopped and joined before
    // the count is read and before either is destroyed.
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    // Guards against an empty pass: if no restore had succeeded, nothing would have competed with
    // the resets.
    EXPECT_GT(restores.load(), 0);
    EXPECT_LE(orphanage->orphanCount(), 3);
}

} // namespace
} // namespace Qvx::ResourcesTest
