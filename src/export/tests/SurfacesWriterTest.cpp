/*
 * Exercises SurfacesWriter from the outside: a test builds surfaces with pattern() or noise(),
 * hands them to write(), calls finish(), then checks the files on disk, the map from name to path
 * and the captured errors. Ordinary formats are expected on disk as soon as write() returns, while
 * maps in the exact format "psd" wait for finish(), which puts them into one layered document
 * beside the export folder. For those, a substitute document notes its calls in a Recording that
 * the fixture keeps. Separate programs read ordinary images back, so the checks do not depend on
 * the project's own readers.
 */
#include "export/src/SurfacesWriter.h"

#include "LogCapture.h"
#include "TestPrinters.h"
#include "archive/src/ArchiveSchemes.h"
#include "export/src/LayeredDocument.h"
#include "image/src/Surface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

using namespace Qvx;

namespace {

// Set for the child process of the file-size test: its presence selects the child's branch, and
// its value is the folder the child writes into.
const char kFsizeChildVariable[] = "LIMNEX_EXPORT_FSIZE_CHILD";

// Pixel (x, y) of a colour surface is (16x, 16y, 128, 255 - x) in the format's own range.
Image::Surface pattern(Image::PixelFormat format, int width = 4, int height = 3)
{
    Image::Surface surface = Image::Surface::allocate(Image::SurfaceDescriptor(width, height, format));
    const int channels = Image::channelCount(format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Fractions of full scale let one formula serve all depths: at x = 1 red is 16/255,
            // stored as 16 in 8 bits, 4112 in 16 bits and about 0.0627 as a float. Widths and
            // heights up to 16 keep the fractions between 0 and 1; beyond that the integer
            // conversions would overflow.
            const double values[4] = { 16.0 * x / 255.0, 16.0 * y / 255.0, 128.0 / 255.0, (255.0 - x) / 255.0 };
            for (int c = 0; c < channels; ++c) {
                // A single-channel surface takes the red ramp alone, so its pixel at (1, 2) is 16
                // and does not depend on y.
                const double v = channels == 1 ? values[0] : values[c];
                uint8_t* at = surface.row(y) + (x * channels + c) * (Image::channelBitDepth(format) / 8);
                switch (Image::channelBitDepth(format)) {
                case 8:
                    *at = uint8_t(v * 255.0 + 0.5);
                    break;
                case 16: {
                    // The row is addressed in bytes, so wider samples are copied in with memcpy,
                    // which needs no alignment and keeps the machine's byte order.
                    const uint16_t word = uint16_t(v * 65535.0 + 0.5);
                    std::memcpy(at, &word, 2);
                    break;
                }
                // Any depth other than 8 or 16 is treated as a 32-bit float.
                default: {
                    const float f = float(v);
                    std::memcpy(at, &f, 4);
                }
                }
            }
        }
    }
    return surface;
}

Image::Surface noise(int side)
{
    Image::Surface surface = Image::Surface::allocate(Image::SurfaceDescriptor(side, side, Image::RGBA8));
    // The fixed seed gives the same bytes on each run. Random bytes hardly compress, so a side of
    // 128, which is 65536 bytes of pixels, stays far above the 4096-byte limit even as a PNG.
    std::mt19937 random(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side * 4; ++x)
            surface.row(y)[x] = uint8_t(random());
    return surface;
}

ExportConfig format(const QString& fileFormat)
{
    ExportConfig config;
    config.fileFormat = fileFormat;
    return config;
}

