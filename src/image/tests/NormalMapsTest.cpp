/*
 * Tests normal map arithmetic at two levels: single pixels through the decode, blend and encode
 * functions, and whole surfaces through the height-to-normal, combining and flattening
 * conversions. Fixtures supplies random but repeatable inputs, which are written as raw floats for
 * a Python script whose results are read back by largestDifference. Most cases run in a plain and
 * a vectorised form, switched by the feature mask that ScalarOnly clears while it lives. The plain
 * form is held to almost exact results, the vectorised one to 1/2048, about 0.0005.
 */
#include "TestImages.h"
#include "image/src/MeshMapConversions.h"
#include "image/src/NormalPixel.h"
#include "image/src/PixelConversion.h"
#include "image/src/PixelOperations.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/CpuFeatures.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace Qvx;
using Image::Surface;
using Image::SurfaceDescriptor;
using NormalPixel::Normal;
using NormalPixel::Pixel;

// Forces the plain forms while alive.
class ScalarOnly
{
public:
    ScalarOnly() { Image::setVectorFeatureMask(0); }
    ~ScalarOnly() { Image::setVectorFeatureMask(0xFFFFFFFFu); }
};

// Has to be asked before any call into NormalPixel::Sse41, since those instructions fault on a
// processor without them.
bool hasSse41()
{
    return (cpuFeatures() & CpuFeatureSse41) != 0;
}

void expectNormal(const Normal& n, float x, float y, float z, float tolerance, const char* what)
{
    EXPECT_NEAR(n.x, x, tolerance) << what;
    EXPECT_NEAR(n.y, y, tolerance) << what;
    EXPECT_NEAR(n.z, z, tolerance) << what;
    // The unused fourth component must be exactly zero in both forms, whatever the tolerance for
    // the others.
    EXPECT_EQ(n.w, 0.0f) << what;
}

