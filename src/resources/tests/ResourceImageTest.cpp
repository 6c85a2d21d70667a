/*
 * Takes image resources through their life on real files: loading, saving, moving to another
 * archive, and creation from memory or from a URL. The fixture mounts a temporary directory as the
 * shelf, and the tests write files there and make resources that point to them. Content is loaded
 * by taking a read lock, and the surface is looked at while the lock is held. Saves are checked
 * from outside the resource, by reading the files again or by running command line tools, which
 * must be installed.
 */
#include "resources/src/ResourceImage.h"

#include "ImageTestSupport.h"
#include "ResourceTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/SurfaceExporter.h"
#include "utils/src/TempDirManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace Qvx::ResourcesTest {
namespace {

// Provides a writable shelf over a temporary directory. A file written under a name can be opened
// as the resource "/name" of that shelf.
struct ImageFixture : ::testing::Test
{
    ImageFixture()
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(folder->mount());
        shelf = scope.registry->createContext(QStringLiteral("shelf"), folder.get());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    void writeBitmap(const Image::Surface& surface, const QString& name)
    {
        SurfaceExporter exporter;
        ASSERT_TRUE(exporter.exportToUrl(QUrl::fromLocalFile(path(name)), surface))
            << exporter.errorString().toStdString();
    }
    // Writes the resource format whatever suffix the name has, which lets a test hide such content
    // behind ".png". The file is closed on return, so a load that follows sees all of it.
    void writeImageFile(const Image::Surface& surface, const QString& name)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QString error;
        ASSERT_TRUE(writeImageResourceData(surface, &file, error));
    }
    // The version is the same for each image made here; saving to an archive uses it as the entry
    // name, which is why the tests look for "resources/v1".
    Owner<ResourceImage> image(const QString& name)
    {
        return ResourceImage::create(name, QUrl(QLatin1Char('/') + name), shelf, "v1");
    }

    // Must be destroyed after the archive and the registry, so it is declared before them.
    QTemporaryDir dir;
    RegistryScope scope;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
};

TEST_F(ImageFixture, LoadsHeldWithinTheLoadSize)
{
    // One repeated byte is enough, because this test compares sizes and never pixels.
    writeBitmap(patternSurface(Image::BGRA8, 4096, 2048, true), QStringLiteral("wide.png"));
    writeBitmap(patternSurface(Image::BGRA8, 4096, 1024, true), QStringLiteral("wider.png"));
    struct Case
    {
        const char* file;
        QSize loadSize;
        QSize held;
    };
    // A side of -1 sets no limit. For "wider.png" only the width counts: 4096 to 2048 is one half,
    // so 1024 becomes 512. A box larger than the image does not enlarge it.
    const Case cases[] = {
        { "wide.png", QSize(1024, 1024), QSize(1024, 512) },
        { "wide.png", QSize(-1, -1), QSize(4096, 2048) },
        { "wider.png", QSize(2048, -1), QSize(2048, 512) },
        { "wide.png", QSize(8192, 8192), QSize(4096, 2048) },
    };
    for (const Case& c : cases) {
        Owner<ResourceImage> owner = image(QString::fromLatin1(c.file));
        ResourceImage* resource = owner.get();
        // Has to be set before the lock, which loads the image at the size asked for.
        resource->setLoadSize(c.loadSize);
        // Declared after the owner, so it unlocks first; an owner cannot release its object while
        // a lock is held.
        ResourceLockGuard guard(ResourceLockGuard::Read, resource);
        ASSERT_TRUE(guard.isLocked());
        EXPECT_EQ(resource->surfaceSize(), c.held) << c.file;
        // The original size stays that of the file, however small the held surface is.
        EXPECT_EQ(
            resource->originalSize(), QString::fromLatin1(c.file) == "wide.png" ? QSize(4096, 2048) : QSize(4096, 1024))
            << c.file;
        // Four bytes for each BGRA8 pixel of the held surface: 1024 x 512 x 4 = 2,097,152.
        EXPECT_EQ(resource->memorySize(), uint64_t(c.held.width()) * uint64_t(c.held.height()) * 4u);
        EXPECT_EQ(boundedSize(resource->originalSize(), c.loadSize), c.held) << c.file;
    }
}

