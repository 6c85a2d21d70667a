/*
 * Exercises the path helpers partly on plain strings and partly on real files in a temporary
 * folder. The fixture owns that folder and QTemporaryDir deletes it with the fixture, so tests may
 * leave files behind. Failure cases rely on Linux paths under /sys, and the last test compares
 * against the folders Qt itself reports.
 */
#include "utils/src/FilePaths.h"

#include "testsupport/src/GlTestContext.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qvx;

namespace {
// The ASSERT leaves only this helper on failure, so the calling test goes on. WriteOnly empties an
// existing file before the content is written.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

class FilePathsTest : public ::testing::Test
{
protected:
    // QTemporaryDir swaps the XXXXXX for random characters, which gives each test a folder of its
    // own.
    QTemporaryDir dir { testTempDir() + "/paths-XXXXXX" };
    QString path(const QString& name) const { return dir.filePath(name); }
};
} // namespace

TEST(FileNames, SanitizeByLevel)
{
    // A higher level replaces more: level 0 keeps the colon and the slash, level 1 gives up the
    // colon, level 2 the slash too. The pair <> becomes a single underscore, as a run of refused
    // characters shrinks to one replacement.
    const struct
    {
        int level;
        const char* expected;
    } cases[] = { { 0, "a_b:c/d" }, { 1, "a_b_c/d" }, { 2, "a_b_c_d" } };
    for (const auto& c : cases) {
        // Built anew for each case because the function changes its argument in place as well as
        // returning it.
        QString name = "a<>b:c/d";
        EXPECT_EQ(sanitizeFileName(name, c.level, "_"), QString(c.expected)) << c.level;
        EXPECT_EQ(name, QString(c.expected));
    }
    // The literal holds two backslashes and a hash, a run of three refused characters that ends up
    // as one dash.
    QString backslashes = "x\\\\#y";
    EXPECT_EQ(sanitizeFileName(backslashes, 2, "-"), "x-y");
}

TEST(FileNames, AllowedCharactersRegex)
{
    const struct
    {
        int level;
        const char* name;
        bool accepted;
    } cases[] = {
        { 2, "My Layer", true },
        { 2, "a#b", false },
        { 2, "a/b", false },
        { 2, "a\\b", false },
        { 1, "a/b", true },
        { 1, "a:b", false },
        { 0, "a:b", true },
        { 0, "a|b", false },
    };
    for (const auto& c : cases) {
        const QRegularExpression allowed = allowedCharactersRegex(c.level);
        const QRegularExpressionMatch match = allowed.match(c.name);
        // A match may cover just part of a name: a#b could match on a alone. The name counts as
        // accepted when the match is as long as the name.
        const bool whole = match.hasMatch() && match.capturedLength() == QString(c.name).size();
        EXPECT_EQ(whole, c.accepted) << c.level << " " << c.name;
    }
}