// The formulas' own cases, for the plain form exactly and the vectorised one within its approximations.
TEST(NormalPixel, DecodeBlendAndEncodeCases)
{
    const float h = 0.70710678f;
    // Pixels are premultiplied, so colour is divided by alpha before it is unpacked from 0..1 to
    // -1..1. For 0.5, 0.25, 0.25 at alpha 0.5 that gives 1, 0.5, 0.5 and then the normal +x; half
    // coverage leaves it halfway to +z, at (h, 0, h). The sign multiplies y before this tilt.
    // Black is an exception and gives the flat normal, even where alpha is not zero.
    const struct
    {
        const char* what;
        Pixel p;
        float sign;
        float x, y, z;
    } decodes[] = {
        { "transparent", { 0, 0, 0, 0 }, 1, 0, 0, 1 },
        { "black at half alpha", { 0, 0, 0, 0.5f }, 1, 0, 0, 1 },
        { "flat", { 0.5f, 0.5f, 1, 1 }, 1, 0, 0, 1 },
        { "flat at half coverage", { 0.25f, 0.25f, 0.5f, 0.5f }, 1, 0, 0, 1 },
        { "opaque +x", { 1, 0.5f, 0.5f, 1 }, 1, 1, 0, 0 },
        { "+x at half alpha tilts halfway", { 0.5f, 0.25f, 0.25f, 0.5f }, 1, h, 0, h },
        { "green flipped", { 0.5f, 1, 0.5f, 1 }, -1, 0, -1, 0 },
        { "flipped before the tilt", { 0.25f, 0.5f, 0.25f, 0.5f }, -1, 0, -h, h },
    };
    for (const auto& row : decodes) {
        expectNormal(NormalPixel::decode(row.p, row.sign), row.x, row.y, row.z, 1e-6f, row.what);
        if (hasSse41())
            expectNormal(NormalPixel::Sse41::decode(row.p, row.sign), row.x, row.y, row.z, 1.0f / 2048, row.what);
    }
    const Pixel nanAlpha { 1, 0.5f, 0.5f, std::nanf("") };
    EXPECT_TRUE(std::isnan(NormalPixel::decode(nanAlpha, 1).x)); // NaN alpha is not 0

    // A default Normal points along +z, as its encoded form 0.5, 0.5, 1 further down shows.
    const Normal flat;
    const Normal tilted = NormalPixel::decode({ 0.8f, 0.3f, 0.9f, 1 }, 1);
    const Normal other = NormalPixel::decode({ 0.2f, 0.6f, 0.8f, 1 }, 1);
    // The flat normal is neutral on either side of a blend, so each result must equal the tilted
    // input again.
    for (const auto& [result, expected, what] :
        { std::tuple { NormalPixel::blend(tilted, flat), tilted, "flat detail" },
            std::tuple { NormalPixel::blend(flat, tilted), tilted, "flat base" },
            std::tuple { NormalPixel::blend3(flat, tilted, flat), tilted, "blend3 of flats" } })
        expectNormal(result, expected.x, expected.y, expected.z, 1e-6f, what);
    if (hasSse41()) {
        expectNormal(NormalPixel::Sse41::blend(tilted, flat), tilted.x, tilted.y, tilted.z, 1.0f / 2048, "sse flat");
        // No closed form is at hand for three tilted normals, so the plain result serves as the
        // reference for the vectorised one.
        const Normal plain = NormalPixel::blend3(tilted, other, tilted);
        const Normal vector = NormalPixel::Sse41::blend3(tilted, other, tilted);
        expectNormal(vector, plain.x, plain.y, plain.z, 1.0f / 2048, "sse blend3");
        const Normal scaledPlain = NormalPixel::scaleTilt(tilted, 0.3f);
        const Normal scaledVector = NormalPixel::Sse41::scaleTilt(tilted, 0.3f);
        expectNormal(scaledVector, scaledPlain.x, scaledPlain.y, scaledPlain.z, 1.0f / 2048, "sse tilt");
    }

    // Encoding maps -1..1 to 0..1 and sets alpha to 1: 0 becomes 0.5 and 1 stays 1. These values
    // are exact in binary, hence the comparison without tolerance.
    const Pixel encoded = NormalPixel::encode(flat, 1);
    EXPECT_EQ(encoded.r, 0.5f);
    EXPECT_EQ(encoded.g, 0.5f);
    EXPECT_EQ(encoded.b, 1.0f);
    EXPECT_EQ(encoded.a, 1.0f);
    const Pixel opaque { 0.8f, 0.3f, 0.9f, 1 };
    const Normal n = NormalPixel::decode(opaque, -1);
    // The same sign is used in both directions, so the flip of y cancels out.
    const Pixel back = NormalPixel::encode(n, -1);
    const Normal unit = NormalPixel::decode(back, -1);
    // Normals are compared, not pixels: 0.8, 0.3, 0.9 unpacks to 0.6, -0.4, 0.8, whose squares add
    // up to 1.16, so the pixel did not hold a unit normal to begin with.
    expectNormal(unit, n.x, n.y, n.z, 1e-6f, "round trip");
}

