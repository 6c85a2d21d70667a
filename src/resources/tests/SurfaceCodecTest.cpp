/*
 * Tests image import and export against tools that did not write the code under test:
 * ImageMagick's convert and identify, exrheader, and FreeImage called directly. The fixture mounts
 * an archive over a temporary folder, so that file URLs in it can be opened; tests make files
 * there with convert or the exporter, then read them back with the importer or an outside tool.
 * The largest test compares what writtenPixelFormat promises with what storedIn finds in the
 * written file. The tools must be installed for the tests that call them, and their exact output
 * text is part of the expectations.
 */
#include "ImageTestSupport.h"
#include "ResourceTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "resources/src/FreeImageSupport.h"
#include "resources/src/SurfaceExporter.h"
#include "resources/src/SurfaceImporter.h"

#include <FreeImage.h>
#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstring>

namespace Qvx::ResourcesTest {
namespace {

// Shared ground for the tests: names given to the helpers are relative to the temporary folder.
// Since magick and exportAs use ASSERT, a failure there leaves only the helper; the test itself
// carries on, and later checks on the same file fail too.
struct CodecFixture : ::testing::Test
{
    CodecFixture()
    {
        // The importer looks for an archive that covers the URL, and reports "No archive found to
        // open a device on ..." when there is none. Without this mount, the file URLs that url()
        // builds would depend on some other archive being registered.
        archive = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        EXPECT_TRUE(archive->mount());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    // Makes a fixture with ImageMagick.
    void magick(const QStringList& arguments)
    {
        int code = 0;
        const QString output = runTool(QStringLiteral("convert"), arguments, &code);
        ASSERT_EQ(code, 0) << output.toStdString();
    }
    QString identify(const QString& name, const QString& format)
    {
        // The output is trimmed because callers compare it with exact strings such as "8 srgba",
        // which a trailing newline would break.
        return runTool(QStringLiteral("identify"), { QStringLiteral("-format"), format, path(name) }).trimmed();
    }
    Image::Surface import(const QString& name)
    {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a failed import the surface is still returned, so a caller that goes on to
        // read rows should check hasData() first.
        Image::Surface surface;
        SurfaceImporter importer;
        EXPECT_TRUE(importer.importFromUrl(url(name), surface)) << importer.errorString().toStdString();
        return surface;
    }
    void exportAs(const Image::Surface& surface, const QString& name)
    {
        SurfaceExporter exporter;
        ASSERT_TRUE(exporter.exportToUrl(url(name), surface)) << exporter.errorString().toStdString();
    }

    // Declared before the archive, so it is destroyed after it: the archive goes away while its
    // folder still exists.
    QTemporaryDir dir;
    std::unique_ptr<FileSystemArchive> archive;
};

// A 2 x 2 image whose top-left pixel is white, the rest black: the first row must come out on top.
TEST_F(CodecFixture, ImportedTypesMapToTheirSurfaceFormats)
{
    // Arguments common to the fixtures below, which append their own type, depth and output. A
    // prefix such as "png24:" fixes the written variant, which ImageMagick would otherwise choose
    // from the image's contents.
    const QStringList topLeftWhite = { "-size", "2x2", "xc:black", "-fill", "white", "-draw", "point 0,0" };
    magick(topLeftWhite + QStringList { "-type", "TrueColor", "png24:" + path("rgb.png") });
    magick(topLeftWhite
        + QStringList {
            "-alpha", "on", "-channel", "A", "-evaluate", "set", "50%", "+channel", "png32:" + path("rgba.png") });
    magick(topLeftWhite + QStringList { "-type", "Grayscale", "-depth", "8", "png:" + path("grey.png") });
    magick(topLeftWhite
        + QStringList { "-depth", "16", "-define", "png:bit-depth=16", "-define", "png:color-type=0",
            "png:" + path("grey16.png") });
    magick(topLeftWhite + QStringList { "-type", "TrueColor", "-depth", "16", "tiff:" + path("rgb48.tif") });
    // The red point at (1,1) adds a real colour, so the palette cannot pass for grey. It leaves
    // (0,0) and (0,1) alone, the two pixels whose first bytes the loop below checks.
    magick(topLeftWhite
        + QStringList { "-type", "Palette", "-fill", "red", "-draw", "point 1,1", "png8:" + path("palette.png") });

    struct Case
    {
        const char* file;
        Image::PixelFormat format;
        Image::AlphaFormat alpha;
        uint32_t flags;
    };
    const Case cases[] = {
        { "rgb.png", Image::BGRA8, Image::None, 0 },
        { "rgba.png", Image::BGRA8, Image::Straight, 0 },
        { "grey.png", Image::LUM8, Image::None, 0 },
        { "grey16.png", Image::LUM16, Image::None, 2 },
        { "rgb48.tif", Image::RGBA16, Image::None, 0 },
        { "palette.png", Image::BGRA8, Image::None, 0 },
    };
    // The import must have data before row() is used, hence the ASSERT on hasData(). The file name
    // is added to the messages because the cases share the same lines.
    for (const Case& c : cases) {
        const Image::Surface surface = import(QString::fromLatin1(c.file));
        ASSERT_TRUE(surface.hasData()) << c.file;
        EXPECT_EQ(surface.format(), c.format) << c.file;
        EXPECT_EQ(surface.alphaFormat(), c.alpha) << c.file;
        EXPECT_EQ(surface.flags(), c.flags) << c.file;
        // FreeImage stores the bottom row first. A negative pitch lets row(0) be the top row, the
        // last one in memory, without copying; code that walks the data must go through row() or
        // honour the sign.
        EXPECT_LT(surface.pitch(), 0) << c.file; // FreeImage's rows, first row on top
        // Top-left is white in every format: the first byte of row 0 is the highest value.
        EXPECT_EQ(surface.row(0)[0], 0xFF) << c.file;
        // Pixel (0,1) is black in the six files. Together with the white byte in row 0 this
        // catches a vertical flip, which the format checks alone would miss.
        EXPECT_EQ(surface.row(1)[0], 0x00) << c.file;
    }
    const Image::Surface rgb48 = import(QStringLiteral("rgb48.tif"));
    // Row 1 starts with a black pixel, so its components 0 to 2 are zero, and a 65535 at index 3
    // can only be alpha that was filled in on import.
    const auto* pixel = reinterpret_cast<const uint16_t*>(rgb48.row(1));
    EXPECT_EQ(pixel[3], 65535); // made-up alpha is opaque
    const Image::Surface rgb = import(QStringLiteral("rgb.png"));
    EXPECT_EQ(rgb.row(1)[3], 0xFF);
}

TEST_F(CodecFixture, ContentWinsOverTheSuffixAndUnknownDataFails)
{
    // PNG data under a .jpg name: an importer that trusted the suffix would hand it to the JPEG
    // reader and fail.
    magick({ "-size", "3x1", "xc:blue", "png:" + path("actually-png.jpg") });
    EXPECT_EQ(import(QStringLiteral("actually-png.jpg")).format(), Image::BGRA8);

    QBuffer garbage;
    garbage.setData(QByteArray(64, '\x13'));
    garbage.open(QIODevice::ReadOnly);
    // Neither an empty hint nor the word "image" names a format, so both runs must end in the same
    // error.
    for (const QString& hint : { QString(), QStringLiteral("image") }) {
        Image::Surface surface;
        SurfaceImporter importer;
        // The first attempt may have moved the read position; the second must see the same 64
        // bytes from the start.
        garbage.seek(0);
        EXPECT_FALSE(importer.importFromDevice(&garbage, surface, hint));
        EXPECT_EQ(importer.errorString(), QStringLiteral("Couldn't determine data format"));
        EXPECT_FALSE(surface.hasData());
    }
    Image::Surface surface;
    SurfaceImporter importer;
    // The "memory" URL has no archive behind it, so the import fails before any format detection,
    // with an error that quotes the URL.
    EXPECT_FALSE(importer.importFromUrl(QUrl(QStringLiteral("memory:/nowhere/x.png")), surface));
    EXPECT_EQ(importer.errorString(), QStringLiteral("No archive found to open a device on memory:/nowhere/x.png"));
    EXPECT_GT(SurfaceImporter::readableFormatCount(), 20);
    EXPECT_TRUE(SurfaceImporter::readableExtensions().contains(QStringLiteral("exr")));
    // An index past the end gives an empty answer instead of reading out of range.
    EXPECT_TRUE(SurfaceImporter::readableFormat(100).isEmpty());
}

TEST_F(CodecFixture, ExportedDepthAndAlphaAsImageMagickSeesThem)
{
    // Both surfaces are RGBA8 and differ only in their alpha bytes, so any difference in the
    // written files comes from the pixel values and not from the format.
    Image::Surface translucent = patternSurface(Image::RGBA8, 4, 3, false);
    Image::Surface opaque = patternSurface(Image::RGBA8, 4, 3, false);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            opaque.row(y)[x * 4 + 3] = 255;
            // Alpha by column is 0, 60, 120 and 180, never 255, so the alpha channel has to be
            // kept.
            translucent.row(y)[x * 4 + 3] = uint8_t(x * 60);
        }
    }
    exportAs(translucent, QStringLiteral("translucent.png"));
    exportAs(opaque, QStringLiteral("opaque.png"));
    EXPECT_EQ(identify(QStringLiteral("translucent.png"), QStringLiteral("%z %[channels]")), QStringLiteral("8 srgba"));
    // Still RGBA8 in memory, but with alpha 255 throughout, so the exporter writes the PNG without
    // an alpha channel.
    EXPECT_EQ(identify(QStringLiteral("opaque.png"), QStringLiteral("%z %[channels]")), QStringLiteral("8 srgb"));
    exportAs(translucent, QStringLiteral("translucent.tga"));
    EXPECT_EQ(identify(QStringLiteral("translucent.tga"), QStringLiteral("%z %[channels]")), QStringLiteral("8 srgba"));
    exportAs(translucent, QStringLiteral("translucent.tif"));
    EXPECT_EQ(identify(QStringLiteral("translucent.tif"), QStringLiteral("%z %[channels]")), QStringLiteral("8 srgba"));

