// The bottom-left nearest samplers of the 18 formats against colours numpy decoded from the same bytes, on
// padded rows and through a negative pitch, and the reads the picking relies on.
#include "TestImages.h"
#include "image/src/GenericSampler.h"
#include "image/src/SurfaceSamplers.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/Half.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using namespace Qvx::Image;
using Qvx::Surfaces::Color4f;
using Qvx::Surfaces::createSampler;
using Qvx::Surfaces::IGenericSampler;

// Bit for bit, so that -0 and +0 differ.
bool sameBits(const Color4f& a, const Color4f& b)
{
    // Comparing bytes also lets a NaN equal a NaN with the same payload, which == on floats
    // refuses. The run over all 65536 half patterns depends on that.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Used in failure messages. std::to_string prints six decimals, so two colours that differ in
// their last bits can print alike and still fail sameBits.
std::string text(const Color4f& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", "
        + std::to_string(c.a) + ")";
}

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened gives an empty array, so the size assertions in the caller
    // report it before a byte is decoded.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SurfaceSamplers, EveryFormatReadsWhatNumpyDecodesOnPaddedAndFlippedRows)
{
    std::string whyNot;
    const QString python = ImageTest::pythonWithNumpy(&whyNot);
    if (python.isEmpty())
        GTEST_SKIP() << whyNot;
    QString error;

    // One byte of padding: no pitch is a multiple of a pixel wider than a byte (RGB8: 15 bytes in 16).
    const std::int32_t width = 5, height = 4, padding = 1;
    // The script writes the stored bytes and the decoded colours here, one pair of files per
    // format number, so it has to finish with exit code 0 before the loop below reads them.
    const QDir dir(Qvx::testTempDir());
    ASSERT_EQ(ImageTest::runProgram(python,
                  { QStringLiteral(LIMNEX_TEST_DATA_DIR "/sampler_reference.py"), dir.path(), QString::number(width),
                      QString::number(height), QString::number(padding) },
                  &error),
        0)
        << error.toStdString();

    // Starts at 1 because 0 is UNKNOWN, which has no pixels to decode.
    for (std::uint32_t f = 1; f < PixelFormatCount; ++f) {
        const auto format = static_cast<PixelFormat>(f);
        // Not const, since the surfaces below are built on bytes.data() and keep that pointer. The
        // array has to outlive both surfaces and both samplers of this round.
        QByteArray bytes = readAll(dir.filePath(QStringLiteral("surface_%1.bin").arg(f)));
        const QByteArray expectedBytes = readAll(dir.filePath(QStringLiteral("expected_%1.bin").arg(f)));
        SurfaceDescriptor descriptor(width, height, format);
        // The odd byte shifts the rows off their natural alignment: RGBA32F rows are 5 * 16 + 1 =
        // 81 bytes apart, so row 1 starts at an odd offset. A sampler that ignored the pitch would
        // read shifted pixels from row 1 on.
        descriptor.pitch = rowPitch(width, format) + padding;
        ASSERT_EQ(bytes.size(), descriptor.pitch * height) << f;
        ASSERT_EQ(expectedBytes.size(), int(width * height * sizeof(Color4f))) << f;
        std::vector<Color4f> expected(static_cast<std::size_t>(width * height));
        std::memcpy(expected.data(), expectedBytes.constData(), static_cast<std::size_t>(expectedBytes.size()));
        // The reference counts rows as the sampler does, from the bottom: at(0, 0) is the first
        // pixel of the last stored row.
        const auto at = [&](std::int32_t x, std::int32_t y) { return expected[std::size_t(y * width + x)]; };

        const Surface surface = Surface::wrap(bytes.data(), descriptor);
        // The view shares the bytes, and flipping it changes just its data pointer and the sign of
        // its pitch. For RGB8 the pointer moves 3 * 16 = 48 bytes and the pitch becomes -16.
        Surface flipped = surface.view();
        flipped.flipVertically();
        const std::unique_ptr<IGenericSampler> sampler = createSampler(surface);
        const std::unique_ptr<IGenericSampler> flippedSampler = createSampler(flipped);
        ASSERT_NE(sampler, nullptr) << f;
        ASSERT_NE(flippedSampler, nullptr) << f;
        // The static_assert at the end of the file fixes the alignment of the type. This checks
        // that the object createSampler put on the heap really has it.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sampler.get()) % 16, 0u);

        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const Color4f want = at(x, y);
                EXPECT_TRUE(sameBits(sampler->sampleTexel(x, y), want))
                    << "format " << f << " at " << x << "," << y << ": " << text(sampler->sampleTexel(x, y))
                    << " instead of " << text(want);
                // Any position inside the texel reads it, its lower edge included.
                for (const float offset : { 0.f, 0.25f, 0.5f, 0.99f }) {
                    // For x = 2 and offset 0.25, u is 2.25 / 5 = 0.45, and 0.45 * 5 = 2.25 floors
                    // back to column 2.
                    const float u = (float(x) + offset) / float(width), v = (float(y) + offset) / float(height);
                    if (std::floor(u * float(width)) != float(x) || std::floor(v * float(height)) != float(y))
                        continue; // the product rounded across the edge: another texel, rightly
                    EXPECT_TRUE(sameBits(sampler->sample(u, v), want)) << "format " << f << " at " << u << "," << v;
                }
                // Upside down, row y is the stored row y counted from the top.
                EXPECT_TRUE(sameBits(flippedSampler->fetch(x, y), at(x, height - 1 - y)))
                    << "flipped format " << f << " at " << x << "," << y;
            }
        }
    }
}

