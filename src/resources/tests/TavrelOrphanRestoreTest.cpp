// A procedural graph missing from its library comes back from the package a project stores as version data.
#include "ResourceTestSupport.h"
#include "TavrelTestSupport.h"
#include "archive/src/ArchiveDevice.h"
#include "archive/src/Hdf5Archive.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOrphanage.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"
#include "utils/src/TempDirManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx::ResourcesTest {
namespace {

// Serves both as the entry name below resources/ in the project and as the version in the lookup
// URLs; the two must agree for the package to be found.
const QByteArray kPackageVersion = "9c0ffee.tvar";

// Prepares a project archive on disk whose only content written here is one package with the graph
// wood. The archive and its device are locals of the constructor, so the file is closed before a
// test opens it again read-only.
struct TavrelOrphanFixture : ::testing::Test
{
    TavrelOrphanFixture()
    {
        // The manager has to exist before the archive work below; the destructor takes it down
        // again, so each test gets a fresh one.
        TempDirManager_::createInstance(false);
        projectPath = dir.filePath(QStringLiteral("project.tlp"));
        // A closed project holding one package version, as a save on another machine left it.
        Hdf5Archive project(QUrl::fromLocalFile(projectPath), AbstractArchive::ReadWrite);
        EXPECT_TRUE(project.mount());
        ArchiveDevice device(&project, QUrl(QStringLiteral("resources/") + kPackageVersion), QIODevice::WriteOnly);
        EXPECT_TRUE(device.isOpen());
        GraphSpec wood { "pkg://wood", "Oak Wood", "Wood", "oak", true, { "hardness" } };
        packageBytes = packageWith(descriptionXml({ wood }));
        device.device()->write(packageBytes);
        // Closing is checked as well, because a write that fails late would otherwise surface as a
        // confusing lookup failure in the tests.
        EXPECT_TRUE(device.close());
    }
    // Runs after the test body's own orphanage and archive are gone, but before the members dir
    // and scope are destroyed.
    ~TavrelOrphanFixture() override { TempDirManager_::destroyInstance(); }

    static ResourceUrl urlOf(const QString& text) { return ResourceUrl(text, nullptr); }

    QTemporaryDir dir;
    QString projectPath;
    QByteArray packageBytes;
    RegistryScope scope;
};

TEST_F(TavrelOrphanFixture, AMissingGraphIsRestoredWithItsPackageIntoTheOrphanage)
{
    // Created before the lookup, since a restored graph needs an orphanage context to live in.
    std::unique_ptr<ResourceOrphanage> orphanage = ResourceOrphanage::create();
    Hdf5Archive project(QUrl::fromLocalFile(projectPath), AbstractArchive::ReadOnly);
    ASSERT_TRUE(project.mount());
    // The host and shelf in this URL are not set up by the test; only the version ties it to the
    // stored package.
    const ResourceUrl missing
        = urlOf(QStringLiteral("resource://elsewhere.shelf/p/wood?version=") + QString::fromLatin1(kPackageVersion));

    // Mode 1 asks for a restore. The archive is not handed over, so the call has only the URL,
    // whose version 9c0ffee.tvar names the entry resources/9c0ffee.tvar.
    ResourceTavrel* graph = scope.registry->findResourceByUrl<ResourceTavrel>(missing, 1);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->name(), QStringLiteral("p/wood"));
    EXPECT_EQ(graph->version(), kPackageVersion);
    // The graph lives in the orphanage's context, not in one made up for elsewhere.shelf.
    EXPECT_EQ(graph->context(), orphanage->context());
    ResourceTavrelPackage* package = graph->package();
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->name(), QStringLiteral("p"));
    // Packages allow no usage of their own, so the stored flags are read, not the allowed ones.
    EXPECT_EQ(package->metaData(MetaDataKeys::resourceUsage()).toULongLong(), 1u);
    // Graph and package together count as one orphan.
    EXPECT_EQ(orphanage->orphanCount(), 1);

    // The orphanage holds its own copy of the package, which an independent 7z reader accepts.
    const QString copy = QDir(orphanage->folderPath()).filePath(QStringLiteral("resources/") + kPackageVersion);
    // The copy keeps the entry's name from the project, below the orphanage's own folder.
    ASSERT_TRUE(QFile::exists(copy));
    QProcess sevenZip;
    sevenZip.start(QStringLiteral("7z"), { QStringLiteral("t"), copy });
    // This is also false when 7z cannot be started, so the test needs that program on the machine.
    ASSERT_TRUE(sevenZip.waitForFinished(20000));
    EXPECT_EQ(sevenZip.exitCode(), 0) << sevenZip.readAllStandardOutput().toStdString();
    QProcess listing;
    listing.start(QStringLiteral("7z"), { QStringLiteral("l"), copy });
    ASSERT_TRUE(listing.waitForFinished(20000));
    const QByteArray entries = listing.readAllStandardOutput();
    // The member names carry the package name p taken from the URL, as in p.xml.
    EXPECT_TRUE(entries.contains("assemblies/graph.tvg")) << entries.toStdString();
    EXPECT_TRUE(entries.contains("assemblies/content/p.xml")) << entries.toStdString();

    // A second lookup finds it in the orphanage and loads nothing more.
    EXPECT_EQ(findResourceByUrl<ResourceTavrel>(missing, 1), graph);
    EXPECT_EQ(orphanage->orphanCount(), 1);
    // Only the restoring lookup rebuilds; the generic lookup of another kind does not.
    EXPECT_EQ(findResourceByUrl<ResourceTavrel>(
                  urlOf(QStringLiteral("resource://elsewhere.shelf/p/wood?version=") + kPackageVersion), 0),
        nullptr);
}

TEST_F(TavrelOrphanFixture, UnrestorableUrlsGiveNullAndKeepNothing)
{
    std::unique_ptr<ResourceOrphanage> orphanage = ResourceOrphanage::create();
    Hdf5Archive project(QUrl::fromLocalFile(projectPath), AbstractArchive::ReadOnly);
    ASSERT_TRUE(project.mount());
    const QString version = QString::fromLatin1(kPackageVersion);
    // Each row breaks one condition of a restore: the URL's scheme or form, its version, the mode,
    // the stored entry or the graph's name.
    const struct
    {
        const char* why;
        QString url;
        int mode;
    } cases[] = {
        { "alias URL", QStringLiteral("resourcealias://elsewhere.shelf/p/wood?version=") + version, 1 },
        { "invalid URL", QStringLiteral("not a resource url"), 1 },
        { "no version", QStringLiteral("resource://elsewhere.shelf/p/wood"), 1 },
        { "not the restoring mode", QStringLiteral("resource://elsewhere.shelf/p/wood?version=") + version, 0 },
        { "no stored data", QStringLiteral("resource://elsewhere.shelf/p/wood?version=0000.tvar"), 1 },
        { "no such graph in the package", QStringLiteral("resource://elsewhere.shelf/p/stone?version=") + version, 1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findResourceByUrl<ResourceTavrel>(urlOf(c.url), c.mode), nullptr) << c.why;
        // Checked after each URL so that a leftover is blamed on the right row. For p/stone the
        // package itself is available, yet it must not stay behind when the graph is not in it.
        EXPECT_EQ(orphanage->orphanCount(), 0) << c.why;
    }
    // The count covers orphans only; asking the registry as well catches a resource left in the
    // context without being counted.
    EXPECT_TRUE(
        scope.registry->findResources(orphanage->context(), QString(), QByteArray(), ResourcesManager_::FindFlags())
            .isEmpty());
}

} // namespace
} // namespace Qvx::ResourcesTest
