/*
 * Exercises DataUrlConverter, which rewrites resource texts according to a numeric mode and, when
 * given an archive, also copies the version data of each resource into its resources folder. The
 * fixture mounts two temporary folders as the contexts "project" and "shelf"; a third folder
 * stands for an archive that is mounted but belongs to no context. Conversions without an archive
 * are checked as pure text changes, those with one by looking at the files that appear on disk.
 * The last tests cover where version data is searched for, what a failed save reports, and that a
 * copy is either whole or not there.
 */
#include "resources/src/DataUrlConverter.h"

#include "ImageTestSupport.h"
#include "ResourceTestSupport.h"
#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceList.h"
#include "resources/src/ResourceOwnership.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace Qvx::ResourcesTest {
namespace {

// A folder whose new files take only half of what each write hands them, as a full disk does.
class HalfWritingArchive : public FileSystemArchive
{
public:
    using FileSystemArchive::FileSystemArchive;

protected:
    // Reading goes to the normal implementation; only opening for writing gets the short-writing
    // file. The caller takes over the returned device, and null reports that opening failed.
    QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const override
    {
        if (!(mode & QIODevice::WriteOnly))
            return FileSystemArchive::open_(url, mode);
        auto file = std::make_unique<HalfFile>(url.toLocalFile());
        // The resources folder may not exist yet, and QSaveFile does not create missing
        // directories.
        QDir().mkpath(QFileInfo(url.toLocalFile()).absolutePath());
        return file->open(mode) ? file.release() : nullptr;
    }

private:
    // QSaveFile collects data in a temporary file and puts it under the final name only on commit,
    // so a copy given up halfway leaves nothing at the target path.
    struct HalfFile : QSaveFile
    {
        using QSaveFile::QSaveFile;
        // The returned count is what was really taken: of 100 bytes offered, 50 are written and 50
        // reported. The code under test can notice the loss only through this count.
        qint64 writeData(const char* data, qint64 size) override { return QSaveFile::writeData(data, size / 2); }
    };
};

// Each test gets fresh folders, a fresh registry and the two contexts, so no version data leaks
// from one test to the next.
struct ConverterFixture : ::testing::Test
{
    ConverterFixture()
    {
        // The folders are mounted before the contexts are created, since the contexts are given
        // raw pointers to them.
        projectFolder = mountFolder(projectDir);
        shelfFolder = mountFolder(shelfDir);
        project = scope.registry->createContext(QStringLiteral("project"), projectFolder.get());
        shelf = scope.registry->createContext(QStringLiteral("shelf"), shelfFolder.get());
    }
    static std::unique_ptr<FileSystemArchive> mountFolder(const QTemporaryDir& dir)
    {
        auto folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(folder->mount());
        return folder;
    }
    // The path is relative to the archive's root. A failed ASSERT leaves only this helper, not the
    // test that called it.
    static void writeImage(AbstractArchive* archive, const QString& path, const Image::Surface& surface)
    {
        ArchiveDevice device(archive, QUrl(path), QIODevice::WriteOnly);
        ASSERT_TRUE(device.isOpen());
        QString error;
        ASSERT_TRUE(writeImageResourceData(surface, device.device(), error));
    }
    // Looks at the disk directly, so a check does not depend on what an archive object believes it
    // contains.
    static bool holds(const QTemporaryDir& dir, const QString& path) { return QFile::exists(dir.filePath(path)); }

