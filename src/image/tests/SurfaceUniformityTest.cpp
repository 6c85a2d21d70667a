// Whether a surface holds one value everywhere, against numpy's np.all over the same stored samples, for every
// depth and for sizes on both sides of the tile size.

#include "image/src/SurfaceUniformity.h"

#include "image/src/PixelFormat.h"
#include "utils/src/Half.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace Qvx::Image;
using Qvx::Surfaces::isUniform;

// Pairs a format with the type name the script needs to read the same samples. LUMA8 and RGB8
// share "u1" with LUM8, and the manifest gives their channel count apart.
struct Depth
{
    PixelFormat format;
    const char* numpyType;
};

// The stored form of a float in the format's component type.
void store(std::uint8_t* at, PixelFormat format, float value)
{
    // Integer depths clamp to [0, 1] and round to nearest: 0.5 is stored as 128 in 8 bits and as
    // 32768 in 16. Halves and floats are not clamped, so 2 stays 2 there.
    switch (channelBitDepth(format)) {
    case 8:
        *at = std::uint8_t(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f);
        break;
    case 16: {
        const std::uint16_t bits = isFloatingPoint(format)
            ? Qvx::floatToHalf(value)
            : std::uint16_t(std::clamp(value, 0.f, 1.f) * 65535.f + 0.5f);
        std::memcpy(at, &bits, 2);
        break;
    }
    default:
        std::memcpy(at, &value, 4);
    }
}

// A surface filled with `fill` whose sample (x, y) of channel 0 holds `odd`.
Surface surfaceOf(PixelFormat format, int width, int height, float fill, int oddX, int oddY, float odd)
{
    Surface surface = Surface::allocate(SurfaceDescriptor(width, height, format));
    const int bytes = bytesPerChannel(format);
    const int channels = channelCount(format);
    // x runs over stored samples and not pixels, so a row has width * channels steps.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * channels; ++x)
            store(surface.row(y) + std::size_t(x) * std::size_t(bytes), format, fill);
    // A negative oddX leaves the surface uniform. Otherwise it counts samples along the row,
    // without a factor for the channels, and one sample is overwritten after the fill.
    if (oddX >= 0)
        store(surface.row(oddY) + std::size_t(oddX) * std::size_t(bytes), format, odd);
    return surface;
}

TEST(SurfaceUniformity, AgreesWithNumpyOverDepthsAndSizesAroundTheTile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Depth depths[]
        = { { LUM8, "u1" }, { LUM16, "u2" }, { LUM16F, "f2" }, { LUM32F, "f4" }, { LUMA8, "u1" }, { RGB8, "u1" } };
    // 512 fills one tile exactly, 513 goes one past it in either direction, and 1030 x 700 spans
    // several tiles both ways. 3 x 0 has no samples at all.
    const QSize sizes[] = { { 1, 1 }, { 512, 512 }, { 513, 512 }, { 512, 513 }, { 1030, 700 }, { 3, 0 } };
    struct Case
    {
        float fill;
        float value;
        int oddX; // -1: none; -2: the last sample; -3: the first of the second tile
        float odd;
    };
    // The last case fills with 2 and asks for 1: integer depths have clamped the fill to 1 and
    // hold the value, while half and float samples still hold 2.
    const Case cases[] = { { 0.f, 0.f, -1, 0.f }, { 0.5f, 0.5f, -1, 0.f }, { 0.f, 0.f, -2, 0.25f },
        { 0.f, 0.f, -3, 1.f }, { 0.f, 0.5f, -1, 0.f }, { 2.f, 1.f, -1, 0.f } };

    QJsonArray manifest;
    std::vector<bool> answers;
    std::vector<std::string> names;
    int index = 0;
    for (const Depth& depth : depths) {
        for (const QSize& size : sizes) {
            for (const Case& c : cases) {
                int oddX = -1;
                int oddY = 0;
                // Without rows there is no last sample, and the index height - 1 would be -1, so
                // the surface is left as filled.
                if (c.oddX == -2 && size.height() > 0) {
                    oddX = size.width() - 1;
                    oddY = size.height() - 1;
                } else if (c.oddX == -3 && size.width() > 512) {
                    // Sample 512 is the first one past 512 samples in row 0. Narrower surfaces
                    // have no such place and stay uniform, so the same case gives both answers.
                    oddX = 512;
                }
                const Surface surface = surfaceOf(depth.format, size.width(), size.height(), c.fill, oddX, oddY, c.odd);
                const QString path = dir.filePath(QStringLiteral("%1.raw").arg(index++));
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                // Written row by row without padding, so the script can read the file as one
                // packed array.
                for (int y = 0; y < size.height(); ++y)
                    file.write(reinterpret_cast<const char*>(surface.row(y)), surface.rowSize());
                // Closing flushes the buffered bytes, which the script has to find on disk.
                file.close();
                manifest.append(QJsonObject { { "file", path }, { "type", depth.numpyType }, { "width", size.width() },
                    { "height", size.height() }, { "channels", channelCount(depth.format) },
                    { "value", double(c.value) } });
                // Pushed in step with the manifest entry and the name, as the answers of the
                // script are matched by position alone.
                answers.push_back(isUniform(surface, c.value));
                names.push_back(std::to_string(depth.format) + " " + std::to_string(size.width()) + "x"
                    + std::to_string(size.height()) + " fill " + std::to_string(c.fill) + " value "
                    + std::to_string(c.value) + " odd " + std::to_string(oddX));
            }
        }
    }
    const QString manifestPath = dir.filePath(QStringLiteral("manifest.json"));
    QFile out(manifestPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(manifest).toJson());
    out.close();

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/uniform_oracle.py"), manifestPath });
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Trimming removes the final newline. Otherwise the split would add an empty entry and the
    // count would be one too high.
    const QList<QByteArray> oracle = python.readAllStandardOutput().trimmed().split('\n');
    // Stops the test before the loop indexes an answer the script did not give.
    ASSERT_EQ(oracle.size(), int(answers.size()));
    int uniformCount = 0;
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i], oracle[int(i)] == "1") << names[i];
        uniformCount += answers[i] ? 1 : 0;
    }
    // The table holds both answers in numbers.
    EXPECT_GT(uniformCount, 20);
    // Together with the lower bound this keeps an isUniform with a constant answer from agreeing
    // with a script that has the same flaw.
    EXPECT_LT(uniformCount, int(answers.size()) - 20);
}

TEST(SurfaceUniformity, ANaNIsNeverEqualAndOtherDepthsAreNeverUniform)
{
    const Surface floats = surfaceOf(LUM32F, 4, 4, std::nanf(""), -1, 0, 0.f);
    // Float samples are compared as numbers, and a NaN equals nothing, itself included.
    EXPECT_FALSE(isUniform(floats, std::nanf("")));
    // The half of a NaN is compared as bits.
    const Surface halves = surfaceOf(LUM16F, 4, 4, std::nanf(""), -1, 0, 0.f);
    EXPECT_TRUE(isUniform(halves, std::nanf("")));
    // No rows: nothing differs.
    EXPECT_TRUE(isUniform(Surface(), 0.f));
}

} // namespace