// Seeded fixtures: encoded unit normals, a height map and a premultiplied detail with transparent, opaque and
// partly covered pixels.
struct Fixtures
{
    Fixtures(std::int32_t w, std::int32_t h, std::uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> coverage(0.05f, 1.0f);
        const auto randomNormal = [&] {
            // z is at least 0.2, which keeps the normals on the outer side and the length below
            // away from zero.
            float x = unit(random), y = unit(random), z = std::fabs(unit(random)) + 0.2f;
            const float l = std::sqrt(x * x + y * y + z * z);
            return Normal { x / l, y / l, z / l, 0 };
        };
        base = Surface::allocate(SurfaceDescriptor(w, h, Image::RGBA32F));
        detail = Surface::allocate(SurfaceDescriptor(w, h, Image::RGBA32F));
        height = Surface::allocate(SurfaceDescriptor(w, h, Image::LUM32F));
        for (std::int32_t y = 0; y < h; ++y) {
            auto* b = reinterpret_cast<float*>(base.row(y));
            auto* d = reinterpret_cast<float*>(detail.row(y));
            auto* g = reinterpret_cast<float*>(height.row(y));
            for (std::int32_t x = 0; x < w; ++x) {
                const Pixel pb = NormalPixel::encode(randomNormal(), 1);
                b[4 * x] = pb.r, b[4 * x + 1] = pb.g, b[4 * x + 2] = pb.b, b[4 * x + 3] = 1;
                const Pixel pd = NormalPixel::encode(randomNormal(), 1);
                // Neighbouring pixels get different kinds, and 3 * y shifts the pattern from row
                // to row: row 0 starts 0, 1, 2, 3 and row 1 starts 3, 0, 1, 2. Any four pixels in
                // a row therefore mix transparent, opaque and partly covered ones.
                const int kind = (x + 3 * y) % 4;
                const float a = kind == 0 ? 0.0f : (kind == 1 ? 1.0f : coverage(random));
                // Colour is multiplied by coverage because the detail input is premultiplied; a
                // transparent pixel becomes four zeros.
                d[4 * x] = pd.r * a, d[4 * x + 1] = pd.g * a, d[4 * x + 2] = pd.b * a, d[4 * x + 3] = a;
                g[x] = 0.5f + 0.05f * unit(random);
            }
        }
    }
    Surface base, height, detail;
};

bool writeRows(const Surface& s, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Writes rowSize bytes a row and not the pitch, so the file has no padding and value i of row
    // y is at y * channels * width + i.
    for (std::int32_t y = 0; y < s.height(); ++y)
        file.write(reinterpret_cast<const char*>(s.row(y)), s.rowSize());
    return true;
}

// The largest difference between a surface's floats and a reference file's.
float largestDifference(const Surface& s, const QString& path)
{
    QFile file(path);
    // A missing file, like one of the wrong size below, counts as an infinite difference, so it
    // fails under any tolerance instead of passing as 0.
    if (!file.open(QIODevice::ReadOnly))
        return INFINITY;
    const QByteArray bytes = file.readAll();
    const auto* expected = reinterpret_cast<const float*>(bytes.constData());
    const int channels = Image::channelCount(s.format());
    if (bytes.size() != static_cast<int>(sizeof(float)) * channels * s.width() * s.height())
        return INFINITY;
    float largest = 0;
    for (std::int32_t y = 0; y < s.height(); ++y) {
        const auto* row = reinterpret_cast<const float*>(s.row(y));
        for (std::int32_t i = 0; i < channels * s.width(); ++i) {
            const float difference = std::fabs(row[i] - expected[y * channels * s.width() + i]);
            // NaN has to be turned into infinity by hand: std::max(largest, NaN) returns largest,
            // which would hide it. Once infinite, the result stays so.
            largest = std::isnan(difference) ? INFINITY : std::max(largest, difference);
        }
    }
    return largest;
}