QString identify(const QString& path)
{
    // Returns one line such as "4 3 8 srgba". If the program cannot be started the result is
    // empty, and the caller's comparison fails.
    QProcess process;
    process.start(
        QStringLiteral("identify"), { QStringLiteral("-format"), QStringLiteral("%w %h %z %[channels]"), path });
    process.waitForFinished(30000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QJsonObject readWithPil(const QString& path, int x, int y)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_image.py"), path, QString::number(x), QString::number(y) });
    process.waitForFinished(30000);
    // A fatal ASSERT needs a function returning void, so this is an EXPECT and the helper carries
    // on to parse whatever was printed.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Output that is not a JSON object turns into an empty one, whose missing mode, size and pixel
    // then fail the caller's comparisons.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a match with non-empty content also proves
    // that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure this leaves the helper alone; the calling test goes on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Records the calls a writer makes on its layered document, numbering groups and layers from 1.
struct Recording
{
    // Lives outside the document because the writer receives the document as a unique_ptr and may
    // destroy it before the test looks at the calls.
    QStringList calls;
    int documents = 0;
    bool failWrite = false;
};

// Holds a reference to the Recording, which must therefore outlive it. Parenting and image calls
// always report success, so write() is the one step that can be made to fail.
class RecordingDocument : public LayeredDocument
{
public:
    explicit RecordingDocument(Recording& recording)
        : recording_(recording)
    {
        ++recording_.documents;
    }
    std::uint16_t addGroup(const QString& name) override
    {
        // Groups and layers draw from the same counter, so an id is not reused between the two
        // kinds and the numbers show the order of creation.
        recording_.calls << QStringLiteral("group %1 #%2").arg(name).arg(++next_);
        return next_;
    }
    std::uint16_t addLayer(const QString& name) override
    {
        recording_.calls << QStringLiteral("layer %1 #%2").arg(name).arg(++next_);
        return next_;
    }
    bool setParent(std::uint16_t id, std::uint16_t parentId) override
    {
        recording_.calls << QStringLiteral("parent #%1 in #%2").arg(id).arg(parentId);
        return true;
    }
    bool setLayerImage(std::uint16_t layerId, const Image::Surface& surface) override
    {
        // The first byte of the first row stands for the pixels, which is enough to tell surfaces
        // apart: 0 for an untouched pattern(), 77 in the test that changes it.
        recording_.calls << QStringLiteral("image #%1 %2x%3 first %4")
                                .arg(layerId)
                                .arg(surface.width())
                                .arg(surface.height())
                                .arg(surface.row(0)[0]);
        return true;
    }
    bool write(QIODevice* device) override
    {
        recording_.calls << QStringLiteral("write");
        // The bytes go out even when failure is reported, so a failing case leaves real output
        // behind that must not end up in the final file.
        device->write("8BPS layered");
        return !recording_.failWrite;
    }

private:
    Recording& recording_;
    std::uint16_t next_ = 0;
};

// Each test gets its own temporary folder, error log and recording. The folder is the first member
// and so the last destroyed, after the members that may still refer to it.
struct SurfacesWriterTest : ::testing::Test
{
    SurfacesWriterTest()
        : fileScheme(createFileScheme())
        , log(QStringLiteral("MapExporter"))
    {
        // The folder itself is not created here, so ordinary maps also show that the writer makes
        // it. The layered file goes beside it, as out.psd.
        base = dir.filePath(QStringLiteral("out"));
    }

    LayeredDocumentFactory recorder()
    {
        // Each call makes a new document bound to the same recording, so recording.documents
        // counts how often the writer asked for one. The lambda captures the fixture, which must
        // outlive the writer.
        return [this] { return std::make_unique<RecordingDocument>(recording); };
    }
    QString path(const QString& relative) const { return base + QLatin1Char('/') + relative; }

    QTemporaryDir dir;
    std::unique_ptr<AbstractArchive> fileScheme;
    ExportTest::LogCapture log;
    QString base;
    Recording recording;
};

} // namespace

TEST_F(SurfacesWriterTest, OrdinaryMapsAreReadBackByOtherReaders)
{
    struct Case
    {
        const char* name;
        const char* fileFormat;
        Image::PixelFormat pixelFormat;
        const char* identified; // width height depth channels
        const char* pilMode; // empty: PIL is not asked
        // For (1, 2) the pattern gives 16 * 1 = 16, 16 * 2 = 32, 128 and 255 - 1 = 254.
        QJsonArray pixel; // at (1, 2)
    };
    const Case cases[] = {
        { "Body_BaseColor", "png", Image::RGBA8, "4 3 8 srgba", "RGBA", { 16, 32, 128, 254 } },
        { "Body_Height", "png", Image::LUM8, "4 3 8 gray", "L", { 16 } },
        { "Body_Normal", "png", Image::RGBA16, "4 3 16 srgba", "", {} },
        { "Body_Roughness", "tga", Image::RGBA8, "4 3 8 srgba", "RGBA", { 16, 32, 128, 254 } },
        { "Body_Emissive", "exr", Image::RGBA32F, "", "", {} }, // ImageMagick has no EXR reader here
    };
    SurfacesWriter writer(base);
    for (const Case& c : cases)
        writer.write(QString::fromLatin1(c.name), format(QString::fromLatin1(c.fileFormat)), pattern(c.pixelFormat));
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(log.errors(), QStringList());
    // Fatal, because the loop below looks up each name. The result is keyed by map name, so the
    // count matches only while the names in the table differ.
    ASSERT_EQ(writer.writtenFiles().size(), int(std::size(cases)));
    for (const Case& c : cases) {
        const QString file = path(QStringLiteral("%1.%2").arg(c.name, c.fileFormat));
        EXPECT_EQ(writer.writtenFiles().value(QString::fromLatin1(c.name)), file);
        if (*c.identified) {
            EXPECT_EQ(identify(file), QString::fromLatin1(c.identified)) << c.name;
        }
        if (*c.pilMode) {
            const QJsonObject read = readWithPil(file, 1, 2);
            EXPECT_EQ(read.value("mode").toString(), QString::fromLatin1(c.pilMode)) << c.name;
            EXPECT_EQ(read.value("size").toArray(), QJsonArray({ 4, 3 })) << c.name;
            EXPECT_EQ(read.value("pixel").toArray(), c.pixel) << c.name;
        }
    }
    QProcess exrheader;
    exrheader.start(QStringLiteral("exrheader"), { path(QStringLiteral("Body_Emissive.exr")) });
    ASSERT_TRUE(exrheader.waitForFinished(30000));
    const QString header = QString::fromLocal8Bit(exrheader.readAllStandardOutput());
    // The data window has inclusive corners, so a 4 x 3 image ends at (3 2).
    EXPECT_TRUE(header.contains(QStringLiteral("dataWindow (type box2i): (0 0) - (3 2)"))) << header.toStdString();
    // The surface holds 32-bit floats, but the file is expected to store half floats.
    for (const char* channel : { "R, 16-bit floating-point", "G, 16-bit floating-point", "B, 16-bit floating-point",
             "A, 16-bit floating-point" })
        EXPECT_TRUE(header.contains(QLatin1String(channel))) << channel << "\n" << header.toStdString();
}

TEST_F(SurfacesWriterTest, MapNamesStayInsideTheExportFolder)
{
    struct Case
    {
        QString name;
        QString written; // relative to the base; empty: refused
    };
    // Backslashes count as separators, leading separators are dropped and ".." is resolved before
    // the name is judged. So "a/../inside" is accepted as inside.png, while "deep/../../escape3"
    // ends one level above the base and is refused.
    const Case cases[] = {
        { "Textures\\Wood_Normal", "Textures/Wood_Normal.png" },
        { "Textures/Wood_Height", "Textures/Wood_Height.png" },
        { "/exportsketchfab/model_albedo", "exportsketchfab/model_albedo.png" },
        { "\\\\server\\share", "server/share.png" },
        { "a/../inside", "inside.png" },
        { "../escape", "" },
        { "..\\escape2", "" },
        { "deep/../../escape3", "" },
        { "/../../escape4", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A new writer for each case keeps finish() and writtenFiles() free of earlier results.
        // The log is shared by the cases, which is why its last entry is examined.
        SurfacesWriter writer(base);
        writer.write(c.name, format("png"), pattern(Image::RGBA8));
        if (c.written.isEmpty()) {
            EXPECT_FALSE(writer.finish());
            EXPECT_TRUE(writer.writtenFiles().isEmpty());
            ASSERT_FALSE(log.errors().isEmpty());
            // The message quotes the name as it was handed over, with its backslashes and dots,
            // not the resolved path.
            EXPECT_TRUE(log.errors().last().startsWith(
                QStringLiteral("Could not save %1/%2.png map: the map name leads outside").arg(base, c.name)))
                << log.errors().last().toStdString();
        } else {
            EXPECT_TRUE(writer.finish());
            // The key is the original name too; the value alone shows the cleaned path.
            EXPECT_EQ(writer.writtenFiles(), (QMap<QString, QString> { { c.name, path(c.written) } }));
            EXPECT_TRUE(QFileInfo(path(c.written)).isFile());
        }
    }
    // Nothing landed next to the export folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { "out" });
}

TEST_F(SurfacesWriterTest, AMapThatCannotBeSavedIsSkippedAndLogged)
{
    // Makes a regular file where the first case needs a folder, so creating "plain/out" must fail.
    writeFile(dir.filePath(QStringLiteral("plain")), "a file, not a folder");
    struct Case
    {
        QString base;
        QString fileFormat;
    };
    const Case cases[] = {
        { dir.filePath(QStringLiteral("plain/out")), "png" }, // a folder under a regular file
        { QStringLiteral("/sys/devices/system/cpu"), "png" }, // refuses new files, even to root
        { base, "nosuchformat" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.toStdString() + " " + c.fileFormat.toStdString());
        SurfacesWriter writer(c.base);
        writer.write(QStringLiteral("Body_Mask"), format(c.fileFormat), pattern(Image::RGBA8));
        EXPECT_TRUE(writer.writtenFiles().isEmpty());
        // With its sole map refused, the writer has nothing saved and finish() reports failure.
        EXPECT_FALSE(writer.finish());
        ASSERT_FALSE(log.errors().isEmpty());
        const QString prefix = QStringLiteral("Could not save %1/Body_Mask.%2 map: ").arg(c.base, c.fileFormat);
        EXPECT_TRUE(log.errors().last().startsWith(prefix)) << log.errors().last().toStdString();
        // A message equal to the prefix would pass the check above, so the length shows that some
        // reason was added.
        EXPECT_GT(log.errors().last().size(), prefix.size()); // the reason follows
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("%1/Body_Mask.%2").arg(c.base, c.fileFormat)));
    }

    // The maps of the same writer that can be saved still are.
    SurfacesWriter mixed(base);
    // The failing map goes first, to show that an error does not stop the writer from taking later
    // maps.
    mixed.write(QStringLiteral("Body_Mask"), format("nosuchformat"), pattern(Image::RGBA8));
    mixed.write(QStringLiteral("Body_Color"), format("png"), pattern(Image::RGBA8));
    // For ordinary maps one saved file is enough for success; the lost map shows in the log and by
    // its absence from writtenFiles().
    EXPECT_TRUE(mixed.finish());
    EXPECT_EQ(mixed.writtenFiles(), (QMap<QString, QString> { { "Body_Color", path("Body_Color.png") } }));
}

