/*
 * Writes through real LogToFile objects and compares the text read back from disk. Tests that name
 * a folder of their own take a fresh temporary directory, so file names such as log.txt cannot
 * meet those of another test. The file is opened again for each check, independently of the
 * writer. A failure of the writer itself is observed through the process-wide log manager instead.
 */
#include "log/src/LogToFile.h"

#include "log/tests/RecordingDelegate.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qvx;

namespace {
// A file that cannot be opened yields "<missing>" rather than an empty string, so a comparison can
// tell it from an empty file.
QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// Overrides only the text of a line and ignores severity and channel. The returned text has no
// line feed, yet the file is expected to hold "event a\n", so ending the line is the base class's
// part.
class ShortFormat : public LogToFile
{
public:
    using LogToFile::LogToFile;
    QString format(LogSeverity, const LogChannel&, const QString& message) override { return "event " + message; }
};
} // namespace

TEST(LogToFile, LinesUseSeverityWordsAndAreOnDiskAtOnce)
{
    QTemporaryDir dir(testTempDir() + "/logfile-XXXXXX");
    LogToFile writer("log.txt", false, dir.path());
    EXPECT_EQ(writer.fileName(), dir.filePath("log.txt"));
    // Values 0 to 2 and 3 to 5 must give the same three words. 9 has no word: its brackets stay
    // empty, but the line is still written.
    const struct
    {
        int severity;
        const char* line;
    } cases[] = {
        { 0, "[INFO] <Export> disk full" },
        { 1, "[WARN] <Export> disk full" },
        { 2, "[ ERR] <Export> disk full" },
        { 3, "[INFO] <Export> disk full" },
        { 4, "[WARN] <Export> disk full" },
        { 5, "[ ERR] <Export> disk full" },
        { 9, "[] <Export> disk full" },
    };
    QString expected;
    for (const auto& c : cases) {
        writer.log(static_cast<LogSeverity>(c.severity), "Export", "disk full");
        expected += QString(c.line) + "\n";
        // Compared while the writer is still open, against the whole file so far. A line held back
        // until closing would fail here on the first case.
        EXPECT_EQ(readAll(writer.fileName()), expected) << c.severity;
    }
}

TEST(LogToFile, EachStartKeepsThePreviousRunAsBackup)
{
    QTemporaryDir dir(testTempDir() + "/logfile-XXXXXX");
    // Each writer is destroyed before the next one starts. The third start therefore moves
    // "second" over the backup that held "first", leaving just the last two runs.
    for (const char* run : { "first", "second", "third" }) {
        LogToFile writer("log.txt", false, dir.path());
        writer.log(LogSeverity::Info, "Run", run);
    }
    EXPECT_EQ(readAll(dir.filePath("log.txt")), "[INFO] <Run> third\n");
    EXPECT_EQ(readAll(dir.filePath("log.back.txt")), "[INFO] <Run> second\n");
}

TEST(LogToFile, AppendModeGrowsAcrossStartsWithSubclassFormat)
{
    QTemporaryDir dir(testTempDir() + "/logfile-XXXXXX");
    for (const char* run : { "a", "b" }) {
        ShortFormat writer("stats.txt", true, dir.path());
        writer.log(LogSeverity::Info, QString(), run);
    }
    EXPECT_EQ(readAll(dir.filePath("stats.txt")), "event a\nevent b\n");
    // The backup holds the file as it was when the second writer started, before "b" was added,
    // while stats.txt itself keeps both lines.
    EXPECT_EQ(readAll(dir.filePath("stats.back.txt")), "event a\n");
}

TEST(LogToFile, UncreatableFolderGivesNoFileAndDropsMessages)
{
    // Both are set up before the writer, so that a complaint made during its construction is
    // recorded too.
    GlobalRecorder global;
    ScopedMessageHandler handler;
    // Nothing can be created below a file of /sys, not even by root.
    LogToFile writer("log.txt", false, "/sys/devices/system/cpu/possible/logs");
    EXPECT_TRUE(writer.fileName().isEmpty());
    writer.log(LogSeverity::Error, "X", "dropped"); // must not crash
    const std::vector<Recorded> said = global.recorder->taken();
    // One entry in total: the failed creation is reported once and the dropped message adds
    // nothing. The assertion also guards the indexing below.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].severity, LogSeverity::DebugError);
    EXPECT_TRUE(said[0].message.contains("[Log to file]")) << said[0].message.toStdString();
    EXPECT_TRUE(said[0].message.contains("Log file cannot be created: /sys/devices/system/cpu/possible/logs"))
        << said[0].message.toStdString();
}

TEST(LogToFile, LinesFromManyThreadsNeverInterleave)
{
    QTemporaryDir dir(testTempDir() + "/logfile-XXXXXX");
    LogToFile writer("log.txt", false, dir.path());
    const QString text(200, QLatin1Char('x')); // long enough to be written in several pieces if unguarded
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop changes it while threads run. The references
        // stay valid because the threads are joined before the test ends.
        threads.emplace_back([&writer, &text, t] {
            for (int i = 0; i < 300; ++i)
                writer.log(LogSeverity::Info, QStringLiteral("T%1").arg(t), text);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The file ends in a line feed, so splitting would give an empty 1201st piece if empty parts
    // were kept.
    const QStringList lines = readAll(writer.fileName()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 4 * 300);
    for (const QString& line : lines)
        ASSERT_TRUE(QRegularExpression("^\\[INFO\\] <T[0-3]> x{200}$").match(line).hasMatch()) << line.toStdString();
}

TEST(LogToFile, DefaultFolderIsTheApplicationLocalDataLocation)
{
    // No folder is passed, so the writer chooses it. Nothing is logged either: the file is
    // expected to exist from construction alone.
    LogToFile writer("found-default-location.txt", false);
    const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                                 .absoluteFilePath("found-default-location.txt");
    EXPECT_EQ(writer.fileName(), expected);
    EXPECT_TRUE(QFile::exists(expected));
}
