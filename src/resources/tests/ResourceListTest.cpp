/*
 * Exercises a list that records resources as texts such as "/a/b.png?version=7f3a", grouped by
 * class name, stores that table through a device and turns the texts back into resources. Each
 * test gets a fresh temporary directory mounted as an archive, a "project" context on top of it
 * and a "shelf" context without an archive. Tests that need a table of their own making stream an
 * entries map into a buffer and have the list read it. Restore procedures are set through static
 * calls and outlast any one list, so the tests that install them set them back to null.
 */
#include "resources/src/ResourceList.h"

#include "ImageTestSupport.h"
#include "ResourceTestSupport.h"
#include "archive/src/ArchiveDevice.h"
#include "archive/src/FileSystemArchive.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"

#include <QBuffer>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace Qvx::ResourcesTest {
namespace {

// Has to equal the class name under which a list groups a TestResource. With any other text the
// lookups in `entries()` would find no group and come back empty.
const QString kTestKind = QStringLiteral("Qvx::ResourcesTest::TestResource");

struct ListFixture : ::testing::Test
{
    // The archive is mounted before the project context receives it. The check is an EXPECT
    // because GoogleTest's fatal assertions cannot be used in a constructor, so a failed mount is
    // reported and the test body still runs.
    ListFixture()
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(folder->mount());
        project = scope.registry->createContext(QStringLiteral("project"), folder.get());
        shelf = scope.registry->createContext(QStringLiteral("shelf"), nullptr);
    }
    // The caller keeps the returned owner in a local variable for as long as it passes the raw
    // pointer from `get()` around.
    Owner<TestResource> resource(const QString& name, ResourceContext* context, const QByteArray& version)
    {
        return ownResource(new TestResource(name, context, version));
    }
    // The list reads `entries` back as a stored table.
    static void readEntries(ResourceList& list, const ResourceList::Entries& entries)
    {
        // The map goes through the same buffer in both directions: streamed in at the default
        // QDataStream version, then read from the start. This lets a test use kinds and texts that
        // it could not easily get by adding real resources.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        {
            QDataStream stream(&buffer);
            stream << entries;
        }
        // Writing left the position at the end. Without the rewind the list would find no data and
        // end up empty.
        buffer.seek(0);
        list.readResourceList(&buffer);
    }
    // A restore procedure that only records what it is asked for.
    static ResourceList::RestoreProcedure recording(QStringList& calls, const QString& kind)
    {
        // `calls` is captured by reference and `kind` by copy, so the string list has to outlive
        // the installed procedure. The empty owner it returns adds nothing to the restored
        // resources, which is why the tests count images only.
        return [&calls, kind](const QString& text, ResourceContext*) {
            calls << kind + " " + text;
            return Owner<AbstractResource>();
        };
    }
    QByteArray written(const ResourceList& list)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        list.writeResourceList(&buffer);
        return buffer.data();
    }

    // Declared first because the archive is built on its path. Members are destroyed in reverse
    // order, so the directory is removed after the archive object is gone.
    QTemporaryDir dir;
    RegistryScope scope;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* project = nullptr;
    ResourceContext* shelf = nullptr;
};