TEST_F(SurfacesWriterTest, ASecondMapOfTheSameNameReplacesTheFirst)
{
    SurfacesWriter writer(base);
    writer.write(QStringLiteral("Body"), format("png"), pattern(Image::RGBA8, 4, 3));
    // The two surfaces differ in size, so the dimensions read back, 8 by 5, tell which one
    // remained.
    writer.write(QStringLiteral("Body"), format("png"), pattern(Image::RGBA8, 8, 5));
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(writer.writtenFiles().size(), 1);
    EXPECT_EQ(identify(path("Body.png")), "8 5 8 srgba");
}

TEST_F(SurfacesWriterTest, AWriterWithoutMapsFails)
{
    SurfacesWriter writer(base, recorder());
    EXPECT_FALSE(writer.finish());
    EXPECT_TRUE(writer.writtenFiles().isEmpty());
    // The recorder was available but not asked for a document, so no empty layered file is
    // started.
    EXPECT_EQ(recording.documents, 0);
}

// A child of this program writes under a file-size limit with SIGXFSZ ignored: writes past the limit fail
// with EFBIG, as on a full disk.
TEST_F(SurfacesWriterTest, AFileCutShortByTheFileSizeLimitLeavesTheEarlierOne)
{
    // This test runs twice: the parent finds the variable unset and starts the same program with
    // it set, and the child takes the branch below. A separate process is needed because the limit
    // and the ignored signal apply to the whole process.
    const QByteArray childFolder = qgetenv(kFsizeChildVariable);
    if (!childFolder.isEmpty()) {
        // By default SIGXFSZ ends the process, and the writer would never see the failed write.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 4096, 4096 };
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        // Writes into the parent's folder, taken from the variable, and not into the temporary
        // folder of the child's own fixture.
        SurfacesWriter writer(QString::fromLocal8Bit(childFolder));
        writer.write(QStringLiteral("Body_Color"), format("png"), noise(128));
        EXPECT_TRUE(writer.writtenFiles().isEmpty());
        EXPECT_FALSE(writer.finish());
        ASSERT_FALSE(log.errors().isEmpty());
        EXPECT_TRUE(log.errors().last().startsWith(QStringLiteral("Could not save ")));
        // Without this return the child would go on to start a child of its own.
        return;
    }
    const QByteArray earlier = "an earlier export";
    // Has the name the child's map will get, so a writer that truncated its target before
    // succeeding would destroy this content.
    writeFile(path("Body_Color.png"), earlier);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kFsizeChildVariable), base);
    // Together with the offscreen platform, this lets the child run without a display.
    environment.remove("DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    // Both output streams are joined so that failure messages show the child's whole output. They
    // reach the parent through a pipe, which the file-size limit does not affect.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter is built from the running test's own names, so it still selects this test after a
    // rename.
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name()) });
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A run whose filter matches no test also exits with 0, so the summary line is needed to prove
    // that the child's branch ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    EXPECT_EQ(contentOf(path("Body_Color.png")), earlier);
    // The earlier file must be the sole entry: a partly written temporary file would show up here.
    EXPECT_EQ(QDir(base).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { "Body_Color.png" });
}

