/*
 * Exercises the helpers for files, paths, text and base64 against real files in a temporary
 * folder. Tests lay out their input with write, call the helpers with full names built by path,
 * then compare the returned values or look at the disk through read. Empty names and missing
 * entries are checked next to the ordinary results, because the helpers tell of failure by
 * returning false. The last test also moves the working directory of the process and has to move
 * it back.
 */
#include "iray/src/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx::IRay {
namespace {

class FileUtilsTest : public ::testing::Test
{
protected:
    // An empty relative name gives the root folder itself; the listing and dirExists checks rely
    // on that.
    std::string path(const std::string& relative) const
    {
        return root_.filePath(QString::fromStdString(relative)).toStdString();
    }

    // ASSERT_TRUE needs a void function and leaves only this helper, so a test goes on after a
    // failed open. The parent folders are made first because QFile::open does not create them. The
    // content reaches the disk when the local QFile is destroyed and closed.
    void write(const std::string& relative, const QByteArray& content) const
    {
        const QString file = QString::fromStdString(path(relative));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    // A file that cannot be opened reads as "<missing>", which keeps it apart from an existing
    // empty file.
    QByteArray read(const std::string& relative) const
    {
        QFile in(QString::fromStdString(path(relative)));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // Deleted with its content when the fixture object dies. GoogleTest builds a new fixture for
    // each test, so no files pass from one to the next.
    QTemporaryDir root_;
};

TEST_F(FileUtilsTest, ListsMatchingFilesOfTheTopFolderFirstThenOfEachSubfolder)
{
    write("top.mdl", "");
    write(".hidden.mdr", "");
    write("other.txt", "");
    write("UPPER.MDL", "");
    write("sub/inner.mdl", "");
    write(".hiddensub/deep.mdr", "");
    QDir().mkpath(QString::fromStdString(path("empty")));

    // The entry already present shows that listFiles appends. Five are expected: "kept", two from
    // the top folder and two from below. The filter drops other.txt by its extension and UPPER.MDL
    // because case counts.
    std::vector<std::string> files { "kept" };
    ASSERT_TRUE(listFiles(files, path(""), { "mdl", "mdr" }, true));
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(files[0], "kept");
    // Only the order of the two groups is promised: positions 1 and 2 hold the top folder, 3 and 4
    // the subfolders. Within a group the order is left open, so each is sorted before the
    // comparison.
    std::vector<std::string> top(files.begin() + 1, files.begin() + 3);
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string> { path(".hidden.mdr"), path("top.mdl") }));
    std::vector<std::string> below(files.begin() + 3, files.end());
    std::sort(below.begin(), below.end());
    EXPECT_EQ(below, (std::vector<std::string> { path(".hiddensub/deep.mdr"), path("sub/inner.mdl") }));

