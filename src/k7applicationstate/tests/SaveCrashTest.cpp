// A save killed at any moment, or stopped by a full disk, never costs the project file.
#include "ProjectTestSupport.h"
#include "k7applicationstate/src/ProjectFileNames.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <csignal>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;

// Twelve entries of 512 KiB make a project of about 6 MiB, and the disk limits further down are
// derived from these sizes.
constexpr int kDocuments = 12;
constexpr int kEntrySize = 512 * 1024;

// The parent process creates the project and then only checks it, while child processes do the
// saving that is killed or starved of space. Each check returns the generation found, which the
// next round uses as its starting point.
class SaveCrashTest : public CoreFixture
{
public:
    void SetUp() override
    {
        // The base set-up has to run first, since the steps after it use the core application.
        CoreFixture::SetUp();
        file = path("big.tlp");
        makeSavedProject(file, kDocuments, kEntrySize);
        // The children own the file from here.
        documents.clear();
        core()->doAction(App::CLOSE_PROJECT);
    }

    // Mode 0 makes the child save incrementally and mode 1 in full. Count and size repeat those of
    // the saved project, so the child can register matching documents.
    QProcessEnvironment childArguments(int mode) const
    {
        QProcessEnvironment arguments;
        arguments.insert("K7_CHILD_PROJECT", file);
        arguments.insert("K7_CHILD_DIR", dir.path());
        arguments.insert("K7_CHILD_COUNT", QString::number(kDocuments));
        arguments.insert("K7_CHILD_SIZE", QString::number(kEntrySize));
        arguments.insert("K7_CHILD_MODE", QString::number(mode));
        return arguments;
    }

    QStringList entryNames() const
    {
        QStringList names;
        for (int i = 0; i < kDocuments; ++i)
            names << QStringLiteral("blobs/entry%1.bin").arg(i);
        return names;
    }

    // The file holds one whole generation, opens without a warning and takes the lock; returns it.
    int checkWholeProject()
    {
        // The container is read before the project is opened, so warnings and generations describe
        // the file just as the child left it.
        QStringList warnings;
        const QMap<QString, QByteArray> entries = readContainer(file, entryNames(), &warnings);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        QSet<int> generations;
        // A missing entry has empty bytes and counts as generation -1. One missing entry therefore
        // adds a second value to the set, and if all are missing the lone -1 fails the check for
        // at least 0.
        for (const QString& name : entryNames())
            generations.insert(BlobDocument::generationOf(entries.value(name), name));
        EXPECT_EQ(generations.size(), 1) << "entries of one save only";
        const int generation = generations.isEmpty() ? -1 : *generations.begin();
        EXPECT_GE(generation, 0);

        EXPECT_TRUE(core()->loadProject(file));
        // There is no project when the load failed; the leftover files are still checked then.
        if (project()) {
            EXPECT_TRUE(project()->hasFile()) << "the dead owner's lock is taken over";
            core()->doAction(App::LOCK_PROJECT);
            core()->doAction(App::CLOSE_PROJECT);
        }
        // What may stay behind is harmless, and only that.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            // The pattern accepts names such as big.01.02.03.04_05.tlp, also with a number in
            // brackets, as in big.01.02.03.04_05(2).tlp.
            const bool expected = name == "big.tlp" || name == "big.tlp.limnex_lock" || name == "big.tlp.lock"
                || name == "big.tlp.tmpsave" || name == "saving"
                || QRegularExpression(R"(^big\.\d\d\.\d\d\.\d\d\.\d\d_\d\d(\(\d+\))?\.tlp$)").match(name).hasMatch();
            EXPECT_TRUE(expected) << name.toStdString();
        }
        return generation;
    }

    QString file;
};

TEST_F(SaveCrashTest, KilledAtEveryStep)
{
    int generation = 0;
    for (int mode : { 0, 1 }) {
        for (int step = 0; step < static_cast<int>(detail::SaveStep::Count); ++step) {
            SCOPED_TRACE(QStringLiteral("mode %1, step %2").arg(mode).arg(step).toStdString());
            QProcessEnvironment arguments = childArguments(mode);
            arguments.insert("K7_CHILD_KILL_STEP", QString::number(step));
            const ChildResult result = runChild("save", arguments);
            // A full save copies nothing first: it passes that step and ends.
            const bool passed = mode == 1 && step == static_cast<int>(detail::SaveStep::TemporaryCopied);
            ASSERT_EQ(result.crashed, !passed) << "exit code " << result.exitCode;
            const int found = checkWholeProject();
            // Steps are compared by their order: a kill before Replaced must leave the old
            // generation, and one at or after it the new. With generation 3 in the file, that
            // means 3 or 4.
            const bool replaced = passed || step >= static_cast<int>(detail::SaveStep::Replaced);
            EXPECT_EQ(found, replaced ? generation + 1 : generation);
            generation = found;
        }
    }
    // A later save clears what the killed ones left.
    const ChildResult result = runChild("save", childArguments(0));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(checkWholeProject(), generation + 1);
    EXPECT_FALSE(QFileInfo::exists(ProjectFileNames::temporarySavePath(file)));
}

TEST_F(SaveCrashTest, KilledAtRandomMoments)
{
    // The fixed seed repeats the same delays on each run, though where the kill lands still
    // depends on scheduling.
    QRandomGenerator random(20261227);
    int generation = 0;
    for (int round = 0; round < 6; ++round) {
        // A marker left by the previous round would end the wait below at once, before this child
        // has begun to save.
        QFile::remove(dir.filePath("saving"));
        QProcess child;
        startChild(child, "save", childArguments(round % 2));
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // The wait also ends after ten seconds or when the child exits, so a child that never
        // starts saving cannot hang the test. The kill then follows 0 to 59 ms later.
        while (!QFileInfo::exists(dir.filePath("saving")) && waited.elapsed() < 10000
            && child.state() == QProcess::Running)
            QThread::msleep(1);
        QThread::msleep(random.bounded(60));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        // The child must be gone before the check, or it could still be holding its lock.
        child.waitForFinished();
        const int found = checkWholeProject();
        // The kill may land on either side of the replacement, so both the old and the new
        // generation are right, but nothing else is.
        EXPECT_TRUE(found == generation || found == generation + 1) << found;
        generation = found;
    }
}

TEST_F(SaveCrashTest, AFullDiskLeavesTheOldFile)
{
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray hash = QCryptographicHash::hash(before.readAll(), QCryptographicHash::Sha1);
    before.close();
    for (int mode : { 0, 1 }) {
        SCOPED_TRACE(mode);
        QProcessEnvironment arguments = childArguments(mode);
        // Incremental: room for the copy, not for the rewritten entries. Full: half the project.
        const qint64 size = QFileInfo(file).size();
        // With a file of about 6 MiB the limits come to roughly 6.25 MiB and 3 MiB.
        arguments.insert("K7_CHILD_FSIZE", QString::number(mode == 0 ? size + kEntrySize / 2 : size / 2));
        const ChildResult result = runChild("fsize", arguments);
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(result.exitCode, 0) << "the save fails and says so";
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(QCryptographicHash::hash(after.readAll(), QCryptographicHash::Sha1), hash);
        // Unlike a killed save, one that fails is still running and has to remove its temporary
        // file and marker itself.
        EXPECT_FALSE(QFileInfo::exists(ProjectFileNames::temporarySavePath(file)));
        EXPECT_FALSE(QFileInfo::exists(ProjectFileNames::saveMarkerPath(file)));
    }
    EXPECT_EQ(checkWholeProject(), 0);
}

} // namespace
} // namespace Qvx::test
