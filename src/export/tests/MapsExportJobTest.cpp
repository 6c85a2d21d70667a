// The maps export job up to its hand-off to the GL worker thread, with a render service that records what it
// is asked: early ends and their statuses and logs, the render descriptions, progress, the expected files and
// the wait for the end.

#include "export/src/MapsExportJob.h"

#include "GlWorker.h"
#include "LogCapture.h"
#include "RecordingRenderService.h"
#include "TestPrinters.h"
#include "ThrowingResult.h"
#include "data/src/DataType.h"
#include "datautils/tests/TextureSetDocument.h"
#include "export/src/ExportMaps.h"
#include "oglutils/src/QGLManager_.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qvx;
using namespace ExportTest;
using DataUtilsTest::TextureSetDocument;

namespace {

// The document's stack has the first two channels and no roughness, which gives the tests a map
// that fails for want of its input.
constexpr uint32_t kBaseColor = 0x1, kHeight = 0x2, kRoughness = 0x80;

MapID doc(uint32_t type)
{
    return MapID(MapIdType::DocumentChannel, type);
}

// Each source becomes one channel of the map, read from its red component. A map without `config`
// takes the job's parameters.
ExportMapEntry entry(
    uint64_t uid, const char* name, std::initializer_list<MapID> sources, std::optional<ExportConfig> config = {})
{
    ExportMapEntry e;
    e.map.uid = uid;
    e.map.path = name;
    for (const MapID& id : sources)
        e.map.channels.push_back(makeExportChannel(id, ChannelSource::Red));
    e.config = config;
    return e;
}

ExportConfig png()
{
    ExportConfig c;
    c.extension() = QStringLiteral("png");
    // Powers of two, so 512 x 256. The sides differ so that swapped axes show in the render
    // descriptions.
    c.resolutionLog2 = QSize(9, 8);
    return c;
}

// One progress signal as it arrived, with the thread that emitted it.
struct Progress
{
    float value;
    QString message;
    QThread* thread;
};

class MapsExportJobTest : public ::testing::Test
{
protected:
    // Progress of every job made here goes into the fixture's one vector, which is not cleared in
    // between, so a test with several jobs sees their entries together.
    std::unique_ptr<MapsExportJob> makeJob(const ExportMapsDesc& maps, const ExportConfig& parameters = png(),
        const QString& outputPath = QStringLiteral("F/mesh_ts"))
    {
        auto job = std::make_unique<MapsExportJob>(nullptr, maps, outputPath, document.stack, parameters);
        // The direct connection runs the slot on the emitting thread, which is how that thread
        // gets recorded. The vector has no lock, so a test reads the worker's entries only after
        // the job has ended.
        QObject::connect(
            job.get(), &MapsExportJob::progressChanged, job.get(),
            [this](float value, const QString& message) {
                progress.push_back({ value, message, QThread::currentThread() });
            },
            Qt::DirectConnection);
        return job;
    }

    TextureSetDocument document; // "Body": basecolor and height
    std::vector<Progress> progress;
};

} // namespace

TEST_F(MapsExportJobTest, EarlyEndsAndTheirStatuses)
{
    RecordingRenderService service;
    {
        auto job = makeJob({});
        job->start();
        EXPECT_EQ(job->results().status, 1);
        EXPECT_TRUE(job->results().files.isEmpty());
        EXPECT_TRUE(progress.empty());
    }
    {
        LogCapture log(QStringLiteral("MapExporter"));
        auto job = makeJob({ entry(11, "rough", { doc(kRoughness) }) });
        EXPECT_TRUE(job->expectedFiles().isEmpty());
        job->start();
        // The only map needs a channel the stack lacks, so nothing is left to export and the job
        // ends as an error, naming the stack first and then the missing channel.
        EXPECT_EQ(job->results().status, 3);
        EXPECT_EQ(log.errors(),
            QStringList({ "Nothing could have been exported on the Body stack:",
                "    The channel Roughness is not available in the Body stack." }));
    }
    {
        auto job = makeJob({ entry(11, "color", { doc(kBaseColor) }) });
        // A cancel that comes before start() must still count: the job ends with status 4 and asks
        // for no render.
        job->requestCancel();
        job->start();
        EXPECT_EQ(job->results().status, 4);
    }
    // Covers all three jobs, since the service was made once for the whole test.
    EXPECT_TRUE(service.record.descs.empty());
    EXPECT_TRUE(progress.empty());
}

