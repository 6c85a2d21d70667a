/*
 * Checks who may write to a shelf and when, using real folders, a real lock file and a second
 * process. The test executable starts itself again as the lock's holder: a static initializer
 * takes the lock before any test main runs, reports through its standard output and then waits to
 * be killed. The tests take the lock mostly through ShelfLocker objects in nested scopes, so the
 * end of a scope is the release they check next. The last test goes one step up, to meta data
 * changes that wait in the storage until a batch is written under that same lock.
 */
#include "archive/src/FileSystemArchive.h"
#include "log/tests/RecordingDelegate.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourcesContainer.h"
#include "shelfagent/src/ResourcesCrawler.h"
#include "shelfagent/src/ShelfConstants.h"
#include "shelfagent/src/ShelfLocations.h"
#include "shelfagent/src/ShelfLocker.h"
#include "shelfagent/src/ShelfStorage.h"
#include "shelfagent/src/StandardFolders.h"
#include "shelfagent/tests/ShelfAgentTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QLockFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace Qvx {
namespace {

using namespace ShelfAgentTest;

// Parent and helper share this prefix: the parent appends the folder directly after the equals
// sign, and the helper cuts the same number of characters off again.
const char* const kHelperSwitch = "--shelf-lock-helper=";

// The helper process: this executable started with the helper switch holds "shelf.lock" of the folder it names
// until it is killed; it says "locked" once it holds it. The lock file names it by its executable's name. Runs before
// the tests' main, which it never reaches.
[[maybe_unused]] const bool g_helper = [] {
    // A static initializer is given no argc or argv, so the arguments come from procfs, where they
    // are separated by NUL bytes. If the file cannot be opened, the process goes on as an ordinary
    // test run.
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& argument : cmdline.readAll().split('\0')) {
        if (!argument.startsWith(kHelperSwitch))
            continue;
        // The prefix is 20 characters long, so "--shelf-lock-helper=/tmp/shared" leaves
        // "/tmp/shared".
        const QString folder = QString::fromLocal8Bit(argument.mid(int(std::strlen(kHelperSwitch))));
        QLockFile lock(QDir(folder).absoluteFilePath(ShelfConstants::kShelfLockFileName));
        // On failure the process ends without printing anything, so the parent's wait for output
        // fails instead of the test going on with a free shelf.
        if (!lock.tryLock(10000))
            std::_Exit(3);
        std::puts("locked");
        // Standard output is a pipe here and therefore buffered in full; without the flush the
        // parent would wait its 30 seconds for a line still held in this process.
        std::fflush(stdout);
        std::string line;
        // Blocking on standard input keeps the QLockFile object alive and with it the lock. If the
        // parent ends first, its end of the pipe closes and the read returns, so no helper is left
        // behind.
        std::getline(std::cin, line);
        std::_Exit(0);
    }
    return false;
}();

struct LockTest : ShelvesFixture
{
    ShelfStorage& add(const QString& name, const QString& path)
    {
        // A fatal assertion needs a void function and this one returns a reference, so a refused
        // shelf is only recorded as a failure and is still added.
        EXPECT_TRUE(Shelves::instance()->validateShelf(name, QDir(path)));
        Shelves::instance()->addShelf(1, std::nullopt, false, QDir(path), name);
        return *Shelves::instance()->findStorage(name);
    }
};