    // The order matters for teardown, which runs backwards: the archives go first, then the
    // registry, then the directories they were mounted on.
    QTemporaryDir projectDir, shelfDir, otherDir;
    RegistryScope scope;
    std::unique_ptr<FileSystemArchive> projectFolder, shelfFolder;
    ResourceContext* project = nullptr;
    ResourceContext* shelf = nullptr;
};

TEST_F(ConverterFixture, EachModeGivesItsFormAndPlainConversionsNeverLog)
{
    LogCapture log(QStringLiteral("Data url converter"));
    struct Case
    {
        int mode;
        const char* text;
        const char* expected;
    };
    // Mode 0 makes a text absolute with the source context, 1 shortens only texts that already lie
    // in that context, 2 moves any context to the source context, and 3 drops the context. So the
    // shelf text keeps its host in mode 1 but becomes "/a/b.png?version=7" in mode 3. The version
    // query survives throughout, alias texts and empty texts pass unchanged, and an unknown mode
    // such as 7 gives an empty text.
    const Case cases[] = {
        { 0, "", "" },
        { 1, "", "" },
        { 2, "", "" },
        { 3, "", "" },
        { 0, "resourcealias://mesh/normal", "resourcealias://mesh/normal" },
        { 1, "resourcealias://mesh/normal", "resourcealias://mesh/normal" },
        { 3, "resourcealias://mesh/normal", "resourcealias://mesh/normal" },
        { 0, "/a/b.png?version=7", "resource://project/a/b.png?version=7" },
        { 0, "a/b.png", "resource://project/a/b.png" },
        { 1, "resource://project/a/b.png?version=7", "/a/b.png?version=7" },
        { 1, "resource://shelf/a/b.png?version=7", "resource://shelf/a/b.png?version=7" },
        { 2, "resource://shelf/a/b.png?version=7", "resource://project/a/b.png?version=7" },
        { 3, "resource://shelf/a/b.png?version=7", "/a/b.png?version=7" },
        { 3, "resource://shelf/a/b.png", "/a/b.png" },
        { 7, "resource://shelf/a/b.png", "" },
    };
    for (const Case& c : cases) {
        // No archive is set, so nothing is looked up or copied; that is why resources that exist
        // nowhere convert without a log message.
        DataUrlConverter converter(c.mode);
        converter.setSourceContext(project);
        EXPECT_EQ(converter.convert(std::string(c.text)), c.expected) << "mode " << c.mode << " " << c.text;
    }
    EXPECT_TRUE(log.all().isEmpty());
}

TEST_F(ConverterFixture, SavingCopiesRegisteredResourcesOnceAndCollectsThemByMode)
{
    const Image::Surface surface = patternSurface(Image::RGBA8, 16, 8, false);
    writeImage(shelfFolder.get(), QStringLiteral("stone.image"), surface);
    writeImage(projectFolder.get(), QStringLiteral("stone.image"), surface);
    // Both resources read a file called stone.image in their own context, but their versions
    // differ, and the copies are named by version: ab12.image and cd34.image.
    Owner<ResourceImage> stone
        = ResourceImage::create(QStringLiteral("stone.png"), QUrl(QStringLiteral("/stone.image")), shelf, "ab12.image");
    Owner<ResourceImage> own
        = ResourceImage::create(QStringLiteral("own.png"), QUrl(QStringLiteral("/stone.image")), project, "cd34.image");
    shelfFolder->setAccessMode(AbstractArchive::ReadWrite);
    const std::string stoneText = "resource://shelf/stone.png?version=ab12.image";
    const std::string ownText = "/own.png?version=cd34.image";
    // Saving a document keeps only the project's own resources in the list; a preset keeps everything.
    for (int mode : { 1, 3 }) {
        // A new target for each mode, so the files found below were copied in this round and not
        // in the previous one.
        QTemporaryDir target;
        std::unique_ptr<FileSystemArchive> targetFolder = mountFolder(target);
        ResourceList collected(project);
        DataUrlConverter converter(mode);
        converter.setSourceContext(project);
        converter.setArchive(targetFolder.get());
        converter.setCollector(&collected);
        const std::string first = converter.convert(stoneText);
        EXPECT_EQ(converter.convert(stoneText), first);
        converter.convert(ownText);
        // Three calls but two different texts, so the count is 2; the repeated shelf text was
        // answered from the cache.
        EXPECT_EQ(converter.conversionCount(), 2) << "a text is looked up once";
        EXPECT_TRUE(holds(target, QStringLiteral("resources/ab12.image")));
        EXPECT_TRUE(holds(target, QStringLiteral("resources/cd34.image")));
        EXPECT_EQ(collected.contains(own.get()), true);
        // Entries are grouped by class name, each with the set of converted texts. The shelf
        // resource shows up in its shortened form only in mode 3, where the conversion has dropped
        // its context.
        const QSet<QString> texts = collected.entries().value(QStringLiteral("Qvx::ResourceImage"));
        EXPECT_EQ(texts.contains(QStringLiteral("/stone.png?version=ab12.image")), mode == 3) << "mode " << mode;
    }
}

TEST_F(ConverterFixture, MissingResourcesTakeStoredVersionDataOrASimilarOneOrFail)
{
    LogCapture log(QStringLiteral("Data url converter"));
    // Version data a project of another session left in some mounted archive.
    std::unique_ptr<FileSystemArchive> other = mountFolder(otherDir);
    writeImage(other.get(), QStringLiteral("resources/ee55.image"), patternSurface(Image::RGBA8, 4, 4, false));
    other->writeMetaData(QUrl(QStringLiteral("resources/ee55.image")), { { "resource_usage", 16 } });

    QTemporaryDir target;
    std::unique_ptr<FileSystemArchive> targetFolder = mountFolder(target);
    DataUrlConverter converter(1);
    converter.setSourceContext(project);
    converter.setArchive(targetFolder.get());
    // No context named "gone" is registered. Mode 1 leaves a foreign text as it is, so success
    // shows in the copied file and not in the returned text.
    const std::string missing = "resource://gone/tex/rust.png?version=ee55.image";
    EXPECT_EQ(converter.convert(missing), missing);
    ASSERT_TRUE(holds(target, QStringLiteral("resources/ee55.image")));
    QFile copy(target.filePath(QStringLiteral("resources/ee55.image")));
    QFile original(otherDir.filePath(QStringLiteral("resources/ee55.image")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
    // The metadata written beside the source has to travel with the data; a copy of the bytes
    // alone would lose the usage.
    EXPECT_EQ(targetFolder->readMetaData(QUrl(QStringLiteral("resources/ee55.image"))).value("resource_usage"), 16);
    const QStringList warnings = log.messages(LogSeverity::Warning);
    ASSERT_EQ(warnings.size(), 1);
    // The wording is compared exactly, including the quoted QUrl form and the two blanks before
    // "can't".
    EXPECT_EQ(warnings[0].toStdString(),
        "Resource QUrl(\"resource://gone/tex/rust.png?version=ee55.image\")  can't be found, trying to find a similar "
        "one");

    // Already in the target: nothing else needs to hold it.
    other.reset();
    DataUrlConverter again(1);
    again.setArchive(targetFolder.get());
    EXPECT_EQ(again.convert(missing), missing);

    // A registered resource of the same name and version elsewhere stands in for it.
    writeImage(shelfFolder.get(), QStringLiteral("rust.image"), patternSurface(Image::RGBA8, 4, 4, true));
    // The file is called rust.image and no archive holds resources/ff66.image yet, so the data can
    // be reached only through the registered resource.
    Owner<ResourceImage> similar = ResourceImage::create(
        QStringLiteral("tex/rust.png"), QUrl(QStringLiteral("/rust.image")), shelf, "ff66.image");
    DataUrlConverter bySimilar(1);
    bySimilar.setArchive(targetFolder.get());
    bySimilar.convert(std::string("resource://gone/tex/rust.png?version=ff66.image"));
    EXPECT_TRUE(holds(target, QStringLiteral("resources/ff66.image")));

    // Found nowhere: the save fails, and the failure is not cached.
    LogCapture errors(QStringLiteral("Data url converter"));
    DataUrlConverter failing(1);
    failing.setArchive(targetFolder.get());
    const std::string lost = "resource://gone/lost.png?version=0000.image";
    // Two attempts with the same text on the same converter: each must throw and each must log,
    // which gives the two errors counted below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            failing.convert(lost);
            // Reached only when convert() returns normally.
            ADD_FAILURE() << "no error";
        } catch (const save_resource_error& error) {
            EXPECT_STREQ(error.what(), "fail to save resource version data");
        }
    }
    EXPECT_EQ(errors.messages(LogSeverity::Error).value(0).toStdString(),
        "Can't save version data for resource resource://gone/lost.png?version=0000.image");
    EXPECT_EQ(errors.messages(LogSeverity::Error).size(), 2);
}

TEST_F(ConverterFixture, AVersionCopyIsCompleteOrAbsentAndStaysInsideTheArchive)
{
    std::unique_ptr<FileSystemArchive> other = mountFolder(otherDir);
    writeImage(other.get(), QStringLiteral("resources/aa11.image"), patternSurface(Image::RGBA8, 32, 32, false));
    // A readable image in the root of the other archive, so that "../x", seen from its resources
    // folder, names a file that really exists. The refusals below therefore cannot be put down to
    // a source that was not found.
    writeImage(other.get(), QStringLiteral("x"), patternSurface(Image::RGBA8, 4, 4, false));

    QTemporaryDir target;
    // The archive sits one level below the temporary folder, so anything written outside its root
    // still lands where the listing below can see it.
    QDir(target.path()).mkpath(QStringLiteral("inner"));
    HalfWritingArchive halfWriting(
        QUrl::fromLocalFile(target.filePath(QStringLiteral("inner"))), AbstractArchive::ReadWrite);
    ASSERT_TRUE(halfWriting.mount());
    const ResourceUrl url(QStringLiteral("resource://gone/a.png?version=aa11.image"), nullptr);
    EXPECT_FALSE(DataUrlConverter::copyVersionData(url, &halfWriting));
    EXPECT_FALSE(halfWriting.exists(QUrl(QStringLiteral("resources/aa11.image"))));
    // Only files are listed, as the folder itself may have been created on opening; this also
    // catches temporary files left behind.
    EXPECT_TRUE(QDir(target.filePath(QStringLiteral("inner/resources"))).entryList(QDir::Files).isEmpty());

    QDir(target.path()).mkpath(QStringLiteral("project"));
    auto targetFolder = std::make_unique<FileSystemArchive>(
        QUrl::fromLocalFile(target.filePath(QStringLiteral("project"))), AbstractArchive::ReadWrite);
    ASSERT_TRUE(targetFolder->mount());
    // For example, "a/../../x" below resources steps out of a and then out of resources, ending at
    // x in the root.
    for (const char* version : { "../x", "../../x", "a/../../x", ".." }) {
        const ResourceUrl escaping(QStringLiteral("resource://gone/a.png?version=") + version, nullptr);
        EXPECT_FALSE(DataUrlConverter::copyVersionData(escaping, targetFolder.get())) << version;
    }
    // Nothing new stands beside the two archive roots, and the project root has not even gained a
    // resources folder.
    EXPECT_EQ(
        QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ "inner", "project" }));
    EXPECT_EQ(QDir(target.filePath(QStringLiteral("project"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList());
    // The same URL that failed on the half-writing archive works here, so that failure came from
    // the short writes and not from the source.
    EXPECT_TRUE(DataUrlConverter::copyVersionData(url, targetFolder.get()));
}

} // namespace
} // namespace Qvx::ResourcesTest