TEST_F(MapsExportJobTest, WithoutARenderDelegateTheJobEndsWithAnErrorInsteadOfWaiting)
{
    RecordingRenderService service(false);
    LogCapture log(QStringLiteral("MapExporter"));
    auto job = makeJob({ entry(11, "color", { doc(kBaseColor) }) });
    job->start();
    // start() has to end the job itself here: no callback will come, and results() would wait for
    // an end that nothing brings.
    EXPECT_EQ(job->results().status, 3);
    ASSERT_EQ(log.errors().size(), 1);
    EXPECT_TRUE(log.errors().front().contains(QStringLiteral("Body"))) << log.errors().front().toStdString();
}

TEST_F(MapsExportJobTest, RenderDescriptionsAreSortedAndEachInputIsRenderedOnce)
{
    RecordingRenderService service;
    // Made only to get a uid that no longer leads to an object once the last reference below is
    // dropped.
    Object gone = document.context.createObject("DataLayerInstance");
    const uint64_t goneUid = gone.uid();
    gone = Object(); // deleted: its object channel renders uid 0
    const MapID objectChannel(MapID::ObjectChannel { qint64(goneUid), int32_t(kBaseColor) });
    // The maps come in the order 12, 11, 13, 14, so the sorted result cannot be mistaken for the
    // order in which they were given.
    auto job = makeJob({ entry(12, "height", { doc(kHeight) }), entry(11, "color", { doc(kBaseColor) }),
        entry(13, "again", { doc(kBaseColor) }), entry(14, "object", { objectChannel }) });
    job->start();
    ASSERT_EQ(service.record.descs.size(), 1u);
    const RenderDescList& descs = service.record.descs.front();
    // A stack's channels are rendered under the uid of its inner "stack" object, not under that of
    // document.stack.
    const uint64_t layers = document.stack.getObject("stack").uid();
    ASSERT_EQ(descs.size(), 3u); // basecolor of maps 11 and 13 once
    struct Want
    {
        uint64_t uid;
        int32_t channel;
    };
    // Ascending by uid and then by channel: uid 0 comes first, and within the stack 0x1 comes
    // before 0x2.
    const Want want[] = { { 0, int32_t(kBaseColor) }, { layers, int32_t(kBaseColor) }, { layers, int32_t(kHeight) } };
    for (std::size_t i = 0; i < descs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(descs[i].uid, want[i].uid);
        EXPECT_EQ(descs[i].channel, want[i].channel);
        EXPECT_EQ(descs[i].reserved, (std::array<int32_t, 2> { { 0, 0 } }));
        EXPECT_EQ(descs[i].resolutionLog2, (std::array<int32_t, 2> { { 9, 8 } }));
        EXPECT_EQ(descs[i].output, 0);
        // Padding mode 1, option 2, kind 2 ("Dilation + Transparent"), 16 pixels; no flags.
        EXPECT_EQ(descs[i].renderOptions.kind, 1);
        EXPECT_EQ(descs[i].renderOptions.option0, 2);
        EXPECT_EQ(descs[i].renderOptions.option1, 2);
        EXPECT_EQ(descs[i].renderOptions.option2, 16);
        EXPECT_EQ(descs[i].renderOptions.flag0, 0);
        EXPECT_EQ(descs[i].renderOptions.flag1, 0);
    }
    // The service keeps the callback without calling it, so the job has reported its first step
    // and is still waiting.
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].value, 0.f);
    EXPECT_EQ(progress[0].message, QStringLiteral("Computing textures results"));
    job->requestCancel(); // let the job end when the test calls back
}