TEST_F(FilePathsTest, UniqueFileNames)
{
    for (const char* existing : { "My_Layer", "Shot_007", "Layer", "Layer_1", "Layer_3.png" })
        touch(path(existing));
    // The base is sanitized before the lookup, so My:Layer meets the existing My_Layer and gets
    // _1. A trailing number is counted up without its leading zeros, so Shot_007 gives Shot_8.
    // Layer skips the taken Layer_1 and lands on Layer_2. The extension is part of the comparison:
    // Layer_3 is taken as png but free as jpg.
    const struct
    {
        const char* base;
        const char* extension;
        const char* expected;
    } cases[] = {
        { "My:Layer", "", "My_Layer_1" },
        { "Shot_007", "", "Shot_8" },
        { "Layer", "", "Layer_2" },
        { "Fresh", "", "Fresh" },
        { "Layer_3", "png", "Layer_4.png" },
        { "Layer_3", "jpg", "Layer_3.jpg" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(uniqueFileName(QDir(dir.path()), c.base, c.extension), QString(c.expected)) << c.base;
}

TEST_F(FilePathsTest, WritablePaths)
{
    touch(path("file.txt"), "keep");
    EXPECT_TRUE(isWritablePath(dir.path()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "file.txt" }); // no probe left behind
    EXPECT_TRUE(isWritablePath(path("file.txt")));
    QFile kept(path("file.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep"); // probing does not truncate
    EXPECT_FALSE(isWritablePath(path("missing")));
    // Entries of sysfs serve as a file and a folder that cannot be written, with no permissions to
    // change and restore.
    EXPECT_FALSE(isWritablePath("/sys/devices/system/cpu/possible"));
    EXPECT_FALSE(isWritablePath("/sys/devices/system/cpu"));
}

TEST_F(FilePathsTest, RemoveAll)
{
    QDir().mkpath(path("tree/a/b"));
    touch(path("tree/a/b/f"));
    touch(path("tree/.hidden"));
    EXPECT_TRUE(removeAll(path("tree")));
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
    // A path that does not exist counts as removed already.
    EXPECT_TRUE(removeAll(path("never-existed")));
    EXPECT_FALSE(removeAll("/sys/devices/system/cpu/possible"));
}

TEST_F(FilePathsTest, CopyRecursivelyCountsFilesAndKeepsGoingAfterAFailure)
{
    QDir().mkpath(path("src/sub/empty"));
    QDir().mkpath(path("src/nothing/deeper"));
    touch(path("src/a"));
    touch(path("src/.b"));
    touch(path("src/sub/c"));
    QDir().mkpath(path("dst"));
    touch(path("dst/a"), "already there");

    int count = 0;
    // dst/a is in the way, which makes the result false, yet the count is 3: a, .b and sub/c, the
    // blocked file included.
    EXPECT_FALSE(copyRecursively(path("src"), path("dst"), CopySkipEmptyFolders, &count));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(QFileInfo::exists(path("dst/.b")));
    EXPECT_TRUE(QFileInfo::exists(path("dst/sub/c")));
    // The folder nothing holds another folder but no file at any depth, so the whole branch is
    // skipped.
    EXPECT_FALSE(QFileInfo::exists(path("dst/nothing")));
    EXPECT_FALSE(QFileInfo::exists(path("dst/sub/empty")));

    // Without the flag the empty folders are copied too, and the target folder is created.
    EXPECT_TRUE(copyRecursively(path("src"), path("dst2")));
    EXPECT_TRUE(QFileInfo(path("dst2/nothing/deeper")).isDir());
    EXPECT_FALSE(copyRecursively(path("missing"), path("dst3")));
    EXPECT_TRUE(copyFileOrFolder(path("src/a"), path("single")));
    EXPECT_TRUE(QFileInfo::exists(path("single")));
}

TEST_F(FilePathsTest, RelativeAndAbsolutePaths)
{
    // From the base /a/b, ../x climbs to /a and gives /a/x. A path that is already absolute
    // ignores the base.
    EXPECT_EQ(toAbsolutePath("../x", "/a/b"), "/a/x");
    EXPECT_EQ(toAbsolutePath("/abs/y", "/a/b"), "/abs/y");
    EXPECT_EQ(toAbsolutePath("./c//d", "/a"), "/a/c/d");
    EXPECT_EQ(toRelativePath("/a/b/c.png", "/a"), "b/c.png");
    EXPECT_EQ(toRelativePath("rel/c.png", "/a"), "rel/c.png");
}

TEST_F(FilePathsTest, FileBrowserShowsTheFolderOfAFile)
{
    touch(path("shown.txt"));
    // The temporary folder may be reached through a symbolic link, so the expected value is
    // resolved to its canonical form first.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    EXPECT_EQ(fileBrowserCommand(path("shown.txt")), (QStringList { "xdg-open", folder }));
    EXPECT_EQ(fileBrowserCommand(dir.path()), (QStringList { "xdg-open", folder }));
    // With the file gone, the command falls back to the home folder.
    EXPECT_EQ(fileBrowserCommand(path("gone.txt")), (QStringList { "xdg-open", QDir::homePath() }));
}

TEST(StandardPlaces, FoldersBesideTheExecutableAndInDocuments)
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    EXPECT_EQ(plugInsPath(), exeDir + "/PlugIns");
    EXPECT_EQ(resourcesFilePath("a/b.png"), exeDir + "/resources/a/b.png");
    // An absolute path comes back unchanged and is not placed under PlugIns.
    EXPECT_EQ(plugInsFilePath("/abs/p"), "/abs/p");
    const QString docs = documentsLocation(1);
    EXPECT_EQ(docs, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quarvex/Tavrel Limnex");
    EXPECT_TRUE(QFileInfo(docs).isDir());
}
