// The stacks export job end to end on a real GL worker thread: a render service whose delegate hands back
// uniform GL textures for every input asked, the maps combined, packed and written, and the files read back
// with ImageMagick and PIL. Also the plan's names, failing folders, cancel and the preset steps.

#include "export/src/StacksExportJob.h"

#include "ExportWorkerFixture.h"
#include "FakeShaderFetcher.h"
#include "LogCapture.h"
#include "archive/src/ArchiveSchemes.h"
#include "archive/src/FileSystemArchive.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/tests/DocumentFixture.h"
#include "export/src/ExportConstants.h"
#include "export/src/ExportMaps.h"
#include "export/src/ExporterConfiguration.h"
#include "export/src/MapExporter.h"
#include "export/src/MapsExportJob.h"
#include "export/src/PresetLookup.h"
#include "export/src/VirtualExportPreset.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "renderservice/src/RenderService.h"
#include "renderservice/tests/FakeEngineResult.h"
#include "resourceexportpreset/src/DataExportPreset.h"
#include "resourceexportpreset/src/ResourceExportPreset.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/TextureCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qvx;
using namespace ExportTest;

namespace {

// Packs roughness, metallic and white into one RGB map named after nothing of the texture set, so the second
// texture set clashes on it; and the base colour under the texture set's name.
class PackingPreset : public VirtualExportPreset
{
public:
    PackingPreset()
        : VirtualExportPreset(QUrl(QStringLiteral("export-preset-generator://test-packing")), "packing")
    {
    }
    void createMaps(PresetOutputMaps& maps, const Object& stack, const ExportConfig&) override
    {
        maps.clear();
        ExportData::DataExportMap packed;
        packed.uid = 21;
        packed.path = "Packed";
        packed.channels.push_back(
            makeExportChannel(MapID(MapIdType::DocumentChannel, unsigned(kRoughness)), ChannelSource::Luminance));
        packed.channels.push_back(
            makeExportChannel(MapID(MapIdType::DocumentChannel, unsigned(kMetallic)), ChannelSource::Luminance));
        packed.channels.push_back(makeExportChannel(MapID(MapIdType::Constant, 1u), ChannelSource::Luminance));
        maps.append({ packed, std::nullopt });
        ExportData::DataExportMap color
            = makeExportMap(MapID(MapIdType::DocumentChannel, unsigned(kBaseColor)), "$textureSet_color", false, stack);
        color.uid = 22;
        maps.append({ color, std::nullopt });
    }
    bool afterExport(const QString&, const QList<Object>&, MemorySettings&) override
    {
        if (throwAfter)
            throw std::runtime_error("broken hook");
        return true;
    }
    static inline bool throwAfter = false;
};

// One RGBA map whose alpha is not opaque: the base colour's red, green and blue, the roughness as alpha.
class RgbaPreset : public VirtualExportPreset
{
public:
    RgbaPreset()
        : VirtualExportPreset(QUrl(QStringLiteral("export-preset-generator://test-rgba")), "rgba")
    {
    }
    void createMaps(PresetOutputMaps& maps, const Object&, const ExportConfig&) override
    {
        maps.clear();
        ExportData::DataExportMap rgba;
        rgba.uid = 31;
        rgba.path = "$textureSet_rgba";
        const MapID color(MapIdType::DocumentChannel, unsigned(kBaseColor));
        for (const ChannelSource::Value source : { ChannelSource::Red, ChannelSource::Green, ChannelSource::Blue })
            rgba.channels.push_back(makeExportChannel(color, source));
        rgba.channels.push_back(
            makeExportChannel(MapID(MapIdType::DocumentChannel, unsigned(kRoughness)), ChannelSource::Luminance));
        maps.append({ rgba, std::nullopt });
    }
};

// A shader fetcher whose definitions cannot be read: the shader-instances step of the export throws.
class FailingShaderFetcher : public FakeShaderFetcher
{
public:
    QVariant definitions() const override { throw std::bad_alloc(); }
};

QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(20000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAll()).trimmed();
}