    std::vector<std::string> all;
    // An empty extension list lets each file through. Without recursion that makes four: top.mdl,
    // .hidden.mdr, other.txt and UPPER.MDL; subfolders are neither entered nor listed.
    ASSERT_TRUE(listFiles(all, path(""), {}, false));
    EXPECT_EQ(all.size(), 4u);
    std::vector<std::string> none;
    // An existing folder with nothing to list is a success with no entries, whereas a missing
    // folder or an empty name is a failure.
    EXPECT_TRUE(listFiles(none, path("empty"), { "mdl" }, true));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(listFiles(none, path("missing"), {}, false));
    EXPECT_FALSE(listFiles(none, "", {}, false));
}

TEST_F(FileUtilsTest, TextAndPathHelpersOnTheirEdgeCases)
{
    struct Case
    {
        const char* what;
        std::string got;
        std::string expected;
    };
    // The start value shows that a refused join leaves its target alone: false turns into "0", and
    // "0unchanged" checks result and text in one string.
    std::string out = "unchanged";
    const bool joinedEmpty = joinPath(out, "", "file");
    std::string joined;
    joinPath(joined, "/a/b", "c.txt");
    std::string absoluteName;
    joinPath(absoluteName, "/a/b", "/etc/c.txt");
    std::string dir;
    absoluteDirOf(dir, "/a/b/c.txt");
    std::string name;
    fileNameOf(name, "/a/b.tar.gz");
    std::string base;
    baseName(base, "/a/b.tar.gz");
    // The extension is sought in the whole string, not just in the last path part, hence
    // "old/file" for "dir.old/file". The base name ends at the first dot, so "b.tar.gz" gives "b".
    const Case cases[] = {
        { "extension across a separator", extension("dir.old/file"), "old/file" },
        { "extension of a trailing dot", extension("name."), "" },
        { "extension without a dot", extension("name"), "" },
        { "join with an empty directory", std::to_string(joinedEmpty) + out, "0unchanged" },
        { "join", joined, "/a/b/c.txt" },
        { "join of an absolute name", absoluteName, "/etc/c.txt" },
        { "directory of a file", dir, "/a/b" },
        { "file name", name, "b.tar.gz" },
        { "base name", base, "b" },
        { "trim", trimBlanks(" \t a b\t "), "a b" },
        { "trim of blanks only", trimBlanks(" \t "), "" },
        { "base64", toBase64("ab"), "YWI=" },
        { "base64 back, skipping junk", fromBase64("YW\nI=!"), "ab" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    struct Split
    {
        std::string text;
        bool skipEmpty;
        std::vector<std::string> pieces;
    };
    // An empty piece after the final separator is dropped even when empty pieces are kept:
    // ",a,,b," gives four pieces, not five. Likewise an empty text gives no piece at all.
    const Split splits[] = {
        { "a,b", false, { "a", "b" } },
        { ",a,,b,", false, { "", "a", "", "b" } },
        { ",a,,b,", true, { "a", "b" } },
        { "", false, {} },
    };
    for (const Split& s : splits)
        EXPECT_EQ(splitString(s.text, ',', s.skipEmpty), s.pieces) << s.text;

    EXPECT_FALSE(absoluteFilePath(out, ""));
    EXPECT_FALSE(fileName(out, ""));
    EXPECT_FALSE(directoryExists(""));
    EXPECT_FALSE(fileExists(""));
    EXPECT_TRUE(dirExists(path("")));
}

TEST_F(FileUtilsTest, ReadsAndWritesLines)
{
    // Here a final line break does count: "a\r\nb\n" gives "a", "b" and an empty third line, with
    // the carriage return removed.
    write("two", "a\nb");
    write("final", "a\r\nb\n");
    std::vector<std::string> lines;
    ASSERT_TRUE(readLines(lines, path("two")));
    EXPECT_EQ(lines, (std::vector<std::string> { "a", "b" }));
    lines.clear();
    ASSERT_TRUE(readLines(path("final"), lines));
    EXPECT_EQ(lines, (std::vector<std::string> { "a", "b", "" }));
    EXPECT_FALSE(readLines(lines, path("missing")));
    EXPECT_FALSE(readLines(lines, ""));

    // Breaks go between the lines and none follows the last one, so reading the file back would
    // not add an empty line.
    ASSERT_TRUE(writeLines(path("written"), { "x", "y" }));
    EXPECT_EQ(read("written"), "x\ny");
    // A file that cannot be written stays as it was.
    EXPECT_FALSE(writeLines("/sys/devices/system/cpu/possible", { "0" }));
    // Missing parent folders are not created on the way.
    EXPECT_FALSE(writeLines(path("no/such/folder/file"), { "x" }));
}

TEST_F(FileUtilsTest, CopiesRemovesAndMakesFolders)
{
    // Copying an empty folder succeeds yet leaves no target folder behind.
    QDir().mkpath(QString::fromStdString(path("emptysource")));
    EXPECT_TRUE(copyPath(path("emptysource"), path("emptycopy")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("emptycopy"))));

    write("source/a.txt", "A");
    write("source/.b", "B");
    write("source/deep/c.txt", "C");
    // The older file under the same name shows that copying overwrites.
    write("target/a.txt", "old");
    ASSERT_TRUE(copyRecursively(path("source"), path("target")));
    EXPECT_EQ(read("target/a.txt"), "A");
    EXPECT_EQ(read("target/.b"), "B");
    EXPECT_EQ(read("target/deep/c.txt"), "C");
    EXPECT_FALSE(copyPath(path("missing.txt"), path("copy.txt")));

    ASSERT_TRUE(makePath(path("made/one/two")));
    EXPECT_TRUE(directoryExists(path("made/one/two")));
    EXPECT_FALSE(makePath(""));
    EXPECT_TRUE(removeFile(path("target/a.txt")));
    EXPECT_FALSE(removeFile(path("target/a.txt")));
    EXPECT_TRUE(removeRecursively(path("target")));
    EXPECT_FALSE(fileExists(path("target")));
    EXPECT_FALSE(removeDirectory(""));

    // The working directory belongs to the whole process and the temporary folder is about to be
    // deleted, so the old one is kept for the last line.
    const std::string before = currentPath();
    ASSERT_TRUE(setCurrentPath(path("made")));
    // The temporary folder may be reached through a symbolic link, while the reported path has
    // links resolved; hence the canonical form.
    EXPECT_EQ(currentPath(), QDir(QString::fromStdString(path("made"))).canonicalPath().toStdString());
    EXPECT_FALSE(setCurrentPath(path("missing")));
    ASSERT_TRUE(setCurrentPath(before));
}

} // namespace
} // namespace Qvx::IRay
