/*
 * Checks the status widget that shows how full the cache disk is, and the lines it logs about it.
 * No real disk is involved: the fixture installs two probes that answer from its own folder and
 * disk fields, so a test sets figures, calls refresh or onTempDirChanged, and looks at the labels
 * and the log. Reading the log also empties it, so each expectation covers only what happened
 * since the last reading.
 */
#include "k7applicationstate/src/StatusLogger.h"

#include "log/tests/RecordingDelegate.h"

#include <QLabel>
#include <QSharedPointer>
#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QString lives. Failed comparisons then print readable text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Qvx::test {
namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
constexpr qint64 GiB = 1024 * MiB;

// A disk whose figures the test sets, under the folder "/cache".
class StatusLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        recorder = QSharedPointer<RecordingDelegate>::create();
        LogManager_::instance()->addDelegate(recorder);
        // Anything recorded before the test starts is thrown away.
        recorder->taken();
        // The probes capture the fixture and not its current values, so a change to folder or disk
        // in mid-test is seen by the next refresh.
        StatusLogger::setFolderProbe([this] { return folder; });
        StatusLogger::setDiskProbe([this](const QString&) { return disk; });
    }
    void TearDown() override
    {
        // The probes point into this fixture and must be replaced before it is destroyed.
        StatusLogger::setFolderProbe({});
        StatusLogger::setDiskProbe({});
        LogManager_::instance()->removeDelegate(recorder);
    }
    QStringList logged()
    {
        // Lines of other channels are dropped here as well, since taking the entries empties the
        // recorder for all of them.
        QStringList out;
        for (const Recorded& entry : recorder->taken())
            if (entry.channel == "Application Status")
                out << entry.message;
        return out;
    }
    static bool warned(const StatusLogger& logger)
    {
        // The warning counts only when both labels carry it; a logger with any other number of
        // labels is reported as not warned.
        const QList<QLabel*> labels = logger.findChildren<QLabel*>();
        return labels.size() == 2 && labels.at(0)->property("CacheWarning").toBool()
            && labels.at(1)->property("CacheWarning").toBool();
    }

    std::optional<QString> folder = QStringLiteral("/cache");
    // Initialised with the total first and the used bytes second, the reverse of formatSizes.
    DiskUsage disk;
    QSharedPointer<RecordingDelegate> recorder;
};

TEST_F(StatusLoggerTest, SizesAreWrittenEachInItsOwnUnit)
{
    struct Case
    {
        qint64 used;
        qint64 total;
        const char* text;
    };
    // The unit is chosen from the exact byte count before rounding: one byte less than 1 MiB is
    // still written in KB, where it rounds to 1024.00. KB is the smallest unit, so 512 bytes
    // become 0.50 KB.
    for (const Case& c : {
             Case { qint64(203.51 * GiB), qint64(476.34 * GiB), "203.51 GB/476.34 GB" },
             Case { 900 * KiB, 10 * GiB, "900.00 KB/10.00 GB" },
             Case { MiB, 1 * GiB, "1.00 MB/1.00 GB" },
             Case { MiB - 1, GiB - 1, "1024.00 KB/1024.00 MB" },
             Case { 0, 512, "0.00 KB/0.50 KB" },
         })
        EXPECT_EQ(StatusLogger::formatSizes(c.used, c.total), QString::fromLatin1(c.text));
}

TEST_F(StatusLoggerTest, ShowsTheCeilingPercentAndTheSizesInTheToolTip)
{
    StatusLogger logger;
    EXPECT_TRUE(logger.isHidden());
    disk = { qint64(476.34 * GiB), qint64(203.51 * GiB) };
    logger.refresh();
    EXPECT_FALSE(logger.isHidden());
    EXPECT_EQ(logger.titleText(), "Cache Disk Usage: ");
    EXPECT_EQ(logger.percentText(), "43%"); // 42.72 rounds up
    EXPECT_EQ(logger.toolTip(), "Cache Disk Usage: 203.51 GB/476.34 GB");
    EXPECT_FALSE(warned(logger));

    // A full disk gives exactly 100, which rounding up must not push further.
    disk = { 100 * GiB, 100 * GiB };
    logger.refresh();
    EXPECT_EQ(logger.percentText(), "100%");
}