// "min max" of every channel of an RGB file, with numpy: 8-bit files through PIL, 16-bit ones from
// ImageMagick's raw 16-bit dump (PIL reduces 48-bit PNGs to 8 bits).
QString channelRange(const QString& file, int depth)
{
    return run(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import sys, subprocess, numpy as np\n"
                "from PIL import Image\n"
                "if sys.argv[2] == '16':\n"
                "    raw = subprocess.run(['convert', sys.argv[1], '-endian', 'MSB', '-depth', '16', 'rgb:-'],"
                " capture_output=True, check=True).stdout\n"
                "    a = np.frombuffer(raw, dtype='>u2').reshape(-1, 3)\n"
                "else:\n"
                "    a = np.asarray(Image.open(sys.argv[1]).convert('RGB')).reshape(-1, 3)\n"
                "print(' '.join('%d %d' % (a[:, c].min(), a[:, c].max()) for c in range(3)))"),
            file, QString::number(depth) });
}

class StacksExportJobTest : public ExportWorkerTest
{
protected:
    void SetUp() override
    {
        ExportWorkerTest::SetUp();
        static bool registered = [] {
            MapExporter::instance()->registerVirtualPreset(std::make_unique<PackingPreset>());
            MapExporter::instance()->registerVirtualPreset(std::make_unique<RgbaPreset>());
            return true;
        }();
        (void)registered;
        PackingPreset::throwAfter = false;
        config.setExportPath(folder.path());
        config.setPresetUrl(QUrl(QStringLiteral("export-preset-generator://test-packing")));
        config.setFileFormat(QStringLiteral("png"));
        config.setBitDepth(1);
        config.setPadding(0);
        config.setDithering(0);
    }

    StacksExportJob::Results exportAll(QMap<Object, ExportedMaps>* announced = nullptr)
    {
        return exportStacks(project.stacks, announced);
    }
    // Waits at most a minute for the end: a job that never ends fails the test instead of hanging it.
    StacksExportJob::Results exportStacks(const QList<Object>& stacks, QMap<Object, ExportedMaps>* announced = nullptr)
    {
        ExportPathResolver resolver(QVariant(), QUrl(), {});
        StacksExportJob job(&config, host, &resolver, stacks);
        QObject::connect(
            &job, &StacksExportJob::exportAboutToStart, &job, [announced](const QMap<Object, ExportedMaps>& maps) {
                if (announced)
                    *announced = maps;
            });
        QSignalSpy ended(&job, &StacksExportJob::exportEnded);
        job.start();
        if (ended.isEmpty() && !ended.wait(60000)) {
            ADD_FAILURE() << "the export did not end";
            job.requestCancel();
            return {};
        }
        EXPECT_EQ(ended.size(), 1);
        return job.results();
    }

    // The stored preset "packing.tlexp" of the test data folder, read the way the application reads a shelf's
    // presets: a resource context over the folder, the file made a preset resource of the resources manager.
    // It holds the same maps as PackingPreset (without its hooks).
    Owner<ResourceExportPreset> openStoredPackingPreset()
    {
        ExportData::registerExportDataClasses();
        dataFolder = std::make_unique<FileSystemArchive>(
            QUrl::fromLocalFile(QStringLiteral(LIMNEX_TEST_DATA_DIR)), AbstractArchive::ReadOnly);
        EXPECT_TRUE(dataFolder->mount());
        ResourceContext* shelf = registry.createContext(QStringLiteral("testdata"), dataFolder.get());
        return ResourceExportPreset::create(
            QStringLiteral("packing.tlexp"), QUrl(QStringLiteral("/packing.tlexp")), shelf, QByteArray());
    }

    std::unique_ptr<FileSystemArchive> dataFolder; // outlives the registry's context over it
    ResourcesManager_ registry; // the application's one: nothing made another before
    std::unique_ptr<AbstractArchive> fileScheme { createFileScheme() };
    ExporterConfiguration config { nullptr };
    ExportHost host;
};

} // namespace

