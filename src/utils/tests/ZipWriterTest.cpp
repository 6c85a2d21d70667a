/*
 * Checks the archives that ZipWriter produces, both byte by byte and by handing them to unzip and
 * to Python's zipfile as independent readers. Small helper devices imitate a pipe and a failing
 * disk, which drives the writer through its streaming and error paths. Most tests add entries,
 * finish the archive, close the device and only then start the outside programs, since these read
 * the file from disk. The large cases sit at the edges where 16-bit and 32-bit ZIP fields run out.
 */
#include "utils/src/ZipWriter.h"

#include "log/tests/RecordingDelegate.h"
#include "testsupport/src/GlTestContext.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

using namespace Qvx;

namespace {
// Reads a little-endian number, as ZIP stores them: the bytes 50 4b 05 06 give 0x06054b50. The
// cast to quint8 comes first because char may be signed, and a byte such as 0xff would otherwise
// set all the higher bits.
quint32 read32(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}
quint16 read16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// What Python's zipfile finds in the archive (see tests/data/read_zip.py).
QJsonObject readZip(const QString& path, const QString& source = QString())
{
    QProcess python;
    QStringList arguments { LIMNEX_TEST_DATA_DIR "/read_zip.py", path };
    if (!source.isEmpty())
        arguments << source;
    python.start("/usr/bin/python3", arguments);
    // A failed or late run yields a string under "error", so the isNull checks of the callers fail
    // even if that string is empty.
    if (!python.waitForFinished(280000) || python.exitCode() != 0)
        return QJsonObject { { "error", QString::fromUtf8(python.readAllStandardError()) } };
    // Output that is not JSON gives an empty object. A missing key is undefined and not null in
    // Qt, so the callers' isNull checks pass only when the script writes an explicit null for
    // "error".
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// `unzip` (Info-ZIP, a reader we did not write) tests the archive; its output when it fails.
std::string unzipFailure(const QString& path, const char* option = "-t")
{
    QProcess unzip;
    unzip.start("unzip", { option, path });
    // The result is also false when unzip could not be started at all.
    if (!unzip.waitForFinished(280000))
        return "unzip did not finish";
    return unzip.exitCode() == 0 ? std::string() : unzip.readAllStandardOutput().toStdString();
}

// Bytes that can only be read from the front and written at the end, like a pipe.
class SequentialDevice : public QIODevice
{
public:
    explicit SequentialDevice(OpenMode mode, QByteArray bytes = {})
        : bytes_(std::move(bytes))
    {
        open(mode);
    }
    // Makes QIODevice treat the device as one that cannot seek, so a writer has no way back to a
    // header it has already sent.
    bool isSequential() const override { return true; }
    // The base class may have pulled bytes into its own read buffer. They are past `read_` but not
    // yet delivered, so they are added here.
    qint64 bytesAvailable() const override { return bytes_.size() - read_ + QIODevice::bytesAvailable(); }
    const QByteArray& bytes() const { return bytes_; }

protected:
    qint64 readData(char* data, qint64 length) override
    {
        // Never more than what is left; once everything is handed out, this is 0 and nothing is
        // copied.
        const qint64 n = qMin<qint64>(length, bytes_.size() - read_);
        std::memcpy(data, bytes_.constData() + read_, static_cast<size_t>(n));
        read_ += n;
        return n;
    }
    qint64 writeData(const char* data, qint64 length) override
    {
        bytes_.append(data, static_cast<int>(length));
        return length;
    }

private:
    QByteArray bytes_;
    qint64 read_ = 0;
};

// Accepts `limit` bytes, then fails every write; every read fails.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 limit, OpenMode mode = QIODevice::WriteOnly)
        : limit_(limit)
    {
        open(mode);
    }

protected:
    // QIODevice takes -1 as an error, not as the end of the data.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        // A write that would cross the limit is refused as a whole, so no part of it is counted.
        if (written_ + length > limit_)
            return -1;
        written_ += length;
        return length;
    }

private:
    qint64 limit_;
    qint64 written_ = 0;
};
} // namespace

