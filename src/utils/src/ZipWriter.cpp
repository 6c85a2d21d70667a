#include "utils/src/ZipWriter.h"

#include "log/src/LogManager.h"

#include <QBuffer>
#include <QIODevice>
#include <QVector>
#include <limits>
#include <vector>
#include <zlib.h>

namespace Qvx {

namespace {
const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("ZipWriter");
    return name;
}

constexpr quint64 kMax32 = std::numeric_limits<quint32>::max();
constexpr int kMax16 = std::numeric_limits<quint16>::max();
constexpr qint64 kReadChunk = 1 << 20;
constexpr int kOutputChunk = 256 << 10;
constexpr quint16 kZip64Tag = 0x0001;
constexpr quint16 kVersionClassic = 20;
constexpr quint16 kVersionZip64 = 45;
constexpr quint16 kFlagUtf8 = 0x0800;
constexpr quint16 kFlagDataDescriptor = 0x0008;

void put16(QByteArray& out, quint16 v)
{
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>(v >> 8));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, static_cast<quint16>(v & 0xffff));
    put16(out, static_cast<quint16>(v >> 16));
}

void put64(QByteArray& out, quint64 v)
{
    put32(out, static_cast<quint32>(v & 0xffffffffu));
    put32(out, static_cast<quint32>(v >> 32));
}

// A size or offset as a classic 32-bit field: the ZIP64 marker when it does not fit or lives in the
// ZIP64 extra field anyway.
quint32 field32(quint64 value, bool inZip64)
{
    return inZip64 || value >= kMax32 ? static_cast<quint32>(kMax32) : static_cast<quint32>(value);
}

struct Record
{
    quint16 flags = 0;
    quint32 crc = 0;
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint64 offset = 0;
    // The local header carries a ZIP64 extra field with both sizes (decided before the data is known).
    bool zip64Local = false;
    QByteArray name;

    bool sizesInZip64() const { return zip64Local || compressedSize >= kMax32 || uncompressedSize >= kMax32; }
    bool offsetInZip64() const { return offset >= kMax32; }
    quint16 versionNeeded() const { return sizesInZip64() || offsetInZip64() ? kVersionZip64 : kVersionClassic; }
};

// The fields the local header and the central record share, from "version needed" to the name length.
void putSharedFields(QByteArray& out, const Record& record, bool sizesInZip64)
{
    put16(out, record.versionNeeded());
    put16(out, record.flags);
    put16(out, 8); // deflate
    put16(out, 0); // time
    put16(out, 0); // date
    put32(out, record.crc);
    put32(out, field32(record.compressedSize, sizesInZip64));
    put32(out, field32(record.uncompressedSize, sizesInZip64));
    put16(out, static_cast<quint16>(record.name.size()));
}

QByteArray localHeader(const Record& record)
{
    QByteArray header;
    put32(header, 0x04034b50);
    putSharedFields(header, record, record.zip64Local);
    put16(header, record.zip64Local ? 20 : 0); // extra field length
    header += record.name;
    if (record.zip64Local) {
        put16(header, kZip64Tag);
        put16(header, 16);
        put64(header, record.uncompressedSize);
        put64(header, record.compressedSize);
    }
    return header;
}

QByteArray centralRecord(const Record& record)
{
    const bool sizes = record.sizesInZip64();
    const bool offset = record.offsetInZip64();
    QByteArray extra;
    if (sizes || offset) {
        put16(extra, kZip64Tag);
        put16(extra, static_cast<quint16>((sizes ? 16 : 0) + (offset ? 8 : 0)));
        if (sizes) {
            put64(extra, record.uncompressedSize);
            put64(extra, record.compressedSize);
        }
        if (offset)
            put64(extra, record.offset);
    }
    QByteArray central;
    put32(central, 0x02014b50);
    put16(central, record.versionNeeded() == kVersionZip64 ? kVersionZip64 : 0); // version made by
    putSharedFields(central, record, sizes);
    put16(central, static_cast<quint16>(extra.size()));
    put16(central, 0); // comment length
    put16(central, 0); // disk number start
    put16(central, 0); // internal attributes
    put32(central, 0); // external attributes
    put32(central, field32(record.offset, offset));
    central += record.name;
    central += extra;
    return central;
}