TEST(StackExportPlanNames, NamesStayInsideTheExportFolder)
{
    const struct
    {
        const char* given;
        const char* safe;
    } rows[] = {
        { "BaseColor", "BaseColor" },
        { "a:b*c??d", "a_b_c_d" },
        { "../../etc/passwd", "etc/passwd" },
        { "/abs/name", "abs/name" },
        { "sub\\..\\..\\x", "sub/x" },
        { "maps//./rough", "maps/rough" },
        { "sub/folder/Map", "sub/folder/Map" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(safePlanName(QString::fromUtf8(row.given)), QString::fromUtf8(row.safe)) << row.given;
}

TEST_F(StacksExportJobTest, ClashingNamesAreRenamedAndAnnounced)
{
    LogCapture log(QStringLiteral("StacksExporter"));
    ExportPathResolver resolver(QVariant(), QUrl(), {});
    StacksExportJob job(&config, host, &resolver, project.stacks);
    const QMap<Object, ExportedMaps> expected = job.expectedExports();
    ASSERT_EQ(expected.size(), 2);
    const ExportedMaps arm = expected.value(project.stacks[1]);
    ASSERT_EQ(arm.size(), 2);
    EXPECT_EQ(arm[0].pattern(), QStringLiteral("Packed"));
    EXPECT_EQ(arm[0].path(), folder.filePath(QStringLiteral("Packed_0.png")));
    EXPECT_EQ(arm[1].path(), folder.filePath(QStringLiteral("Arm_color.png")));
    EXPECT_EQ(log.messages(LogSeverity::Warning),
        QStringList({ "A map with the name 'Packed' has already been exported. This map for the texture set 'Arm' "
                      "will be renamed 'Packed_0'." }));
}

TEST_F(StacksExportJobTest, WritesEveryFormatWithPackingPaddingAndDithering)
{
    const struct
    {
        const char* format;
        uint32_t depth;
        uint32_t padding;
        uint32_t dithering;
        const char* identify; // of Packed
        const char* range; // of Packed, per channel
    } rows[] = {
        { "png", 1, 0, 0, "256 256 8 srgb", "64 64 191 191 255 255" },
        { "png", 1, 4, 1, "256 256 8 srgb", "64 64 191 191 255 255" },
        { "tga", 1, 0, 0, "256 256 8 srgb", "64 64 191 191 255 255" },
        { "png", 2, 0, 0, "256 256 16 srgb", "16384 16384 49151 49151 65535 65535" },
    };
    ASSERT_EQ(ResourcesManager_::instance(), &registry);
    const Owner<ResourceExportPreset> stored = openStoredPackingPreset();
    ASSERT_TRUE(stored);
    const QUrl storedUrl(QStringLiteral("resource://testdata/packing.tlexp"));
    ASSERT_EQ(findExportPreset(storedUrl), stored.get());
    config.setPresetUrl(storedUrl);
    QString firstPng;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format + std::to_string(row.depth));
        config.setFileFormat(QString::fromLatin1(row.format));
        config.setBitDepth(row.depth);
        config.setPadding(row.padding);
        config.setDithering(row.dithering);
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        QMap<Object, ExportedMaps> announced;
        LogCapture log(QStringLiteral("MapExporter"));
        const StacksExportJob::Results results = exportAll(&announced);
        EXPECT_EQ(results.status, 1) << log.messages(LogSeverity::Warning).join('\n').toStdString()
                                     << log.errors().join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral(".lock"))));
        EXPECT_EQ(results.maps, announced); // every announced file was written there
        const QString packed = folder.filePath(QStringLiteral("Packed_0.") + row.format);
        ASSERT_TRUE(QFileInfo::exists(packed));
        EXPECT_EQ(run(QStringLiteral("identify"),
                      { QStringLiteral("-format"), QStringLiteral("%w %h %z %[colorspace]"), packed })
                      .toLower(),
            QString::fromLatin1(row.identify));
        if (QLatin1String(row.format) != QLatin1String("tga")) {
            EXPECT_EQ(channelRange(packed, row.depth == 2 ? 16 : 8).toStdString(), row.range);
        }
        if (row.depth == 1 && row.dithering == 0) {
            // The 8-bit maps of one export in two formats carry the same pixels.
            if (firstPng.isEmpty()) {
                firstPng = QDir::temp().filePath(
                    QStringLiteral("limnex_packed_%1.png").arg(qint64(QCoreApplication::applicationPid())));
                QFile::remove(firstPng);
                QFile::copy(packed, firstPng);
            } else {
                int code = -1;
                const QString ae = run(QStringLiteral("compare"),
                    { QStringLiteral("-metric"), QStringLiteral("AE"), firstPng, packed, QStringLiteral("null:") },
                    &code);
                EXPECT_EQ(ae, QStringLiteral("0"));
            }
        }
    }
    EXPECT_TRUE(delegate->lockSeen.load());
    QFile::remove(firstPng);
}

