/*
 * Checks four kinds of archive through their common operations: folders on disk, Qt resources,
 * memory, and a view into another archive. The folder tests share a fixture with a temporary
 * directory and often look at the disk directly, so that a wrong answer from the archive cannot
 * confirm itself. Refused operations are tested next to successful ones, along with what they
 * leave behind. The two tests on locked folders depend on the user who runs them: one restarts
 * itself without root's rights, the other needs root, and both skip when their tools cannot do the
 * job.
 */
#include "archive/src/FileSystemArchive.h"
#include "archive/src/MemoryArchive.h"
#include "archive/src/QtResourceArchive.h"
#include "archive/src/SubArchive.h"
#include "archive/tests/ArchiveTestSupport.h"
#include "log/tests/RecordingDelegate.h"
#include "testsupport/src/GlTestContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qvx;

namespace {
// Gives each test a directory of its own, which QTemporaryDir deletes with the fixture, and builds
// file URLs for paths inside it.
class FolderArchiveTest : public ::testing::Test
{
protected:
    QTemporaryDir dir { testTempDir() + "/folder-XXXXXX" };
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(dir.filePath(relative)); }
};
} // namespace

// The archive is rooted at the whole file system, so entries are named by absolute file URLs here
// instead of relative ones.
TEST_F(FolderArchiveTest, WritesCreateFoldersAndReplaceFilesWhole)
{
    FileSystemArchive archive(QUrl("file:///"), AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive.mount());
    // Neither folder exists yet; the answer must already count on open() creating them.
    EXPECT_TRUE(archive.isWritable(url("new/deeper/file.bin")));
    ASSERT_TRUE(writeEntry(archive, url("new/deeper/file.bin"), "first"));
    EXPECT_EQ(readEntry(archive, url("new/deeper/file.bin")), "first");

    // Until it is closed, a rewrite leaves the old content in place.
    QIODevice* device = archive.open(url("new/deeper/file.bin"), QIODevice::WriteOnly);
    ASSERT_NE(device, nullptr);
    device->write("second, longer");
    // Read past the archive, straight from disk, while the writing device is still open.
    QFile current(dir.filePath("new/deeper/file.bin"));
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_EQ(current.readAll(), "first");
    archive.close(device);
    EXPECT_EQ(readEntry(archive, url("new/deeper/file.bin")), "second, longer");
    // Append has to start from the stored content, although the file is replaced as a whole on
    // close.
    ASSERT_TRUE(writeEntry(archive, url("new/deeper/file.bin"), "+", QIODevice::Append));
    EXPECT_EQ(readEntry(archive, url("new/deeper/file.bin")), "second, longer+");

    EXPECT_TRUE(archive.exists(url("new/deeper")));
    // readEntry tells a missing entry, "<null>", from an empty one, which reads as "".
    EXPECT_EQ(readEntry(archive, url("missing")), "<null>");
    // The kernel offers this file for reading only, so the expectation also holds when the tests
    // run as root.
    EXPECT_FALSE(archive.isWritable(QUrl::fromLocalFile("/sys/devices/system/cpu/possible")));
}

// Suspending blocks changes without making the archive read-only for good: isWritable stays true
// while open() for writing is refused and clear() does nothing.
TEST_F(FolderArchiveTest, SuspendedModeAndClear)
{
    QDir().mkpath(dir.filePath("root/sub"));
    // Makes an empty file; the temporary QFile closes it at the end of the statement.
    QFile(dir.filePath("root/sub/a")).open(QIODevice::WriteOnly);
    FileSystemArchive archive(url("root"), AbstractArchive::ReadWriteSuspended);
    ASSERT_TRUE(archive.mount());
    EXPECT_TRUE(archive.isWritable(QUrl("sub/a")));
    EXPECT_EQ(archive.open(QUrl("sub/a"), QIODevice::WriteOnly), nullptr);
    archive.clear();
    EXPECT_TRUE(archive.exists(QUrl("sub/a")));
    ASSERT_TRUE(archive.setAccessMode(AbstractArchive::ReadWrite));
    archive.clear();
    // Clearing removes the root folder itself, so the write below has to create it again.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("root")));
    ASSERT_TRUE(writeEntry(archive, QUrl("again/b"), "b"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("root/again/b")));

    // A root that is not a local file URL must fail at mount, before any entry is touched.
    FileSystemArchive notLocal(QUrl("qt:///x"), AbstractArchive::ReadOnly);
    EXPECT_FALSE(notLocal.mount());
}