TEST(MeshMapConversions, MatchTheNumpyModel)
{
    const QString python = ImageTest::pythonExecutable();
    QString error;
    if (python.isEmpty()
        || ImageTest::runProgram(python, { QStringLiteral("-c"), QStringLiteral("import numpy") }, &error) != 0)
        GTEST_SKIP() << "no python3 with numpy";
    const std::int32_t w = 13, h = 7; // not powers of two: the wrap is a true modulo
    const float strength = 1.5f;
    Fixtures fixtures(w, h, 4242);
    const QDir dir(testTempDir());
    ASSERT_TRUE(writeRows(fixtures.base, dir.filePath(QStringLiteral("base.bin"))));
    ASSERT_TRUE(writeRows(fixtures.height, dir.filePath(QStringLiteral("height.bin"))));
    ASSERT_TRUE(writeRows(fixtures.detail, dir.filePath(QStringLiteral("detail.bin"))));
    const QString script = QStringLiteral(LIMNEX_TEST_DATA_DIR "/normal_reference.py");
    ASSERT_EQ(ImageTest::runProgram(python,
                  { script, dir.path(), QString::number(w), QString::number(h), QString::number(strength) }, &error),
        0)
        << error.toStdString();

    // Made once and used as input by both forms below, so that they differ only in the combining
    // step.
    const Surface heightNormal = heightToNormalMap(fixtures.height, strength);
    EXPECT_LE(largestDifference(heightNormal, dir.filePath(QStringLiteral("height_normal.bin"))), 1e-6f);
    const Surface empty;
    for (const bool vector : { false, true }) {
        if (vector && !hasSse41())
            continue;
        SCOPED_TRACE(vector ? "vectorised" : "plain");
        // Lives for one turn of the loop. The vectorised turn holds a null pointer and leaves the
        // mask alone.
        std::unique_ptr<ScalarOnly> scalar(vector ? nullptr : new ScalarOnly);
        const float tolerance = vector ? 1.0f / 2048 : 1e-6f;
        // The three calls leave out a different input each time: no base with kind 1, nothing
        // missing with kind 26, and no detail. The two flips vary as well.
        EXPECT_LE(largestDifference(combineNormalMaps(empty, heightNormal, fixtures.detail, 1, false, true),
                      dir.filePath(QStringLiteral("kind1.bin"))),
            tolerance);
        EXPECT_LE(largestDifference(combineNormalMaps(fixtures.base, heightNormal, fixtures.detail, 26, true, false),
                      dir.filePath(QStringLiteral("kind26.bin"))),
            tolerance);
        EXPECT_LE(largestDifference(combineNormalMaps(fixtures.base, heightNormal, empty, 1, true, true),
                      dir.filePath(QStringLiteral("base_height.bin"))),
            tolerance);
    }
}

// One pixel of every result.
Pixel pixel(const Surface& s, int x = 0, int y = 0)
{
    // Reads four 32-bit floats, so only RGBA32F surfaces may be passed.
    const auto* p = reinterpret_cast<const float*>(s.row(y)) + 4 * x;
    return { p[0], p[1], p[2], p[3] };
}

Surface filled(std::int32_t w, std::int32_t h, Image::PixelFormat format, float r, float g, float b, float a)
{
    Surface s = Surface::allocate(SurfaceDescriptor(w, h, format));
    Image::fill(s, r, g, b, a);
    return s;
}