TEST_F(StacksExportJobTest, TheShaderInstancesFileNamesTheWrittenFilesOnlyWhenAsked)
{
    FakeShaderFetcher fetcher(QVariantMap { { "format", QVariantMap { { "version", "1.0" } } },
        { "texturesets",
            QVariantMap { { "Body", QVariantMap { { "shader", "main" } } },
                { "Arm", QVariantMap { { "shader", "main" } } } } } });
    host.shaderFetcher = &fetcher;
    K7AppState::instance()->setDocument(project.document);
    project.stacks[0].setPrimitive("label", Primitive(std::string("Paint")));
    project.stacks[1].setPrimitive("label", Primitive(std::string("Coat")));
    const QString file = folder.filePath(QStringLiteral("Untitled.json"));

    config.setExportShaderParams(false);
    EXPECT_EQ(exportAll().status, 1);
    EXPECT_FALSE(QFileInfo::exists(file));

    config.setExportShaderParams(true);
    const StacksExportJob::Results results = exportAll();
    K7AppState::instance()->setDocument(Object());
    EXPECT_EQ(results.status, 1);
    ASSERT_TRUE(QFileInfo::exists(file));
    const struct
    {
        const char* textureSet;
        const char* label;
        const char* packed;
    } rows[] = { { "Body", "Paint", "Packed.png" }, { "Arm", "Coat", "Packed_0.png" } };
    for (int i = 0; i < 2; ++i) {
        // Packed holds roughness first; the colour map's name comes from the texture set's pattern.
        const ExportedMaps written = results.maps.value(project.stacks[i]);
        ASSERT_EQ(written.size(), 2);
        EXPECT_EQ(written[0].path(), folder.filePath(QString::fromLatin1(rows[i].packed)));
        ASSERT_TRUE(QFileInfo::exists(written[1].path())) << written[1].path().toStdString();
        const QString color = QDir(folder.path()).relativeFilePath(written[1].path());
        EXPECT_TRUE(color.endsWith(QStringLiteral(".png"))) << color.toStdString();
        EXPECT_EQ(run(QStringLiteral("jq"),
                      { QStringLiteral("-c"),
                          QStringLiteral(".texturesets.%1").arg(QString::fromLatin1(rows[i].textureSet)), file }),
            QStringLiteral(R"({"%1":{"Base Color":"%2","Roughness":"%3"}})")
                .arg(QString::fromLatin1(rows[i].label), color, QString::fromLatin1(rows[i].packed)));
    }
    EXPECT_EQ(run(QStringLiteral("jq"), { QStringLiteral("-c"), QStringLiteral(".format"), file }),
        QStringLiteral(R"({"version":"1.0"})"));
}