// A raw deflate stream (no zlib header or trailer), ended on every path.
class Deflater
{
public:
    explicit Deflater(int level)
    {
        ok_ = deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (ok_)
            deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    bool ok() const { return ok_; }

    // Compresses `length` bytes (all input when `finish`), handing every full output block to `sink`.
    template <typename Sink> bool feed(const char* data, qint64 length, bool finish, Sink&& sink)
    {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream_.avail_in = static_cast<uInt>(length);
        int result = Z_OK;
        do {
            stream_.next_out = reinterpret_cast<Bytef*>(output_.data());
            stream_.avail_out = static_cast<uInt>(output_.size());
            result = deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR)
                return false;
            const int produced = static_cast<int>(output_.size() - stream_.avail_out);
            if (produced > 0 && !sink(output_.data(), produced))
                return false;
        } while (stream_.avail_out == 0 || (finish && result != Z_STREAM_END));
        return true;
    }

private:
    z_stream stream_ {};
    bool ok_ = false;
    std::vector<char> output_ = std::vector<char>(kOutputChunk);
};
} // namespace

struct ZipWriter::Impl_
{
    QIODevice* device = nullptr;
    QVector<Record> records;
    int level = Z_DEFAULT_COMPRESSION;
    bool failed = false;
    bool finished = false;
    qint64 streamed = 0; // bytes written, for devices that keep no position

    bool write(const char* bytes, qint64 size)
    {
        if (failed)
            return false;
        if (device->write(bytes, size) != size)
            fail(QStringLiteral("Cannot write the archive: %1").arg(device->errorString()));
        else
            streamed += size;
        return !failed;
    }
    // Offsets count from the device's start; a sequential device reports none, so the writer counts.
    qint64 position() const { return device->isSequential() ? streamed : device->pos(); }
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    void fail(const QString& why)
    {
        failed = true;
        logError(channel(), why);
    }
    // Headers are patched in place once sizes and CRC are known, unless the device cannot go back.
    bool canPatch() const { return !device->isSequential() && !(device->openMode() & QIODevice::Append); }
    bool storeData(Record& record, QIODevice* source, const QString& name);
};

bool ZipWriter::Impl_::storeData(Record& record, QIODevice* source, const QString& name)
{
    Deflater deflater(level);
    if (!deflater.ok()) {
        fail(QStringLiteral("Cannot add '%1': compression failed").arg(name));
        return false;
    }
    auto sink = [&](const char* bytes, int size) {
        record.compressedSize += static_cast<quint64>(size);
        return write(bytes, size);
    };
    QByteArray chunk(static_cast<int>(kReadChunk), Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    for (;;) {
        const qint64 got = source->read(chunk.data(), kReadChunk);
        if (got < 0) {
            fail(QStringLiteral("Cannot add '%1': reading it failed: %2").arg(name, source->errorString()));
            return false;
        }
        if (got == 0 && source->isSequential() && !source->atEnd() && source->waitForReadyRead(-1))
            continue;
        const bool last = got == 0;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), static_cast<uInt>(got));
        record.uncompressedSize += static_cast<quint64>(got);
        if (!deflater.feed(chunk.constData(), got, last, sink)) {
            if (!failed)
                fail(QStringLiteral("Cannot add '%1': compression failed").arg(name));
            return false;
        }
        if (last)
            break;
    }
    record.crc = static_cast<quint32>(crc);
    return true;
}

ZipWriter::ZipWriter(QIODevice* output)
    : impl_(std::make_unique<Impl_>())
{
    impl_->device = output;
    if (!output || !output->isWritable()) {
        impl_->failed = true;
        logError(channel(), QStringLiteral("The output device is not open for writing"));
    }
}

ZipWriter::~ZipWriter()
{
    finish();
}

bool ZipWriter::isOk() const
{
    return !impl_->failed;
}

void ZipWriter::setCompressionLevel(int level)
{
    impl_->level = qBound(-1, level, 9);
}

bool ZipWriter::addFile(const QString& name, const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return addFile(name, &buffer);
}