// A one-pixel (or one-row) surface of the format holding the given bytes.
struct OwnedSurface
{
    // The surface is wrapped around the member and not the parameter, which has been moved from by
    // then. The pitch is left at its default, so the rows are tight.
    OwnedSurface(PixelFormat format, std::int32_t width, std::int32_t height, std::vector<std::uint8_t> content)
        : bytes(std::move(content))
        , surface(Surface::wrap(bytes.data(), SurfaceDescriptor(width, height, format)))
    {
    }
    // Has to stay declared before surface: members are initialised in declaration order, and
    // surface takes its pointer from this vector. Resizing it later would leave that pointer
    // dangling.
    std::vector<std::uint8_t> bytes;
    Surface surface;
};

// Lays the words out in the byte order of the machine, so 0x7C00 becomes 00 7C on a little-endian
// one.
std::vector<std::uint8_t> bytesOf(std::initializer_list<std::uint16_t> values)
{
    std::vector<std::uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

TEST(SurfaceSamplers, PixelsThePickingReads)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        PixelFormat format;
        std::vector<std::uint8_t> bytes;
        // What the sampler must give after widening to four channels: grey is repeated in r, g and
        // b, blue-first pixels are turned red-first, and a format without alpha gets 1. The half
        // words 0x3C00, 0xC000, 0x0001 and 0x3800 are 1, -2, 2^-24 (the smallest subnormal) and
        // 0.5.
        Color4f expected;
    } cases[] = {
        { "grey 255", LUM8, { 255 }, { 1.f, 1.f, 1.f, 1.f } },
        { "grey 0", LUM8, { 0 }, { 0.f, 0.f, 0.f, 1.f } },
        { "RGB8", RGB8, { 10, 20, 30 }, { 10 / 255.f, 20 / 255.f, 30 / 255.f, 1.f } },
        { "BGR8", BGR8, { 10, 20, 30 }, { 30 / 255.f, 20 / 255.f, 10 / 255.f, 1.f } },
        { "BGRA8", BGRA8, { 10, 20, 30, 40 }, { 30 / 255.f, 20 / 255.f, 10 / 255.f, 40 / 255.f } },
        { "grey and alpha 16", LUMA16, bytesOf({ 65535, 0 }), { 1.f, 1.f, 1.f, 0.f } },
        { "half +inf", LUM16F, bytesOf({ 0x7C00 }), { inf, inf, inf, 1.f } },
        { "half -0 and -inf", LUMA16F, bytesOf({ 0x8000, 0xFC00 }), { -0.f, -0.f, -0.f, -inf } },
        { "half RGBA", RGBA16F, bytesOf({ 0x3C00, 0xC000, 0x0001, 0x3800 }),
            { 1.f, -2.f, std::ldexp(1.f, -24), 0.5f } },
    };
    // The quotients in the table are compared bit for bit, so a sampler that multiplied by a
    // rounded 1 / 255 instead of dividing could fail in the last bit.
    for (const auto& c : cases) {
        const OwnedSurface pixel(c.format, 1, 1, c.bytes);
        const std::unique_ptr<IGenericSampler> sampler = createSampler(pixel.surface);
        ASSERT_NE(sampler, nullptr) << c.what;
        EXPECT_TRUE(sameBits(sampler->sampleTexel(0, 0), c.expected))
            << c.what << ": " << text(sampler->sampleTexel(0, 0));
        EXPECT_TRUE(sameBits(sampler->sample(0.f, 0.f), c.expected)) << c.what;
    }

    // 4 x 3 grey: the value is 10 x stored row + column. (0.3, 0.1) falls in column 1 of the last stored row.
    std::vector<std::uint8_t> grid;
    // The stored rows hold 0 to 3, 10 to 13 and 20 to 23, so a value names both its row and its
    // column.
    for (std::uint8_t row = 0; row < 3; ++row) {
        for (std::uint8_t column = 0; column < 4; ++column)
            grid.push_back(static_cast<std::uint8_t>(10 * row + column));
    }
    const OwnedSurface image(LUM8, 4, 3, grid);
    const std::unique_ptr<IGenericSampler> sampler = createSampler(image.surface);
    ASSERT_NE(sampler, nullptr);
    // 0.3 * 4 = 1.2 gives column 1 and 0.1 * 3 = 0.3 gives row 0 from the bottom, which is stored
    // row 2: the value is 21.
    EXPECT_EQ(sampler->sample(0.3f, 0.1f), sampler->sampleTexel(1, 0));
    EXPECT_EQ(sampler->sampleTexel(1, 0).r, 21 / 255.f);
    // 0.999 * 4 = 3.996 gives column 3 and 0.999 * 3 = 2.997 gives row 2 from the bottom.
    EXPECT_EQ(sampler->sample(0.999f, 0.999f).r, 3 / 255.f); // last column, first stored row
    EXPECT_EQ(sampler->sample(0.f, 0.f).r, 20 / 255.f);
}