TEST(BoundedSize, KeepsTheAspectRatioInsideTheBox)
{
    // The smaller of the two scales wins: 1024/4096 is one quarter and 1024/2048 one half, so both
    // sides are divided by four.
    EXPECT_EQ(boundedSize(QSize(4096, 2048), QSize(1024, 1024)), QSize(1024, 512));
    EXPECT_EQ(boundedSize(QSize(4096, 1024), QSize(2048, -1)), QSize(2048, 512));
    EXPECT_EQ(boundedSize(QSize(4096, 1024), QSize(-1, -1)), QSize(4096, 1024));
    // Here the width decides: 50/100 is 0.5 and 1000/400 is 2.5, so 400 becomes 200.
    EXPECT_EQ(boundedSize(QSize(100, 400), QSize(50, 1000)), QSize(50, 200));
    EXPECT_EQ(boundedSize(QSize(100, 100), QSize(100, 100)), QSize(100, 100));
}

TEST_F(ImageFixture, ContentDecidesTheReaderAndFailuresLeaveNoSurface)
{
    const Image::Surface half = patternSurface(Image::RGBA16F, 8, 4, false);
    // Resource data under a bitmap's name: choosing the reader by suffix would fail on this file.
    writeImageFile(half, QStringLiteral("disguised.png"));
    writeImageFile(half, QStringLiteral("plain.image"));
    for (const char* name : { "disguised.png", "plain.image" }) {
        Owner<ResourceImage> owner = image(QString::fromLatin1(name));
        ResourceLockGuard guard(ResourceLockGuard::Read, owner.get());
        ASSERT_NE(owner->surface(), nullptr) << name;
        EXPECT_TRUE(samePixels(*owner->surface(), half)) << name;
        // Placeholder text, so that the checks below prove that both values were written.
        QString suffix = QStringLiteral("kept"), type = QStringLiteral("kept");
        owner->fileType(suffix, type);
        // The type follows the half-float content and not the name, so the ".png" file gives "exr"
        // too.
        EXPECT_EQ(suffix, QStringLiteral("exr"));
        EXPECT_EQ(type, QStringLiteral("exr"));
    }

    QFile junk(path(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(100, 'j'));
    // Closed so that the bytes are on disk before the resource reads them.
    junk.close();
    // Starts before the loads, so that it catches the errors of both files.
    LogCapture log(QStringLiteral("ResourceImage"));
    for (const char* name : { "junk.png", "missing.png" }) {
        Owner<ResourceImage> owner = image(QString::fromLatin1(name));
        {
            ResourceLockGuard guard(ResourceLockGuard::Read, owner.get());
            EXPECT_TRUE(owner->isLoaded()); // a failed load still counts as loaded
            EXPECT_EQ(owner->surface(), nullptr);
            EXPECT_EQ(owner->surfaceSize(), QSize(0, 0));
            EXPECT_EQ(owner->memorySize(), 0u);
            // Without a surface there is no type to report, and the caller's text must be left
            // alone.
            QString suffix = QStringLiteral("kept"), type;
            owner->fileType(suffix, type);
            EXPECT_EQ(suffix, QStringLiteral("kept"));
        }
        ResourceLockGuard again(ResourceLockGuard::Read, owner.get()); // no second attempt
    }
    const QStringList errors = log.messages(LogSeverity::Error);
    // Two files were each locked twice, so a retry on the second lock would give four errors
    // instead of two.
    ASSERT_EQ(errors.size(), 2);
    // The two messages tell the cases apart: "image content" for a file that was found but not
    // understood, "image" alone for one that is missing.
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("Failed to load image content from file resource://shelf/junk.png: ")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Failed to load image from file resource://shelf/missing.png")))
        << errors[1].toStdString();
}

TEST_F(ImageFixture, SavingWritesTheFullSizeInTheAskedForm)
{
    const Image::Surface full = patternSurface(Image::BGRA8, 64, 32, false);
    writeImageFile(full, QStringLiteral("source.image"));
    Owner<ResourceImage> owner = image(QStringLiteral("source.image"));
    // Makes the held surface smaller than the file, 16 x 8 against 64 x 32, so that a save taken
    // from memory would show.
    owner->setLoadSize(QSize(16, 16));
    {
        ResourceLockGuard guard(ResourceLockGuard::Read, owner.get());
        EXPECT_EQ(owner->surfaceSize(), QSize(16, 8));
    }
    const ResourceUrl copy(QStringLiteral("/copy.image"), shelf);
    EXPECT_EQ(owner->saveAs(copy, ResourceSaveOptions()), copy);
    Image::Surface back;
    // Reads the file directly, without a resource and its load size, so the comparison covers the
    // full image.
    ASSERT_TRUE(ResourceImage::loadImageFile(back, copy));
    EXPECT_TRUE(samePixels(back, full)); // full size, read again from the file

    // Asking for the kind's suffix writes a PNG; the suffix is appended unless it ends the name already.
    const ResourceUrl written = owner->saveAs(
        ResourceUrl(QStringLiteral("/bitmap"), shelf), ResourceSaveOptions(ResourceSaveOptions::AppendSuffix, {}));
    EXPECT_EQ(written.url(), QUrl::fromLocalFile(path(QStringLiteral("bitmap.png"))));
    // A separate program confirms the format and the size. The match is exact and runTool adds the
    // error output, so even a warning from the tool fails it.
    EXPECT_EQ(runTool(QStringLiteral("identify"),
                  { QStringLiteral("-format"), QStringLiteral("%m %wx%h"), path("bitmap.png") }),
        QStringLiteral("PNG 64x32"));
    const ResourceUrl same = owner->saveAs(
        ResourceUrl(QStringLiteral("/bitmap.png"), shelf), ResourceSaveOptions(ResourceSaveOptions::AppendSuffix, {}));
    EXPECT_EQ(same.toArchiveUrl(), QUrl::fromLocalFile(path(QStringLiteral("bitmap.png"))));
    // The suffix is compared with case, so ".PNG" does not count as ".png" and a second one is
    // added.
    const ResourceUrl upper = owner->saveAs(
        ResourceUrl(QStringLiteral("/BITMAP.PNG"), shelf), ResourceSaveOptions(ResourceSaveOptions::AppendSuffix, {}));
    EXPECT_EQ(upper.toArchiveUrl(), QUrl::fromLocalFile(path(QStringLiteral("BITMAP.PNG.png"))));

    Owner<ResourceImage> unloaded = image(QStringLiteral("source.image"));
    // Calling save directly needs loaded content and throws without it, whereas saveToArchive,
    // tested next, loads the image first.
    EXPECT_THROW(unloaded->save(copy, QString()), save_resource_error);
}

TEST_F(ImageFixture, SaveProceduresKeepExistingContentAndRelocate)
{
    writeImageFile(patternSurface(Image::LUM8, 8, 8, false), QStringLiteral("a.image"));
    Owner<ResourceImage> owner = image(QStringLiteral("a.image"));
    // Connected before the save, so that it counts the load which the save starts.
    QSignalSpy loaded(owner.get(), &AbstractResource::loaded);

    QTemporaryDir projectDir;
    FileSystemArchive project(QUrl::fromLocalFile(projectDir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(project.mount());
    const ResourceUrl first = owner->saveToArchive(&project, ResourceSaveOptions());
    // The entry is named after the version, not after the resource or its file.
    EXPECT_EQ(first.url(), QUrl::fromLocalFile(projectDir.filePath(QStringLiteral("resources/v1"))));
    EXPECT_EQ(loaded.size(), 1); // saving an unloaded image loads it
    EXPECT_TRUE(owner->isLoaded());
    EXPECT_EQ(owner->resolvedFileUrl().url(), first.url()); // relocated
    // Metadata is written beside the entry; either of the two places is accepted.
    EXPECT_TRUE(QFile::exists(projectDir.filePath(QStringLiteral(".qvx_meta/resources/v1")))
        || QFile::exists(projectDir.filePath(QStringLiteral("resources/.qvx_meta/v1"))));

    // The second save keeps the entry: mark it and see the mark survive.
    {
        QFile entry(projectDir.filePath(QStringLiteral("resources/v1")));
        // Appending changes the entry without going through the resource. If the second save wrote
        // it again, the mark would be gone.
        ASSERT_TRUE(entry.open(QIODevice::Append));
        entry.write("MARK");
    }
    owner->saveToArchive(&project, ResourceSaveOptions());
    QFile entry(projectDir.filePath(QStringLiteral("resources/v1")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().endsWith("MARK"));

    // Failures: an unresolvable target, a missing relocation target (which leaves the resource in place).
    try {
        // Without a context the relative URL cannot be resolved to a place to write.
        owner->saveAs(ResourceUrl(QStringLiteral("/x.image"), nullptr), ResourceSaveOptions());
        // Reached only when nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const save_resource_error& error) {
        EXPECT_STREQ(error.what(), "invalid file url");
    }
    const ResourceUrl missing(QStringLiteral("/nowhere.image"), shelf);
    try {
        owner->relocateTo(missing);
        ADD_FAILURE();
    } catch (const relocate_resource_error& error) {
        // The message is the target's address in the archive, not the resource URL that was passed
        // in.
        EXPECT_EQ(QString::fromStdString(error.what()), missing.toArchiveUrl().toString());
    }
    EXPECT_EQ(owner->resolvedFileUrl().url(), first.url());
    // The content lock is free again after every path.
    EXPECT_TRUE(owner->tryLockForWrite(0));
    owner->unlock();
}

// A container that refuses the image's bytes when the device goes back fails the save, and nothing moves.
TEST_F(ImageFixture, AnEntryTheArchiveRefusesFailsTheSave)
{
    writeImageFile(patternSurface(Image::LUM8, 8, 8, false), QStringLiteral("a.image"));
    Owner<ResourceImage> owner = image(QStringLiteral("a.image"));
    // Kept to show that a failed save leaves the resource pointing to its old file.
    const QUrl own = owner->resolvedFileUrl().url();
    Hdf5Archive project(QUrl::fromLocalFile(path(QStringLiteral("p.tlp"))), AbstractArchive::ReadWrite);
    ASSERT_TRUE(project.mount());
    // Aimed at the entry name that version "v1" leads to, so the failure hits the image's own
    // bytes.
    detail::injectHdf5Fault(detail::Hdf5Fault::LinkNewEntry, QStringLiteral("resources/v1"));
    EXPECT_THROW(owner->saveToArchive(&project, ResourceSaveOptions()), save_resource_error);
    // Cleared before the second save, which uses the same entry name and must succeed.
    detail::injectHdf5Fault(detail::Hdf5Fault::None);
    EXPECT_EQ(owner->resolvedFileUrl().url(), own);
    // The failed save must not leave a partial entry, or the next one would find it and keep it as
    // existing content.
    EXPECT_FALSE(project.exists(QUrl(QStringLiteral("resources/v1"))));
    EXPECT_TRUE(owner->tryLockForWrite(0));
    owner->unlock();

    // The same resource can be saved again after the failure, and only now does it move to the
    // archive.
    const ResourceUrl written = owner->saveToArchive(&project, ResourceSaveOptions());
    EXPECT_TRUE(project.exists(QUrl(QStringLiteral("resources/v1"))));
    EXPECT_EQ(owner->resolvedFileUrl().url(), written.url());
}

TEST_F(ImageFixture, ImagesMadeFromMemoryOwnTheirTemporaryFile)
{
    TempDirManager_* manager = TempDirManager_::createInstance(false);
    ASSERT_NE(manager, nullptr);
    // The directory in which the test counts files, to see whether a failed creation leaves one
    // behind.
    const QString root = *manager->currentRoot()->path();
    FileSystemArchive temporary(QUrl::fromLocalFile(root), AbstractArchive::ReadOnly);
    ASSERT_TRUE(temporary.mount());

    const Image::Surface bake = patternSurface(Image::RGBA32F, 16, 16, false);
    QString error;
    QString file;
    {
        Owner<ResourceImage> owner
            = ResourceImage::createFromSurface(QStringLiteral("bake"), nullptr, bake, AbstractResource::TEXTURE, error);
        ASSERT_TRUE(owner);
        // Noted while the owner lives, because the path is needed after the release to check that
        // the file is gone.
        file = owner->resolvedFileUrl().url().toLocalFile();
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(owner->usage(), AbstractResource::Usages(AbstractResource::TEXTURE));
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        // The version is the SHA-1 of the file's bytes in hexadecimal, here without a suffix.
        EXPECT_EQ(owner->version(), QCryptographicHash::hash(bytes.readAll(), QCryptographicHash::Sha1).toHex());
        ResourceLockGuard guard(ResourceLockGuard::Read, owner.get());
        ASSERT_NE(owner->surface(), nullptr);
        EXPECT_TRUE(samePixels(*owner->surface(), bake));
    }
    EXPECT_FALSE(QFile::exists(file));

    const int before = QDir(root).entryList(QDir::Files).size();
    // An empty surface gives an empty owner, and the file count from before must not change.
    Owner<ResourceImage> none = ResourceImage::createFromSurface(
        QStringLiteral("empty"), nullptr, Image::Surface(), AbstractResource::TEXTURE, error);
    EXPECT_FALSE(none);
    EXPECT_EQ(QDir(root).entryList(QDir::Files).size(), before);
    // The manager is a shared instance, so it is taken down for the tests that follow.
    TempDirManager_::destroyInstance();
}

TEST_F(ImageFixture, ImagesFromUrlsAreVersionedByContent)
{
    writeImageFile(patternSurface(Image::LUM8, 4, 4, false), QStringLiteral("c.image"));
    const QUrl url = QUrl::fromLocalFile(path(QStringLiteral("c.image")));
    // Gives a plain pointer that nobody owns yet; ownResource below takes it over and registers
    // it.
    ResourceImage* made = ResourceImage::createFromUrl(QStringLiteral("c"), url, shelf);
    ASSERT_NE(made, nullptr);
    // The tool prints the hash first and then the file name; a SHA-1 is 40 hexadecimal digits
    // long.
    const QString sha1 = runTool(QStringLiteral("sha1sum"), { path(QStringLiteral("c.image")) }).left(40);
    // Unlike an image made from memory, one made from a URL has the file's suffix after the hash.
    EXPECT_EQ(made->version(), sha1.toLatin1() + ".image");
    EXPECT_EQ(made->property("originUrl").toString(), url.toString());
    Owner<ResourceImage> owner = ownResource(made);
    // The property set on creation becomes metadata once the resource is owned.
    EXPECT_EQ(made->metaData(MetaDataKeys::originUrl()).toString(), url.toString());
    // A file that does not exist gives null, as does the address below that leads to no content,
    // so callers must check before they take ownership.
    EXPECT_EQ(
        ResourceImage::createFromUrl(QStringLiteral("m"), QUrl::fromLocalFile(path("missing.image")), shelf), nullptr);
    EXPECT_EQ(
        ResourceImage::createFromUrl(QStringLiteral("m"), QUrl(QStringLiteral("memory:/none/x.png")), shelf), nullptr);

    // Creates and takes ownership in one step, with the usage set by the caller.
    Owner<ResourceImage> owned = ownImage(QStringLiteral("c2"), url, shelf, AbstractResource::MASK);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->usage(), AbstractResource::Usages(AbstractResource::MASK));
    EXPECT_EQ(owned->allowedUsages(), AbstractResource::Usages(0x4011B));
    EXPECT_NE(owned->qt_metacast("FromFileResource<ResourceImage>"), nullptr);

    const QString filter = imageFileFilter();
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Image Files (*.")));
    EXPECT_TRUE(filter.endsWith(QStringLiteral(" *.image)")));
    // The spaces on both sides show that this is a whole pattern between others, neither the first
    // nor the last.
    EXPECT_TRUE(filter.contains(QStringLiteral(" *.png ")));
}

} // namespace
} // namespace Qvx::ResourcesTest
