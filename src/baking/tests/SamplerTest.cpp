/*
 * Compares the nearest and bilinear surface samplers with an oracle script, and with a few values
 * that can be worked out by hand. For each format and filter the main test fills a small padded
 * surface from a fixed seed, runs a list of fetches and samples over it and records inputs and
 * results as JSON. Floats travel as their 32-bit patterns, so the comparison does not depend on
 * how numbers are printed. The hand-made cases then pin the row order, wrapping, channel order and
 * the inputs for which no sampler exists.
 */
#include "baking/src/BakingSamplers.h"
#include "baking/tests/support/Oracle.h"
#include "image/src/PixelFormat.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;
using Surfaces::Color4f;
using Surfaces::Surface;

// Keeps negative zeros, infinities and not-a-numbers apart, which JSON numbers could not carry.
// Each pattern fits a JSON double exactly.
std::uint32_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

QJsonArray colorBits(const Color4f& c)
{
    return { qint64(bitsOf(c.r)), qint64(bitsOf(c.g)), qint64(bitsOf(c.b)), qint64(bitsOf(c.a)) };
}

// A surface of the format whose rows are `pitch` bytes (padded past the pixels), filled from the seed: random
// bytes, except float formats, which get floats in [-2, 2] so that weights stay finite. Half formats keep every
// bit pattern (subnormals, infinities and not-a-numbers included).
Surface filled(Image::PixelFormat format, int width, int height, int pitch, unsigned seed)
{
    Image::SurfaceDescriptor descriptor(width, height, format);
    // Set before allocating, so the buffer is sized with the padding included.
    descriptor.pitch = pitch;
    Surface surface = Surface::allocate(descriptor);
    std::mt19937 random(seed);
    // Relies on the order of the enum: every format from LUM32F upwards is taken to hold 32-bit
    // floats.
    const bool floats = format >= Image::LUM32F;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = surface.row(y);
        if (floats) {
            std::uniform_real_distribution<float> value(-2.f, 2.f);
            // Runs over the padding too, so a sampler that computes a wrong row offset reads
            // plausible but different values instead of zeros. The bound stops it before a partial
            // float at the row end.
            for (int i = 0; i + 4 <= pitch; i += 4) {
                const float f = value(random);
                std::memcpy(row + i, &f, 4);
            }
        } else {
            for (int i = 0; i < pitch; ++i)
                row[i] = std::uint8_t(random());
        }
    }
    return surface;
}

struct SamplerCase
{
    QString name;
    Surface surface;
    bool bilinear;
};

QJsonObject describe(const SamplerCase& c, const Surfaces::IGenericSampler& sampler)
{
    const Surface& s = c.surface;
    QJsonObject out;
    out["name"] = c.name;
    out["format"] = int(s.format());
    out["width"] = s.width();
    out["height"] = s.height();
    out["pitch"] = qint64(s.pitch());
    out["filter"] = c.bilinear ? "bilinear" : "nearest";
    // Sends the whole buffer, padding included, which is why the pitch is sent along with it.
    out["bytes"]
        = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(s.data()), int(s.pitch() * s.height())).toHex());
    QJsonArray fetches, fetched, samples, sampled;
    for (const auto& [x, y] :
        std::vector<std::pair<int, int>> { { 0, 0 }, { 0, 3 }, { -1, 0 }, { 4, 4 }, { 2, 1 }, { 5, 2 }, { -7, -9 } }) {
        // Indices outside the surface are meant to wrap: on a 4 x 4 surface (-7, -9) comes down to
        // column 1, row 3.
        fetches.append(QJsonArray { x, y });
        fetched.append(colorBits(sampler.fetch(x, y)));
    }
    std::vector<std::pair<float, float>> positions { { 0.f, 0.f }, { 0.999f, 0.999f }, { 1.f, 0.f },
        { -1.f / float(s.width()), 0.f }, { -0.f, -0.f }, { 0.375f, 0.625f }, { -1.f, 2.5f } };
    // Adds one texel centre per column and cycles through the rows, so a 6 x 2 surface visits rows
    // 0, 1, 0, 1, 0, 1.
    for (int i = 0; i < s.width(); ++i)
        positions.emplace_back(
            (float(i) + 0.5f) / float(s.width()), (float(i % s.height()) + 0.5f) / float(s.height()));
    // The fixed seed repeats the same positions for each surface, and the range from -2 to 3
    // reaches well past both edges to exercise wrapping.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> anywhere(-2.f, 3.f);
    for (int i = 0; i < 24; ++i)
        positions.emplace_back(anywhere(random), anywhere(random));
    for (const auto& [u, v] : positions) {
        samples.append(QJsonArray { qint64(bitsOf(u)), qint64(bitsOf(v)) });
        sampled.append(colorBits(sampler.sample(u, v)));
    }
    out["fetches"] = fetches;
    out["fetched"] = fetched;
    out["samples"] = samples;
    out["sampled"] = sampled;
    return out;
}

