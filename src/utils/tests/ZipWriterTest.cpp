#include "utils/src/ZipWriter.h"

#include "log/tests/RecordingDelegate.h"
#include "testsupport/src/GlTestContext.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace Qvx;

namespace {
quint32 read32(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}
quint16 read16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Accepts `limit` bytes, then fails every write.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 limit)
        : limit_(limit)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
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
    for (int i = 0; i < 200000; ++i)
        large.append(static_cast<char>((i * 7) % 251));
    {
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
    QProcess unzip;
    unzip.start("unzip", { "-t", path });
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();

    const char* script = R"(
import json, sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
out = {"bad": z.testzip(), "entries": {}}
for info in z.infolist():
    data = z.read(info)
    out["entries"][info.filename] = {"crc": zlib.crc32(data), "size": len(data), "flags": info.flag_bits,
        "method": info.compress_type, "date": list(info.date_time), "data": data[:40].decode("utf-8", "replace")}
print(json.dumps(out))
)";
    QProcess python;
    python.start("/usr/bin/python3", { "-c", script, path });
    ASSERT_TRUE(python.waitForFinished(60000));
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    ASSERT_TRUE(result.contains("bad")) << python.readAllStandardError().toStdString();
    EXPECT_TRUE(result.value("bad").isNull());
    const QJsonObject entries = result.value("entries").toObject();
    EXPECT_EQ(entries.keys(),
        (QStringList {
            "empty.txt", "maps/base color.png", "mesh.obj", QString::fromUtf8("notes/\xc3\xa9t\xc3\xa9.txt") }));
    const QJsonObject big = entries.value("maps/base color.png").toObject();
    EXPECT_EQ(big.value("size").toInt(), large.size());
    EXPECT_EQ(big.value("crc").toVariant().toULongLong(),
        crc32(0, reinterpret_cast<const Bytef*>(large.constData()), large.size()));
    for (const QString& name : entries.keys()) {
        const QJsonObject e = entries.value(name).toObject();
        EXPECT_EQ(e.value("flags").toInt(), name.startsWith("notes/") ? 0x800 : 0) << name.toStdString();
        EXPECT_EQ(e.value("method").toInt(), 8) << name.toStdString();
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
        ZipWriter writer(&output);
    }
    const QByteArray endOnly = output.data();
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
    const QByteArray zip = second.data().mid(3);
    EXPECT_EQ(read32(zip, 0), 0x04034b50u);
    EXPECT_EQ(read16(zip, 4), 20);
    EXPECT_EQ(read32(zip, 14), 0u); // CRC of nothing
    EXPECT_EQ(read32(zip, 18), 2u); // raw deflate of an empty input
    EXPECT_EQ(read32(zip, 22), 0u);
    const int central = 30 + 1 + 2;
    EXPECT_EQ(read32(zip, central), 0x02014b50u);
    EXPECT_EQ(read32(zip, central + 42), 3u); // offsets count from the device's start
    const int end = central + 46 + 1;
    EXPECT_EQ(read32(zip, end), 0x06054b50u);
    EXPECT_EQ(read16(zip, end + 10), 1);
    EXPECT_EQ(read32(zip, end + 12), 47u);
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
    EXPECT_FALSE(writer.addFile("a", &writeOnly));
    EXPECT_FALSE(writer.addFile("a", static_cast<QIODevice*>(nullptr)));
    EXPECT_EQ(output.size(), 0);
    EXPECT_FALSE(writer.addFile(QString(65536, 'n'), QByteArray("x")));
    EXPECT_EQ(output.size(), 0);
    for (int i = 0; i < 65535; ++i)
        ASSERT_TRUE(writer.addFile(QString::number(i), QByteArray()));
    const qint64 before = output.size();
    EXPECT_FALSE(writer.addFile("one too many", QByteArray()));
    EXPECT_EQ(output.size(), before);
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(global.recorder->taken().size(), 2u);

    FailingDevice failing(40);
    ZipWriter broken(&failing);
    EXPECT_FALSE(broken.addFile("a-name-that-does-not-fit", QByteArray(100, 'a')));
    EXPECT_FALSE(broken.isOk());
    EXPECT_FALSE(broken.addFile("b", QByteArray("b")));
    EXPECT_FALSE(broken.finish());
    EXPECT_FALSE(global.recorder->taken().empty());
}