TEST_F(StacksExportJobTest, TheDocumentChannelPresetWritesOneFilePerChannel)
{
    config.setPresetUrl(ExporterConfiguration::defaultPresetUrl());
    config.setFileFormat(QStringLiteral("exr"));
    config.setBitDepth(3);
    const StacksExportJob::Results results = exportAll();
    EXPECT_GE(results.status, 1);
    EXPECT_LE(results.status, 2); // the normal map from height may lack the mesh maps
    for (const char* name : { "Body_Base_Color.exr", "Arm_Roughness.exr", "Arm_Metallic.exr", "Body_Height.exr" })
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QString::fromLatin1(name)))) << name;
    // ImageMagick here has no EXR reader: the OpenEXR tools read the header.
    const QString header = run(QStringLiteral("exrheader"), { folder.filePath(QStringLiteral("Body_Height.exr")) });
    EXPECT_TRUE(header.contains(QStringLiteral("(0 0) - (255 255)"))) << header.toStdString();
}

TEST_F(StacksExportJobTest, AnUnwritableFolderEndsWithAnErrorAndNoLock)
{
    QFile blocker(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    config.setExportPath(folder.filePath(QStringLiteral("file/below")));
    LogCapture log(QStringLiteral("MapExporter"));
    const StacksExportJob::Results results = exportAll();
    EXPECT_EQ(results.status, 3);
    EXPECT_FALSE(
        log.errors().filter(QRegularExpression(QStringLiteral("^Could not save .*Packed.png map: "))).isEmpty())
        << log.errors().join('\n').toStdString();
    EXPECT_FALSE(log.messages(LogSeverity::Warning)
                     .filter(QStringLiteral("An error occurred while finalizing the export"))
                     .isEmpty());
    for (const ExportedMaps& maps : results.maps)
        for (const ExportedMap& map : maps)
            EXPECT_TRUE(map.path().isEmpty());
}

TEST_F(StacksExportJobTest, ACancelBeforeTheRunWritesNothing)
{
    LogCapture log(QStringLiteral("StacksExporter"));
    ExportPathResolver resolver(QVariant(), QUrl(), {});
    StacksExportJob job(&config, host, &resolver, project.stacks);
    job.requestCancel();
    job.start();
    EXPECT_EQ(job.results().status, 4);
    EXPECT_EQ(delegate->renders.load(), 0);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(log.messages(LogSeverity::Info).contains(QStringLiteral("Map export ended")));
}

TEST_F(StacksExportJobTest, ProgressNamesTheTextureSetsAndAThrowingHookIsAnError)
{
    PackingPreset::throwAfter = true;
    LogCapture log(QStringLiteral("StacksExporter"));
    ExportPathResolver resolver(QVariant(), QUrl(), {});
    StacksExportJob job(&config, host, &resolver, project.stacks);
    std::vector<std::pair<float, QStringList>> progress;
    QObject::connect(
        &job, &StacksExportJob::progressChanged, &job, [&progress](float value, const QStringList& messages) {
            progress.push_back({ value, messages });
        });
    job.start();
    EXPECT_EQ(job.results().status, 3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.errors().isEmpty());
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front().second, QStringList({ "Preparing export..." }));
    bool arm = false;
    for (const auto& [value, messages] : progress) {
        EXPECT_GE(value, 0.f);
        EXPECT_LE(value, 1.f);
        arm = arm || messages.front() == QStringLiteral("Exporting texture set <b>Arm</b>...");
    }
    EXPECT_TRUE(arm);
    EXPECT_NE(std::find_if(progress.begin(), progress.end(),
                  [](const auto& p) { return p.second == QStringList({ "Finalizing export..." }); }),
        progress.end());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Packed.png")))); // the written files stay
}

TEST_F(StacksExportJobTest, AnUncheckedTextureSetIsLeftOutButCounted)
{
    config.setTextureSetEnabled(QStringLiteral("Arm"), false);
    ExportPathResolver resolver(QVariant(), QUrl(), {});
    StacksExportJob job(&config, host, &resolver, project.stacks);
    float highest = 0.f;
    QObject::connect(&job, &StacksExportJob::progressChanged, &job,
        [&highest](float value, const QStringList&) { highest = std::max(highest, value); });
    job.start();
    const StacksExportJob::Results results = job.results();
    QCoreApplication::processEvents();
    EXPECT_EQ(results.status, 1);
    EXPECT_EQ(results.maps.keys(), QList<Object>({ project.stacks[0] }));
    EXPECT_LE(highest, 0.5f); // two stacks given, one exported
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Packed.png"))));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Packed_0.png"))));
}