namespace {
// In a folder that takes no new file: the existing file can still be rewritten (in place), a new one
// cannot be made, and isWritable says so beforehand in both cases.
void expectWritesAgreeWithIsWritable(const QString& folder)
{
    FileSystemArchive archive(QUrl::fromLocalFile(folder), AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive.mount());
    EXPECT_TRUE(archive.isWritable(QUrl("kept.bin")));
    EXPECT_TRUE(archive.isWritableNow(QUrl("kept.bin")));
    EXPECT_TRUE(writeEntry(archive, QUrl("kept.bin"), "new"));
    EXPECT_EQ(readEntry(archive, QUrl("kept.bin")), "new");

    EXPECT_FALSE(archive.isWritable(QUrl("created.bin")));
    EXPECT_FALSE(archive.isWritableNow(QUrl("created.bin")));
    EXPECT_EQ(archive.open(QUrl("created.bin"), QIODevice::WriteOnly), nullptr);
    // Here the folder would have to be made first, which the locked parent folder refuses in the
    // same way.
    EXPECT_FALSE(archive.isWritable(QUrl("sub/created.bin")));
    EXPECT_EQ(archive.open(QUrl("sub/created.bin"), QIODevice::WriteOnly), nullptr);
    // The refused attempts must leave nothing behind, and hidden files are listed so that a
    // leftover temporary file would show up.
    EXPECT_EQ(
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "kept.bin" });
}

// Returns the folder still unlocked, because the file must exist before the lock; the caller locks
// it afterwards.
QString lockedFolderWithOneFile(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath("locked");
    QDir().mkpath(folder);
    QFile file(folder + "/kept.bin");
    if (file.open(QIODevice::WriteOnly))
        file.write("old");
    return folder;
}

// Gives the exit code, or -1 when the program does not start, crashes or runs longer than 30
// seconds, so that comparing with 0 covers those cases too.
int run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
} // namespace