// Mode 0 records any non-null resource, even an outdated one or one from another context. Mode 1
// records only resources that are up to date and belong to the list's own context. The other modes
// tried here, 2 and -1, record nothing. A resource with an empty version gets a text without the
// "?version=" part.
TEST_F(ListFixture, AddRecordsByModeOutdatedStateAndContext)
{
    Owner<TestResource> own = resource(QStringLiteral("a/b.png"), project, "7f3a");
    Owner<TestResource> outdated = resource(QStringLiteral("old.png"), project, "v1");
    outdated->setOutdated(true);
    Owner<TestResource> foreign = resource(QStringLiteral("far/c.png"), shelf, "9");
    Owner<TestResource> unversioned = resource(QStringLiteral("plain.png"), project, QByteArray());
    struct Case
    {
        AbstractResource* resource;
        int mode;
        // All texts expected under the test kind. An empty list also demands that the whole
        // resource list is empty, so no empty group may be left behind by a refused add.
        QStringList recorded;
    };
    const Case cases[] = {
        { own.get(), 0, { "/a/b.png?version=7f3a" } },
        { own.get(), 1, { "/a/b.png?version=7f3a" } },
        { own.get(), 2, {} },
        { own.get(), -1, {} },
        { outdated.get(), 1, {} },
        { outdated.get(), 0, { "/old.png?version=v1" } },
        { foreign.get(), 1, {} },
        // Recorded as if it lived in the list's context.
        { foreign.get(), 0, { "/far/c.png?version=9" } },
        { unversioned.get(), 1, { "/plain.png" } },
        { nullptr, 0, {} },
    };
    for (const Case& c : cases) {
        // A new list for each case, as several cases use the same resource and would otherwise see
        // each other's texts.
        ResourceList list(project);
        list.add(c.resource, c.mode);
        list.add(c.resource, c.mode); // a text is kept once
        QStringList texts = list.entries().value(kTestKind).values();
        EXPECT_EQ(texts, c.recorded) << (c.resource ? c.resource->name().toStdString() : "null") << " mode " << c.mode;
        EXPECT_EQ(list.isEmpty(), c.recorded.isEmpty());
    }
}

TEST_F(ListFixture, ContainsMatchesOnlyTheListsOwnTexts)
{
    Owner<TestResource> own = resource(QStringLiteral("a/b.png"), project, "7f3a");
    Owner<TestResource> foreign = resource(QStringLiteral("far/c.png"), shelf, "9");
    // Same name and context as `own`, but another version. Its text is "/a/b.png?version=other",
    // which shows that the version takes part in the match.
    Owner<TestResource> absent = resource(QStringLiteral("a/b.png"), project, "other");
    ResourceList list(project);
    // Mode 0 is needed here: mode 1 would leave the foreign resource out, and the check on it
    // below would then hold for the wrong reason.
    list.addAll({ own.get(), foreign.get() }, 0);
    EXPECT_TRUE(list.contains(own.get()));
    // Recorded under the list's context, but asked for under its own.
    EXPECT_FALSE(list.contains(foreign.get()));
    EXPECT_FALSE(list.contains(absent.get()));
    EXPECT_FALSE(list.contains(nullptr));
    list.clear();
    EXPECT_FALSE(list.contains(own.get()));
}