bool ZipWriter::addFile(const QString& name, QIODevice* source)
{
    if (!source || !source->isReadable() || impl_->failed || impl_->finished)
        return false;
    const QByteArray nameBytes = name.toUtf8();
    if (nameBytes.size() > kMax16) {
        logError(channel(), QStringLiteral("Cannot add '%1': the name is longer than 65535 bytes").arg(name));
        return false;
    }
    const qint64 offset = impl_->position();
    if (offset < 0) {
        impl_->fail(QStringLiteral("Cannot add '%1': the archive's position is unknown").arg(name));
        return false;
    }

    Record record;
    record.offset = static_cast<quint64>(offset);
    record.name = nameBytes;
    // Without the language-encoding bit, readers take names as code page 437: only names that are not
    // plain ASCII carry it, so ASCII names are stored exactly as before.
    for (const char c : nameBytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            record.flags |= kFlagUtf8;
    // Whether the sizes may pass 4 GiB must be known before the first byte is written: a source of
    // unknown length, or one whose deflate stream may reach that bound, gets the ZIP64 local field.
    const qint64 known = source->isSequential() ? -1 : source->size() - source->pos();
    record.zip64Local = known < 0 || compressBound(static_cast<uLong>(known)) >= kMax32;
    const bool patch = impl_->canPatch();
    if (!patch)
        record.flags |= kFlagDataDescriptor;

    if (!impl_->write(localHeader(record)) || !impl_->storeData(record, source, name))
        return false;
    if (!record.zip64Local && (record.compressedSize >= kMax32 || record.uncompressedSize >= kMax32)) {
        // Only a source that grew while it was read gets here; its local header has no room for the sizes.
        impl_->fail(QStringLiteral("Cannot add '%1': it grew past 4 GiB while it was stored").arg(name));
        return false;
    }
    if (patch) {
        const qint64 end = impl_->position();
        if (!impl_->device->seek(offset) || !impl_->write(localHeader(record)) || !impl_->device->seek(end)) {
            if (!impl_->failed)
                impl_->fail(QStringLiteral("Cannot add '%1': the archive cannot be rewound").arg(name));
            return false;
        }
    } else {
        QByteArray descriptor;
        put32(descriptor, 0x08074b50);
        put32(descriptor, record.crc);
        if (record.zip64Local) {
            put64(descriptor, record.compressedSize);
            put64(descriptor, record.uncompressedSize);
        } else {
            put32(descriptor, static_cast<quint32>(record.compressedSize));
            put32(descriptor, static_cast<quint32>(record.uncompressedSize));
        }
        if (!impl_->write(descriptor))
            return false;
    }
    impl_->records.push_back(record);
    return true;
}

bool ZipWriter::finish()
{
    if (impl_->finished)
        return !impl_->failed;
    impl_->finished = true;
    if (impl_->failed)
        return false;
    const qint64 start = impl_->position();
    for (const Record& record : qAsConst(impl_->records))
        if (!impl_->write(centralRecord(record)))
            return false;
    const qint64 end = impl_->position();
    if (start < 0 || end < start) {
        impl_->fail(QStringLiteral("The archive's position is unknown"));
        return false;
    }
    const quint64 count = static_cast<quint64>(impl_->records.size());
    const quint64 size = static_cast<quint64>(end - start);
    const bool zip64 = count >= static_cast<quint64>(kMax16) || size >= kMax32 || static_cast<quint64>(start) >= kMax32;
    QByteArray tail;
    if (zip64) {
        // The ZIP64 end record and its locator come before the classic end record, which then points
        // readers to them.
        put32(tail, 0x06064b50);
        put64(tail, 44); // size of the rest of this record
        put16(tail, kVersionZip64);
        put16(tail, kVersionZip64);
        put32(tail, 0);
        put32(tail, 0);
        put64(tail, count);
        put64(tail, count);
        put64(tail, size);
        put64(tail, static_cast<quint64>(start));
        put32(tail, 0x07064b50);
        put32(tail, 0);
        put64(tail, static_cast<quint64>(end));
        put32(tail, 1);
    }
    const quint16 count16 = zip64 ? static_cast<quint16>(kMax16) : static_cast<quint16>(count);
    put32(tail, 0x06054b50);
    put16(tail, 0);
    put16(tail, 0);
    put16(tail, count16);
    put16(tail, count16);
    put32(tail, field32(size, zip64));
    put32(tail, field32(static_cast<quint64>(start), zip64));
    put16(tail, 0);
    return impl_->write(tail);
}

} // namespace Qvx
