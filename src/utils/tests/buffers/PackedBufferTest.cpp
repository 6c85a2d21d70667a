/*
 * Tests in-memory LZ4 packing: Lz4Block compresses into a reusable buffer, PackedBuffer holds
 * either such a block or the raw bytes, and lz4MayShrink samples a large input to judge whether
 * compressing it is worthwhile. Two generated inputs drive the cases, a repeating pattern that
 * compresses well and pseudo-random noise that does not. The first two tests exchange blocks with
 * Python's lz4 module through temporary files, one in each direction, and skip when the script
 * does not succeed.
 */
#include "utils/src/PackedBuffer.h"

#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs of 64 bytes share one of seven bases, 0 to 180, with a ripple of 0 to 2 on top: at i = 200
// the byte is 3 * 30 + 2 = 92. The whole pattern repeats after 1344 bytes, well inside LZ4's 64 KB
// match window, so long inputs shrink a lot.
std::vector<std::uint8_t> compressible(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>((i / 64) % 7 * 30 + (i % 3));
    return v;
}

// A xorshift generator with a fixed seed: the bytes look random to the compressor but are the same
// in each run, so a failure can be repeated.
std::vector<std::uint8_t> noise(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    // The state must not start at zero, because the three xor-shift steps map zero to zero and the
    // output would be nothing but zeros.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (auto& b : v) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b = static_cast<std::uint8_t>(x);
    }
    return v;
}