TEST_F(ListFixture, TheFileIsReadByAnIndependentReader)
{
    // QDataStream writes a container's element count as a 32-bit number first, so an empty table
    // is four zero bytes and nothing more.
    EXPECT_EQ(written(ResourceList(project)), QByteArray(4, '\0'));

    Owner<TestResource> first = resource(QStringLiteral("a/b.png"), project, "7f3a");
    Owner<TestResource> second = resource(QStringLiteral("d.png"), project, QByteArray());
    Owner<ResourceImage> image = ResourceImage::create(QStringLiteral("tex/dirt.png"), QUrl(), project, "11.image");
    ResourceList list(project);
    // The image is added first but expected last in the file, so the order check below cannot
    // succeed through insertion order.
    list.addAll({ image.get(), first.get(), second.get() }, 1);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(written(list));
    // Closing flushes the data before the other process opens the file by name. The temporary file
    // itself stays on disk until the object is destroyed.
    file.close();
    // Starts at a failing value, so a run that never sets the exit code cannot pass as success.
    int exitCode = -1;
    const QString output = runTool(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_toc.py"), file.fileName() }, &exitCode);
    ASSERT_EQ(exitCode, 0) << output.toStdString();
    // The script prints an array of pairs, each holding a class name and the array of its texts.
    const QJsonArray kinds = QJsonDocument::fromJson(output.toUtf8()).array();
    ASSERT_EQ(kinds.size(), 2) << output.toStdString();
    // Descending class names: "Qvx::ResourcesTest::…" sorts after "Qvx::ResourceImage".
    EXPECT_EQ(kinds[0].toArray()[0].toString(), kTestKind);
    QStringList texts;
    for (const QJsonValue& text : kinds[0].toArray()[1].toArray())
        texts << text.toString();
    // The order of texts within one kind is not part of what is checked, only the order of the
    // kinds, so the texts are sorted before comparing.
    texts.sort();
    EXPECT_EQ(texts, QStringList({ "/a/b.png?version=7f3a", "/d.png" }));
    EXPECT_EQ(kinds[1].toArray()[0].toString(), "Qvx::ResourceImage");
    EXPECT_EQ(kinds[1].toArray()[1].toArray(), QJsonArray({ "/tex/dirt.png?version=11.image" }));
}

TEST_F(ListFixture, ReadingReplacesTheEntriesAndDamagedDataEmptiesThem)
{
    Owner<TestResource> first = resource(QStringLiteral("a/b.png"), project, "7f3a");
    Owner<ResourceImage> image = ResourceImage::create(QStringLiteral("x.png"), QUrl(), project, "1.image");
    ResourceList source(project);
    source.addAll({ first.get(), image.get() }, 0);
    const QByteArray bytes = written(source);

    ResourceList other(project);
    // This text is missing from `source`, so the equality after reading holds only if the old
    // entries are replaced and not merged.
    other.add(resource(QStringLiteral("gone.png"), project, "2").get(), 0);
    QBuffer whole;
    whole.setData(bytes);
    whole.open(QIODevice::ReadOnly);
    other.readResourceList(&whole);
    EXPECT_EQ(other.entries(), source.entries());
    EXPECT_TRUE(other.contains(first.get()));

    // The cuts leave no data at all, stop inside the leading four-byte count, stop further in, and
    // drop just the last byte. Even in that last case the list has to end up empty and not keep
    // the part that could be read.
    for (int cut : { 0, 3, 10, bytes.size() - 1 }) {
        ResourceList damaged(project);
        // Gives the list something to lose. On a list that was empty from the start, the check
        // below would prove nothing.
        damaged.add(first.get(), 0);
        QBuffer part;
        part.setData(bytes.left(cut));
        part.open(QIODevice::ReadOnly);
        damaged.readResourceList(&part);
        EXPECT_TRUE(damaged.isEmpty()) << "cut at " << cut;
    }
    // A null device counts as damaged data when reading: the entries go and no exception is
    // thrown. Writing to a null device does throw, and leaves the entries as they were.
    ResourceList fromNull(project);
    fromNull.add(first.get(), 0);
    fromNull.readResourceList(nullptr);
    EXPECT_TRUE(fromNull.isEmpty());

    try {
        source.writeResourceList(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const save_resource_error& error) {
        EXPECT_STREQ(error.what(), "can't save resource list to null device");
    }
    EXPECT_TRUE(source.contains(first.get()));
}

// Restoring visits the kinds in ascending name order, so "Qvx::ResourceParticles" comes before
// "Qvx::SmartMask", the reverse of the order in the written file. A text's version names the
// stored data: "?version=77.image" is found in the archive as "resources/77.image".
TEST_F(ListFixture, RestoreDispatchesTheKnownKindsInAscendingOrder)
{
    const Image::Surface surface = patternSurface(Image::RGBA8, 8, 4, false);
    {
        // The block ends the device's life before the list goes looking for the entry.
        ArchiveDevice device(folder.get(), QUrl(QStringLiteral("resources/77.image")), QIODevice::WriteOnly);
        ASSERT_TRUE(device.isOpen());
        QString error;
        ASSERT_TRUE(writeImageResourceData(surface, device.device(), error));
    }
    ResourceList list(project);
    ResourceList::Entries entries;
    entries[QStringLiteral("Qvx::ResourceImage")]
        = { QStringLiteral("/tex/stone.png?version=77.image"), QStringLiteral("/tex/missing.png") };
    entries[QStringLiteral("Qvx::SmartMask")] = { QStringLiteral("/masks/edge?version=5") };
    entries[QStringLiteral("Qvx::ResourceParticles")] = { QStringLiteral("/fx/rain?version=6") };
    entries[QStringLiteral("Qvx::Unknown")] = { QStringLiteral("/u?version=1") };
    readEntries(list, entries);

    QStringList calls;
    // A kind the list does not know is refused, so this recorder is not installed and the entry
    // for that kind is passed over without a call.
    EXPECT_FALSE(ResourceList::setRestoreProcedure(QStringLiteral("Qvx::Unknown"), recording(calls, "unknown")));
    ASSERT_TRUE(ResourceList::setRestoreProcedure(QStringLiteral("Qvx::SmartMask"), recording(calls, "mask")));
    ASSERT_TRUE(ResourceList::setRestoreProcedure(QStringLiteral("Qvx::ResourceParticles"), recording(calls, "fx")));
    std::vector<Owner<AbstractResource>> restored = list.restoreResources();
    // The installed procedures refer to the local `calls`, so they have to be removed before this
    // function returns.
    ResourceList::setRestoreProcedure(QStringLiteral("Qvx::SmartMask"), nullptr);
    ResourceList::setRestoreProcedure(QStringLiteral("Qvx::ResourceParticles"), nullptr);

    EXPECT_EQ(calls, QStringList({ "fx /fx/rain?version=6", "mask /masks/edge?version=5" }));
    ASSERT_EQ(restored.size(), 1u); // the unversioned image has no stored data to come from
    auto* image = qobject_cast<ResourceImage*>(restored.front().get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name(), "tex/stone.png");
    EXPECT_EQ(image->version(), "77.image");
    EXPECT_EQ(image->context(), project);
    // The read form also loads the resource, so the surface is there once the lock is held, and it
    // stays locked while the pixels are compared.
    ResourceLockGuard guard(ResourceLockGuard::Read, image);
    ASSERT_NE(image->surface(), nullptr);
    EXPECT_TRUE(samePixels(*image->surface(), surface));
}

// What a preset carries: only images, particle effects and procedural packages, never one already
// registered, and never a text whose version would name another entry of the archive.
TEST_F(ListFixture, InstantiateMakesOnlyTheEmbeddableKindsNotYetRegistered)
{
    const Image::Surface surface = patternSurface(Image::RGBA8, 8, 4, false);
    // The third file sits at the archive's root, exactly where "resources/../77.image" would lead.
    // The text with that version is therefore turned down for its form, not because the data is
    // absent.
    for (const char* path : { "resources/77.image", "resources/78.image", "77.image" }) {
        ArchiveDevice device(folder.get(), QUrl(QString::fromLatin1(path)), QIODevice::WriteOnly);
        ASSERT_TRUE(device.isOpen());
        QString error;
        ASSERT_TRUE(writeImageResourceData(surface, device.device(), error));
    }
    // Kept alive through the call to `instantiate`, so that the text for "78.image" meets a
    // resource that is already registered.
    Owner<ResourceImage> registered = ResourceImage::create(
        QStringLiteral("tex/known.png"), QUrl(QStringLiteral("resources/78.image")), project, "78.image");
    ASSERT_TRUE(registered);
    ResourceList list(project);
    ResourceList::Entries entries;
    entries[QStringLiteral("Qvx::ResourceImage")] = { QStringLiteral("/tex/stone.png?version=77.image"),
        QStringLiteral("/tex/known.png?version=78.image"), QStringLiteral("/tex/evil.png?version=../77.image") };
    entries[QStringLiteral("Qvx::SmartMask")] = { QStringLiteral("/masks/edge?version=5") };
    entries[QStringLiteral("Qvx::ResourceParticles")] = { QStringLiteral("/fx/rain?version=6") };
    readEntries(list, entries);

    QStringList calls;
    // The mask kind has a working procedure here. That it is still not called shows that the kind
    // itself is left out.
    ASSERT_TRUE(ResourceList::setRestoreProcedure(QStringLiteral("Qvx::SmartMask"), recording(calls, "mask")));
    ASSERT_TRUE(ResourceList::setRestoreProcedure(QStringLiteral("Qvx::ResourceParticles"), recording(calls, "fx")));
    std::vector<Owner<AbstractResource>> created;
    list.instantiate(created);
    ResourceList::setRestoreProcedure(QStringLiteral("Qvx::SmartMask"), nullptr);
    ResourceList::setRestoreProcedure(QStringLiteral("Qvx::ResourceParticles"), nullptr);

    // The particle recorder was called but returned an empty owner, so the one entry in `created`
    // is the image "tex/stone.png".
    EXPECT_EQ(calls, QStringList({ "fx /fx/rain?version=6" }));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created.front()->name(), "tex/stone.png");
    EXPECT_EQ(created.front()->version(), "77.image");
}

} // namespace
} // namespace Qvx::ResourcesTest