// Another process holds the shelf: a write waits out the 5000 ms, says who holds it and leaves the archive read
// only; once that process is gone the lock is taken at once.
TEST_F(LockTest, AShelfHeldByAnotherProcessIsRefusedWithItsHolderAndTakenOnceItIsGone)
{
    const QString root = folder("shared");
    ShelfStorage& storage = add(QStringLiteral("shared"), root);
    QProcess helper;
    helper.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(kHelperSwitch) + root });
    ASSERT_TRUE(helper.waitForStarted(30000));
    ASSERT_TRUE(helper.waitForReadyRead(30000));
    // The timing below means something only if the helper already holds the lock, hence the fatal
    // checks up to here.
    ASSERT_EQ(helper.readLine().trimmed(), QByteArray("locked"));

    QElapsedTimer waited;
    waited.start();
    {
        ShelfLocker locker(&storage);
        // The constructor does the waiting, so the time is read right after it. The bound is 100
        // ms under the 5000 ms wait to allow for timer granularity.
        EXPECT_GE(waited.elapsed(), 4900);
        EXPECT_FALSE(locker.isLocked());
        // The helper is this same executable, so the holder's name in the text must be the test's
        // own file name, followed by this host and the shelf's folder.
        EXPECT_EQ(locker.errorString().toStdString(),
            QStringLiteral("The shelf 'shared' is locked by '%1' running on '%2' machine.\n"
                           "  The shelf is locked when writing resources and should unlock itself after a few "
                           "seconds.\n"
                           "  You can re-try this operation. If the shelf stays locked and the original process "
                           "is not running anymore, try to remove the shelf.lock file located in %3.")
                .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), QSysInfo::machineHostName(), root)
                .toStdString());
        EXPECT_FALSE(storage.archive()->isWritableNow());
        // The recorder starts after the failed attempt, so the single entry expected below comes
        // from logError alone: the caller's text, a colon and the locker's error.
        GlobalRecorder log;
        locker.logError(QStringLiteral("Preset cannot be saved"));
        const std::vector<Recorded> entries = log.recorder->taken();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].channel, QStringLiteral("Shelf agent"));
        EXPECT_TRUE(entries[0].message.startsWith(QStringLiteral("Preset cannot be saved: The shelf 'shared'")));
    }
    // A killed process runs no destructors, so its lock file stays on disk. The next attempt has
    // to recognise the holder as gone rather than wait for the file to vanish.
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished(30000));
    waited.restart();
    {
        ShelfLocker locker(&storage);
        EXPECT_TRUE(locker.isLocked()) << locker.errorString().toStdString();
        // A lock that was waited for to the end would take about 5000 ms, so staying under 4000 ms
        // shows that the leftover file did not hold it up.
        EXPECT_LT(waited.elapsed(), 4000);
        EXPECT_TRUE(storage.archive()->isWritableNow());
        // The watchdog timer runs only while the lock is held: it is active here and must be
        // stopped again after the scope.
        EXPECT_TRUE(storage.lockWatchdog().isActive());
        EXPECT_EQ(storage.lockWatchdog().interval(), 5000);
        // Nested: taken at once, and the outer hold survives the inner release.
        {
            ShelfLocker inner(&storage);
            EXPECT_TRUE(inner.isLocked());
        }
        EXPECT_TRUE(locker.isLocked());
        EXPECT_TRUE(storage.archive()->isWritableNow());
    }
    // The outer locker's destructor was the last release, so everything the lock switched on must
    // be back: no hold, no watchdog, a read only archive and no lock file.
    EXPECT_FALSE(storage.isLockHeld());
    EXPECT_FALSE(storage.lockWatchdog().isActive());
    EXPECT_FALSE(storage.archive()->isWritableNow());
    EXPECT_FALSE(QFile::exists(root + "/shelf.lock"));
}

TEST_F(LockTest, ShelvesThatMayNotBeWrittenAreRefusedAtOnce)
{
    // Nobody can create files in sysfs, not even root, so this folder refuses writing whichever
    // user runs the tests.
    ShelfStorage& system = add(QStringLiteral("system"), QStringLiteral("/sys/devices/system/cpu"));
    QElapsedTimer waited;
    waited.start();
    {
        ShelfLocker locker(&system);
        EXPECT_FALSE(locker.isLocked());
        EXPECT_EQ(locker.errorString(),
            QStringLiteral("The default shelf 'system' is only available in read mode because you don't have write "
                           "permission on it."));
    }
    EXPECT_LT(waited.elapsed(), 4000);

    // Below the source tree's shelf folder only with "clear-resources-metadata"; the folder itself is writable.
    const QString below = buildTimeShelfFolder() + QStringLiteral("/quarvex");
    ASSERT_TRUE(QDir(below).exists());
    ShelfStorage& builtIn = add(QStringLiteral("builtin"), below);
    EXPECT_EQ(builtIn.lock(), ReadOnly);
    EXPECT_FALSE(QFile::exists(below + "/shelf.lock"));
    // The flag is set through a static function and outlives this test, so it is reset below. Only
    // non-fatal checks stand in between, as a fatal one would leave the test with the flag still
    // set.
    ResourceMetaData::setClearStoredMetaData(true);
    EXPECT_EQ(builtIn.lock(), Locked);
    builtIn.unlock();
    ResourceMetaData::setClearStoredMetaData(false);
    EXPECT_FALSE(QFile::exists(below + "/shelf.lock"));

    // A resource in no shelf.
    ShelfLocker outside(static_cast<AbstractResource*>(nullptr));
    // The cast picks the constructor taking a resource, since a bare null pointer would fit the
    // one taking a storage as well.
    EXPECT_FALSE(outside.isLocked());
    EXPECT_EQ(outside.errorString(), QStringLiteral("Impossible to retrieve the resource in the shelves."));
}