    // Float colour without alpha: PNG takes no float, so the nearest it does take is 16-bit RGB.
    exportAs(patternSurface(Image::RGB32F, 4, 3, true), QStringLiteral("float.png"));
    EXPECT_EQ(identify(QStringLiteral("float.png"), QStringLiteral("%z %[channels]")), QStringLiteral("16 srgb"));
    EXPECT_EQ(SurfaceExporter::writtenPixelFormat(Image::RGB32F, QStringLiteral("png")), Image::RGB16);

    const Image::Surface grey = patternSurface(Image::LUM8, 4, 3, false);
    // The same grey surface under three suffixes: PPM has only colour and comes out as srgb, while
    // PGM and JPEG can hold one channel and stay grey.
    exportAs(grey, QStringLiteral("grey.ppm"));
    exportAs(grey, QStringLiteral("grey.pgm"));
    exportAs(grey, QStringLiteral("grey.jpg"));
    EXPECT_EQ(identify(QStringLiteral("grey.ppm"), QStringLiteral("%m %z %[channels]")), QStringLiteral("PPM 8 srgb"));
    EXPECT_EQ(identify(QStringLiteral("grey.pgm"), QStringLiteral("%m %z %[channels]")), QStringLiteral("PGM 8 gray"));
    EXPECT_EQ(identify(QStringLiteral("grey.jpg"), QStringLiteral("%m %[channels]")), QStringLiteral("JPEG gray"));
}

TEST_F(CodecFixture, ColourWithoutAlphaStaysColourInBitmapOnlyFormats)
{
    // Red only: written grey, red and blue would come out equal.
    Image::Surface red = Image::Surface::allocate(Image::SurfaceDescriptor(8, 8, Image::RGB8), 64);
    // Pixels are addressed from row(y), because the pitch may be larger than the 8 * 3 = 24 bytes
    // a row needs.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = red.row(y) + x * 3;
            p[0] = 250, p[1] = 10, p[2] = 10;
        }
    }
    for (const QString& format : { QStringLiteral("jpg"), QStringLiteral("bmp"), QStringLiteral("tga") }) {
        EXPECT_EQ(SurfaceExporter::writtenPixelFormat(Image::RGB8, format), Image::BGR8) << format.toStdString();
        exportAs(red, QStringLiteral("red.") + format);
        const QString mean = identify(QStringLiteral("red.") + format, QStringLiteral("%[fx:mean.r] %[fx:mean.b]"));
        // Red is 250 / 255, about 0.98, and blue 10 / 255, about 0.04. The limits 0.8 and 0.2
        // leave room for JPEG's loss, yet a grey file, with both means equal, cannot meet the two
        // at once.
        EXPECT_GT(mean.section(' ', 0, 0).toDouble(), 0.8) << format.toStdString() << " " << mean.toStdString();
        EXPECT_LT(mean.section(' ', 1, 1).toDouble(), 0.2) << format.toStdString();
    }
}

