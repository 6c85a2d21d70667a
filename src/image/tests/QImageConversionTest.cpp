/*
 * Checks the conversion between surfaces and QImage in both directions. Going out, the channel
 * count and alpha format select one of four image formats, and surfaces that cannot be converted
 * give a null image. Coming back, colour images become straight BGRA8 and alpha-only images LUM8,
 * in storage the surface owns. The last test saves converted images as PNG and has an outside
 * program read them, so that Qt is not the only judge of the result.
 */
#include "image/src/QImageConversion.h"

#include "FailingAllocation.h"
#include "TestImages.h"
#include "image/src/PixelOperations.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/Half.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace Qvx::Image;

TEST(QImageConversion, SurfaceFormatsChooseTheImageFormat)
{
    const struct
    {
        PixelFormat format;
        AlphaFormat alpha;
        // One channel gives grey, three give RGB888, and formats with alpha give ARGB32. Only
        // Premultiplied selects the premultiplied variant; any other alpha value in the table,
        // including 2, is treated like Straight.
        QImage::Format expected;
    } cases[] = {
        { LUM8, Straight, QImage::Format_Grayscale8 },
        { LUM16F, Straight, QImage::Format_Grayscale8 },
        { RGB8, Straight, QImage::Format_RGB888 },
        { BGR8, Straight, QImage::Format_RGB888 },
        { RGB32F, Straight, QImage::Format_RGB888 },
        { BGRA8, Premultiplied, QImage::Format_ARGB32_Premultiplied },
        { RGBA16F, Premultiplied, QImage::Format_ARGB32_Premultiplied },
        { RGBA16F, Straight, QImage::Format_ARGB32 },
        { RGBA16F, static_cast<AlphaFormat>(2), QImage::Format_ARGB32 },
        { LUMA8, Straight, QImage::Format_ARGB32 },
    };
    for (const auto& c : cases) {
        // Seven pixels of 1 or 3 bytes make rows of 7 or 21 bytes, not a multiple of 4, so mixing
        // up row length and pitch would spoil pixel (6, 4), the last one.
        Surface s = Surface::allocate(SurfaceDescriptor(7, 5, c.format));
        s.setAlphaFormat(c.alpha);
        fill(s, 0.2f, 0.4f, 0.6f, 1.0f);
        const QImage image = qimageFromSurface(s);
        ASSERT_FALSE(image.isNull()) << c.format;
        EXPECT_EQ(image.format(), c.expected) << c.format;
        EXPECT_EQ(image.size(), QSize(7, 5));
        const QColor colour = image.pixelColor(6, 4);
        // 0.2 x 255 = 51 and 0.6 x 255 = 153; the tolerance of 1 leaves room for rounding in the
        // float formats. LUMA8 takes the other branch: its alpha is 102, but being straight it
        // leaves the luminance at 51.
        if (channelCount(c.format) >= 3) {
            EXPECT_NEAR(colour.red(), 51, 1) << c.format;
            EXPECT_NEAR(colour.blue(), 153, 1) << c.format;
        } else {
            // Luminance goes to red, green and blue alike.
            EXPECT_NEAR(colour.red(), 51, 1) << c.format;
            EXPECT_EQ(colour.red(), colour.blue());
        }
    }
    EXPECT_TRUE(qimageFromSurface(Surface()).isNull());
    std::uint8_t byte = 0;
    EXPECT_TRUE(qimageFromSurface(Surface::wrap(&byte, SurfaceDescriptor(1, 1, UNKNOWN))).isNull());
    EXPECT_TRUE(
        qimageFromSurface(Surface::wrap(&byte, SurfaceDescriptor(1, 1, static_cast<PixelFormat>(25)))).isNull());
}

TEST(QImageConversion, ConversionThatCannotAllocateGivesANullImage)
{
    // Both sources are allocated and filled before allocations start to fail. Their converted
    // pixels would need 256 x 64 x 4 = 65536 and 256 x 64 = 16384 bytes, both well above the 4096
    // given below.
    Surface wide = Surface::allocate(SurfaceDescriptor(256, 64, RGBA16F));
    fill(wide, 0.2f, 0.4f, 0.6f, 1.0f);
    Surface grey = Surface::allocate(SurfaceDescriptor(256, 64, LUM32F));
    fill(grey, 0.5f, 0.5f, 0.5f, 1.0f);
    FailingAlignedAllocations outOfMemory(4096); // the converted pixels, not the image itself
    EXPECT_TRUE(qimageFromSurface(wide).isNull());
    EXPECT_TRUE(qimageFromSurface(grey).isNull());
    // Formats that need no conversion still come through.
    Surface bgra = Surface::wrap(wide.data(), SurfaceDescriptor(64, 64, BGRA8));
    // The wrapped surface borrows the first 64 x 64 x 4 = 16384 bytes of wide, which holds 131072.
    // Its colours mean nothing; only getting an image matters.
    EXPECT_FALSE(qimageFromSurface(bgra).isNull());
}