TEST(MeshMapConversions, CombineCases)
{
    const Surface empty;
    const Surface nothing = combineNormalMaps(empty, empty, empty, 26, true, true);
    EXPECT_EQ(nothing.width(), 0);
    EXPECT_EQ(nothing.height(), 0);

    // A lone base comes back converted, whatever the flips and the kind.
    const Surface base8 = filled(4, 2, Image::RGBA8, 0.2f, 0.6f, 0.8f, 1);
    const Surface alone = combineNormalMaps(base8, empty, empty, 7, true, true);
    ASSERT_EQ(alone.format(), Image::RGBA32F);
    // 0.6 is stored as 0.6 * 255 = 153 in 8 bits, and the conversion to float gives 153 / 255
    // back.
    EXPECT_NEAR(pixel(alone, 3, 1).g, 153.0f / 255, 1e-6f);
    // Row 1 is the telling one, since an aligned start alone would satisfy row 0.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alone.row(1)) % 64, 0u);

    // A flat height gives the flat encoded normal, flips included (exactly in the plain form; the vectorised
    // one decodes the flat base through the approximate reciprocal).
    const Surface flatHeight = heightToNormalMap(filled(4, 4, Image::LUM32F, 0.3f, 0.3f, 0.3f, 1), 1);
    for (const bool vector : { false, true }) {
        std::unique_ptr<ScalarOnly> scalar(vector ? nullptr : new ScalarOnly);
        const float tolerance = vector ? 1.0f / 2048 : 0.0f;
        for (const bool flip : { false, true }) {
            const Pixel p = pixel(combineNormalMaps(empty, flatHeight, empty, 1, flip, flip), 2, 2);
            EXPECT_NEAR(p.r, 0.5f, tolerance);
            EXPECT_NEAR(p.g, 0.5f, tolerance);
            EXPECT_NEAR(p.b, 1.0f, tolerance);
            EXPECT_EQ(p.a, 1.0f);
        }
    }

    // Kind 1 without a height normal is the decoded detail encoded again.
    const Surface detail = filled(4, 4, Image::RGBA32F, 0.5f, 0.25f, 0.25f, 0.5f);
    // This detail is the half-covered +x of the decode cases: it decodes to (0.7071, 0, 0.7071),
    // and encoding x gives 0.7071 / 2 + 0.5 = 0.8536.
    const Pixel kind1 = pixel(combineNormalMaps(empty, empty, detail, 1, false, false));
    EXPECT_NEAR(kind1.r, 0.70710678f / 2 + 0.5f, 1e-3f);
    EXPECT_NEAR(kind1.g, 0.5f, 1e-3f);

    // A transparent detail contributes the flat normal: kind 26 is then the base on the height normal.
    const Surface base = filled(4, 4, Image::RGBA32F, 0.8f, 0.3f, 0.9f, 1);
    const Surface clear = filled(4, 4, Image::RGBA32F, 0, 0, 0, 0);
    const Pixel through = pixel(combineNormalMaps(base, empty, clear, 26, false, false));
    const Pixel expected = NormalPixel::encode(NormalPixel::decode({ 0.8f, 0.3f, 0.9f, 1 }, 1), 1);
    EXPECT_NEAR(through.r, expected.r, 1e-3f);
    EXPECT_NEAR(through.g, expected.g, 1e-3f);

    // Another kind with a detail leaves nothing but zeros.
    const Pixel other = pixel(combineNormalMaps(base, empty, detail, 5, false, false), 1, 1);
    EXPECT_EQ(other.r, 0.0f);
    EXPECT_EQ(other.a, 0.0f);

    // Inputs of different sizes are refused, with nothing read beyond the smaller one.
    const Surface small = filled(2, 2, Image::RGBA32F, 0.5f, 0.5f, 1, 1);
    EXPECT_TRUE(combineNormalMaps(base, empty, small, 26, false, false).isEmpty());
    EXPECT_TRUE(combineNormalMaps(small, flatHeight.view(0, 0, 4, 3), empty, 1, false, false).isEmpty());
}

TEST(MeshMapConversions, HeightToNormalWrapsAround)
{
    const Surface empty;
    EXPECT_TRUE(heightToNormalMap(empty, 1).isEmpty());
    // A single pixel is its own neighbour on every side, so all slopes are zero. The result is the
    // bare normal 0, 0, 1 and not the encoded 0.5, 0.5, 1 that combineNormalMaps returns.
    const Pixel one = pixel(heightToNormalMap(filled(1, 1, Image::LUM32F, 0.7f, 0, 0, 1), 1));
    EXPECT_EQ(one.r, 0.0f);
    EXPECT_EQ(one.g, 0.0f);
    EXPECT_EQ(one.b, 1.0f);
    EXPECT_EQ(one.a, 1.0f);

    // A ramp of one unit per column: the interior tilts toward -x, the edge columns see the jump back.
    const std::int32_t w = 256, h = 4;
    Surface ramp = Surface::allocate(SurfaceDescriptor(w, h, Image::LUM32F));
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            reinterpret_cast<float*>(ramp.row(y))[x] = static_cast<float>(x);
    const Surface normals = heightToNormalMap(ramp, 1);
    EXPECT_LT(pixel(normals, 100, 1).r, 0.0f);
    // All rows are alike, so there is no slope along y.
    EXPECT_NEAR(pixel(normals, 100, 1).g, 0.0f, 1e-6f);
    // The neighbours of column 0 are 255 on the left, by wrapping, and 1 on the right: a fall of
    // 254, which turns the normal toward +x. Column 255 sees 254 on the left and 0 on the right,
    // the same fall.
    EXPECT_GT(pixel(normals, 0, 1).r, 0.0f);
    EXPECT_GT(pixel(normals, w - 1, 1).r, 0.0f);
}