// Ten changes of meta data wait; the eleventh writes all of them under one lock. The side files are read by
// PyQt5's QDataStream and hold no key the shelf keeps to itself.
TEST_F(LockTest, MetaDataIsWrittenBackInBatchesOfElevenWithoutTheShelfOwnKeys)
{
    const QString root = folder("meta");
    for (int i = 0; i < 11; ++i)
        writePng(QStringLiteral("%1/textures/t%2.png").arg(root).arg(i), i);
    ShelfStorage& storage = add(QStringLiteral("meta"), root);
    storage.crawler()->startCrawl();
    while (Shelves::instance()->pollCrawlResults()) { }
    QCoreApplication::processEvents();
    // Whatever the crawl's own updates queued is written now, so the count below starts from nothing.
    storage.writePendingMetaData();
    ASSERT_EQ(storage.pendingMetaDataCount(), 0);
    std::vector<AbstractResource*> resources;
    storage.container().forEachResource([&](AbstractResource* resource) { resources.push_back(resource); });
    ASSERT_EQ(resources.size(), 11u);
    const QString sideFolder = root + "/textures/.qvx_meta";
    // The write above may have made side files already. With the folder gone, its presence later
    // can only come from the batch under test.
    QDir(sideFolder).removeRecursively();
    for (size_t i = 0; i < 10; ++i) {
        resources[i]->setMetaData(MetaDataKeys::resourceKeywords(), QStringList { QStringLiteral("k%1").arg(i) });
        // Events are processed after each change so that the change reaches the storage's count
        // before the next one is made.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(storage.pendingMetaDataCount(), 10);
    EXPECT_FALSE(QDir(sideFolder).exists());
    resources[10]->setMetaData(MetaDataKeys::resourceKeywords(), QStringList { QStringLiteral("k10") });
    QCoreApplication::processEvents();
    // The count falls from ten to zero rather than rising to eleven: the eleventh change triggers
    // the write and is part of it.
    EXPECT_EQ(storage.pendingMetaDataCount(), 0);
    EXPECT_FALSE(storage.isLockHeld());
    const QStringList sideFiles = QDir(sideFolder).entryList(QDir::Files);
    EXPECT_EQ(sideFiles.size(), 11) << sideFiles.join(' ').toStdString();

    // On a shelf that cannot be locked the changes stay pending.
    ShelfStorage& system = add(QStringLiteral("system"), QStringLiteral("/sys/devices/system/cpu"));
    writePng(root + "/loose/stone.png", 3);
    std::unique_ptr<AbstractResource> image
        = loadResourceFile(root + "/loose/stone.png", system.rootContext(), nullptr);
    ASSERT_TRUE(image);
    const WeakRef<AbstractResource> stone = system.registerResource(Owner<AbstractResource>(image.release()));
    for (int i = 0; i < 12; ++i) {
        stone.lock()->setMetaData(MetaDataKeys::resourceKeywords(), QStringList { QStringLiteral("s%1").arg(i) });
        QCoreApplication::processEvents();
    }
    // All twelve changes are to one resource, so the count is of changes and not of resources. It
    // also passes eleven without being dropped when the write is refused.
    EXPECT_EQ(system.pendingMetaDataCount(), 12);

    for (const QString& side : sideFiles) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LIMNEX_SOURCE_DIR "/src/resources/tests/data/meta_data.py"), QStringLiteral("read"),
                QDir(sideFolder).absoluteFilePath(side) });
        ASSERT_TRUE(python.waitForFinished(60000));
        const QString output = QString::fromUtf8(python.readAllStandardOutput());
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // The trailing "k" is the common start of the values k0 to k10, so one check fits each
        // file in whatever order they are listed.
        EXPECT_TRUE(output.contains(QStringLiteral("resource_keywords\tlist\tk"))) << output.toStdString();
        for (const char* kept : { "originUrl", "resource_usage", "relative_shelf_path" })
            EXPECT_FALSE(output.contains(QString::fromLatin1(kept))) << output.toStdString();
    }
}

} // namespace
} // namespace Qvx