TEST_F(SurfacesWriterTest, LayeredMapsBecomeGroupsAndLayersNewestFirst)
{
    struct Case
    {
        QStringList names; // in the order handed over
        QStringList calls;
    };
    // Maps are taken from last to first and a group is made when first needed. In the first case
    // Wood_Height becomes #1, Textures #2 and Wood_Normal #3, then Wood_BaseColor #4 joins the
    // existing group #2. An empty part, as in "a//b", is a group with an empty name, and a
    // trailing slash gives groups with no layer or image. Equal names stay separate layers.
    const Case cases[] = {
        { { "Textures/Wood_BaseColor", "Textures/Wood_Normal", "Wood_Height" },
            { "layer Wood_Height #1", "image #1 4x3 first 0", "group Textures #2", "layer Wood_Normal #3",
                "parent #3 in #2", "image #3 4x3 first 0", "layer Wood_BaseColor #4", "parent #4 in #2",
                "image #4 4x3 first 0", "write" } },
        { { "a\\b\\c" },
            { "group a #1", "group b #2", "parent #2 in #1", "layer c #3", "parent #3 in #2", "image #3 4x3 first 0",
                "write" } },
        { { "a//b" },
            { "group a #1", "group  #2", "parent #2 in #1", "layer b #3", "parent #3 in #2", "image #3 4x3 first 0",
                "write" } },
        { { "a/b/" }, { "group a #1", "group b #2", "parent #2 in #1", "write" } },
        { { "x", "x" }, { "layer x #1", "image #1 4x3 first 0", "layer x #2", "image #2 4x3 first 0", "write" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(", ").toStdString());
        // The fixture's recording is shared by the cases, so calls and counts are cleared before
        // each one.
        recording = Recording();
        QDir().mkpath(dir.path());
        SurfacesWriter writer(base, recorder());
        for (const QString& name : c.names)
            writer.write(name, format("psd"), pattern(Image::RGBA8));
        EXPECT_EQ(recording.documents, 0); // nothing before finish
        EXPECT_TRUE(writer.writtenFiles().isEmpty());
        EXPECT_TRUE(writer.finish());
        EXPECT_EQ(recording.calls, c.calls);
        // All names lead to the one layered file. "x" given twice is a single entry here although
        // it made two layers, and "a/b/" is listed although it made none.
        QMap<QString, QString> expected;
        for (const QString& name : c.names)
            expected.insert(name, base + ".psd");
        EXPECT_EQ(writer.writtenFiles(), expected);
        EXPECT_EQ(contentOf(base + ".psd"), "8BPS layered");
    }
}

TEST_F(SurfacesWriterTest, LayeredMapsKeepTheirOwnCopyOfThePixels)
{
    // Layered maps are used in finish(), long after write() returned, so the writer needs pixels
    // that later changes by the caller cannot reach. Sharing them would record 5 instead of 77.
    SurfacesWriter writer(base, recorder());
    Image::Surface surface = pattern(Image::RGBA8);
    surface.row(0)[0] = 77;
    writer.write(QStringLiteral("Body"), format("psd"), surface);
    surface.row(0)[0] = 5; // the caller reuses its surface right away
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(recording.calls, (QStringList { "layer Body #1", "image #1 4x3 first 77", "write" }));
}

TEST_F(SurfacesWriterTest, OnlyTheExactLayeredFormatIsLayered)
{
    SurfacesWriter writer(base, recorder());
    // The comparison with "psd" is case-sensitive, so "PSD" takes the path of ordinary maps.
    writer.write(QStringLiteral("Body"), format("PSD"), pattern(Image::RGBA8));
    writer.finish();
    EXPECT_EQ(recording.documents, 0);
    EXPECT_FALSE(QFileInfo::exists(base + ".psd"));
    // Handed to the image writer under its own extension: written there or refused there.
    EXPECT_TRUE(writer.writtenFiles().value("Body") == path("Body.PSD") || !log.errors().isEmpty());
}

TEST_F(SurfacesWriterTest, MixedFormatsShareTheBaseAndTheLayeredResultDecides)
{
    struct Case
    {
        bool failWrite;
        bool finished;
    };
    // The ordinary map is saved in both cases, yet finish() is expected to return false when the
    // layered write fails.
    const Case cases[] = { { false, true }, { true, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "write fails " << c.failWrite);
        // A folder of its own for each case keeps the listing at the end free of files from the
        // previous one.
        QTemporaryDir root;
        const QString mixedBase = root.filePath("set");
        // With something already at the target, the failing case can show that the old file is
        // kept and the other case that it is replaced.
        writeFile(mixedBase + ".psd", "an earlier layered file");
        recording = Recording();
        recording.failWrite = c.failWrite;
        SurfacesWriter writer(mixedBase, recorder());
        writer.write(QStringLiteral("Body_Height"), format("png"), pattern(Image::LUM8));
        writer.write(QStringLiteral("Body_Color"), format("psd"), pattern(Image::RGBA8));
        const QString plainFile = mixedBase + "/Body_Height.png";
        EXPECT_TRUE(QFileInfo(plainFile).isFile()); // ordinary maps are written at once
        EXPECT_EQ(writer.finish(), c.finished);
        // The ordinary map stays listed even when finish() fails; the layered name is added on
        // success alone.
        QMap<QString, QString> expected { { "Body_Height", plainFile } };
        if (c.finished)
            expected.insert("Body_Color", mixedBase + ".psd");
        EXPECT_EQ(writer.writtenFiles(), expected);
        if (c.finished) {
            EXPECT_EQ(contentOf(mixedBase + ".psd"), "8BPS layered");
        } else {
            EXPECT_EQ(contentOf(mixedBase + ".psd"), "an earlier layered file");
        }
        // No temporary file is left behind.
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList { "set.psd" });
    }
}

TEST_F(SurfacesWriterTest, ALayeredFileThatCannotBeOpenedOrMadeFails)
{
    struct Case
    {
        QString base;
        bool withWriter;
    };
    const Case cases[] = {
        { dir.filePath("missing/set"), true }, // the layered file's folder is not made for it
        { base, false }, // no layered writer in this process
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        SurfacesWriter writer(c.base, c.withWriter ? recorder() : LayeredDocumentFactory());
        // Nothing can be judged after this call, since a layered map is merely held until
        // finish().
        writer.write(QStringLiteral("Body"), format("psd"), pattern(Image::RGBA8));
        EXPECT_FALSE(writer.finish());
        EXPECT_TRUE(writer.writtenFiles().isEmpty());
        ASSERT_FALSE(log.errors().isEmpty());
        // This message is compared whole: it names the layered file, with no map name and no
        // reason after it, unlike the message for an ordinary map.
        EXPECT_EQ(log.errors().last(), QStringLiteral("Could not save %1.psd").arg(c.base));
        EXPECT_FALSE(QFileInfo::exists(c.base + ".psd"));
    }
}