// JPEG's writer takes 32 bits per pixel as CMYK: a surface with alpha comes out as an RGB JPEG of the same
// colours, the alpha dropped. Four 16 x 16 blocks of one colour each (JPEG's own blocks, colour subsampled
// included) with alphas from 0 to 255, read back by ImageMagick.
TEST_F(CodecFixture, JpegDropsTheAlphaAndKeepsTheColours)
{
    EXPECT_FALSE(SurfaceExporter::formatSupportsAlpha(QStringLiteral("jpg")));
    EXPECT_FALSE(SurfaceExporter::formatSupportsAlpha(QStringLiteral("jpeg")));
    EXPECT_EQ(SurfaceExporter::writtenPixelFormat(Image::RGBA8, QStringLiteral("jpg")), Image::BGR8);
    EXPECT_EQ(SurfaceExporter::writtenPixelFormat(Image::BGRA8, QStringLiteral("jpg")), Image::BGR8);
    // RGB and alpha of the four quadrants, in the order top left, top right, bottom left, bottom
    // right. The first has alpha 0 and a strong colour, so blending or premultiplying by alpha
    // would turn it into something else and be noticed.
    const std::array<std::array<uint8_t, 4>, 4> blocks { { { 200, 40, 30, 0 }, { 30, 180, 60, 90 },
        { 20, 50, 220, 200 }, { 128, 128, 128, 255 } } };
    Image::Surface rgba = Image::Surface::allocate(Image::SurfaceDescriptor(32, 32, Image::RGBA8), 64);
    // The quadrant index is (y / 16) * 2 + x / 16: pixel (5, 20) gives 1 * 2 + 0 = 2, the bottom
    // left block.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            std::memcpy(rgba.row(y) + x * 4, blocks[std::size_t((y / 16) * 2 + x / 16)].data(), 4);
    }
    exportAs(rgba, QStringLiteral("translucent.jpg"));
    const QString verbose
        = runTool(QStringLiteral("identify"), { QStringLiteral("-verbose"), path(QStringLiteral("translucent.jpg")) });
    EXPECT_TRUE(verbose.contains(QRegularExpression(QStringLiteral("\\n\\s*Colorspace: sRGB\\n"))))
        << verbose.toStdString();
    EXPECT_EQ(identify(QStringLiteral("translucent.jpg"), QStringLiteral("%m %z %[channels]")),
        QStringLiteral("JPEG 8 srgb")); // three channels: no alpha, no CMYK
    // Cuts out the text after "Channel depth:" up to the next "Channel" heading. It has one "-bit"
    // entry per channel, so three entries mean RGB, where CMYK or alpha would give four.
    const QString block = verbose.section(QStringLiteral("Channel depth:"), 1).section(QStringLiteral("Channel"), 0, 0);
    EXPECT_EQ(block.count(QStringLiteral("-bit")), 3) << block.toStdString();
    EXPECT_FALSE(verbose.contains(QStringLiteral("Alpha:"))) << verbose.toStdString();

    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        // Samples the middle of each block, away from the edges where JPEG blurs neighbours: block
        // 2 is read at (0 * 16 + 8, 1 * 16 + 8) = (8, 24). The fx values run from 0 to 1, so they
        // are scaled by 255 and rounded to the nearest integer.
        const QString pixel = identify(QStringLiteral("translucent.jpg"),
            QStringLiteral("%[fx:int(255*p{%1,%2}.r+0.5)] %[fx:int(255*p{%1,%2}.g+0.5)] %[fx:int(255*p{%1,%2}.b+0.5)]")
                .arg(int(i % 2) * 16 + 8)
                .arg(int(i / 2) * 16 + 8));
        const QStringList values = pixel.split(QLatin1Char(' '));
        // Must stop here on a wrong count, because the loop below indexes three values.
        ASSERT_EQ(values.size(), 3) << pixel.toStdString();
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(values[c].toInt(), blocks[i][std::size_t(c)], 4) << pixel.toStdString();
    }
}