TEST_F(MapsExportJobTest, AnObjectChannelOfAnInstanceLayerRendersMode2)
{
    RecordingRenderService service;
    // This layer is alive in the document, unlike the deleted object of the test above, so the
    // description carries its uid and output 2 in place of 0.
    Object instance = document.append(document.stack.getObject("stack"), "items", "DataLayerInstance");
    const MapID objectChannel(MapID::ObjectChannel { qint64(instance.uid()), int32_t(kBaseColor) });
    auto job = makeJob({ entry(11, "object", { objectChannel }) });
    job->start();
    ASSERT_EQ(service.record.descs.size(), 1u);
    ASSERT_EQ(service.record.descs[0].size(), 1u);
    EXPECT_EQ(service.record.descs[0][0].uid, instance.uid());
    EXPECT_EQ(service.record.descs[0][0].output, 2);
    job->requestCancel();
}

TEST_F(MapsExportJobTest, AnEmptySizeTakesTheTextureSetsOwn)
{
    RecordingRenderService service;
    document.material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(11, 10)));
    ExportConfig parameters = png();
    // Negative sides make the QSize empty, and the job then takes the 11 and 10 stored in the
    // texture set.
    parameters.resolutionLog2 = QSize(-1, -1);
    ExportConfig own = png();
    own.resolutionLog2 = QSize(3, 3); // a map's own size does not count
    auto job = makeJob({ entry(11, "color", { doc(kBaseColor) }, own) }, parameters);
    job->start();
    ASSERT_EQ(service.record.descs.size(), 1u);
    EXPECT_EQ(service.record.descs[0][0].resolutionLog2, (std::array<int32_t, 2> { { 11, 10 } })); // 2048 x 1024
    job->requestCancel();
}

TEST_F(MapsExportJobTest, ExpectedFilesPerExtension)
{
    RecordingRenderService service;
    ExportConfig exr = png();
    exr.extension() = QStringLiteral("exr");
    ExportConfig psd = png();
    psd.extension() = QStringLiteral("psd");
    // Five maps but four expected files: Rough is left out because the stack has no such channel,
    // while White is a constant and needs none. Height's own configuration wins over the job's
    // png.
    auto job = makeJob({ entry(11, "BaseColor", { doc(kBaseColor) }), entry(12, "Height", { doc(kHeight) }, exr),
        entry(13, "White", { MapID(MapIdType::Constant, 1u) }), entry(14, "Rough", { doc(kRoughness) }),
        entry(15, "Layered", { doc(kBaseColor) }, psd) });
    const QMap<QString, QString> expected { { "BaseColor", "F/mesh_ts/BaseColor.png" },
        { "Height", "F/mesh_ts/Height.exr" }, { "White", "F/mesh_ts/White.png" },
        { "Layered", "F/mesh_ts.psd" } }; // a layered export writes one file named after the output base
    EXPECT_EQ(job->expectedFiles(), expected);
}

