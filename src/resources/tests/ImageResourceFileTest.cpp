/*
 * Checks the resource image format by writing surfaces to memory, reading them back and tampering
 * with what lies between. A file is a QVariantMap streamed with QDataStream, followed by the
 * pixels either raw or as one LZ4 block. The helpers write and read wrap the two functions under
 * test, while headerOf and withHeader take a file apart and rebuild it with altered header values.
 * A Python script serves as a second, independent reader.
 */
#include "resources/src/ImageResourceFile.h"

#include "ImageTestSupport.h"
#include "ResourceTestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QTemporaryDir>
#include <lz4.h>

namespace Qvx::ResourcesTest {
namespace {

// The formats that have a name of their own in the file. The two-channel LUMA formats are left out
// because they are stored as UNKNOWN and could not pass a round trip.
const Image::PixelFormat kNamedFormats[]
    = { Image::LUM8, Image::RGB8, Image::BGR8, Image::RGBA8, Image::BGRA8, Image::LUM16, Image::RGB16, Image::RGBA16,
          Image::LUM16F, Image::RGB16F, Image::RGBA16F, Image::LUM32F, Image::RGB32F, Image::RGBA32F };

// A failed write is reported but does not stop the caller, which then goes on with whatever bytes
// were produced.
QByteArray write(const Image::Surface& surface)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(writeImageResourceData(surface, &buffer, error)) << error.toStdString();
    return buffer.data();
}

bool read(const QByteArray& bytes, Image::Surface& surface, QString& error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readImageResourceData(surface, &buffer, error);
}

// Only the map at the front is consumed; the payload behind it is left alone.
QVariantMap headerOf(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    QVariantMap header;
    stream >> header;
    return header;
}

// The payload is appended as it is, so header and payload may contradict each other on purpose.
QByteArray withHeader(const QVariantMap& header, const QByteArray& payload)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << header;
    return bytes + payload;
}

TEST(ImageResourceFile, EveryNamedFormatRoundTripsRawAndLz4)
{
    for (Image::PixelFormat format : kNamedFormats) {
        // The pattern decides the storage: a flat one shrinks and is stored as lz4, the other is
        // stored raw. Both branches are needed for each format.
        for (bool flat : { false, true }) {
            // An odd width gives rows that are no multiple of four bytes, for example 37 * 3 = 111
            // for RGB8, which would expose any assumed row padding.
            Image::Surface source = patternSurface(format, 37, 5, flat);
            // Set before writing so that the descriptor comparison further down covers these
            // fields too.
            source.setAlphaFormat(Image::Premultiplied);
            source.setColorSpace(Image::Linear);
            source.setFlags(0x2A);
            const QByteArray bytes = write(source);
            const QVariantMap header = headerOf(bytes);
            EXPECT_EQ(header.value("compression").toString(), flat ? "lz4" : "raw") << format;
            EXPECT_EQ(header.contains("dataSizeLZ4"), flat);
            EXPECT_EQ(header.value("format").toString(), pixelFormatName(format));
            Image::Surface back;
            QString error;
            ASSERT_TRUE(read(bytes, back, error)) << format << error.toStdString();
            EXPECT_EQ(back.descriptor(), source.descriptor()) << format;
            EXPECT_TRUE(samePixels(back, source)) << format;
        }
    }
}

TEST(ImageResourceFile, PaddedAndBottomUpSourcesAreStoredPackedInRowOrder)
{
    Image::Surface base = patternSurface(Image::RGBA8, 10, 4, false);
    Image::Surface padded = Image::Surface::allocate(
        [] {
            Image::SurfaceDescriptor d(10, 4, Image::RGBA8);
            // Ten RGBA8 pixels need 40 bytes, so each row carries 24 bytes of padding that must
            // not reach the file.
            d.pitch = 64;
            return d;
        }(),
        64);
    base.copyTo(padded);
    Image::Surface bottomUp = Image::Surface::allocate(
        [] {
            Image::SurfaceDescriptor d(10, 4, Image::RGBA8);
            // A negative pitch puts the first row last in memory. The writer has to walk the rows
            // by index; copying the memory block in one go would store the image upside down.
            d.pitch = -40;
            return d;
        }(),
        64);
    base.copyTo(bottomUp);
    for (const Image::Surface* source : { &padded, &bottomUp }) {
        const QByteArray bytes = write(*source);
        // Both layouts give the packed pitch 10 * 4 = 40, and a reader cannot tell which one the
        // file came from.
        EXPECT_EQ(headerOf(bytes).value("pitch").toLongLong(), 40);
        Image::Surface back;
        QString error;
        ASSERT_TRUE(read(bytes, back, error));
        EXPECT_EQ(back.pitch(), 40);
        EXPECT_TRUE(samePixels(back, base));
    }
}