// Has to agree with the formats createBilinearSampler accepts, since the main test expects null
// for the others.
bool hasBilinear(Image::PixelFormat f)
{
    return f == Image::LUM8 || f == Image::LUM16 || f == Image::LUM16F || f == Image::LUM32F || f == Image::RGBA8
        || f == Image::BGRA8 || f == Image::RGBA16 || f == Image::RGBA32F;
}

TEST(BakingSamplers, EveryFormatAndFilterMatchesNumpy)
{
    std::vector<SamplerCase> cases;
    // Starts at 1, so the enum's value 0 gets no case.
    for (std::uint32_t f = 1; f < Image::PixelFormatCount; ++f) {
        const auto format = Image::PixelFormat(f);
        const int rowBytes = 4 * Image::bytesPerPixel(format);
        for (bool bilinear : { false, true }) {
            // Rows padded past the pixels, so the pitch is not a multiple of the pixel size for most formats.
            cases.push_back({ QStringLiteral("format %1 %2").arg(f).arg(bilinear ? "bilinear" : "nearest"),
                filled(format, 4, 4, rowBytes + 4, f * 2 + bilinear), bilinear });
        }
    }
    // Five RGB8 pixels take 15 bytes, so each row carries one byte of padding.
    cases.push_back({ "RGB8 width 5 in 16-byte rows", filled(Image::RGB8, 5, 2, 16, 98), false });
    cases.push_back({ "LUM8 width 6", filled(Image::LUM8, 6, 2, 6, 97), false });
    cases.push_back({ "LUM8 width 6 bilinear", filled(Image::LUM8, 6, 2, 6, 97), true });
    cases.push_back({ "RGBA16 8 x 2", filled(Image::RGBA16, 8, 2, 64, 96), true });

    QJsonArray described;
    for (const SamplerCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto sampler = c.bilinear ? createBilinearSampler(c.surface) : createNearestSampler(c.surface);
        // Unsupported pairs end here and add nothing to the JSON, which the count below takes into
        // account.
        if (c.bilinear && !hasBilinear(c.surface.format())) {
            EXPECT_EQ(sampler, nullptr);
            continue;
        }
        ASSERT_NE(sampler, nullptr);
        described.append(describe(c, *sampler));
    }
    // 18 formats with the nearest filter, 8 with bilinear and the 4 extra cases. A new format
    // changes this sum.
    EXPECT_EQ(described.size(), 18 + 8 + 4);
    expectOracleAgrees("sampler_oracle.py", described);
}

