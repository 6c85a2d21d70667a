/*
 * Checks an iostream laid over a QIODevice: buffered writes, positions, patching of earlier bytes,
 * reading to the end, and how a device's refusal shows up as badbit, failbit or an exception. The
 * stream is given a pointer to a device that the test owns, so every test declares the device
 * first and the stream is destroyed before it. Most tests use an in-memory QBuffer, while two
 * small QIODevice subclasses provoke a full device and a device that cannot seek.
 */
#include "data/src/StreamDevice.h"

#include "testsupport/src/GlTestContext.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

using Qvx::Stream::QIODeviceStream;
using Qvx::Stream::details::QIODevice_Device;

namespace {

// The pattern repeats every 26 bytes, so the expected byte at an offset follows from the offset
// alone: offset 26 holds `first` again.
std::string bytes(std::size_t n, char first = 'a')
{
    std::string s(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(first + i % 26);
    return s;
}

// A device that accepts a fixed number of bytes and then fails, like a full disk.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 capacity)
        : capacity_(capacity)
    {
        // QIODevice refuses reads and writes until it is open, so the device opens itself and is
        // ready for a stream at once.
        open(QIODevice::ReadWrite);
    }
    QByteArray data;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* d, qint64 n) override
    {
        // With a capacity of 5000, an offer of 8000 bytes is cut to 5000 and the next call returns
        // -1: a short count comes first, the error only after it.
        const qint64 room = capacity_ - data.size();
        if (room <= 0)
            return -1;
        const qint64 taken = std::min(room, n);
        data.append(d, static_cast<int>(taken));
        return taken;
    }

private:
    qint64 capacity_;
};

// QIODevice refuses to seek on a sequential device. The capacity of 1048576 bytes is far above
// what is written here, so the seek is what fails, not the write.
class SequentialDevice : public FailingDevice
{
public:
    SequentialDevice()
        : FailingDevice(1 << 20)
    {
    }
    bool isSequential() const override { return true; }
};

} // namespace

TEST(StreamDevice, StreamOverOpenFileFlushesOnDestructionAndLeavesFileOpen)
{
    QTemporaryDir dir(Qvx::testTempDir() + "/stream-XXXXXX");
    QFile file(dir.filePath("out.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const std::string payload = bytes(10000);
    {
        QIODeviceStream stream { QIODevice_Device(&file) };
        stream.write(payload.data(), static_cast<std::streamsize>(payload.size()));
        EXPECT_TRUE(stream.good());
    }
    // The payload was never flushed explicitly; the end of the inner scope did that, and it must
    // not close a file the stream did not open.
    EXPECT_TRUE(file.isOpen());
    ASSERT_TRUE(file.seek(0));
    EXPECT_EQ(file.readAll().toStdString(), payload);
}

TEST(StreamDevice, TellpCountsBytesAcrossBufferBoundaries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QIODeviceStream stream { QIODevice_Device(&buffer) };
    std::streamoff total = 0;
    // The expected positions are 1, 4096, 4097, 9097 and 18097.
    for (std::size_t chunk : { 1u, 4095u, 1u, 5000u, 9000u }) {
        const std::string s = bytes(chunk);
        stream.write(s.data(), static_cast<std::streamsize>(s.size()));
        total += static_cast<std::streamoff>(chunk);
        EXPECT_EQ(static_cast<std::streamoff>(stream.tellp()), total);
    }
    // The stream is still alive and was not flushed, so the last tellp must already have handed
    // every byte to the device.
    EXPECT_EQ(buffer.size(), total);
}

TEST(StreamDevice, PatchingAnEarlierFieldKeepsLaterData)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const std::string tail = bytes(6000, 'A');
    {
        QIODeviceStream stream { QIODevice_Device(&buffer) };
        stream.write("0000", 4);
        stream.write(tail.data(), static_cast<std::streamsize>(tail.size()));
        // This is position 6004. Without returning to it, the "!" would overwrite the first byte
        // of the tail.
        const auto end = stream.tellp();
        stream.seekp(0);
        stream.write("PTCH", 4);
        stream.seekp(end);
        stream.write("!", 1);
        stream.flush();
        EXPECT_TRUE(stream.good());
    }
    EXPECT_EQ(buffer.data().toStdString(), "PTCH" + tail + "!");
}

TEST(StreamDevice, ReadsWholeDeviceThenReportsEndOfData)
{
    const std::string payload = bytes(9000);
    QByteArray data(payload.data(), static_cast<int>(payload.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QIODeviceStream stream { QIODevice_Device(&buffer) };
    // Ten bytes more than the device holds, so that the read runs into the end.
    std::string got(payload.size() + 10, 0);
    stream.read(&got[0], static_cast<std::streamsize>(got.size()));
    EXPECT_EQ(stream.gcount(), static_cast<std::streamsize>(payload.size()));
    EXPECT_TRUE(stream.eof());
    got.resize(payload.size());
    EXPECT_EQ(got, payload);

    // Seeking back is served by the device; the end with offset 0 is the device size.
    stream.clear();
    // The short read set failbit as well as eofbit, and a seek on a failed stream does nothing;
    // hence the clear() before it.
    stream.seekg(0, std::ios_base::end);
    EXPECT_EQ(static_cast<std::streamoff>(stream.tellg()), static_cast<std::streamoff>(payload.size()));
    stream.seekg(26);
    char c = 0;
    stream.get(c);
    EXPECT_EQ(c, 'a');
}

TEST(StreamDevice, RefusedWriteShowsInStreamState)
{
    FailingDevice device(5000);
    QIODeviceStream stream { QIODevice_Device(&device) };
    const std::string payload = bytes(8000);
    stream.write(payload.data(), static_cast<std::streamsize>(payload.size()));
    stream.flush();
    EXPECT_TRUE(stream.bad());
    EXPECT_EQ(device.data.size(), 5000);

    // The flush before a seek swallows the device's error; the seek still fails.
    FailingDevice small(100);
    QIODeviceStream patched { QIODevice_Device(&small) };
    patched.write(payload.data(), 200);
    // The 200 bytes still wait in the stream's buffer, so the device with room for 100 has refused
    // nothing yet.
    EXPECT_TRUE(patched.good());
    patched.seekp(0);
    EXPECT_TRUE(patched.fail());

    QFile readOnly("/sys/devices/system/cpu/possible");
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    // The file is open for reading only, so QIODevice rejects even a single byte.
    QIODeviceStream second { QIODevice_Device(&readOnly) };
    second.write("x", 1);
    second.flush();
    EXPECT_TRUE(second.bad());
}

TEST(StreamDevice, FailedSeekShowsInStreamState)
{
    SequentialDevice device;
    QIODeviceStream stream { QIODevice_Device(&device) };
    stream.write("abcd", 4);
    stream.seekp(0);
    EXPECT_TRUE(stream.fail());

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QIODeviceStream second { QIODevice_Device(&buffer) };
    // The position is 0, so this asks for -8, before the start of the device.
    second.seekp(-8, std::ios_base::cur);
    EXPECT_TRUE(second.fail());
}

TEST(StreamDevice, OpeningAnOpenStreamFails)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QIODeviceStream stream { QIODevice_Device(&buffer) };
    // The constructor already opened the stream; a second open throws instead of setting a state
    // bit.
    EXPECT_THROW(stream.open(QIODevice_Device(&buffer)), std::ios_base::failure);
}