TEST(ImageResourceFile, HeaderKeysStandInDescendingOrderAndAPythonReaderDecodesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noise.image"));
    // The flat pattern makes the file use lz4, so dataSizeLZ4 is among the keys expected below.
    const Image::Surface source = patternSurface(Image::RGBA16F, 9, 7, true);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString error;
    ASSERT_TRUE(writeImageResourceData(source, &file, error));
    // Closed before the script runs, so that all buffered bytes are on disk when another process
    // opens the file.
    file.close();
    const QStringList lines
        = runTool(QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_image.py"), path })
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList keys;
    for (const QString& line : lines)
        keys << line.section(QLatin1Char('='), 0, 0);
    // The order is that of the bytes in the file, not a sorted view; the final payload entry is
    // added by the script and is no header key.
    EXPECT_EQ(keys,
        QStringList({ "width", "version", "pitch", "height", "format", "flags", "dataSizeRaw", "dataSizeLZ4",
            "compression", "colorSpace", "alphaFormat", "payload" }));
    EXPECT_TRUE(lines.contains(QStringLiteral("version=v2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("format=RGBA16F")));
    // Takes the pixels as one block, which works because this surface is packed. The script's
    // digest is over the unpacked pixels, so it also proves the LZ4 block can be decoded
    // elsewhere.
    const QByteArray pixels(reinterpret_cast<const char*>(source.data()), int(source.rowSize() * source.height()));
    EXPECT_EQ(lines.last(),
        QStringLiteral("payload=")
            + QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Sha1).toHex()));
}

TEST(ImageResourceFile, NamesOfPixelFormats)
{
    // The trailing blank is part of the stored name. Names are matched exactly, so the form
    // without it, or in lower case, is unknown.
    EXPECT_EQ(pixelFormatName(Image::RGB8), QStringLiteral("RGB8 "));
    EXPECT_EQ(pixelFormatFromName(QStringLiteral("RGB8 ")), Image::RGB8);
    EXPECT_EQ(pixelFormatFromName(QStringLiteral("RGB8")), Image::UNKNOWN);
    EXPECT_EQ(pixelFormatFromName(QStringLiteral("rgba8")), Image::UNKNOWN);
    for (Image::PixelFormat twoChannels : { Image::LUMA8, Image::LUMA16, Image::LUMA16F, Image::LUMA32F })
        EXPECT_EQ(pixelFormatName(twoChannels), QStringLiteral("UNKNOWN"));

    // A two-channel surface is stored as UNKNOWN and reads back with format 0.
    Image::Surface back;
    QString error;
    // Reading succeeds although the format is lost, so a caller has to check format() and not just
    // the return value.
    ASSERT_TRUE(read(write(patternSurface(Image::LUMA8, 4, 4, false)), back, error));
    EXPECT_EQ(back.format(), Image::UNKNOWN);
}

TEST(ImageResourceFile, VersionsAndBrokenFilesAreRefusedWithTheirTexts)
{
    const Image::Surface source = patternSurface(Image::RGBA8, 8, 8, true);
    QVariantMap header = headerOf(write(source));
    // The payload is the tail of the file, as long as dataSizeLZ4 says; the header's own length is
    // never needed.
    const QByteArray payload = write(source).mid(write(source).size() - header.value("dataSizeLZ4").toInt());

    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool ok;
        // An empty text with ok set to false means the file is refused without a message.
        QString error;
    };
    QVariantMap v3 = header;
    v3["version"] = QStringLiteral("v3");
    QVariantMap v1 = header;
    v1["version"] = QStringLiteral("v1");
    // Version v1 stores the format as a number instead of a name; 2 reads back as RGBA8.
    v1["format"] = 2;
    QVariantMap nameWithoutBlank = header;
    nameWithoutBlank["format"] = QStringLiteral("RGB8");
    QVariantMap huge = header;
    // The pitch of 8000000000 matches 2000000000 * 4, so the row check alone cannot reject it. The
    // total of 1.6e19 bytes exceeds a signed 64-bit integer, and the refusal must come before any
    // such allocation.
    huge["width"] = 2000000000u;
    huge["height"] = 2000000000u;
    huge["pitch"] = qlonglong(8000000000ll);
    QVariantMap badPitch = header;
    // A row of eight RGBA8 pixels needs 32 bytes.
    badPitch["pitch"] = qlonglong(3);
    QVariantMap oversizedBlock = header;
    // The cast comes before the shift, since shifting a plain int by 40 is undefined.
    oversizedBlock["dataSizeLZ4"] = qulonglong(1) << 40;
    QVariantMap unknownMode = header;
    unknownMode["compression"] = QStringLiteral("zip");
    const Case cases[] = {
        { "v3", withHeader(v3, payload), false, "Unsupported resource image (version 'v3')" },
        { "a png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false, "Unsupported resource image (version '')" },
        { "v1 numeric format", withHeader(v1, payload), true, {} },
        { "lz4 cut short", withHeader(header, payload.left(payload.size() / 2)), false,
            "The texture has been corrupted" },
        { "a few bytes asking for gigabytes", withHeader(huge, payload), false, "The texture has been corrupted" },
        { "pitch below the row size", withHeader(badPitch, payload), false, "The texture has been corrupted" },
        { "lz4 block larger than the file", withHeader(oversizedBlock, payload), false,
            "The texture has been corrupted" },
        { "unknown compression", withHeader(unknownMode, payload), false, {} },
    };
    for (const Case& c : cases) {
        Image::Surface back;
        QString error;
        EXPECT_EQ(read(c.bytes, back, error), c.ok) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    Image::Surface v1Back;
    QString error;
    ASSERT_TRUE(read(withHeader(v1, payload), v1Back, error));
    EXPECT_EQ(v1Back.format(), Image::RGBA8);
    Image::Surface rgb8;
    // Raw storage of 8 * 8 * 4 = 256 bytes matches the header, so the unknown name is the only
    // oddity. It does not make the file unreadable; the surface just comes back as UNKNOWN.
    nameWithoutBlank["compression"] = QStringLiteral("raw");
    ASSERT_TRUE(read(withHeader(nameWithoutBlank, QByteArray(256, 'x')), rgb8, error));
    EXPECT_EQ(rgb8.format(), Image::UNKNOWN);
}

TEST(ImageResourceFile, AShortRawPayloadLoadsZeroFilledAndAShortWriteFails)
{
    // The non-flat pattern is needed here: it is stored raw, and a shortened lz4 block is refused
    // instead of being filled up.
    const Image::Surface source = patternSurface(Image::LUM8, 16, 16, false);
    const QByteArray bytes = write(source);
    Image::Surface back;
    QString error;
    // Cutting 16 of the 256 pixel bytes removes exactly the last row. Rows 0 to 14 must be intact
    // and row 15 all zero.
    ASSERT_TRUE(read(bytes.left(bytes.size() - 16), back, error));
    EXPECT_EQ(std::memcmp(back.row(0), source.row(0), 16 * 15), 0);
    EXPECT_EQ(back.row(15)[0], 0);
    EXPECT_EQ(back.row(15)[15], 0);

    // A device that takes fewer bytes than asked: the disk is full.
    class FullDisk : public QBuffer
    {
    protected:
        qint64 writeData(const char* data, qint64 size) override
        {
            // The device holds 300 bytes in total. Once it is full the room is 0, never negative,
            // and the smaller count returned is the only sign of the loss.
            const qint64 room = std::max<qint64>(0, 300 - QBuffer::size());
            return QBuffer::writeData(data, std::min(size, room));
        }
    } full;
    full.open(QIODevice::WriteOnly);
    EXPECT_FALSE(writeImageResourceData(source, &full, error));
    // Only the beginning of the message is fixed; whatever follows it is left open.
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("Can't fully save the image, check if you have sufficient available space")))
        << error.toStdString();
    // Nothing to write, or nowhere: false without a message.
    QString untouched;
    QBuffer closed;
    // The device is already full, yet no message appears, so the empty surface is turned away
    // before a write is tried.
    EXPECT_FALSE(writeImageResourceData(Image::Surface(), &full, untouched));
    EXPECT_FALSE(writeImageResourceData(source, &closed, untouched));
    EXPECT_TRUE(untouched.isEmpty());
}

} // namespace
} // namespace Qvx::ResourcesTest