TEST(QImageConversion, ImagesBecomeStraightBgraOrGreySurfacesWithTheirPitch)
{
    QImage premultiplied(5, 3, QImage::Format_ARGB32_Premultiplied);
    // Stored premultiplied, red is about 200 x 128 / 255 = 100. Dividing by alpha again cannot
    // recover the lost fraction, hence the tolerance of 2 on colour but none on alpha.
    premultiplied.fill(QColor(200, 100, 50, 128));
    const Surface s = surfaceFromQImage(premultiplied);
    EXPECT_EQ(s.format(), BGRA8);
    EXPECT_EQ(s.alphaFormat(), Straight);
    EXPECT_TRUE(s.isOwning());
    // The surface has its own copy, so it does not depend on the image staying alive.
    EXPECT_NE(s.data(), premultiplied.constBits());
    const std::uint8_t* px = s.row(2) + 16;
    EXPECT_NEAR(px[2], 200, 2); // Qt un-premultiplied it
    EXPECT_NEAR(px[0], 50, 2);
    EXPECT_EQ(px[3], 128);

    QImage rgb32(4, 2, QImage::Format_RGB32);
    rgb32.fill(QColor(1, 2, 3));
    const Surface opaque = surfaceFromQImage(rgb32);
    EXPECT_EQ(opaque.format(), BGRA8);
    EXPECT_EQ(opaque.row(1)[3], 255);

    // Rows padded beyond width x 4 keep their pitch.
    std::vector<uchar> memory(40 * 3);
    // Six pixels fill 24 of the 40 bytes in each row. The image only borrows the buffer, so the
    // vector has to outlive it.
    QImage padded(memory.data(), 6, 3, 40, QImage::Format_ARGB32);
    padded.fill(QColor(9, 8, 7, 6));
    const Surface paddedSurface = surfaceFromQImage(padded);
    EXPECT_EQ(paddedSurface.pitch(), 40);
    // Byte 20 is the blue of pixel 5, the last in the row; a surface that assumed 24-byte rows
    // would read elsewhere.
    EXPECT_EQ(paddedSurface.row(2)[20], 7);

    QImage alpha(3, 3, QImage::Format_Alpha8);
    alpha.fill(Qt::transparent);
    alpha.setPixelColor(1, 1, QColor(0, 0, 0, 77));
    const Surface alphaSurface = surfaceFromQImage(alpha);
    EXPECT_EQ(alphaSurface.format(), LUM8);
    EXPECT_EQ(alphaSurface.row(1)[1], 77);
    EXPECT_TRUE(surfaceFromQImage(QImage()).isEmpty());
}

// PNGs written from the images are read back by ImageMagick with the right size and depth.
TEST(QImageConversion, PngsFromTheImagesAreReadByImageMagick)
{
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (identify.isEmpty())
        GTEST_SKIP() << "no ImageMagick";
    const struct
    {
        PixelFormat format;
        // Depth is 8 in all cases because the 16-bit and float components were already reduced
        // when the QImage was made.
        const char* expected;
    } cases[] = {
        { LUM16, "13x9 8 Gray" },
        { RGB32F, "13x9 8 sRGB" },
        { RGBA16F, "13x9 8 sRGBA" },
    };
    const QDir dir(Qvx::testTempDir());
    for (const auto& c : cases) {
        Surface s = Surface::allocate(SurfaceDescriptor(13, 9, c.format));
        fill(s, 0.3f, 0.6f, 0.9f, 0.5f);
        // The format number in the name gives each case a file of its own.
        const QString path = dir.filePath(QStringLiteral("image%1.png").arg(c.format));
        ASSERT_TRUE(qimageFromSurface(s).save(path, "PNG"));
        QString error;
        QProcess process;
        process.start(identify, { QStringLiteral("-format"), QStringLiteral("%wx%h %z %[colorspace]%A"), path });
        ASSERT_TRUE(process.waitForFinished(60000));
        QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        // %A answers "True"/"Blend" for images with alpha, "False"/"Undefined" otherwise.
        const bool withAlpha = out.endsWith(QStringLiteral("True")) || out.endsWith(QStringLiteral("Blend"));
        // The alpha answer follows the colour space without a blank, so it is cut off the end.
        // withAlpha has to be read before this, and a plain A then stands in for the different
        // spellings.
        out.remove(QRegularExpression(QStringLiteral("(True|False|Blend|Undefined|Copy)$")));
        if (withAlpha)
            out += QStringLiteral("A");
        EXPECT_EQ(out.toStdString(), c.expected) << c.format;
    }
}

} // namespace