// A short write counts as failure too. The file is closed when f goes out of scope, before a
// caller hands the path to Python.
bool writeFile(const QString& path, const void* data, std::size_t size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
        && f.write(static_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

// An unreadable file and an empty one both give an empty array, so callers check the size before
// they use the content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs python3 with lz4.block; false (and the test skips) when either is missing.
bool runPython(const QString& script, const QStringList& args, QString* error)
{
    // The system interpreter carries the distribution's lz4 module; one earlier on PATH may not.
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return false;
    QProcess p;
    // With -c, Python sets sys.argv[0] to the option itself, so the entries of args arrive from
    // sys.argv[1] on.
    p.start(python, QStringList { QStringLiteral("-c"), script } + args);
    // This is false after 60 seconds and also when the process could not start. The error text is
    // left untouched in both cases, so the skip message then names no cause.
    if (!p.waitForFinished(60000))
        return false;
    *error = QString::fromLocal8Bit(p.readAllStandardError());
    // Both conditions are needed: a missing lz4 module ends in a normal exit with a non-zero code,
    // while a crash is not a normal exit at all.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(PackedBuffer, CompressedBlocksRoundTripAndAreReadByTheReferenceDecoder)
{
    const auto input = compressible(3 * 1024 * 1024 + 5);
    const QString dir = Qvx::testTempDir();
    for (const std::uint32_t mode : { Qvx::PackedModeLz4, Qvx::PackedModeLz4Hc }) {
        Qvx::PackedBuffer packed;
        ASSERT_TRUE(packed.pack(input.data(), input.size(), mode));
        EXPECT_EQ(packed.mode(), mode);
        EXPECT_EQ(packed.uncompressedSize(), input.size());
        EXPECT_LT(packed.data().size(), input.size() / 10);

        std::vector<std::uint8_t> out(input.size());
        ASSERT_TRUE(packed.unpack(out.data()));
        EXPECT_EQ(out, input);

        // The stored bytes are plain LZ4 block format: another decoder reads them with the size alone.
        const QString blockPath = QDir(dir).filePath(QStringLiteral("block%1.lz4").arg(mode));
        // The mode number in the block's name keeps the files of the two loop passes apart.
        const QString outPath = blockPath + QStringLiteral(".out");
        ASSERT_TRUE(writeFile(blockPath, packed.data().data(), packed.data().size()));
        // GTEST_SKIP returns from the test body, so an unusable Python in the first pass also
        // leaves the second mode unchecked.
        QString error;
        if (!runPython(QStringLiteral("import sys, lz4.block\n"
                                      "data = open(sys.argv[1], 'rb').read()\n"
                                      "open(sys.argv[2], 'wb').write(lz4.block.decompress(data, "
                                      "uncompressed_size=int(sys.argv[3])))\n"),
                { blockPath, outPath, QString::number(input.size()) }, &error))
            GTEST_SKIP() << "python3 with lz4 not usable: " << error.toStdString();
        const QByteArray decoded = readFile(outPath);
        // The size is asserted first because memcmp reads input.size() bytes from the decoded
        // array, which may be shorter or empty.
        ASSERT_EQ(static_cast<std::size_t>(decoded.size()), input.size());
        EXPECT_EQ(std::memcmp(decoded.constData(), input.data(), input.size()), 0);
    }
}

TEST(PackedBuffer, DecodesBlocksWrittenByTheReferenceEncoder)
{
    const auto input = compressible(200000);
    const QString dir = Qvx::testTempDir();
    const QString rawPath = QDir(dir).filePath(QStringLiteral("raw.bin"));
    const QString blockPath = QDir(dir).filePath(QStringLiteral("python.lz4"));
    ASSERT_TRUE(writeFile(rawPath, input.data(), input.size()));
    // With store_size=False the module leaves out the length it would otherwise put before the
    // block, so the file holds the bare block that lz4Decompress is given.
    QString error;
    if (!runPython(QStringLiteral("import sys, lz4.block\n"
                                  "data = open(sys.argv[1], 'rb').read()\n"
                                  "open(sys.argv[2], 'wb').write(lz4.block.compress(data, mode='high_compression', "
                                  "compression=9, store_size=False))\n"),
            { rawPath, blockPath }, &error))
        GTEST_SKIP() << "python3 with lz4 not usable: " << error.toStdString();
    const QByteArray block = readFile(blockPath);
    ASSERT_FALSE(block.isEmpty());
    std::vector<std::uint8_t> out(input.size());
    // The return value is the number of bytes decoded, so a block that ends early shows up here as
    // a smaller number.
    EXPECT_EQ(Qvx::lz4Decompress(out.data(), out.size(), Qvx::PackedModeLz4Hc, block.constData(),
                  static_cast<std::size_t>(block.size())),
        static_cast<int>(input.size()));
    EXPECT_EQ(out, input);
}

TEST(PackedBuffer, IncompressibleDataIsStoredRawAndUnknownModesChangeNothing)
{
    const auto input = noise(100000);
    Qvx::PackedBuffer packed;
    // Success means the data is held, not that it was compressed: the mode asked for was LZ4, and
    // callers must read mode() to learn what was stored.
    ASSERT_TRUE(packed.pack(input.data(), input.size(), Qvx::PackedModeLz4));
    EXPECT_EQ(packed.mode(), Qvx::PackedModeRaw);
    EXPECT_EQ(packed.uncompressedSize(), input.size());
    EXPECT_EQ(packed.data().size(), input.size());
    std::vector<std::uint8_t> out(input.size());
    ASSERT_TRUE(packed.unpack(out.data()));
    EXPECT_EQ(out, input);

    const auto other = compressible(5000);
    // The refused call must leave the earlier block's mode and size in place, so 100000 is still
    // reported rather than 5000.
    EXPECT_FALSE(packed.pack(other.data(), other.size(), 5));
    EXPECT_EQ(packed.mode(), Qvx::PackedModeRaw);
    EXPECT_EQ(packed.uncompressedSize(), input.size());

    packed.clear();
    EXPECT_TRUE(packed.data().empty());
    EXPECT_EQ(packed.uncompressedSize(), 0u);
}

// A block that is cut short, corrupted, or decodes to fewer bytes than recorded must not pass for a good one.
TEST(PackedBuffer, UnpackFailsWhenTheBlockDoesNotDecodeToItsSize)
{
    const auto input = compressible(64 * 1024);
    Qvx::Lz4Block block;
    ASSERT_TRUE(block.compress(input.data(), input.size(), Qvx::PackedModeLz4));
    std::vector<std::uint8_t> out(input.size());

    const struct
    {
        const char* what;
        std::size_t keep; // bytes of the block kept
        std::size_t claimed; // uncompressed size recorded
        bool corrupt;
    } cases[] = {
        { "intact", block.compressedSize, input.size(), false },
        { "truncated", block.compressedSize / 2, input.size(), false },
        { "shorter than recorded", block.compressedSize, input.size() + 100, false },
        { "garbage", block.compressedSize, input.size(), true },
    };
    for (const auto& c : cases) {
        Qvx::Lz4Block copy;
        copy.mode = Qvx::PackedModeLz4;
        copy.buffer.assign(block.buffer.data(), c.keep);
        copy.compressedSize = c.keep;
        copy.uncompressedSize = c.claimed;
        // As LZ4 reads it, a 0xFF token followed by fifteen 0xFF length bytes asks for a literal
        // run of at least 15 + 15 * 255 = 3840 bytes in place of the block's real start.
        if (c.corrupt)
            std::memset(copy.buffer.data(), 0xFF, 16);
        Qvx::PackedBuffer packed;
        packed.assignCompressed(copy);
        // The target has room for the claimed size, so in the case with 100 extra bytes the
        // decoder stops short of the end, and the mismatch in length has to be what fails it.
        std::vector<std::uint8_t> target(c.claimed);
        EXPECT_EQ(
            packed.unpack(target.data()), c.keep == block.compressedSize && !c.corrupt && c.claimed == input.size())
            << c.what;
    }
}

TEST(Lz4Block, CapacityDecidesWhatIsKeptAndTheBufferOnlyGrows)
{
    const auto input = compressible(100000);
    Qvx::Lz4Block block;
    ASSERT_TRUE(block.compress(input.data(), input.size(), Qvx::PackedModeLz4Hc));
    EXPECT_EQ(block.mode, Qvx::PackedModeLz4Hc);
    const std::size_t hcSize = block.compressedSize;
    ASSERT_TRUE(block.compress(input.data(), input.size(), Qvx::PackedModeLz4));
    EXPECT_LE(hcSize, block.compressedSize);
    // The buffer is sized to the room allowed for the output, here the input's 100000 bytes, not
    // to the compressed size.
    EXPECT_EQ(block.buffer.size(), input.size());

    // Half noise: compresses, but not to 1/8.
    auto mixed = noise(100000);
    std::memset(mixed.data(), 0, 50000);
    // The noise half stays near 50000 bytes and the zeros cost a few hundred, so 51000 is enough,
    // while the 12500 of the next call is not.
    EXPECT_TRUE(block.compress(mixed.data(), mixed.size(), Qvx::PackedModeLz4, mixed.size() / 2 + 1000));
    EXPECT_FALSE(block.compress(mixed.data(), mixed.size(), Qvx::PackedModeLz4, mixed.size() / 8));
    // A failed attempt resets both sizes, so the result of the previous call cannot be mistaken
    // for this one's.
    EXPECT_EQ(block.compressedSize, 0u);
    EXPECT_EQ(block.uncompressedSize, 0u);
    EXPECT_EQ(block.buffer.size(), input.size()); // not shrunk by the smaller capacity

    block.reset();
    EXPECT_EQ(block.mode, Qvx::PackedModeRaw);
    EXPECT_TRUE(block.buffer.empty());
}

TEST(PackedBuffer, AdoptTakesTheStorageAsARawBlockAndTakeDataHandsItBack)
{
    Qvx::AlignedBuffer buffer;
    buffer.resize(4096, 64);
    std::memset(buffer.data(), 7, 4096);
    // Comparing this address later shows that the storage moved through adopt() and takeData()
    // without a copy.
    const std::uint8_t* storage = buffer.data();
    Qvx::PackedBuffer packed;
    packed.adopt(std::move(buffer));
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(packed.data().data(), storage);
    EXPECT_EQ(packed.mode(), Qvx::PackedModeRaw);
    EXPECT_EQ(packed.uncompressedSize(), 4096u);
    const Qvx::AlignedBuffer back = packed.takeData();
    EXPECT_EQ(back.data(), storage);
    EXPECT_EQ(back.size(), 4096u);
    EXPECT_EQ(back.data()[4095], 7);
    EXPECT_TRUE(packed.data().empty());
    EXPECT_EQ(packed.uncompressedSize(), 0u);
}

} // namespace

// Large inputs are sampled before a whole pass: only data none of whose samples shrink is judged not worth it.
// A flat stretch where a sample falls (the first or last 16 KiB, or one in the middle) makes it worth it; one
// that falls between samples does not, and that input is kept raw at a small loss of RAM.
TEST(Lz4Block, SamplesDecideWhetherALargeInputIsWorthCompressing)
{
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    constexpr std::size_t kSample = std::size_t(16) << 10;
    const std::size_t size = 4 * kMiB;
    // Distance between sample starts as the cases assume it: (4194304 - 16384) / 7 = 596845. The
    // last case puts its zeros from 596845 + 16384 = 613229 up to 1193690, exactly the gap between
    // two samples.
    const std::size_t step = (size - kSample) / 7;
    const struct
    {
        const char* what;
        std::size_t size;
        std::size_t flatFrom, flatBytes; // a stretch of zeros in the noise
        bool mayShrink;
    } cases[] = {
        { "noise", size, 0, 0, false },
        { "noise of exactly the sampled size", kMiB, 0, 0, false },
        { "noise just below the sampled size", kMiB - 1, 0, 0, true },
        { "flat", size, 0, size, true },
        { "flat first sample", size, 0, kSample, true },
        { "flat last sample", size, size - kSample, kSample, true },
        { "flat third sample", size, 3 * step, kSample, true },
        { "flat between two samples", size, step + kSample, step - kSample, false },
    };
    for (const auto& c : cases) {
        auto input = noise(c.size);
        std::memset(input.data() + c.flatFrom, 0, c.flatBytes);
        // Below 1 MiB the answer is yes even for pure noise: such an input is not sampled, and the
        // compression pass itself decides.
        EXPECT_EQ(Qvx::lz4MayShrink(input.data(), input.size()), c.mayShrink) << c.what;
        // Every "no" is a block that a whole pass could not shrink either, apart from the stretch between two
        // samples, which does shrink: the one case where sampling costs RAM.
        if (!c.mayShrink) {
            Qvx::Lz4Block block;
            EXPECT_EQ(block.compress(input.data(), input.size(), Qvx::PackedModeLz4), c.flatBytes != 0) << c.what;
        }
    }
}