TEST_F(FolderArchiveTest, FolderWithoutWritePermission)
{
    if (geteuid() == 0) {
        // Permissions do not stop root: the case runs again in a child of this program without them.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "running as root, and setpriv is missing to drop the privileges";
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child runs as another user, who may have no access to the display, so Qt is told to
        // work without one.
        environment.remove("DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter names just this test. In the child geteuid() is no longer 0, so it goes on to
        // the real check below instead of starting yet another child.
        child.start(setpriv,
            { "--reuid=65534", "--regid=65534", "--clear-groups", QCoreApplication::applicationFilePath(),
                QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name()) });
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        // An exit code of 0 is not enough: a filter that matches no test, or a test that skips,
        // can end with 0 as well. The output therefore has to show one passed test and no skipped
        // one.
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
        EXPECT_FALSE(output.contains("SKIPPED")) << output.toStdString();
        return;
    }
    const QString folder = lockedFolderWithOneFile(dir);
    // Without the write bit no entry can be added or removed, while the execute bit still lets the
    // existing file be reached.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    expectWritesAgreeWithIsWritable(folder);
    // Gives the permission back so that the temporary directory can be deleted. A failed ASSERT in
    // the helper returns from the helper alone, so this line still runs.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(FolderArchiveTest, ImmutableFolder)
{
    // "Operation not permitted", even for root; the file inside stays writable.
    if (geteuid() != 0)
        GTEST_SKIP() << "marking a folder immutable needs root";
    const QString folder = lockedFolderWithOneFile(dir);
    if (run("chattr", { "+i", folder }) != 0)
        GTEST_SKIP() << "this file system cannot mark a folder immutable (chattr +i failed)";
    // Takes the flag off again however the test ends. It is destroyed before the fixture, whose
    // temporary directory could not be deleted while the folder is immutable.
    struct Unlock
    {
        QString folder;
        ~Unlock() { run("chattr", { "-i", folder }); }
    } unlock { folder };
    expectWritesAgreeWithIsWritable(folder);
}

TEST_F(FolderArchiveTest, EncodedSlashesCannotLeaveTheRoot)
{
    GlobalRecorder global;
    ScopedMessageHandler handler;
    QDir().mkpath(dir.filePath("root/a"));
    // Lies beside the root, where the first three paths below lead: "a/..%2F..%2Foutside.txt"
    // decodes to root/a/../../outside.txt, which is this file.
    QFile outside(dir.filePath("outside.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("theirs");
    outside.close();
    FileSystemArchive archive(url("root"), AbstractArchive::ReadWrite);
    ASSERT_TRUE(archive.mount());

    // "%2F" keeps ".." inside one segment of the URL, but the file path has it as a step of its own.
    for (const char* escaping :
        { "..%2Foutside.txt", "a/..%2F..%2Foutside.txt", "%2e%2e%2Foutside.txt", "a%2F..%2F..%2Fescaped.txt" }) {
        const QUrl relative(QString::fromLatin1(escaping), QUrl::TolerantMode);
        EXPECT_FALSE(archive.exists(relative)) << escaping;
        EXPECT_EQ(readEntry(archive, relative), "<null>") << escaping;
        EXPECT_FALSE(writeEntry(archive, relative, "ours")) << escaping;
        EXPECT_FALSE(archive.isWritable(relative)) << escaping;
    }
    // The last path leads to a name that did not exist, so a file made outside the root would show
    // here.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escaped.txt")));
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(outside.readAll(), "theirs");

    // Encoded characters that stay inside are plain file names.
    ASSERT_TRUE(writeEntry(archive, QUrl("a/50%25 %2E%2E done.txt", QUrl::TolerantMode), "in"));
    // %25 decodes to a percent sign, and the two dots are only part of a longer name, so they are
    // no step upwards.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("root/a/50% .. done.txt")));
    ASSERT_TRUE(writeEntry(archive, QUrl("a%2Finner.txt", QUrl::TolerantMode), "in"));
    // A decoded slash does separate folders; it is accepted because the result stays under the
    // root.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("root/a/inner.txt")));
}

TEST(QtResourceArchive, ReadsResourcesExactlyReadOnly)
{
    QtResourceArchive archive(QUrl("qt:///"));
    ASSERT_TRUE(archive.mount());
    EXPECT_EQ(QtResourceArchive::resourcePath(QUrl("qt:/icons/a.png")), ":/icons/a.png");
    const QUrl hello("qt:///archive-tests/data/hello.txt");
    EXPECT_TRUE(archive.exists(hello));
    EXPECT_EQ(readEntry(archive, hello), "hello from resources\n");
    // Just plain ReadOnly is accepted: Text would convert line endings, and the bytes would no
    // longer be exact.
    EXPECT_EQ(archive.open(hello, QIODevice::ReadOnly | QIODevice::Text), nullptr);
    EXPECT_FALSE(archive.isWritable(hello));
    EXPECT_FALSE(archive.isWritable());
    // The mode cannot be raised later either, so no caller can turn this kind writable.
    EXPECT_FALSE(archive.setAccessMode(AbstractArchive::ReadWrite));
    EXPECT_FALSE(archive.exists(QUrl("qt:///archive-tests/missing.txt")));
    EXPECT_FALSE(QtResourceArchive(QUrl("file:///")).mount());
}

TEST(MemoryArchive, WriteModesAndMissingEntries)
{
    MemoryArchive archive("x");
    // A leading slash in the name is optional: both forms give the root memory:/x.
    EXPECT_EQ(archive.url(), MemoryArchive("/x").url());
    EXPECT_EQ(archive.open(QUrl("missing"), QIODevice::ReadOnly), nullptr);
    EXPECT_FALSE(archive.exists(QUrl("missing")));
    EXPECT_TRUE(archive.data("missing").isEmpty());

    // Each case writes "new" over "abcde". WriteOnly truncates first, ReadWrite replaces the first
    // three bytes and keeps "de", and the two Append forms add at the end. The last form shows
    // that WriteOnly truncates only when it stands alone.
    const struct
    {
        QIODevice::OpenMode mode;
        const char* expected;
    } cases[] = {
        { QIODevice::WriteOnly, "new" },
        { QIODevice::ReadWrite, "newde" },
        { QIODevice::Append, "abcdenew" },
        { QIODevice::WriteOnly | QIODevice::Append, "abcdenew" },
    };
    for (const auto& c : cases) {
        // Restores the content, since the case before has changed it.
        archive.setData("entry", "abcde");
        ASSERT_TRUE(writeEntry(archive, QUrl("entry"), "new", c.mode)) << int(c.mode);
        EXPECT_EQ(archive.data("entry"), QByteArray(c.expected)) << int(c.mode);
    }
    // The entry is made by open() itself, so it exists before a byte is written and stays as an
    // empty entry when none is.
    QIODevice* created = archive.open(QUrl("made/empty"), QIODevice::WriteOnly);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(archive.exists(QUrl("made/empty"))); // visible while written
    archive.close(created);
    EXPECT_EQ(readEntry(archive, QUrl("made/empty")), "");
}

TEST(MemoryArchive, OpenDevicesSurviveClearAndDestruction)
{
    // Held by pointer so that the archive can be destroyed in the middle of the test while a
    // device is still open.
    auto archive = std::make_unique<MemoryArchive>("alive");
    archive->setData("e", "12345");
    QIODevice* reader = archive->open(QUrl("e"), QIODevice::ReadOnly);
    QIODevice* writer = archive->open(QUrl("e"), QIODevice::ReadWrite);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    archive->clear();
    EXPECT_FALSE(archive->exists(QUrl("e")));
    // Overwrites the first two of five bytes in storage that the archive has already dropped,
    // turning "12345" into "ab345".
    EXPECT_EQ(writer->write("ab"), 2);
    EXPECT_EQ(reader->readAll(), "ab345"); // both still see the storage they opened
    archive->close(writer);
    archive.reset();
    // The reader holds a share of the storage, so its five bytes outlive the archive and the
    // closed writer.
    EXPECT_EQ(reader->size(), 5);
    delete reader; // the archive is gone: the device is released on its own
}

TEST(SubArchive, LinksRedirectFoldersToTheParent)
{
    GlobalRecorder global;
    ScopedMessageHandler handler;
    MemoryArchive parent("project");
    // The view's root must lie strictly inside the parent's, as presets/p1 does here.
    SubArchive preset(QUrl("memory:/project/presets/p1"), &parent, AbstractArchive::ReadWrite);
    ASSERT_TRUE(preset.mount());
    preset.addLink("resources");
    preset.addLink(QUrl("memory:/elsewhere/x"), QUrl("x")); // target outside the parent: ignored
    preset.addLink(QUrl("presets/p1/inner"), QUrl("y")); // target inside this root: ignored
    preset.addLink(QUrl("memory:/project/textures"), QUrl("../tex")); // alias outside this root: ignored

    ASSERT_TRUE(writeEntry(preset, QUrl("resources/a.png"), "shared"));
    ASSERT_TRUE(writeEntry(preset, QUrl("settings.bin"), "own"));
    // Read from the parent directly to show where the bytes went: the linked entry to the shared
    // folder, the other one into the preset's own folder.
    EXPECT_EQ(parent.data("resources/a.png"), "shared");
    EXPECT_EQ(parent.data("presets/p1/settings.bin"), "own");
    EXPECT_TRUE(preset.exists(QUrl("resources/a.png")));
    EXPECT_EQ(preset.mapToParent(QUrl("memory:/project/presets/p1/resources")), QUrl("memory:/project/resources"));
    // The link for "x" was refused above, so the URL comes back unchanged.
    EXPECT_EQ(preset.mapToParent(QUrl("memory:/project/presets/p1/x/z")), QUrl("memory:/project/presets/p1/x/z"));

    // The parent's own rules apply too.
    ASSERT_TRUE(parent.setAccessMode(AbstractArchive::ReadWriteSuspended));
    EXPECT_FALSE(writeEntry(preset, QUrl("settings.bin"), "blocked"));
    EXPECT_FALSE(preset.isWritableNow(QUrl("settings.bin")));
    EXPECT_EQ(readEntry(preset, QUrl("settings.bin")), "own");

    global.recorder->taken();
    ASSERT_TRUE(parent.setAccessMode(AbstractArchive::ReadWrite));
    preset.clear();
    EXPECT_EQ(
        global.recorder->messages(), QStringList { "\"[DBG ERROR][SubArchive]\" SubArchive::clear_ NOT IMPLEMENTED" });
    EXPECT_EQ(parent.data("resources/a.png"), "shared");

    // A root is not its own parent, so a view of the whole archive does not mount.
    SubArchive sameRoot(parent.url(), &parent, AbstractArchive::ReadWrite);
    EXPECT_FALSE(sameRoot.mount());
    // Without a parent, mounting has to fail before an operation could follow the null pointer.
    SubArchive orphan(QUrl("memory:/project/sub"), nullptr, AbstractArchive::ReadWrite);
    EXPECT_FALSE(orphan.mount());
}