TEST(MeshMapConversions, FlattenOverColor)
{
    const float color[3] = { 1.0f, 0.5f, 0.0f };
    // The result always has four channels in RGB order. Half floats are widened to 32 bits, and
    // 8-bit blue-first input goes to 32-bit floats too, not to RGBA8.
    const struct
    {
        Image::PixelFormat from;
        Image::PixelFormat to;
    } targets[] = { { Image::RGBA8, Image::RGBA8 }, { Image::LUMA8, Image::RGBA8 }, { Image::LUMA16, Image::RGBA16 },
        { Image::RGBA16, Image::RGBA16 }, { Image::RGBA16F, Image::RGBA32F }, { Image::BGRA8, Image::RGBA32F } };
    for (const auto& row : targets)
        EXPECT_EQ(flattenOverColor(filled(2, 2, row.from, 0, 0, 0, 0), color).format(), row.to) << row.from;
    // Formats without an alpha channel have nothing to flatten and give an empty surface.
    for (const Image::PixelFormat none : { Image::RGB8, Image::LUM32F })
        EXPECT_TRUE(flattenOverColor(filled(2, 2, none, 0, 0, 0, 1), color).isEmpty());
    EXPECT_TRUE(flattenOverColor(Surface(), color).isEmpty());

    // Nothing covers the colour, so it comes through whole and opaque: 0.5 * 255 = 127.5 rounds up
    // to 128.
    const Surface transparent = flattenOverColor(filled(1, 1, Image::RGBA8, 0, 0, 0, 0), color);
    const std::uint8_t* t = transparent.row(0);
    EXPECT_EQ((std::vector<int> { t[0], t[1], t[2], t[3] }), (std::vector<int> { 255, 128, 0, 255 }));
    // Full coverage leaves no trace of the colour: 0.2, 0.4 and 0.6 are 51, 102 and 153 in 8 bits.
    const Surface opaque = flattenOverColor(filled(1, 1, Image::RGBA8, 0.2f, 0.4f, 0.6f, 1), color);
    const std::uint8_t* o = opaque.row(0);
    EXPECT_EQ((std::vector<int> { o[0], o[1], o[2], o[3] }), (std::vector<int> { 51, 102, 153, 255 }));
    // Premultiplied input is added to the colour times 1 - alpha: 0.25 + 1 * 0.5 = 0.75, 0.25 +
    // 0.5 * 0.5 = 0.5 and 0.25 + 0 = 0.25. All of these are exact in binary, so no tolerance is
    // needed.
    const Surface half = flattenOverColor(filled(1, 1, Image::RGBA32F, 0.25f, 0.25f, 0.25f, 0.5f), color);
    const Pixel p = pixel(half);
    EXPECT_EQ(p.r, 0.75f);
    EXPECT_EQ(p.g, 0.5f);
    EXPECT_EQ(p.b, 0.25f);
    EXPECT_EQ(p.a, 1.0f);
    const Surface half16 = flattenOverColor(filled(1, 1, Image::RGBA16, 0, 0, 0, 0), color);
    // Green at 16 bits: 0.5 * 65535 = 32767.5 rounds up to 32768.
    EXPECT_EQ(reinterpret_cast<const std::uint16_t*>(half16.row(0))[1], 32768);
}

} // namespace