TEST_F(StacksExportJobTest, ALayeredExportIsNamedAfterTheMeshAndTheTextureSet)
{
    config.setFileFormat(QStringLiteral("psd"));
    ExportPathResolver resolver(QVariant(), QUrl(), {});
    StacksExportJob job(&config, host, &resolver, project.stacks);
    const QMap<Object, ExportedMaps> expected = job.expectedExports();
    ASSERT_EQ(expected.size(), 2);
    for (const ExportedMap& map : expected.value(project.stacks[1]))
        EXPECT_EQ(map.path(), folder.filePath(QStringLiteral("mesh_Arm.psd")));
}

TEST_F(StacksExportJobTest, DitheringSpreadsAHeightOverTheNearestEightBitValues)
{
    config.setPresetUrl(ExporterConfiguration::defaultPresetUrl());
    QList<int> plain;
    for (const uint32_t dithering : { 0u, 1u }) {
        SCOPED_TRACE(dithering);
        config.setDithering(dithering);
        exportAll();
        const QString values = run(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import sys, numpy as np\n"
                               "from PIL import Image\n"
                               "a = np.asarray(Image.open(sys.argv[1]))\n"
                               "print(a.ndim, ' '.join(str(v) for v in np.unique(a)))"),
                folder.filePath(QStringLiteral("Body_Height.png")) });
        QList<int> found;
        const QStringList fields = values.split(QLatin1Char(' '));
        ASSERT_EQ(fields.value(0), QStringLiteral("2")) << values.toStdString(); // one grey channel
        for (int i = 1; i < fields.size(); ++i)
            found.append(fields[i].toInt());
        if (dithering == 0) {
            ASSERT_EQ(found.size(), 1) << values.toStdString(); // a uniform height stays uniform
            plain = found;
        } else {
            // The rounding error is spread over neighbours: several values, none far from the plain one.
            EXPECT_GE(found.size(), 2) << values.toStdString();
            for (int v : found)
                EXPECT_LE(std::abs(v - plain.front()), 1) << values.toStdString();
        }
    }
}

// A step of the worker thread that throws (the shader-instances file asks a fetcher that fails to allocate)
// ends the export once with an error and the reason in the log; the maps written before stay.
TEST_F(StacksExportJobTest, AStepThatThrowsOnTheWorkerEndsTheExportWithAnError)
{
    FailingShaderFetcher fetcher;
    host.shaderFetcher = &fetcher;
    config.setExportShaderParams(true);
    LogCapture log(QStringLiteral("StacksExporter"));
    const StacksExportJob::Results results = exportAll();
    EXPECT_EQ(results.status, 3);
    ASSERT_EQ(log.errors().size(), 1) << log.errors().join('\n').toStdString();
    EXPECT_TRUE(log.errors().front().startsWith(QStringLiteral("The export failed: ")))
        << log.errors().front().toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Packed.png"))));
    EXPECT_EQ(results.maps.value(project.stacks[0]).value(0).path(), folder.filePath(QStringLiteral("Packed.png")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral(".lock"))));
}

// An input whose texture cannot be had (an allocation failure while the maps job resolves its channels) ends
// that texture set's maps job with an error; the export goes on with the next texture set and ends.
TEST_F(StacksExportJobTest, AChannelResolutionThatThrowsEndsTheTextureSetsJobWithAnError)
{
    delegate->throwingChannel = kRoughness;
    LogCapture log(QStringLiteral("MapExporter"));
    const StacksExportJob::Results results = exportAll();
    EXPECT_EQ(results.status, 3);
    EXPECT_EQ(delegate->renders.load(), 2); // the second texture set was exported after the first failed
    const QStringList errors = log.errors();
    EXPECT_EQ(errors,
        QStringList({ "The maps of the Body stack cannot be written: std::bad_alloc",
            "The maps of the Arm stack cannot be written: std::bad_alloc" }));
    // Packed, first of each texture set, reads the roughness: nothing was written.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    for (const ExportedMaps& maps : results.maps)
        for (const ExportedMap& map : maps)
            EXPECT_TRUE(map.path().isEmpty()) << map.path().toStdString();
}