TEST_F(CodecFixture, FloatImagesKeepOrDropAlphaInExrAsExrheaderSees)
{
    // A row is 4 pixels of 4 floats. Index x % 4 is the channel, so a pixel is 0, 0.25, 0.5 with
    // alpha 1, values that half floats hold exactly.
    Image::Surface rgba = patternSurface(Image::RGBA32F, 4, 4, false);
    for (int y = 0; y < 4; ++y) {
        auto* p = reinterpret_cast<float*>(rgba.row(y));
        for (int x = 0; x < 16; ++x)
            p[x] = (x % 4 == 3) ? 1.0f : 0.25f * float(x % 4);
    }
    Image::Surface half;
    ASSERT_TRUE(rgba.convert(half, Image::RGBA16F));
    exportAs(half, QStringLiteral("opaque.exr"));
    // Index 7 is the alpha of pixel 1 in row 2. This one translucent pixel out of 16 must be
    // enough to keep the A channel. It is changed after the half float copy was made and exported,
    // so that one stays opaque.
    reinterpret_cast<float*>(rgba.row(2))[7] = 0.5f;
    exportAs(rgba, QStringLiteral("translucent.exr"));
    const QString opaqueHeader = runTool(QStringLiteral("exrheader"), { path(QStringLiteral("opaque.exr")) });
    const QString translucentHeader = runTool(QStringLiteral("exrheader"), { path(QStringLiteral("translucent.exr")) });
    // The pattern wants a line that begins with the channel letter and a comma, as in exrheader's
    // channel list, so a letter A elsewhere in the header does not match. The check for B shows
    // that the list was found at all.
    EXPECT_FALSE(opaqueHeader.contains(QRegularExpression(QStringLiteral("\\n\\s+A,")))) << opaqueHeader.toStdString();
    EXPECT_TRUE(opaqueHeader.contains(QRegularExpression(QStringLiteral("\\n\\s+B,"))));
    EXPECT_TRUE(translucentHeader.contains(QRegularExpression(QStringLiteral("\\n\\s+A,"))))
        << translucentHeader.toStdString();

    // Read back: a three-channel float EXR becomes RGBA32F with alpha 1.
    const Image::Surface back = import(QStringLiteral("opaque.exr"));
    EXPECT_EQ(back.format(), Image::RGBA32F);
    EXPECT_EQ(back.alphaFormat(), Image::None);
    EXPECT_EQ(reinterpret_cast<const float*>(back.row(0))[3], 1.0f);
    // Component 1 of the first pixel, green, was written as 0.25 and must survive the trip through
    // half floats and back.
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(back.row(0))[1], 0.25f);
}