TEST_F(MapsExportJobTest, TheCallbackHandsTheResultsToTheGlWorkerThread)
{
    RecordingRenderService service;
    // Declared before the job, so that the thread and its context outlive it.
    GlWorker worker;

    QTemporaryDir folder;
    auto job = makeJob(
        { entry(11, "color", { doc(kBaseColor) }), entry(12, "height", { doc(kHeight) }) }, png(), folder.path());
    // Connected before start(), so that no end can be missed.
    QSignalSpy ended(job.get(), &MapsExportJob::exportEnded);
    job->start();
    ASSERT_EQ(service.record.callbacks.size(), 1u);
    EXPECT_EQ(ended.count(), 0);
    // Plays the renderer's part: calls the job back on the test's thread with one
    // default-constructed result for each description, as the two lists are matched by position.
    service.record.callbacks[0](service.record.descs[0], RenderResultList(service.record.descs[0].size()));
    const MapsExportJob::Results results = job->results(); // waits for the worker's end
    EXPECT_NE(results.status, 0);
    EXPECT_EQ(ended.count(), 1);
    ASSERT_EQ(progress.size(), 5u); // rendering, preparing, two maps, finalizing
    EXPECT_EQ(progress[0].thread, QThread::currentThread());
    EXPECT_EQ(progress[1].message, QStringLiteral("Preparing textures writing"));
    // The value is steps done over steps in all: one done, out of two maps plus three.
    EXPECT_EQ(progress[1].value, 1.f / 5.f); // two maps: five steps
    // Shows the hand-off: the entry before came from the test's thread, this one from the
    // worker's.
    EXPECT_EQ(progress[1].thread, &worker.thread);
}

// The end, waited for at most a minute: a job that never ends fails the test instead of hanging it.
bool endsWithin(QSignalSpy& ended)
{
    // The list is looked at first because wait() waits for a further signal. An end that arrived
    // before this call would otherwise cost the full minute and then count as missing.
    return !ended.isEmpty() || ended.wait(60000);
}

// Reading a rendered input fails as an allocation would, inside the channel resolution on the worker thread:
// the job ends once with an error and the reason in the log, and the wait returns.
TEST_F(MapsExportJobTest, AStepThatThrowsOnTheWorkerEndsTheJobWithAnError)
{
    RecordingRenderService service;
    GlWorker worker;
    LogCapture log(QStringLiteral("MapExporter"));
    QTemporaryDir folder;
    auto job = makeJob({ entry(11, "color", { doc(kBaseColor) }) }, png(), folder.path());
    QSignalSpy ended(job.get(), &MapsExportJob::exportEnded);
    job->start();
    ASSERT_EQ(service.record.callbacks.size(), 1u);
    RenderResultList throwing;
    throwing.push_back(RenderResultPtr::create(std::make_unique<ExportTest::ThrowingResult>()));
    service.record.callbacks[0](service.record.descs[0], throwing);
    ASSERT_TRUE(endsWithin(ended));
    // Asked for only after the bounded wait, because results() itself blocks until the job ends.
    const MapsExportJob::Results results = job->results();
    EXPECT_EQ(results.status, 3);
    EXPECT_TRUE(results.files.isEmpty());
    // The map that failed is reported under its name, while the list of written files stays empty.
    EXPECT_EQ(results.notWritten.keys(), QStringList({ "color" }));
    EXPECT_EQ(log.errors(), QStringList({ "The maps of the Body stack cannot be written: std::bad_alloc" }));
    // Runs what is still queued for this thread, so that a second end coming from there would be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(MapsExportJobTest, WithoutAGlWorkerTheCallbackEndsTheJob)
{
    RecordingRenderService service;
    LogCapture log(QStringLiteral("MapExporter"));
    auto job = makeJob({ entry(11, "color", { doc(kBaseColor) }) });
    job->start();
    ASSERT_EQ(service.record.callbacks.size(), 1u);
    // No worker thread was made in this test, so the results cannot be handed on. The callback has
    // to end the job itself, or results() below would not return.
    service.record.callbacks[0](service.record.descs[0], RenderResultList(1));
    EXPECT_EQ(job->results().status, 3);
    EXPECT_EQ(log.errors().size(), 1);
}

TEST_F(MapsExportJobTest, ResultsAreARegisteredMetaType)
{
    auto job = makeJob({});
    // Looked up by text before qMetaTypeId is called, since that call can register the type
    // itself.
    EXPECT_NE(QMetaType::type("MapsExportJob::Results"), 0);
    EXPECT_TRUE(QMetaType::isRegistered(qMetaTypeId<MapsExportJob::Results>()));
}