// One map refused by the writer (its name leads out of the folder) and one written: the maps job ends with an
// error that names the missing file; the written one is listed and stays.
TEST_F(StacksExportJobTest, AMapsJobWithAMapNotWrittenEndsWithAnError)
{
    LogCapture log(QStringLiteral("MapExporter"));
    ExportConfig png;
    png.extension() = QStringLiteral("png");
    ExportMapsDesc maps;
    for (const char* name : { "color", "../escape" }) {
        ExportData::DataExportMap map
            = makeExportMap(MapID(MapIdType::DocumentChannel, unsigned(kBaseColor)), name, false, project.stack);
        maps.append({ map, std::nullopt });
    }
    MapsExportJob job(nullptr, maps, folder.path(), project.stack, png);
    QSignalSpy ended(&job, &MapsExportJob::exportEnded);
    job.start();
    ASSERT_TRUE(!ended.isEmpty() || ended.wait(60000));
    const MapsExportJob::Results results = job.results();
    EXPECT_EQ(results.status, 3);
    const QString color = folder.filePath(QStringLiteral("color.png"));
    EXPECT_EQ(results.files, (QMap<QString, QString> { { "color", color } }));
    EXPECT_TRUE(QFileInfo::exists(color));
    const QString escape = folder.path() + QStringLiteral("/../escape.png");
    EXPECT_EQ(results.notWritten, (QMap<QString, QString> { { "../escape", escape } }));
    EXPECT_FALSE(QFileInfo::exists(escape));
    EXPECT_EQ(log.errors().filter(QStringLiteral("could not be written")),
        QStringList({ QStringLiteral("These maps of the texture set 'Body' could not be written: %1").arg(escape) }));
}

