/*
 * Saves a surface as a header map followed by its pixel bytes, and loads it back. Writing packs
 * the rows, tries LZ4, records in the header which form was chosen, then streams header and
 * payload in that order. Reading takes the header first, checks version and dimensions, and only
 * then allocates a surface and fills it from the rest of the device. Both directions share the
 * format name table and the piecewise device loops, and leave the device positioned after what
 * they consumed or wrote.
 */
#include "resources/src/ImageResourceFile.h"

#include "log/src/LogManager.h"
#include "resources/src/ResourceLogChannels.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileDevice>
#include <QRegularExpression>
#include <QVariant>
#include <cstring>
#include <lz4.h>
#include <memory>

namespace Qvx {

namespace {
const QString& kChannel = ResourceLogChannels::kResourceImage;
constexpr int kFormatVersion = 2;

// Both directions of one list, filled together so that a name written by one lookup is found again
// by the other.
struct NameTable
{
    QMap<QString, Image::PixelFormat> byName;
    QMap<Image::PixelFormat, QString> byFormat;
};

const NameTable& nameTable()
{
    // Built on first use; the language makes this initialisation thread-safe, and the table is not
    // changed afterwards, so lookups need no lock.
    static const NameTable table = [] {
        NameTable t;
        const std::pair<const char*, Image::PixelFormat> entries[] = {
            { "UNKNOWN", Image::UNKNOWN },
            { "LUM8", Image::LUM8 },
            { "RGB8 ", Image::RGB8 }, // with its trailing blank, as files have always stored it
            { "BGR8", Image::BGR8 },
            { "RGBA8", Image::RGBA8 },
            { "BGRA8", Image::BGRA8 },
            { "LUM16", Image::LUM16 },
            { "RGB16", Image::RGB16 },
            { "RGBA16", Image::RGBA16 },
            { "LUM16F", Image::LUM16F },
            { "RGB16F", Image::RGB16F },
            { "RGBA16F", Image::RGBA16F },
            { "LUM32F", Image::LUM32F },
            { "RGB32F", Image::RGB32F },
            { "RGBA32F", Image::RGBA32F },
        };
        // Keys are matched exactly, blanks and case included: "RGB8" without its blank is not
        // found and reads as UNKNOWN.
        for (const auto& [name, format] : entries) {
            t.byName.insert(QString::fromLatin1(name), format);
            t.byFormat.insert(format, QString::fromLatin1(name));
        }
        return t;
    }();
    return table;
}

// Version 1 stored the format as a number.
QString versionOneFormatName(int number)
{
    // Numbers start at 1, so 1 gives "LUM8" and 7 gives "RGBA32F". The order is part of the old
    // file format and must not change.
    static const char* const names[] = { "LUM8", "RGBA8", "BGRA8", "LUM16", "RGBA16", "LUM32F", "RGBA32F" };
    if (number >= 1 && number <= 7)
        return QString::fromLatin1(names[number - 1]);
    // This spelling is not a key of the name table, so the later lookup falls back to
    // Image::UNKNOWN.
    return QStringLiteral("Unknown");
}

QString writeFailure(QIODevice* device)
{
    QString text = QStringLiteral("Can't fully save the image, check if you have sufficient available space");
    // "Unknown error" is QIODevice's text when no error was set, and would tell the user nothing.
    if (!device->errorString().isEmpty() && device->errorString() != QLatin1String("Unknown error"))
        text += QStringLiteral(": ") + device->errorString();
    return text;
}

// Writes all of `bytes`, in pieces a single device write can take.
bool writeAll(QIODevice* device, const char* bytes, uint64_t size)
{
    constexpr uint64_t kPiece = 1ull << 30;
    while (size > 0) {
        const qint64 piece = qint64(std::min(size, kPiece));
        const qint64 written = device->write(bytes, piece);
        // An error (-1) and a short write both end here. A payload of 2.5 GiB goes out as pieces
        // of 1, 1 and 0.5 GiB.
        if (written != piece)
            return false;
        bytes += piece;
        size -= uint64_t(piece);
    }
    return true;
}

// Reads up to `size` bytes; the count read.
uint64_t readUpTo(QIODevice* device, char* bytes, uint64_t size)
{
    uint64_t done = 0;
    while (done < size) {
        const qint64 got = device->read(bytes + done, qint64(std::min<uint64_t>(size - done, 1ull << 30)));
        // End of data and a read error look the same to the caller: a count below `size`.
        if (got <= 0)
            break;
        done += uint64_t(got);
    }
    return done;
}
// The next `size` bytes of a device, read in place where the device holds them in memory (a buffer, a
// mappable file) and copied out otherwise; the device is left after them.
class BlockView
{
public:
    BlockView(QIODevice* device, uint64_t size)
    {
        const qint64 pos = device->pos();
        // The view points straight into the buffer's bytes, so the buffer must not be modified
        // while the view lives. The size is clamped to what is left and may be smaller than
        // requested.
        if (auto* buffer = qobject_cast<QBuffer*>(device)) {
            const QByteArray& bytes = buffer->buffer();
            data_ = bytes.constData() + pos;
            size_ = std::min<uint64_t>(size, uint64_t(std::max<qint64>(bytes.size() - pos, 0)));
            device->seek(pos + qint64(size_));
            return;
        }
        if (auto* file = qobject_cast<QFileDevice*>(device)) {
            const uint64_t length = std::min(size, uint64_t(std::max<qint64>(file->size() - pos, 0)));
            // An empty range is not mapped. That case, and a file that refuses mapping, fall
            // through to the copy below.
            uchar* mapped = length > 0 ? file->map(pos, qint64(length)) : nullptr;
            if (mapped) {
                file_ = file;
                mapped_ = mapped;
                data_ = reinterpret_cast<const char*>(mapped);
                size_ = length;
                // Mapping does not move the file position, so it is advanced by hand to match the
                // other two paths.
                device->seek(pos + qint64(length));
                return;
            }
        }
        // Allocated at the full requested size before anything is read, so the caller must have
        // bounded `size`. Only the first size_ bytes are filled.
        copy_.reset(new char[size_t(size)]);
        size_ = readUpTo(device, copy_.get(), size);
        data_ = copy_.get();
    }
    ~BlockView()
    {
        // Set only when mapping succeeded. The file object must therefore still exist when the
        // view is destroyed.
        if (file_)
            file_->unmap(mapped_);
    }
    BlockView(const BlockView&) = delete;
    BlockView& operator=(const BlockView&) = delete;

