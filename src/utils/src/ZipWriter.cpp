#include "utils/src/ZipWriter.h"

#include "log/src/LogManager.h"

#include <QBuffer>
#include <QIODevice>
#include <QVector>
#include <limits>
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

struct Record
{
    quint16 flags = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 uncompressedSize = 0;
    quint32 offset = 0;
    QByteArray name;
};
// The fields the local header and the central record share, from "version needed" to the name length.
void putSharedFields(QByteArray& out, const Record& record)
{
    put16(out, 20); // version needed to extract
    put16(out, record.flags);
    put16(out, 8); // deflate
    put16(out, 0); // time
    put16(out, 0); // date
    put32(out, record.crc);
    put32(out, record.compressedSize);
    put32(out, record.uncompressedSize);
    put16(out, static_cast<quint16>(record.name.size()));
}
} // namespace

struct ZipWriter::Impl_
{
    QIODevice* device = nullptr;
    QVector<Record> records;
    bool failed = false;
    bool finished = false;

    bool write(const QByteArray& bytes)
    {
        if (failed)
            return false;
        if (device->write(bytes) != bytes.size()) {
            failed = true;
            logError(channel(), QStringLiteral("Cannot write the archive: %1").arg(device->errorString()));
        }
        return !failed;
    }
};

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
    auto refuse = [&](const QString& why) {
        logError(channel(), QStringLiteral("Cannot add '%1': %2").arg(name, why));
        return false;
    };
    if (impl_->records.size() >= kMax16)
        return refuse(QStringLiteral("an archive holds at most 65535 entries"));
    if (nameBytes.size() > kMax16)
        return refuse(QStringLiteral("the name is longer than 65535 bytes"));

    const QByteArray data = source->readAll();
    if (static_cast<quint64>(data.size()) >= kMax32)
        return refuse(QStringLiteral("files of 4 GiB and more need ZIP64"));
    uLongf compressedLength = compressBound(static_cast<uLong>(data.size()));
    QByteArray compressed(static_cast<int>(compressedLength), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedLength,
            reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION)
            != Z_OK
        || compressedLength < 6)
        return refuse(QStringLiteral("compression failed"));
    // zlib wraps the raw deflate stream in a 2-byte header and a 4-byte Adler-32 trailer.
    const QByteArray deflated = compressed.mid(2, static_cast<int>(compressedLength) - 6);

    const qint64 offset = impl_->device->pos();
    if (offset < 0 || static_cast<quint64>(offset) >= kMax32)
        return refuse(QStringLiteral("the archive is larger than 4 GiB"));

    Record record;
    record.crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
    record.compressedSize = static_cast<quint32>(deflated.size());
    record.uncompressedSize = static_cast<quint32>(data.size());
    record.offset = static_cast<quint32>(offset);
    record.name = nameBytes;
    // Without the language-encoding bit, readers take names as code page 437: only names that are not
    // plain ASCII carry it, so ASCII names are stored exactly as before.
    for (const char c : nameBytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            record.flags = 0x0800;

    QByteArray header;
    put32(header, 0x04034b50);
    putSharedFields(header, record);
    put16(header, 0); // extra field length
    header += nameBytes;
    if (!impl_->write(header) || !impl_->write(deflated))
        return false;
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
    const qint64 start = impl_->device->pos();
    for (const Record& record : qAsConst(impl_->records)) {
        QByteArray central;
        put32(central, 0x02014b50);
        put16(central, 0); // version made by
        putSharedFields(central, record);
        put16(central, 0); // extra field length
        put16(central, 0); // comment length
        put16(central, 0); // disk number start
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, record.offset);
        central += record.name;
        if (!impl_->write(central))
            return false;
    }
    const qint64 end = impl_->device->pos();
    if (start < 0 || static_cast<quint64>(end) >= kMax32) {
        impl_->failed = true;
        logError(channel(), QStringLiteral("The archive is larger than 4 GiB"));
        return false;
    }
    QByteArray record;
    put32(record, 0x06054b50);
    put16(record, 0);
    put16(record, 0);
    put16(record, static_cast<quint16>(impl_->records.size()));
    put16(record, static_cast<quint16>(impl_->records.size()));
    put32(record, static_cast<quint32>(end - start));
    put32(record, static_cast<quint32>(start));
    put16(record, 0);
    return impl_->write(record);
}

} // namespace Qvx