// The cases a reader can check by eye.
TEST(BakingSamplers, KnownValues)
{
    // 4 x 4 grey: memory row r holds 10 r + column.
    Surface grey = Surface::allocate(Image::SurfaceDescriptor(4, 4, Image::LUM8));
    // Values run from 0 to 33, and the two digits name the stored row and the column, so a wrong
    // texel can be read off a failure.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            grey.row(y)[x] = std::uint8_t(10 * y + x);
    const auto nearest = createNearestSampler(grey);
    const auto bilinear = createBilinearSampler(grey);
    // Undoes the scaling of 8-bit values to 0..1, rounding so that a tiny float error does not
    // drop a step.
    auto value = [](const Color4f& c) { return std::lround(c.r * 255.f); };
    EXPECT_EQ(value(nearest->fetch(0, 0)), 30) << "row 0 is the last stored row";
    EXPECT_EQ(value(nearest->fetch(0, 3)), 0);
    EXPECT_EQ(value(nearest->fetch(-1, 0)), 33);
    EXPECT_EQ(nearest->fetch(4, 4), nearest->fetch(0, 0));
    // Column 3 and the topmost row, which is the first one stored, hence 3.
    EXPECT_EQ(value(nearest->sample(0.999f, 0.999f)), 3);
    EXPECT_EQ(value(nearest->sample(1.f, 0.f)), 30);
    // Here sample and fetch differ: fetch(-1, 0) reads column 3, while the same step left as a
    // coordinate reads column 2.
    EXPECT_EQ(value(nearest->sample(-0.25f, 0.f)), 32) << "-1/width reads column width - 2";
    // The footprint of (0, 0) wraps to the four corner texels, each weighing a quarter.
    EXPECT_NEAR(bilinear->sample(0.f, 0.f).r, (0 + 3 + 30 + 33) / 4.f / 255.f, 1e-6f);
    // 0.375 * 4 = 1.5 is the middle of column 1, and 0.625 * 4 = 2.5 is the middle of row 2
    // counted from the last stored row, which is stored row 1: 10 + 1 = 11.
    EXPECT_NEAR(bilinear->sample(0.375f, 0.625f).r, 11 / 255.f, 1e-6f) << "a texel centre";
    EXPECT_EQ(bilinear->sample(0.f, 0.f).a, 1.f);

    Surface bgra = Surface::allocate(Image::SurfaceDescriptor(1, 1, Image::BGRA8));
    // Stored as blue, green, red, alpha, so red has to come from the third byte. On a 1 x 1
    // surface the bilinear neighbours all wrap to this texel, so both filters agree.
    const std::uint8_t bytes[4] = { 10, 20, 30, 40 };
    std::memcpy(bgra.data(), bytes, 4);
    for (const auto& sampler : { createNearestSampler(bgra), createBilinearSampler(bgra) }) {
        const Color4f c = sampler->sample(0.3f, 0.6f);
        EXPECT_NEAR(c.r, 30 / 255.f, 1e-7f);
        EXPECT_NEAR(c.g, 20 / 255.f, 1e-7f);
        EXPECT_NEAR(c.b, 10 / 255.f, 1e-7f);
        EXPECT_NEAR(c.a, 40 / 255.f, 1e-7f);
    }
    EXPECT_EQ(createNearestSampler(Surface()), nullptr);
    EXPECT_EQ(createBilinearSampler(Surface::allocate(Image::SurfaceDescriptor(2, 2, Image::RGB8))), nullptr);
}

// Values exactly halfway go up: 3 gives 4 and 768 gives 1024. Otherwise the closer power wins, so
// 700 gives 512, being 188 away from it and 324 from 1024.
TEST(BakingSamplers, NearestPowerOfTwo)
{
    for (const auto& [in, out] :
        std::vector<std::pair<std::uint32_t, std::uint32_t>> { { 1, 1 }, { 3, 4 }, { 5, 4 }, { 6, 8 }, { 700, 512 },
            { 768, 1024 }, { 1000, 1024 }, { 1024, 1024 }, { 1500, 1024 }, { 1536, 2048 }, { 3000, 2048 } })
        EXPECT_EQ(nearestPowerOfTwo(in), out) << in;
}

} // namespace
} // namespace Qvx::test
