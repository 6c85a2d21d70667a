// The writing step of a maps export job on a real GL worker thread: cancel between maps, the status that only
// rises, maps that cannot be made, the progress of the hand-off, the duration line, and a disk that fills up
// (a child process under a file-size limit).

#include "ExportWorkerFixture.h"
#include "LogCapture.h"
#include "export/src/ExportMaps.h"
#include "export/src/MapsExportJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace Qvx;
using namespace ExportTest;

namespace {

ExportMapEntry grey(uint64_t uid, const char* name, const MapID& source)
{
    ExportMapEntry e;
    e.map.uid = uid;
    e.map.path = name;
    e.map.channels.push_back(makeExportChannel(source, ChannelSource::Luminance));
    return e;
}

MapID doc(int type)
{
    return MapID(MapIdType::DocumentChannel, unsigned(type));
}

ExportConfig png8()
{
    ExportConfig c;
    c.extension() = QStringLiteral("png");
    c.bitDepth = 1;
    c.padding = 0;
    c.resolutionLog2 = QSize(-1, -1); // the texture set's own 256 x 256
    return c;
}

class MapsExportWritingTest : public ExportWorkerTest
{
protected:
    void SetUp() override
    {
        // The child under a file-size limit: a write beyond it fails with EFBIG instead of killing the process.
        if (qEnvironmentVariableIsSet("LIMNEX_EXPORT_CHILD_FOLDER"))
            std::signal(SIGXFSZ, SIG_IGN);
        ExportWorkerTest::SetUp();
    }
    std::unique_ptr<MapsExportJob> makeJob(const ExportMapsDesc& maps, const QString& output)
    {
        auto job = std::make_unique<MapsExportJob>(nullptr, maps, output, project.stack, png8());
        QObject::connect(
            job.get(), &MapsExportJob::progressChanged, job.get(),
            [this](float value, const QString& message) {
                QMutexLocker lock(&progressLock);
                progress.push_back({ value, message });
                if (message == cancelAt)
                    cancelJob->requestCancel();
            },
            Qt::DirectConnection);
        cancelJob = job.get();
        return job;
    }
    QStringList messages()
    {
        QMutexLocker lock(&progressLock);
        QStringList out;
        for (const auto& p : progress)
            out << p.second;
        return out;
    }

    QMutex progressLock;
    std::vector<std::pair<float, QString>> progress;
    QString cancelAt;
    MapsExportJob* cancelJob = nullptr;
};

} // namespace

TEST_F(MapsExportWritingTest, ACancelDuringTheThirdOfFiveMapsKeepsTwoFilesAndReportsNone)
{
    // Seen before the next map: the third map, being written when the cancel comes, is finished.
    cancelAt = QStringLiteral("Writing m3 texture on disk");
    auto job = makeJob({ grey(1, "m1", doc(kRoughness)), grey(2, "m2", doc(kMetallic)), grey(3, "m3", doc(kRoughness)),
                           grey(4, "m4", doc(kMetallic)), grey(5, "m5", doc(kRoughness)) },
        folder.path());
    job->start();
    const MapsExportJob::Results results = job->results();
    EXPECT_EQ(results.status, 4);
    EXPECT_TRUE(results.files.isEmpty());
    const QStringList written = QDir(folder.path()).entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name);
    EXPECT_EQ(written, QStringList({ "m1.png", "m2.png", "m3.png" }));
    EXPECT_FALSE(messages().contains(QStringLiteral("Finalizing textures writing")));
}

TEST_F(MapsExportWritingTest, TheStatusOnlyRisesAndUnmadeMapsAreNamed)
{
    LogCapture log(QStringLiteral("MapExporter"));
    ExportMapEntry constants = grey(1, "white", MapID(MapIdType::Constant, 1u));
    auto job = makeJob({ constants, grey(2, "spec", doc(0x4)), grey(3, "rough", doc(kRoughness)) }, folder.path());
    job->start();
    const MapsExportJob::Results results = job->results();
    EXPECT_EQ(results.status, 2); // the missing specular fell back; the later good map does not lower it
    const QStringList warnings = log.messages(LogSeverity::Warning);
    EXPECT_TRUE(warnings.contains(QStringLiteral("The map 'white' can't be generated for the texture set 'Body'.")));
    // A channel that fell back to a constant makes nothing either.
    EXPECT_TRUE(warnings.contains(QStringLiteral("The map 'spec' can't be generated for the texture set 'Body'.")));
    EXPECT_EQ(results.files.keys(), QStringList({ "rough" }));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("white.png"))));
    const QStringList steps = messages();
    ASSERT_EQ(steps.size(), 6);
    EXPECT_EQ(steps.mid(1),
        QStringList({ "Preparing textures writing", "Writing white texture on disk", "Writing spec texture on disk",
            "Writing rough texture on disk", "Finalizing textures writing" }));
    EXPECT_EQ(progress[1].first, 1.f / 6.f);
    EXPECT_EQ(log.debugMessages("INFO").filter(QStringLiteral("Export duration: ")).size(), 1);
}

// Run only as the child of the test below, under a file-size limit, with the export folder in the
// environment; prints the job's status.
TEST_F(MapsExportWritingTest, DISABLED_WriteUnderAFileSizeLimit)
{
    const QString target = qEnvironmentVariable("LIMNEX_EXPORT_CHILD_FOLDER");
    ASSERT_FALSE(target.isEmpty());
    auto job = makeJob({ grey(1, "rough", doc(kRoughness)) }, target);
    job->start();
    std::printf("STATUS=%d\n", job->results().status);
    std::fflush(stdout);
}

TEST_F(MapsExportWritingTest, AFullDiskFailsAndLeavesTheEarlierFile)
{
    auto first = makeJob({ grey(1, "rough", doc(kRoughness)) }, folder.path());
    first->start();
    ASSERT_EQ(first->results().status, 1);
    QFile earlier(folder.filePath(QStringLiteral("rough.png")));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray before = earlier.readAll();
    earlier.close();
    ASSERT_GT(before.size(), 64);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LIMNEX_EXPORT_CHILD_FOLDER"), folder.path());
    environment.insert(QStringLiteral("MESA_SHADER_CACHE_DISABLE"), QStringLiteral("true"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("prlimit"),
        { QStringLiteral("--fsize=64"), QCoreApplication::applicationFilePath(),
            QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=MapsExportWritingTest.DISABLED_WriteUnderAFileSizeLimit") });
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("STATUS=3"))) << output.toStdString();

    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), before);
    // Nothing half-written is left under another name either.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({ "rough.png" }));
}