// Every value of every component type, four at a time, against the scalar rule of its type.
TEST(SurfaceSamplers, EveryStoredValueWidensAsTheScalarRuleSays)
{
    // Packs the values 0 to values - 1 into one row of four-channel pixels: 256 bytes make 64
    // pixels, 65536 words make 16384. Pixel x then holds 4x to 4x + 3, so pixel 3 holds 12 to 15.
    // The formats passed in must be red-first, as the channels are compared in stored order.
    const auto check = [](PixelFormat format, std::uint32_t values, auto rule) {
        const int size = bytesPerChannel(format);
        const std::int32_t width = static_cast<std::int32_t>(values / 4);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(values) * static_cast<std::size_t>(size));
        for (std::uint32_t v = 0; v < values; ++v)
            std::memcpy(bytes.data() + v * size, &v, static_cast<std::size_t>(size)); // little-endian low bytes
        const OwnedSurface surface(format, width, 1, bytes);
        const std::unique_ptr<IGenericSampler> sampler = createSampler(surface.surface);
        ASSERT_NE(sampler, nullptr);
        for (std::int32_t x = 0; x < width; ++x) {
            const Color4f got = sampler->fetch(x, 0);
            const std::uint32_t first = static_cast<std::uint32_t>(x) * 4;
            const Color4f want { rule(first), rule(first + 1), rule(first + 2), rule(first + 3) };
            // ASSERT leaves the lambda at the first mismatch, so a wrong rule gives one message
            // and not thousands, and the following check calls still run.
            ASSERT_TRUE(sameBits(got, want)) << "format " << format << " values from " << first << ": " << text(got);
        }
    };
    check(RGBA8, 256, [](std::uint32_t v) { return static_cast<float>(v) / 255.f; });
    check(RGBA16, 65536, [](std::uint32_t v) { return static_cast<float>(v) / 65535.f; });
    check(RGBA16F, 65536, [](std::uint32_t v) {
        // NaNs compare by bits too: the payload passes through.
        return Qvx::halfToFloat(v);
    });
}

TEST(SurfaceSamplers, NoSamplerWithoutAFormatOrPixels)
{
    // Sixteen bytes hold even the widest pixel, RGBA32F, and the pointer is not null, so below it
    // is the format alone that has to be refused.
    std::uint8_t pixel[16] = {};
    // UNKNOWN, the first two numbers past the last format, and the largest value the integer can
    // hold.
    for (const std::uint32_t format : { 0u, 19u, 20u, 0xFFFFFFFFu }) {
        const Surface surface = Surface::wrap(pixel, SurfaceDescriptor(1, 1, static_cast<PixelFormat>(format)));
        EXPECT_EQ(createSampler(surface), nullptr) << format;
    }
    EXPECT_EQ(createSampler(Surface()), nullptr);
    // Here the format and size are valid and the missing pixels are the reason for the null
    // sampler.
    EXPECT_EQ(createSampler(Surface::wrap(nullptr, SurfaceDescriptor(4, 4, RGBA8))), nullptr);
}

// The member of each format keeps the stored record type the decoding table names.
static_assert(std::is_same_v<Qvx::Surfaces::SamplerPixel<RGBA8>, std::array<unsigned char, 4>>);
// The record type describes storage alone, so BGR8 has the same kind of array as a red-first
// format would. The swap of red and blue is not visible in it.
static_assert(std::is_same_v<Qvx::Surfaces::SamplerPixel<BGR8>, std::array<unsigned char, 3>>);
static_assert(std::is_same_v<Qvx::Surfaces::SamplerPixel<LUMA16>, std::array<std::uint16_t, 2>>);
// Halves have a type of their own, which keeps them apart from the 16-bit integers of the line
// above although both take two bytes.
static_assert(std::is_same_v<Qvx::Surfaces::SamplerPixel<RGB16F>, std::array<QVXHalf16, 3>>);
static_assert(std::is_same_v<Qvx::Surfaces::SamplerPixel<LUM32F>, std::array<float, 1>>);
static_assert(alignof(Qvx::Surfaces::BottomLeftNearestSampler<RGBA8>) == 16);

} // namespace