TEST_F(CodecFixture, ExportFailuresAndFormatQueries)
{
    const Image::Surface surface = patternSurface(Image::RGBA8, 2, 2, false);
    QBuffer buffer;
    struct Case
    {
        const Image::Surface* surface;
        QString format;
        QString error;
    };
    // Takes the first format that FreeImage can read but not write, instead of naming one, since
    // the set depends on how the library was built. The ASSERT stops the test if there is none, as
    // the suffix lookup needs a real format.
    FREE_IMAGE_FORMAT readOnly = FIF_UNKNOWN;
    for (int i = 0; i < FreeImage_GetFIFCount() && readOnly == FIF_UNKNOWN; ++i) {
        if (FreeImage_FIFSupportsReading(FREE_IMAGE_FORMAT(i)) && !FreeImage_FIFSupportsWriting(FREE_IMAGE_FORMAT(i)))
            readOnly = FREE_IMAGE_FORMAT(i);
    }
    ASSERT_NE(readOnly, FIF_UNKNOWN);
    const QString readOnlySuffix = detail::imageFileFormat(readOnly).extensions.first();
    const Image::Surface empty;
    const Case cases[] = {
        { &empty, QStringLiteral("png"), QStringLiteral("The surface is empty") },
        { &surface, QString(), QStringLiteral("Unknown image format ''") },
        { &surface, QStringLiteral("nope"), QStringLiteral("Unknown image format 'nope'") },
        { &surface, readOnlySuffix,
            QStringLiteral("The '%1' image format is not supported in write mode")
                .arg(detail::freeImageFormatName(readOnly)) },
    };
    for (const Case& c : cases) {
        SurfaceExporter exporter;
        // QBuffer ignores setData while it is open, so the buffer is closed at the end of each
        // round.
        buffer.setData(QByteArray());
        EXPECT_FALSE(exporter.exportToDevice(&buffer, *c.surface, c.format));
        EXPECT_EQ(exporter.errorString(), c.error);
        buffer.close();
    }
    // Opened read-only with a valid surface and format, so the device's mode is the only thing
    // left to refuse.
    QBuffer readable;
    readable.open(QIODevice::ReadOnly);
    SurfaceExporter exporter;
    EXPECT_FALSE(exporter.exportToDevice(&readable, surface, QStringLiteral("png")));
    EXPECT_EQ(exporter.errorString(), QStringLiteral("The given device is opened in a non writable mode"));

    const QString filters = SurfaceExporter::writableFilters();
    EXPECT_TRUE(filters.startsWith(QStringLiteral("All Image Formats (*.")));
    // Filters are joined by ";;": one entry per writable format plus the leading "All Image
    // Formats" entry, hence the + 1.
    EXPECT_EQ(filters.split(QStringLiteral(";;")).size(), SurfaceExporter::writableFormatCount() + 1);
    EXPECT_TRUE(filters.contains(QStringLiteral(";;PNG (*.png)")));
    EXPECT_TRUE(SurfaceExporter::formatSupportsAlpha(QStringLiteral("png")));
    EXPECT_FALSE(SurfaceExporter::formatSupportsAlpha(QStringLiteral("pgm")));
    EXPECT_FALSE(SurfaceExporter::formatSupportsAlpha(QStringLiteral("nope")));
    // This list is not what the file ends up holding: it has BGRA8 and RGBA8 for jpg, while
    // writtenPixelFormat answers BGR8 for both.
    EXPECT_EQ(SurfaceExporter::writablePixelFormats(QStringLiteral("jpg")),
        QList<Image::PixelFormat>({ Image::LUM8, Image::BGRA8, Image::RGBA8 }));
    EXPECT_EQ(SurfaceExporter::writtenPixelFormat(Image::RGBA8, QStringLiteral("png")), Image::BGRA8);
    EXPECT_EQ(SurfaceExporter::writtenPixelFormat(Image::RGBA16F, QStringLiteral("exr")), Image::RGBA32F);
    EXPECT_EQ(SurfaceExporter::writtenPixelFormat(Image::RGBA8, QString()), Image::UNKNOWN);
    // The overload for a URL takes the format from the path's suffix; nothing is opened, so the
    // file need not exist.
    EXPECT_EQ(SurfaceExporter::writtenPixelFormat(Image::RGBA8, QUrl::fromLocalFile("/x/y.tga")), Image::BGRA8);
}