TEST(ZipWriter, ArchivesPassUnzipAndPythonZipfile)
{
    QTemporaryDir dir(testTempDir() + "/zip-XXXXXX");
    const QString path = dir.filePath("package.zip");
    QByteArray large;
    // 7 and 251 share no factor, so the pattern repeats every 251 bytes: easy to compress, yet
    // long enough to show misplaced blocks.
    for (int i = 0; i < 200000; ++i)
        large.append(static_cast<char>((i * 7) % 251));
    {
        // The inner scope closes the file before the readers open it. The writer is declared after
        // the file and so is destroyed first, while its device is still alive.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PREFIX"); // an archive may start inside the device
        ZipWriter writer(&file);
        EXPECT_TRUE(writer.addFile("mesh.obj", QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")));
        EXPECT_TRUE(writer.addFile("maps/base color.png", large));
        EXPECT_TRUE(writer.addFile("empty.txt", QByteArray()));
        EXPECT_TRUE(writer.addFile(QString::fromUtf8("notes/\xc3\xa9t\xc3\xa9.txt"), QByteArray("summer")));
        EXPECT_TRUE(writer.finish());
    }
    EXPECT_EQ(unzipFailure(path), "");
    const QJsonObject result = readZip(path);
    EXPECT_TRUE(result.value("error").isNull()) << result.value("error").toString().toStdString();
    const QJsonObject entries = result.value("entries").toObject();
    // QJsonObject returns its keys sorted, so this is not the order in which the entries were
    // added.
    EXPECT_EQ(entries.keys(),
        (QStringList {
            "empty.txt", "maps/base color.png", "mesh.obj", QString::fromUtf8("notes/\xc3\xa9t\xc3\xa9.txt") }));
    const QJsonObject big = entries.value("maps/base color.png").toObject();
    EXPECT_EQ(big.value("size").toInt(), large.size());
    // A CRC uses all 32 bits and may not fit into an int, hence the way through a 64-bit number.
    EXPECT_EQ(big.value("crc").toVariant().toULongLong(),
        crc32(0, reinterpret_cast<const Bytef*>(large.constData()), large.size()));
    for (const QString& name : entries.keys()) {
        const QJsonObject e = entries.value(name).toObject();
        // 0x800 is the ZIP flag for UTF-8 names and appears only where the name needs it; plain
        // ASCII names keep 0.
        EXPECT_EQ(e.value("flags").toInt(), name.startsWith("notes/") ? 0x800 : 0) << name.toStdString();
        // 8 is deflate, used even for the empty entry.
        EXPECT_EQ(e.value("method").toInt(), 8) << name.toStdString();
        // ZIP years count from 1980, so this is a date and time field of all zeros. The archive
        // therefore does not depend on when it was written.
        EXPECT_EQ(e.value("date").toVariant().toList(), (QVariantList { 1980, 0, 0, 0, 0, 0 })) << name.toStdString();
    }
    EXPECT_EQ(
        entries.value(QString::fromUtf8("notes/\xc3\xa9t\xc3\xa9.txt")).toObject().value("data").toString(), "summer");
}

TEST(ZipWriter, RecordLayout)
{
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    {
        // Nothing calls finish() here: the destructor alone has to write the end record, which is
        // why the data is read after this scope.
        ZipWriter writer(&output);
    }
    const QByteArray endOnly = output.data();
    // An end record without a comment takes 22 bytes. The checks below read its entry count, the
    // size of the central directory and that directory's offset.
    ASSERT_EQ(endOnly.size(), 22);
    EXPECT_EQ(read32(endOnly, 0), 0x06054b50u);
    EXPECT_EQ(read16(endOnly, 8), 0);
    EXPECT_EQ(read32(endOnly, 12), 0u);
    EXPECT_EQ(read32(endOnly, 16), 0u);

    QBuffer second;
    second.open(QIODevice::WriteOnly);
    second.write("xyz");
    {
        ZipWriter writer(&second);
        EXPECT_TRUE(writer.addFile("e", QByteArray()));
    }
    // Cuts off "xyz", so positions in `zip` count from the archive's first byte, while the offsets
    // stored inside it are 3 higher.
    const QByteArray zip = second.data().mid(3);
    EXPECT_EQ(read32(zip, 0), 0x04034b50u);
    // Version 2.0, the least a reader needs for deflate.
    EXPECT_EQ(read16(zip, 4), 20);
    EXPECT_EQ(read32(zip, 14), 0u); // CRC of nothing
    EXPECT_EQ(read32(zip, 18), 2u); // raw deflate of an empty input
    EXPECT_EQ(read32(zip, 22), 0u);
    // The local header has 30 fixed bytes, then one byte of name and two of data, so the central
    // directory starts at 33. QBuffer can seek, so no data descriptor comes in between.
    const int central = 30 + 1 + 2;
    EXPECT_EQ(read32(zip, central), 0x02014b50u);
    EXPECT_EQ(read32(zip, central + 42), 3u); // offsets count from the device's start
    // A central record has 46 fixed bytes plus the one-byte name, 47 in all, so the end record
    // starts at 80.
    const int end = central + 46 + 1;
    EXPECT_EQ(read32(zip, end), 0x06054b50u);
    EXPECT_EQ(read16(zip, end + 10), 1);
    EXPECT_EQ(read32(zip, end + 12), 47u);
    // 3 + 33 = 36, again counted from the start of the device.
    EXPECT_EQ(read32(zip, end + 16), 3u + central);
}

TEST(ZipWriter, RefusesWhatItCannotWrite)
{
    GlobalRecorder global;
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    ZipWriter writer(&output);
    QBuffer writeOnly;
    writeOnly.open(QIODevice::WriteOnly);
    // A source that is not open for reading is refused before any byte of the entry is written,
    // and so is a null one.
    EXPECT_FALSE(writer.addFile("a", &writeOnly));
    // The cast picks the device overload, since a bare nullptr could also become a QByteArray.
    EXPECT_FALSE(writer.addFile("a", static_cast<QIODevice*>(nullptr)));
    EXPECT_EQ(output.size(), 0);
    // The name length is a 16-bit field, so 65535 bytes is the most it can hold and this name is
    // one too long.
    EXPECT_FALSE(writer.addFile(QString(65536, 'n'), QByteArray("x")));
    EXPECT_EQ(output.size(), 0);
    EXPECT_TRUE(writer.isOk()); // a refused name spoils nothing
    EXPECT_TRUE(writer.finish());
    // The three refusals above leave one recorded message between them.
    EXPECT_EQ(global.recorder->taken().size(), 1u);

    // A local header of 30 bytes and this 24-byte name need 54 bytes, so the device fails before
    // any content is written.
    FailingDevice failing(40);
    ZipWriter broken(&failing);
    EXPECT_FALSE(broken.addFile("a-name-that-does-not-fit", QByteArray(100, 'a')));
    EXPECT_FALSE(broken.isOk());
    // The failure sticks: after it even a tiny entry and finish() are refused.
    EXPECT_FALSE(broken.addFile("b", QByteArray("b")));
    EXPECT_FALSE(broken.finish());
    EXPECT_FALSE(global.recorder->taken().empty());

    // A source that fails half way spoils the archive: its entry is already partly written.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    ZipWriter reading(&sink);
    FailingDevice unreadable(0, QIODevice::ReadOnly);
    EXPECT_FALSE(reading.addFile("unreadable", &unreadable));
    EXPECT_FALSE(reading.isOk());
    EXPECT_FALSE(reading.finish());
}

TEST(ZipWriter, SequentialDevicesGetDataDescriptors)
{
    QTemporaryDir dir(testTempDir() + "/zip-XXXXXX");
    QByteArray text;
    // Each number is followed by a space, so the text has 10*2 + 90*3 + 900*4 + 4000*5 = 23890
    // bytes.
    for (int i = 0; i < 5000; ++i)
        text += QByteArray::number(i) + ' ';
    SequentialDevice output(QIODevice::WriteOnly);
    {
        ZipWriter writer(&output);
        SequentialDevice source(QIODevice::ReadOnly, text);
        EXPECT_TRUE(writer.addFile("streamed.txt", &source)); // length unknown beforehand: ZIP64 sizes
        EXPECT_TRUE(writer.addFile("known.txt", QByteArray("known")));
        EXPECT_TRUE(writer.finish());
    }
    QFile file(dir.filePath("stream.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(output.bytes());
    file.close();
    EXPECT_EQ(unzipFailure(file.fileName()), "");
    const QJsonObject result = readZip(file.fileName());
    ASSERT_TRUE(result.value("error").isNull()) << result.value("error").toString().toStdString();
    const QJsonObject entries = result.value("entries").toObject();
    EXPECT_EQ(entries.value("streamed.txt").toObject().value("size").toInt(), text.size());
    // The script hands back only the first 40 characters of an entry, which is enough to hold
    // "known" whole.
    EXPECT_EQ(entries.value("streamed.txt").toObject().value("data").toString(), QString(text.left(40)));
    EXPECT_EQ(entries.value("known.txt").toObject().value("data").toString(), "known");
    // 0x8 says that CRC and sizes follow the data in a descriptor. The output cannot seek back to
    // fill in the header, so even the entry of known length gets the flag.
    for (const QString& name : entries.keys())
        EXPECT_EQ(entries.value(name).toObject().value("flags").toInt(), 0x8) << name.toStdString();
}

TEST(ZipWriter, MoreThan65535EntriesGetZip64EndRecords)
{
    QTemporaryDir dir(testTempDir() + "/zip-XXXXXX");
    const QString path = dir.filePath("many.zip");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ZipWriter writer(&file);
        // The plain end record counts entries in 16 bits, at most 65535. The last of the 65537
        // entries has content, so the end of the archive is checked with real data.
        for (int i = 0; i < 65537; ++i)
            ASSERT_TRUE(writer.addFile(QString::number(i), i == 65536 ? QByteArray("last") : QByteArray()));
        EXPECT_TRUE(writer.finish());
    }
    const QJsonObject result = readZip(path);
    EXPECT_TRUE(result.value("error").isNull()) << result.value("error").toString().toStdString();
    EXPECT_EQ(result.value("count").toInt(), 65537);
    // The q keeps unzip from printing a line for each entry.
    EXPECT_EQ(unzipFailure(path, "-tq"), "");
}

namespace {
// A sparse file of `size` zero bytes stored whole, then checked by unzip and by Python's zipfile against
// the source file itself. The fastest level keeps the test short; the block loop is the same.
void storeSparseFile(qint64 size)
{
    // ASSERT and GTEST_SKIP return from the function they stand in, which is why this helper
    // returns void. Either one ends the whole check, as the calling tests do nothing else.
    QTemporaryDir dir(testTempDir() + "/zip-XXXXXX");
    const QString sourcePath = dir.filePath("sparse.bin");
    {
        QFile source(sourcePath);
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        // resize() sets the length without writing data, so a file system with sparse files
        // allocates next to nothing.
        if (!source.resize(size))
            GTEST_SKIP() << "cannot make a file of " << size << " bytes here";
    }
    // `struct` has to be spelled out because `stat` is also the name of the function called below.
    struct stat info
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(sourcePath).constData(), &info), 0);
    // st_blocks counts units of 512 bytes. If more than half of the size is really allocated, the
    // file is not sparse and the test would fill the disk, so it is skipped.
    if (static_cast<qint64>(info.st_blocks) * 512 > size / 2)
        GTEST_SKIP() << "this file system holds no sparse files";

    const QString zipPath = dir.filePath("large.zip");
    {
        QFile output(zipPath);
        ASSERT_TRUE(output.open(QIODevice::WriteOnly));
        QFile source(sourcePath);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ZipWriter writer(&output);
        writer.setCompressionLevel(1);
        EXPECT_TRUE(writer.addFile("small.txt", QByteArray("before")));
        EXPECT_TRUE(writer.addFile("large.bin", &source));
        // An entry after the large one shows that the writer still knows its position once that
        // many bytes have gone through.
        EXPECT_TRUE(writer.addFile("after.txt", QByteArray("after")));
        EXPECT_TRUE(writer.finish());
        EXPECT_TRUE(writer.isOk());
    }
    QProcess unzip;
    unzip.start("unzip", { "-l", zipPath });
    ASSERT_TRUE(unzip.waitForFinished(60000));
    const QString listing = QString::fromLocal8Bit(unzip.readAllStandardOutput());
    EXPECT_EQ(unzip.exitCode(), 0) << listing.toStdString();
    // The listing shows size, date, time and name in this order. The \b keeps the size from
    // matching the tail of a longer number.
    EXPECT_TRUE(QRegularExpression(QString("\\b%1\\s+\\S+\\s+\\S+\\s+large\\.bin").arg(size)).match(listing).hasMatch())
        << listing.toStdString();

    // With the source path given, the script also reports size and CRC of the source, so the
    // expected values do not come from the writer.
    const QJsonObject result = readZip(zipPath, sourcePath);
    ASSERT_TRUE(result.value("error").isNull()) << result.value("error").toString().toStdString();
    const QJsonObject large = result.value("entries").toObject().value("large.bin").toObject();
    const QJsonObject source = result.value("source").toObject();
    // These sizes can pass the range of int, so they are compared as 64-bit numbers.
    EXPECT_EQ(source.value("size").toVariant().toLongLong(), size);
    EXPECT_EQ(large.value("size").toVariant().toLongLong(), size);
    EXPECT_EQ(large.value("stored_size").toVariant().toLongLong(), size);
    EXPECT_EQ(large.value("crc").toVariant().toLongLong(), source.value("crc").toVariant().toLongLong());
    EXPECT_EQ(large.value("stored_crc").toVariant().toLongLong(), source.value("crc").toVariant().toLongLong());
    EXPECT_EQ(result.value("entries").toObject().value("after.txt").toObject().value("data").toString(), "after");
}
} // namespace

TEST(ZipWriter, SparseFileJustAbove4GiBIsStoredWithZip64)
{
    // 4294967297 bytes, two more than the 4294967295 that a 32-bit size field can hold. The cast
    // comes before the shift because 4 << 30 overflows an int.
    storeSparseFile((qint64(4) << 30) + 1);
}

TEST(ZipWriter, SparseFileJustBelow2GiBIsStoredWhole)
{
    // 2147483647 bytes, the largest signed 32-bit value, so a size kept in an int is at its very
    // limit here.
    storeSparseFile((qint64(2) << 30) - 1);
}
