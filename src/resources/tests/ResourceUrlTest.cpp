/*
 * Pins down how a resource URL behaves in its relative, absolute and alias forms: when it is valid
 * or resolvable, how one form turns into another, how versions map to stored data, and how
 * equality, order and hashing work. The fixture mounts a real temporary folder and makes contexts
 * over it in a registry, so a relative URL gets both its authority and its archive from the
 * context it is paired with. One test at the end checks the naming of contexts without that
 * fixture.
 */
#include "resources/src/ResourceUrl.h"

#include "ResourceTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/MemoryArchive.h"
#include "resources/src/ArchiveUrl.h"
#include "resources/src/ResourceOwnership.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unordered_set>

namespace Qvx::ResourcesTest {
namespace {

// shelf and its child textures share one folder archive, while bare has no archive, which gives
// the tests a URL that has a context but cannot be resolved.
struct UrlFixture : ::testing::Test
{
    UrlFixture()
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(folder->mount());
        shelf = scope.registry->createContext(QStringLiteral("shelf"), folder.get(), 0, nullptr);
        child = scope.registry->createContext(QStringLiteral("textures"), folder.get(), 0, shelf);
        bare = scope.registry->createContext(QStringLiteral("bare"), nullptr, 0, nullptr);
    }

    // Declared first so that it is destroyed last: the directory is still there when the archive
    // over it goes.
    QTemporaryDir dir;
    RegistryScope scope;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    ResourceContext* child = nullptr;
    ResourceContext* bare = nullptr;
};

TEST_F(UrlFixture, ValidityAndResolvabilityOfTheThreeForms)
{
    // One row is a URL text, the context it is read against and the two answers expected; the two
    // are independent, as "/" on shelf resolves without being valid and "/a.png" on bare is valid
    // without resolving.
    struct Case
    {
        const char* text;
        ResourceContext* context;
        bool valid;
        bool resolvable;
    };
    const Case cases[] = {
        { "/a.png", nullptr, false, false }, // relative without context
        { "/a.png", bare, true, false }, // context without archive
        { "/a.png", shelf, true, true }, { "/", shelf, false, true }, // "/" alone is never valid
        { "resource://shelf/", nullptr, false, true }, { "resource:///a.png", nullptr, false, true }, // empty authority
        { "resource://shelf/a.png?version=12ab", nullptr, true, true },
        { "resourcealias://anything/a.png", nullptr, true, true },
        { "file:///x/a.png", nullptr, false, true }, // absolute but not a resource URL
    };
    for (const Case& c : cases) {
        const ResourceUrl url(QString::fromLatin1(c.text), c.context);
        EXPECT_EQ(url.isValid(), c.valid) << c.text;
        EXPECT_EQ(url.isResolvable(), c.resolvable) << c.text;
    }
    EXPECT_TRUE(ResourceUrl().isNull());
    EXPECT_TRUE(ResourceUrl(QStringLiteral("resourcealias://x/a"), nullptr).isAlias());
}

TEST_F(UrlFixture, AnUnresolvableUrlSaysWhyOnUrlHelpers)
{
    // The capture must exist before the call, because isResolvable itself writes the explanation
    // and a sink sees nothing logged earlier.
    LogCapture log(QStringLiteral("Url Helpers"));
    EXPECT_FALSE(ResourceUrl(QStringLiteral("/a.png"), bare).isResolvable());
    EXPECT_EQ(log.messages(LogSeverity::Error),
        QStringList({ QStringLiteral("Invalid File URL: /a.png"), QStringLiteral("context: bare") }));

    // A second capture starts empty, so the two lines checked above do not mix with the three
    // expected here; the third line appears because shelf has an archive to name.
    LogCapture withArchive(QStringLiteral("Url Helpers"));
    const ResourceUrl broken(QUrl(QStringLiteral("http://[::1")), shelf); // an invalid QUrl
    EXPECT_FALSE(broken.isResolvable());
    const QStringList lines = withArchive.messages(LogSeverity::Error);
    // ASSERT ends the test here if the count is wrong, before the list is indexed below.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Invalid File URL: ")));
    EXPECT_EQ(lines[1], QStringLiteral("context: shelf"));
    EXPECT_EQ(lines[2], QStringLiteral("archive: ") + folder->url().toString());
}

TEST_F(UrlFixture, ConversionsBetweenForms)
{
    const ResourceUrl relative(QStringLiteral("/folder/a.png?version=abc.image"), child);
    // The full name of the context becomes the authority, parent first: textures under shelf gives
    // "shelf.textures". The version travels along as the query.
    EXPECT_EQ(relative.absolute(), QUrl(QStringLiteral("resource://shelf.textures/folder/a.png?version=abc.image")));
    EXPECT_EQ(relative.authority(), QStringLiteral("shelf.textures"));
    EXPECT_EQ(relative.relativePath(), QStringLiteral("folder/a.png"));
    EXPECT_EQ(relative.version(), QByteArray("abc.image"));
    EXPECT_EQ(relative.archive(), folder.get());
    // The archive form drops the version and puts the path below the root of the folder.
    EXPECT_EQ(relative.toArchiveUrl(), QUrl::fromLocalFile(dir.path() + QStringLiteral("/folder/a.png")));
    EXPECT_EQ(relative.toStdString(), "resource://shelf.textures/folder/a.png?version=abc.image");

    // Against its own context the URL is relative again, against the parent it stays absolute.
    const ResourceUrl absolute(relative.absolute(), nullptr);
    EXPECT_EQ(absolute.toContextRelative(child), QUrl(QStringLiteral("/folder/a.png?version=abc.image")));
    EXPECT_EQ(absolute.toContextRelative(shelf), relative.absolute());
    EXPECT_EQ(absolute.toContextRelativeString(child), "/folder/a.png?version=abc.image");
    const ResourceUrl alias(QStringLiteral("resourcealias://shelf.textures/a.png"), nullptr);
    // An alias is left as it is, even though its authority names the very context it is made
    // relative to.
    EXPECT_EQ(alias.toContextRelative(child), alias.url());

    // A single leading slash is taken off and the encoded one is decoded, so "/%2Fx.png" gives
    // "/x.png" and not "x.png".
    EXPECT_EQ(ResourceUrl(QStringLiteral("/%2Fx.png"), shelf).relativePath(), QStringLiteral("/x.png"));

    // fromString adds the missing slash only with a context.
    EXPECT_EQ(ResourceUrl::fromString(QStringLiteral("a b.png"), shelf).url().path(), QStringLiteral("/a b.png"));
    EXPECT_EQ(ResourceUrl::fromString(QStringLiteral("a.png"), nullptr).url().path(), QStringLiteral("a.png"));
    EXPECT_EQ(ResourceUrl::fromParts(QStringLiteral("shelf"), QStringLiteral("a.png"), "v1").url(),
        QUrl(QStringLiteral("resource://shelf/a.png?version=v1")));
    // An empty version adds no query at all, not an empty "version=".
    EXPECT_FALSE(ResourceUrl::fromParts(QStringLiteral("shelf"), QStringLiteral("/a.png"), {}).url().hasQuery());
}

TEST_F(UrlFixture, VersionDataLivesUnderResources)
{
    const ResourceUrl versioned(QStringLiteral("/a.png?version=0123.image"), shelf);
    // The version alone names the data: "0123.image" becomes "resources/0123.image" and "a.png"
    // plays no part in it.
    EXPECT_EQ(versioned.versionDataPath(), QUrl(QStringLiteral("resources/0123.image")));
    EXPECT_EQ(versioned.versionDataUrl(folder.get()).url(),
        QUrl::fromLocalFile(dir.path() + QStringLiteral("/resources/0123.image")));
    EXPECT_TRUE(ResourceUrl(QStringLiteral("/a.png"), shelf).versionDataUrl(folder.get()).isNull());
    EXPECT_TRUE(versioned.versionDataUrl(nullptr).isNull());

    // ArchiveUrl prefers the given archive only when it holds the data; otherwise the one that does.
    MemoryArchive holder(QStringLiteral("holder"));
    ASSERT_TRUE(holder.mount());
    // The data goes into holder alone, so the lookups below can tell the archive that was asked
    // from the archive that has the bytes.
    holder.setData(QStringLiteral("resources/0123.image"), "bytes");
    MemoryArchive other(QStringLiteral("other"));
    ASSERT_TRUE(other.mount());
    // other is passed in but lacks the entry, so the result names holder, which was mounted but
    // never handed to this call.
    const ArchiveUrl found(versioned, &other);
    EXPECT_EQ(found.archive, &holder);
    EXPECT_EQ(found.url, QUrl(QStringLiteral("resources/0123.image")));
    EXPECT_EQ(ArchiveUrl(versioned, &holder).archive, &holder);
    // No archive holds "resources/none", so the result is invalid although a mounted archive was
    // given.
    EXPECT_FALSE(ArchiveUrl(ResourceUrl(QStringLiteral("/a.png?version=none"), shelf), &holder).isValid());
}

TEST_F(UrlFixture, EqualityUsesArchiveFormsOrderingUsesPathsAndVersions)
{
    // Another context name over the same folder object, so a comparison of authorities would tell
    // the two URLs apart while their archive forms are the same.
    auto* project = scope.registry->createContext(QStringLiteral("project0"), folder.get(), 1, nullptr);
    // Two contexts over one folder name the same stored entry.
    EXPECT_EQ(ResourceUrl(QStringLiteral("/a.png"), shelf), ResourceUrl(QStringLiteral("/a.png"), project));
    EXPECT_NE(ResourceUrl(QStringLiteral("/a.png"), shelf), ResourceUrl(QStringLiteral("/b.png"), shelf));
    EXPECT_NE(ResourceUrl(QStringLiteral("/a.png"), shelf), ResourceUrl(QStringLiteral("/a.png"), bare));
    // Neither URL has an archive form, so they compare equal in spite of their different names; a
    // difference in name counts once there is an archive to resolve against.
    EXPECT_EQ(ResourceUrl(QStringLiteral("/a.png"), bare), ResourceUrl(QStringLiteral("/z.png"), nullptr));

    const ResourceUrl v1(QStringLiteral("/a.png?version=aa"), shelf);
    const ResourceUrl v2(QStringLiteral("/a.png?version=ab"), shelf);
    // The paths are the same here, so the version decides: "aa" comes before "ab", and the reverse
    // comparison must be false for a strict order.
    EXPECT_TRUE(v1 < v2);
    EXPECT_FALSE(v2 < v1);
    // The URL without an archive sorts first although "b" follows "a", so the file name alone does
    // not settle the order.
    EXPECT_TRUE(ResourceUrl(QStringLiteral("/b.png"), bare) < ResourceUrl(QStringLiteral("/a.png"), shelf));
    EXPECT_TRUE(v1.isSameResourceAndVersion(ResourceUrl(v1.absolute(), nullptr)));
    EXPECT_FALSE(v1.isSameResourceAndVersion(v2));

    // Hashing follows the absolute form: one form per table.
    std::unordered_set<ResourceUrl> set { v1, ResourceUrl(v1.url(), shelf), v2 };
    // Three URLs go in and two stay: the second is v1 rebuilt from its own text and context, while
    // v2 differs in its version.
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(qHash(v1), qHash(ResourceUrl(v1.absolute(), nullptr)));
}

TEST_F(UrlFixture, ExistenceAndMetaDataGoThroughTheStoringArchive)
{
    // The file is written straight to disk, not through the archive, so exists() has to find what
    // is really in the folder. Closing it flushes the content first.
    QFile file(dir.filePath(QStringLiteral("a.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const ResourceUrl url(QStringLiteral("/a.png"), shelf);
    EXPECT_TRUE(url.exists());
    EXPECT_FALSE(ResourceUrl(QStringLiteral("/b.png"), shelf).exists());
    EXPECT_TRUE(url.isWritable());
    EXPECT_FALSE(url.hasMetaData());
    // Writing creates the metadata that was absent a line before; it is kept in a file of the same
    // name below ".qvx_meta" in the archive's folder, beside the data and not inside it.
    url.writeMetaData({ { QStringLiteral("k"), 3 } });
    EXPECT_TRUE(url.hasMetaData());
    EXPECT_EQ(url.readMetaData().value(QStringLiteral("k")).toInt(), 3);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral(".qvx_meta/a.png"))));
}

TEST(ResourceContextNames, FullNamesAndSanitisedNames)
{
    ResourceContext root(QStringLiteral("a"), nullptr, 0, nullptr);
    // Declared after root, so it is destroyed before the parent it points to.
    ResourceContext leaf(QStringLiteral("b"), nullptr, 0, &root);
    EXPECT_EQ(leaf.fullName(), QStringLiteral("a.b"));
    EXPECT_EQ(leaf.fullName(true), QStringLiteral("b"));
    // Capitals are lowered, while the space, the dot and the accented letter each become an
    // underscore: "My Shelf" gives "my_shelf" and ".é" gives "__". The digit, the hyphen and the
    // existing underscore stay.
    EXPECT_EQ(ResourceContext::contextNameFromText(QStringLiteral("My Shelf-2_x.é")), QStringLiteral("my_shelf-2_x__"));
    EXPECT_EQ(ResourceContext::contextNameRules(),
        QStringList({ QStringLiteral("lowercase letters"), QStringLiteral("numbers"), QStringLiteral("underscores"),
            QStringLiteral("hyphens") }));
}

} // namespace
} // namespace Qvx::ResourcesTest