// What a written file holds, as FreeImage reads it back: channels (1 grey, 3 colour, 4 colour with alpha), bits
// per channel (a bitmap of 16 bits per pixel or fewer counts as 8-bit) and floating point; channels 0 when it
// cannot be read.
struct Stored
{
    int channels = 0;
    int bits = 0;
    bool floating = false;
    bool operator==(const Stored& o) const
    {
        // Channel order is not part of the comparison: RGB8 and BGR8 are equal here, so the big
        // test below cannot tell them apart.
        return channels == o.channels && bits == o.bits && floating == o.floating;
    }
    std::string text() const
    {
        // Short form for failure messages: three 16-bit channels read "3x16", three 32-bit floats
        // "3x32f".
        return channels == 0 ? std::string("nothing")
                             : std::to_string(channels) + "x" + std::to_string(bits) + (floating ? "f" : "");
    }
};

Stored storedAs(Image::PixelFormat format)
{
    // The expected side of the comparison, derived from the pixel format alone; storedIn gives the
    // other side from the file.
    return { Image::channelCount(format), Image::channelBitDepth(format), Image::isFloatingPoint(format) };
}

// Reads the file with FreeImage directly instead of SurfaceImporter, so that a mistake shared by
// importer and exporter cannot hide. An unreadable file gives the default Stored, with 0 channels,
// which equals no real format.
Stored storedIn(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    FREE_IMAGE_FORMAT type = FreeImage_GetFileType(name.constData(), 0);
    if (type == FIF_UNKNOWN) // formats without a signature, such as WBMP
        type = FreeImage_GetFIFFromFilename(name.constData());
    FIBITMAP* bitmap = type == FIF_UNKNOWN ? nullptr : FreeImage_Load(type, name.constData(), 0);
    if (!bitmap)
        return {};
    Stored stored;
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP: {
        const FREE_IMAGE_COLOR_TYPE colour = FreeImage_GetColorType(bitmap);
        // A palette with transparent entries counts as colour with alpha, since the colour type
        // alone reports only a palette.
        const bool alpha = colour == FIC_RGBALPHA || (colour == FIC_PALETTE && FreeImage_IsTransparent(bitmap));
        // Grey written where the format has only colour (XPM's colour table, WebP) is grey all the same: its
        // components differ by a few levels at most (lossy WebP), where random colour differs by dozens.
        bool grey = colour == FIC_MINISBLACK || colour == FIC_MINISWHITE;
        if (!alpha && !grey) {
            FIBITMAP* wide = FreeImage_ConvertTo24Bits(bitmap);
            double difference = 0;
            // If the conversion gave no bitmap, both sizes are 0: the loops do not run, and the
            // test on width and height below prevents a division by zero.
            const unsigned width = wide ? FreeImage_GetWidth(wide) : 0, height = wide ? FreeImage_GetHeight(wide) : 0;
            for (unsigned y = 0; y < height; ++y) {
                const BYTE* row = FreeImage_GetScanLine(wide, int(y));
                for (unsigned x = 0; x < width; ++x)
                    difference += std::abs(row[3 * x] - row[3 * x + 1]) + std::abs(row[3 * x + 1] - row[3 * x + 2]);
            }
            // The average over the pixels of the two neighbour differences. A nearly grey pixel
            // (100, 102, 101) adds 2 + 1 = 3, under the limit of 4; a red one (250, 10, 10) adds
            // 240.
            grey = width && height && difference / double(width * height) < 4.;
            FreeImage_Unload(wide);
        }
        stored = { alpha ? 4 : (grey ? 1 : 3), 8, false };
        break;
    }
    case FIT_UINT16:
        stored = { 1, 16, false };
        break;
    case FIT_RGB16:
        stored = { 3, 16, false };
        break;
    case FIT_RGBA16:
        stored = { 4, 16, false };
        break;
    case FIT_FLOAT:
        stored = { 1, 32, true };
        break;
    case FIT_RGBF:
        stored = { 3, 32, true };
        break;
    case FIT_RGBAF:
        stored = { 4, 32, true };
        break;
    // Other FreeImage types keep 0 channels and are therefore reported as "nothing", a mismatch
    // with any answer.
    default:
        break;
    }
    FreeImage_Unload(bitmap);
    return stored;
}