TEST_F(StatusLoggerTest, LowSpaceWarnsOncePerChange)
{
    StatusLogger logger;
    const qint64 total = 1000 * GiB;
    disk = { total, total - 3 * GiB };
    logger.onTempDirChanged();
    // This drops the line about the folder being set. The low space warning is still expected from
    // the first refresh below.
    logged();
    struct Step
    {
        qint64 freeBytes;
        bool low;
        QStringList lines;
    };
    const QString drops = "Available disk space drops under 5GB";
    const QString safe = "Available disk space returns to a safe state";
    // The steps share one logger and depend on their order: a line is expected only where the
    // state differs from the step before. Free space is cut to whole GiB before it is compared
    // with 5.
    for (const Step& step : {
             Step { 3 * GiB, true, { drops } }, // first sight already low
             Step { 3 * GiB, true, {} }, Step { 6 * GiB, false, { safe } }, Step { 6 * GiB, false, {} },
             Step { 5 * GiB, false, {} }, // exactly 5 whole GiB is safe
             Step { 5 * GiB - 10 * MiB, true, { drops } }, // 4.99 GiB counts as 4
         }) {
        disk = { total, total - step.freeBytes };
        logger.refresh();
        EXPECT_EQ(warned(logger), step.low) << step.freeBytes;
        EXPECT_EQ(logged(), step.lines) << step.freeBytes;
    }
}

TEST_F(StatusLoggerTest, FirstSightWithEnoughSpaceLogsNothing)
{
    StatusLogger logger;
    disk = { 100 * GiB, 10 * GiB };
    logger.onTempDirChanged();
    EXPECT_EQ(logged(), QStringList({ "Global temporary directory set to /cache: 10.00 GB/100.00 GB." }));
    // The figures have not changed since the folder was announced, so nothing is added.
    logger.refresh();
    EXPECT_TRUE(logged().isEmpty());
    EXPECT_FALSE(warned(logger));
}

TEST_F(StatusLoggerTest, UsageIsLoggedWhenItMovedMoreThanFivePercent)
{
    StatusLogger logger;
    const qint64 total = 100 * GiB; // 5 % is 5 GiB exactly
    disk = { total, 20 * GiB };
    logger.onTempDirChanged();
    logged();
    // Usage is compared with the last logged figure, not the last seen one. The silent move from
    // 20 to 25 GiB leaves the reference at 20, so one more byte is enough to log.
    disk.used = 25 * GiB; // exactly 5 %: nothing
    logger.refresh();
    EXPECT_TRUE(logged().isEmpty());
    disk.used = 25 * GiB + 1; // one byte more: logged, and the new reference
    logger.refresh();
    EXPECT_EQ(logged(), QStringList({ "Global temporary directy is /cache: 25.00 GB/100.00 GB." }));
    disk.used = 30 * GiB; // 5 % minus a byte from the new reference
    logger.refresh();
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(StatusLoggerTest, WithoutAFolderOrADiskSizeNothingChanges)
{
    StatusLogger logger;
    // With no folder the disk figures are ignored, although they are valid, and the widget stays
    // hidden.
    folder.reset();
    disk = { 100 * GiB, 50 * GiB };
    logger.onTempDirChanged();
    logger.refresh();
    EXPECT_TRUE(logger.isHidden());
    EXPECT_TRUE(logged().isEmpty());

    // A plain refresh is enough to show the widget once a folder exists; 50 of 100 GiB gives 50%.
    folder = QStringLiteral("/cache");
    logger.refresh();
    EXPECT_EQ(logger.percentText(), "50%");
    disk = { 0, 0 }; // a disk that reports no size keeps the last figures instead of "inf%"
    logger.refresh();
    EXPECT_EQ(logger.percentText(), "50%");
    EXPECT_FALSE(logger.isHidden());
}

} // namespace
} // namespace Qvx::test