    const char* data() const { return data_; }
    uint64_t size() const { return size_; }

private:
    const char* data_ = nullptr;
    uint64_t size_ = 0;
    std::unique_ptr<char[]> copy_;
    QFileDevice* file_ = nullptr;
    uchar* mapped_ = nullptr;
};
} // namespace

QString pixelFormatName(Image::PixelFormat format)
{
    return nameTable().byFormat.value(format, QStringLiteral("UNKNOWN"));
}

Image::PixelFormat pixelFormatFromName(const QString& name)
{
    return nameTable().byName.value(name, Image::UNKNOWN);
}

const QMap<QString, Image::PixelFormat>& kPixelFormatNames()
{
    return nameTable().byName;
}

bool writeImageResourceData(const Image::Surface& surface, QIODevice* device, QString& error)
{
    // These refusals return false without touching `error`.
    if (!surface.hasData() || !device || !device->isOpen() || !device->isWritable())
        return false;
    const uint64_t packedRow = uint64_t(surface.rowSize());
    const Image::Surface* source = &surface;
    Image::Surface packed;
    // The payload is taken below as one run of packedRow times height bytes, so padded rows have
    // to be closed up first. An RGBA8 row of 3 pixels holds 12 bytes; with a pitch of 64 it is
    // copied. `packed` lives to the end of the function because `raw` points into it.
    if (surface.pitch() != int64_t(packedRow)) {
        Image::SurfaceDescriptor descriptor = surface.descriptor();
        descriptor.pitch = 0;
        packed = Image::Surface::allocate(descriptor, 64);
        if (!packed.hasData())
            return false;
        surface.copyTo(packed);
        source = &packed;
    }
    const uint64_t rawSize = packedRow * uint64_t(source->height());
    const char* raw = reinterpret_cast<const char*>(source->data());

    // Not zero-filled: LZ4 writes what is read back.
    std::unique_ptr<char[]> compressed;
    int compressedSize = 0;
    // Below this limit the size also fits LZ4's int parameters. Larger payloads skip compression,
    // leaving compressedSize at 0, which selects raw.
    if (rawSize < detail::kLz4MaxInput) {
        const int bound = LZ4_compressBound(int(rawSize));
        compressed.reset(new char[size_t(bound)]);
        compressedSize = LZ4_compress_default(raw, compressed.get(), int(rawSize), bound);
    }
    // Zero means LZ4 failed or was not tried. A block that saves nothing is dropped too: 4096
    // bytes that compress to 4100 are stored raw.
    const bool useLz4 = compressedSize > 0 && uint64_t(compressedSize) < rawSize;

    QMap<QString, QVariant> header;
    header.insert(QStringLiteral("version"), QStringLiteral("v%1").arg(kFormatVersion));
    header.insert(QStringLiteral("width"), uint(source->width()));
    header.insert(QStringLiteral("height"), uint(source->height()));
    // The packed row size, not the pitch of the surface passed in: the reader derives the payload
    // size from pitch times height.
    header.insert(QStringLiteral("pitch"), qlonglong(packedRow));
    header.insert(QStringLiteral("format"), pixelFormatName(source->format()));
    header.insert(QStringLiteral("alphaFormat"), int(source->alphaFormat()));
    header.insert(QStringLiteral("colorSpace"), int(source->colorSpace()));
    header.insert(QStringLiteral("flags"), uint(source->flags()));
    header.insert(QStringLiteral("compression"), useLz4 ? QStringLiteral("lz4") : QStringLiteral("raw"));
    header.insert(QStringLiteral("dataSizeRaw"), qulonglong(rawSize));
    if (useLz4)
        header.insert(QStringLiteral("dataSizeLZ4"), qulonglong(compressedSize));

    // QDataStream keeps no write buffer of its own, so the payload can go directly to the device
    // right after the header.
    QDataStream stream(device);
    stream << header;
    if (stream.status() != QDataStream::Ok) {
        error = writeFailure(device);
        return false;
    }
    // A short write (a full disk) fails as surely as an error does.
    const bool written
        = useLz4 ? writeAll(device, compressed.get(), uint64_t(compressedSize)) : writeAll(device, raw, rawSize);
    if (!written) {
        error = writeFailure(device);
        return false;
    }
    return true;
}

bool readImageResourceData(Image::Surface& surface, QIODevice* device, QString& error)
{
    // The target must be empty. It is assigned only at the two successful ends, so a failed read
    // leaves it empty.
    if (surface.hasData() || !device || !device->isOpen() || !device->isReadable())
        return false;
    QMap<QString, QVariant> header;
    QDataStream stream(device);
    stream >> header;

    const QString versionText = header.value(QStringLiteral("version")).toString();
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^v([0-9]+)$")).match(versionText);
    // Text that does not match, or a number too large for int, becomes 0 and is refused below.
    const int version = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (stream.status() != QDataStream::Ok || (version != 1 && version != 2)) {
        error = QStringLiteral("Unsupported resource image (version '%1')").arg(versionText);
        return false;
    }
    QString formatName = header.value(QStringLiteral("format")).toString();
    if (version == 1)
        formatName = versionOneFormatName(header.value(QStringLiteral("format")).toInt());

    // Missing entries convert to 0, so a header lacking width, height or pitch fails the dimension
    // check.
    Image::SurfaceDescriptor descriptor;
    descriptor.width = header.value(QStringLiteral("width")).toInt();
    descriptor.height = header.value(QStringLiteral("height")).toInt();
    descriptor.pitch = header.value(QStringLiteral("pitch")).toLongLong();
    descriptor.format = pixelFormatFromName(formatName);
    descriptor.alphaFormat = Image::AlphaFormat(header.value(QStringLiteral("alphaFormat")).toInt());
    descriptor.colorSpace = Image::ColorSpace(header.value(QStringLiteral("colorSpace")).toInt());
    descriptor.flags = header.value(QStringLiteral("flags")).toUInt();

    // The header is outside input: check it before it decides how much memory to take.
    const uint64_t packedRow
        = uint64_t(Image::bytesPerPixel(descriptor.format)) * uint64_t(std::max(descriptor.width, 0));
    // Padding is allowed, but a row must hold its pixels: 100 RGBA8 pixels need 400 bytes, so
    // pitch 512 passes and 399 does not.
    if (descriptor.width <= 0 || descriptor.height <= 0 || descriptor.pitch <= 0
        || uint64_t(descriptor.pitch) < packedRow) {
        error = QStringLiteral("The texture has been corrupted");
        return false;
    }
    const uint64_t payloadSize = uint64_t(descriptor.pitch) * uint64_t(descriptor.height);
    // Dividing back reveals a wrapped product: pitch 2^62 times height 4 wraps to 0, and 0 / 4 is
    // not 2^62.
    if (payloadSize / uint64_t(descriptor.height) != uint64_t(descriptor.pitch)
        || payloadSize > detail::kImageReadCeiling) {
        error = QStringLiteral("The texture has been corrupted");
        return false;
    }

    const QString compression = header.value(QStringLiteral("compression")).toString();
    // A sequential device cannot tell how much is left, so the block size is compared with the
    // remainder only for the others.
    const bool remainingKnown = !device->isSequential();
    const uint64_t remaining = remainingKnown ? uint64_t(std::max<qint64>(device->size() - device->pos(), 0)) : 0;
    if (compression == QLatin1String("lz4")) {
        const uint64_t blockSize = header.value(QStringLiteral("dataSizeLZ4")).toULongLong();
        // Both sizes are passed to LZ4 as int, hence the INT32_MAX limits. A block known to be cut
        // short is refused here, unlike a short raw payload.
        if (blockSize == 0 || blockSize > uint64_t(INT32_MAX) || (remainingKnown && blockSize > remaining)
            || payloadSize > uint64_t(INT32_MAX)) {
            error = QStringLiteral("The texture has been corrupted");
            logDebugError(kChannel).noquote() << QStringLiteral("Can't decompress lz4 buffer");
            return false;
        }
        const BlockView block(device, blockSize);
        Image::Surface target = Image::Surface::allocate(descriptor, 64);
        if (!target.hasData()) {
            error = QStringLiteral("The texture has been corrupted");
            return false;
        }
        // Writes at most payloadSize bytes and returns the count decoded, or a negative number for
        // a malformed block.
        const int decoded = LZ4_decompress_safe(
            block.data(), reinterpret_cast<char*>(target.data()), int(block.size()), int(payloadSize));
        if (decoded < 0) {
            error = QStringLiteral("The texture has been corrupted");
            logDebugError(kChannel).noquote() << QStringLiteral("Can't decompress lz4 buffer");
            return false;
        }
        // A valid block may decode to less than the surface holds: 900 bytes of 1000 load, with
        // the last 100 set to zero.
        if (uint64_t(decoded) < payloadSize)
            std::memset(target.data() + decoded, 0, size_t(payloadSize - uint64_t(decoded)));
        surface = std::move(target);
        return true;
    }
    if (compression == QLatin1String("raw")) {
        Image::Surface target = Image::Surface::allocate(descriptor, 64);
        if (!target.hasData()) {
            error = QStringLiteral("The texture has been corrupted");
            return false;
        }
        char* pixels = reinterpret_cast<char*>(target.data());
        // Raw pixels are read directly into the surface, with no intermediate view or copy.
        const uint64_t got = readUpTo(device, pixels, payloadSize);
        // A short payload still loads; what is missing reads as zero.
        if (got < payloadSize)
            std::memset(pixels + got, 0, size_t(payloadSize - got));
        surface = std::move(target);
        return true;
    }
    logDebugError(kChannel).noquote() << QStringLiteral("Unsupported compression mode: %1").arg(compression);
    return false;
}

} // namespace Qvx