// Every pixel format written to every writable extension: what `writtenPixelFormat` answers is what the file
// holds, read back, and a format that keeps no alpha is never answered one. The surfaces are translucent
// colour (grey for grey formats), so that no alpha is dropped for being opaque.
TEST_F(CodecFixture, WrittenPixelFormatIsWhatEveryExtensionReallyHolds)
{
    // 64 x 64: JPEG 2000 and JPEG XR take no smaller image, icons only square ones.
    const Image::Surface source = patternSurface(Image::RGBA8, 64, 64, false, 11);
    const QStringList extensions = SurfaceExporter::writableExtensions();
    ASSERT_GT(extensions.size(), 20);
    // Mismatches are collected and reported together at the end, so one run shows the whole table
    // of differences and not just the first.
    QStringList wrong;
    int written = 0;
    for (uint32_t f = 1; f < Image::PixelFormatCount; ++f) {
        const auto format = Image::PixelFormat(f);
        Image::Surface surface;
        // Converting from one RGBA8 source gives the formats the same picture, so a difference
        // between rows comes from the format.
        ASSERT_TRUE(source.convert(surface, format)) << f;
        for (const QString& extension : extensions) {
            const Image::PixelFormat answer = SurfaceExporter::writtenPixelFormat(format, extension);
            const QString row = QStringLiteral("%1 .%2: ").arg(f).arg(extension);
            // Checked before writing, so it also covers pairs whose export then fails.
            if (!SurfaceExporter::formatSupportsAlpha(extension) && Image::hasAlpha(answer))
                wrong << row + QStringLiteral("answers alpha %1 from a format without alpha").arg(int(answer));
            const QString name = QStringLiteral("f%1.%2").arg(f).arg(extension);
            SurfaceExporter exporter;
            const bool saved = exporter.exportToUrl(url(name), surface);
            // An answer of UNKNOWN is a promise that the export fails. There is nothing to read
            // back either way, so the pair ends here.
            if (answer == Image::UNKNOWN) {
                if (saved)
                    wrong << row + QStringLiteral("answers nothing but writes");
                continue;
            }
            if (!saved) {
                wrong << row + QStringLiteral("answers %1 but fails: %2").arg(int(answer)).arg(exporter.errorString());
                continue;
            }
            ++written;
            const Stored held = storedIn(path(name));
            if (!(held == storedAs(answer)))
                wrong << row
                        + QStringLiteral("answers %1 (%2), the file holds %3")
                              .arg(int(answer))
                              .arg(QString::fromStdString(storedAs(answer).text()))
                              .arg(QString::fromStdString(held.text()));
        }
    }
    // At least 361 files must have been written and read back. Without this floor the test would
    // pass if nearly everything were answered UNKNOWN and refused.
    EXPECT_GT(written, 18 * 20);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " answers differ:\n" << wrong.join('\n').toStdString();
}