// A map whose file cannot be written (a folder stands where it goes) makes the export an error that names
// the file; the other maps are written and listed, and the exporter service reports the same status.
TEST_F(StacksExportJobTest, APartialExportIsAnErrorThatNamesTheMissingFiles)
{
    const QString blocked = folder.filePath(QStringLiteral("Packed_0.png"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    LogCapture log(QStringLiteral("MapExporter"));
    const StacksExportJob::Results results = exportAll();
    EXPECT_EQ(results.status, 3);
    const QStringList missing = log.errors().filter(QStringLiteral("could not be written"));
    ASSERT_EQ(missing.size(), 1) << log.errors().join('\n').toStdString();
    EXPECT_EQ(
        missing.front(), QStringLiteral("These maps of the texture set 'Arm' could not be written: %1").arg(blocked));
    const ExportedMaps arm = results.maps.value(project.stacks[1]);
    ASSERT_EQ(arm.size(), 2);
    EXPECT_TRUE(arm[0].path().isEmpty());
    EXPECT_EQ(arm[1].path(), folder.filePath(QStringLiteral("Arm_color.png")));
    EXPECT_TRUE(QFileInfo::exists(arm[1].path()));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Packed.png"))));

    FakeShaderFetcher fetcher;
    int status = 0;
    const MapExporter::ExportOptions options { folder.path(), QStringLiteral("export-preset-generator://test-packing"),
        false };
    ExportConfig png;
    png.fileFormat = QStringLiteral("png");
    const QMap<Object, ExportedMaps> written
        = MapExporter::instance()->exportDocumentMaps(options, png, project.stacks, &status);
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(written.value(project.stacks[1]).value(0).path().isEmpty());
}

// A texture set made the way a new project makes it (its normal-map bitmap holds no URL) with base colour and
// roughness only: the default preset asks for no normal map, and the export writes exactly those two files.
TEST_F(StacksExportJobTest, ATextureSetWithoutAMeshMapExportsItsChannelsOnly)
{
    DataUtilsTest::PaintDocument made;
    Object material = createMaterial(made.context, 1, "Body", QSize(8, 8));
    made.document.appendObject("materials", material);
    Object stack = material.getObjectAt("stacks", 0);
    stack.clearArray("channels");
    for (const int type : { kBaseColor, kRoughness })
        stack.appendObject("channels", createChannel(stack, type));
    config.setPresetUrl(ExporterConfiguration::defaultPresetUrl());
    LogCapture log(QStringLiteral("MapExporter"));
    const StacksExportJob::Results results = exportStacks({ stack });
    EXPECT_EQ(results.status, 1) << log.messages(LogSeverity::Warning).join('\n').toStdString();
    EXPECT_TRUE(log.messages(LogSeverity::Warning).isEmpty())
        << log.messages(LogSeverity::Warning).join('\n').toStdString();
    const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(files, QStringList({ "Body_Base_Color.png", "Body_Roughness.png" }));
    const ExportedMaps maps = results.maps.value(stack);
    ASSERT_EQ(maps.size(), 2);
    for (const ExportedMap& map : maps)
        EXPECT_TRUE(QFileInfo::exists(map.path())) << map.path().toStdString();
}

// JPEG stores no alpha: an RGBA map with a translucent alpha comes out as an 8-bit RGB JPEG of the colours the
// same map has in a PNG (which keeps the alpha), never CMYK.
TEST_F(StacksExportJobTest, AnRgbaMapToJpegIsAnRgbJpegOfTheSameColours)
{
    config.setPresetUrl(QUrl(QStringLiteral("export-preset-generator://test-rgba")));
    EXPECT_EQ(exportStacks({ project.stacks[0] }).status, 1);
    const QString png = folder.filePath(QStringLiteral("Body_rgba.png"));
    EXPECT_EQ(run(QStringLiteral("identify"), { QStringLiteral("-format"), QStringLiteral("%[channels]"), png }),
        QStringLiteral("srgba"));
    config.setFileFormat(QStringLiteral("jpg"));
    EXPECT_EQ(exportStacks({ project.stacks[0] }).status, 1);
    const QString file = folder.filePath(QStringLiteral("Body_rgba.jpg"));
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString verbose = run(QStringLiteral("identify"), { QStringLiteral("-verbose"), file });
    EXPECT_TRUE(verbose.contains(QRegularExpression(QStringLiteral("\\n\\s*Colorspace: sRGB\\n"))))
        << verbose.toStdString();
    const QString depths
        = verbose.section(QStringLiteral("Channel depth:"), 1).section(QStringLiteral("Channel"), 0, 0);
    EXPECT_EQ(depths.count(QStringLiteral("-bit")), 3) << depths.toStdString(); // red, green, blue
    EXPECT_FALSE(verbose.contains(QStringLiteral("Alpha:")));
    EXPECT_EQ(run(QStringLiteral("identify"), { QStringLiteral("-format"), QStringLiteral("%z %[channels]"), file }),
        QStringLiteral("8 srgb"));
    // Every pixel within JPEG's rounding of the PNG's red, green and blue.
    const QString worst = run(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, numpy as np\n"
                           "from PIL import Image\n"
                           "a = np.asarray(Image.open(sys.argv[1]).convert('RGBA'), dtype=int)[:, :, :3]\n"
                           "b = np.asarray(Image.open(sys.argv[2]), dtype=int)\n"
                           "print(b.shape[2], np.abs(a - b).max())"),
            png, file });
    EXPECT_EQ(worst.section(QLatin1Char(' '), 0, 0), QStringLiteral("3")) << worst.toStdString();
    EXPECT_LE(worst.section(QLatin1Char(' '), 1, 1).toInt(), 2) << worst.toStdString();
}