TEST(SurfaceExporterOrder, CandidatesAreOrderedByCloseness)
{
    using F = Image::PixelFormat;
    // RGB32F: no alpha, colour, float first; then the deepest integer colour formats.
    const QList<F> order = SurfaceExporter::closenessOrder(Image::RGB32F);
    // The order ranks candidates without dropping the distant ones, and the requested format
    // itself comes first in the cases below.
    ASSERT_EQ(order.size(), 18);
    EXPECT_EQ(order.mid(0, 4), QList<F>({ Image::RGB32F, Image::RGB16F, Image::RGB16, Image::RGB8 }));
    // With alpha, float and depth equal, only byte order separates RGB8 from BGR8, so the one
    // matching RGB32F's order goes first.
    EXPECT_EQ(order[4], Image::BGR8);
    // LUM16: grey without alpha, integer, one channel, 16 bits; then deeper before shallower.
    const QList<F> grey = SurfaceExporter::closenessOrder(Image::LUM16);
    EXPECT_EQ(grey.mid(0, 2), QList<F>({ Image::LUM16, Image::LUM8 }));
    // BGRA8: its own byte order before the other.
    EXPECT_EQ(SurfaceExporter::closenessOrder(Image::RGBA8).mid(0, 2), QList<F>({ Image::RGBA8, Image::BGRA8 }));
}

} // namespace
} // namespace Qvx::ResourcesTest
