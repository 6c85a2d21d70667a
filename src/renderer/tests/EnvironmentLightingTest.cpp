// Light rays and irradiance matrices of environment panoramas, checked against the reference in
// tests/data/environment_reference.py (its own Mersenne Twister, float32 arithmetic, numpy for the projection).

#include "renderer/src/EnvironmentLighting.h"

#include "image/src/PixelConversion.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/CpuFeatures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QVector4D>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace Qvx;
using Qvx::Image::Surface;
using Qvx::Image::SurfaceDescriptor;

// The macro must expand to a string literal, because the compiler joins it with the file name that
// follows it.
const QString kScript = QStringLiteral(LIMNEX_TEST_DATA_DIR "/environment_reference.py");

// Runs the reference; empty output and a failure on a non-zero exit.
QByteArray runReference(const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList { kScript } + arguments);
    // A process that cannot start, runs longer than two minutes or exits non-zero ends here.
    // ADD_FAILURE doesn't stop the test, so a caller goes on and fails again at its own file or
    // size check.
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return python.readAllStandardOutput();
}

bool haveNumpy()
{
    // QProcess::execute gives a negative value when the interpreter cannot start, so a machine
    // without Python counts as one without numpy.
    return QProcess::execute(
               QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QStringLiteral("import numpy") })
        == 0;
}

Surface uniformSurface(std::int32_t w, std::int32_t h, float value)
{
    Surface s = Surface::allocate(SurfaceDescriptor(w, h, Image::RGBA32F));
    auto* p = reinterpret_cast<float*>(s.data());
    // Pixels are written as one run of w * h * 4 floats, so the rows must follow each other
    // without padding. The pixel count is formed in 64 bits so that w * h cannot overflow.
    for (std::int64_t i = 0; i < std::int64_t(w) * h; ++i) {
        p[4 * i] = p[4 * i + 1] = p[4 * i + 2] = value;
        p[4 * i + 3] = 1.0f;
    }
    return s;
}

// Takes RGBA32F surfaces only: 16 bytes per pixel are read from each row. Going row by row keeps
// padding out of the file. The assertion leaves this helper only, not the test that called it.
void writeSurface(const Surface& s, const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (std::int32_t y = 0; y < s.height(); ++y)
        file.write(reinterpret_cast<const char*>(s.row(y)), s.width() * 16);
}

// Evaluates the quadratic form of m with n extended by w = 1, so m holds quadratic, linear and
// constant terms at once. A matrix with only element (3, 3) set to v gives v for every direction.
float irradiance(const QMatrix4x4& m, const QVector3D& n)
{
    const QVector4D v(n, 1.0f);
    return QVector4D::dotProduct(v, m * v);
}

// Restores the vector features after a test narrowed them.
struct FeatureMask
{
    explicit FeatureMask(std::uint32_t mask) { Image::setVectorFeatureMask(mask); }
    // All bits are set again, not the mask found on construction, so nested objects would not
    // bring back the outer mask.
    ~FeatureMask() { Image::setVectorFeatureMask(0xFFFFFFFFu); }
};

TEST(EnvironmentLightingTest, TheStandardTwisterIsTheRaysRandomSource)
{
    // The library's engine and the reference's own agree on the standard's check value.
    std::mt19937 random;
    // A default-seeded mt19937 has a fixed 10000th output in the C++ standard; skipping 9999 makes
    // the next call return it.
    random.discard(9999);
    EXPECT_EQ(random(), 4123659995u);
    EXPECT_EQ(runReference({ QStringLiteral("mt") }).trimmed(), QByteArray("4123659995"));
}

// Writes one random panorama to disk, then has the library and the script make rays from the same
// floats for each code path and ray count, and compares the raw bytes.
TEST(EnvironmentLightingTest, RaysOfARandomPanoramaMatchTheReferenceBitForBit)
{
    if (!haveNumpy())
        GTEST_SKIP() << "no numpy";
    const std::int32_t w = 24, h = 10;
    Surface env = Surface::allocate(SurfaceDescriptor(w, h, Image::RGBA32F));
    // The fixed seed gives the same panorama on each run, so a mismatch can be repeated.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> value(0.0f, 4.0f);
    auto* p = reinterpret_cast<float*>(env.data());
    // Every seventh float may reach 80 instead of 4. As 7 and 4 share no factor, the bright values
    // move through the channels: index 0 is red, 7 alpha, 14 blue, 21 green.
    for (std::int32_t i = 0; i < w * h * 4; ++i)
        p[i] = (i % 7 == 0) ? value(random) * 20.0f : value(random);
    const QDir dir(testTempDir());
    writeSurface(env, dir.filePath("env.bin"));

    struct Path
    {
        std::uint32_t mask;
        const char* reference;
    };
    // The dot product instruction belongs to SSE4.1; without it only the scalar path can be
    // compared.
    const bool dpps = (cpuFeatures() & CpuFeatureSse41) != 0;
    const std::vector<Path> paths = dpps ? std::vector<Path> { { 0u, "scalar" }, { 0xFFFFFFFFu, "dpps" } }
                                         : std::vector<Path> { { 0u, "scalar" } };
    for (const Path& path : paths) {
        // The map has 240 pixels, so 300 lies above the pixel count, while 1 is the smallest count
        // that gives rays.
        for (const std::uint64_t count : { 1u, 16u, 300u }) {
            // Must stay alive while the rays are generated; its destructor restores the features
            // at the end of each iteration.
            const FeatureMask mask(path.mask);
            const std::vector<LightRay> rays = generateLightRays(env, count);
            // Path and count are part of the name, so a failed script run cannot be hidden by the
            // output of another combination.
            const QString out = dir.filePath(QStringLiteral("rays_%1_%2.bin").arg(path.reference).arg(count));
            runReference({ QStringLiteral("rays"), dir.filePath("env.bin"), QString::number(w), QString::number(h),
                QString::number(count), QString::fromLatin1(path.reference), out });
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray expected = file.readAll();
            // Has to hold before memcmp, which reads expected.size() bytes from both sides.
            ASSERT_EQ(expected.size(), static_cast<int>(rays.size() * sizeof(LightRay)))
                << path.reference << " count " << count;
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would differ. It
            // also ties the script's output to the memory layout of LightRay.
            EXPECT_EQ(std::memcmp(expected.constData(), rays.data(), expected.size()), 0)
                << path.reference << " count " << count;
            EXPECT_LE(rays.size(), count);
            float draws = 0.0f;
            for (const LightRay& ray : rays)
                draws += ray.weight;
            // Every draw but those after the last new pixel counts.
            EXPECT_LE(draws, 10.0f * count);
        }
    }
}

TEST(EnvironmentLightingTest, BlackAndSinglePixelPanoramasAndEmptyInputs)
{
    struct Case
    {
        const char* what;
        std::int32_t litX, litY; // -1: black
        std::uint64_t count;
        float weight;
    };
    const std::int32_t w = 16, h = 8;
    // The expected weight is ten per requested ray, all on one pixel: 8 rays give 80. A black map
    // asked for one ray is the exception, with weight 1.
    const Case cases[] = {
        { "black, 1024 rays", -1, -1, 1024, 10240.0f },
        { "black, one ray", -1, -1, 1, 1.0f },
        { "one lit pixel", 5, 2, 8, 80.0f },
        { "one lit pixel in column 0", 0, 6, 3, 30.0f },
    };
    for (const Case& c : cases) {
        Surface env = uniformSurface(w, h, 0.0f);
        // A black panorama is expected to yield its last pixel, here (15, 7).
        std::int32_t x = w - 1, y = h - 1;
        if (c.litX >= 0) {
            x = c.litX;
            y = c.litY;
            // Only green is lit, so a single non-zero channel must be enough for the pixel to be
            // chosen.
            reinterpret_cast<float*>(env.row(y))[4 * x + 1] = 2.0f;
        }
        const std::vector<LightRay> rays = generateLightRays(env, c.count);
        ASSERT_EQ(rays.size(), 1u) << c.what;
        EXPECT_EQ(rays[0].weight, c.weight) << c.what;
        // Angles of the pixel's centre, with row 0 next to +Y. Pixel (5, 2) of the 16x8 map has
        // theta = 2.5 * pi / 8, about 0.98, so y is about 0.556.
        const double phi = (x + 0.5) * 2 * M_PI / w, theta = (y + 0.5) * M_PI / h;
        EXPECT_NEAR(rays[0].x, std::cos(phi) * std::sin(theta), 1e-6) << c.what;
        EXPECT_NEAR(rays[0].y, std::cos(theta), 1e-6) << c.what;
        EXPECT_NEAR(rays[0].z, std::sin(phi) * std::sin(theta), 1e-6) << c.what;
    }

    const Surface black = uniformSurface(w, h, 0.0f);
    EXPECT_TRUE(generateLightRays(black, 0).empty());
    EXPECT_TRUE(generateLightRays(Surface(), 16).empty());
    Surface flat = Surface::allocate(SurfaceDescriptor(4, 1, Image::RGBA32F));
    // The descriptor is copied from a valid surface and one field is changed, so that field alone
    // must cause the empty result. The wrapped memory stays owned by `flat`.
    SurfaceDescriptor noRows = flat.descriptor();
    noRows.height = 0;
    EXPECT_TRUE(generateLightRays(Surface::wrap(flat.data(), noRows), 16).empty());
    SurfaceDescriptor unknown = flat.descriptor();
    unknown.format = Image::UNKNOWN;
    EXPECT_TRUE(generateLightRays(Surface::wrap(flat.data(), unknown), 16).empty());
}

TEST(EnvironmentLightingTest, ScalarAndVectorAlignmentScoresAgree)
{
    if (!(cpuFeatures() & CpuFeatureSse41))
        GTEST_SKIP() << "no SSE4.1";
    // Rays spread over the sphere with distinct weights: well separated scores.
    std::vector<LightRay> rays;
    // Theta runs from 0.1 to 2.83 and stays short of the pole, while phi makes more than five
    // turns. The weights jump about between 1 and 13: 1, 8, 2, 9 and so on.
    for (int i = 0; i < 40; ++i) {
        const float theta = 0.1f + 0.07f * i, phi = 0.9f * i;
        rays.push_back({ std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta),
            static_cast<float>(1 + (i * 7) % 13) });
    }
    std::vector<LightRay> scalar = rays, vector = rays;
    // A mask of 0 asks for the scalar scores. Each call reorders its own copy, so `rays` stays
    // unsorted for the check below.
    orderLightRays(scalar, 0);
    orderLightRays(vector, CpuFeatureSse41);
    ASSERT_EQ(scalar.size(), vector.size());
    for (std::size_t i = 0; i < scalar.size(); ++i) {
        EXPECT_EQ(scalar[i].weight, vector[i].weight) << i;
        EXPECT_EQ(scalar[i].x, vector[i].x) << i;
    }
    // Most aligned with the weighted bulk first.
    auto score = [&](const LightRay& a) {
        // Summed in double as an independent measure; the ray's product with itself is included.
        double s = 0;
        for (const LightRay& b : rays)
            s += b.weight * (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z);
        return s;
    };
    // The slack lets neighbours stand in either order when their scores differ only by rounding.
    for (std::size_t i = 1; i < scalar.size(); ++i)
        EXPECT_GE(score(scalar[i - 1]), score(scalar[i]) - 1e-4) << i;
}

TEST(EnvironmentLightingTest, IrradianceOfUniformAndDirectionalPanoramas)
{
    // A uniform map of value v lights every direction with v.
    for (const float v : { 1.0f, 0.25f, 7.5f }) {
        const Surface env = uniformSurface(256, 128, v);
        const IrradianceMatrices m = computeIrradianceMatrices(&env);
        for (const QMatrix4x4* channel : { &m.red, &m.green, &m.blue }) {
            // The last direction has unit length (0.36 + 0.2304 + 0.4096 = 1) and mixes all axes,
            // so the off-diagonal elements count too.
            for (const QVector3D n : { QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1), QVector3D(0, 0, -1),
                     QVector3D(0.6f, -0.48f, 0.64f) })
                EXPECT_NEAR(irradiance(*channel, n), v, 2e-4 * v) << v;
            EXPECT_NEAR((*channel)(0, 1), 0.0f, 1e-4 * v);
            EXPECT_NEAR((*channel)(0, 3), 0.0f, 1e-4 * v);
            EXPECT_NEAR((*channel)(1, 2), 0.0f, 1e-4 * v);
        }
    }

    // A null pointer and an empty surface give default-constructed matrices, which in Qt are
    // identities, not zeros.
    EXPECT_EQ(computeIrradianceMatrices(nullptr).red, QMatrix4x4());
    const Surface empty;
    EXPECT_EQ(computeIrradianceMatrices(&empty).blue, QMatrix4x4());

    if (!haveNumpy())
        GTEST_SKIP() << "no numpy";
    // Bright on +X (columns around azimuth 0 near the equator), in 8-bit: the map goes through the conversion.
    const std::int32_t w = 64, h = 32;
    Surface bright = Surface::allocate(SurfaceDescriptor(w, h, Image::RGB8));
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // Twelve columns, 0 to 5 and 58 to 63, join across the seam at azimuth 0. Rows 12 to
            // 19 lie evenly about the equator.
            const bool lit = (x < 6 || x >= w - 6) && y >= 12 && y < 20;
            std::uint8_t* px = bright.row(y) + 3 * x;
            // Each channel has its own pattern, so swapped channels would show up against the
            // reference.
            px[0] = lit ? 255 : 10;
            px[1] = static_cast<std::uint8_t>(lit ? 128 : (x * 3) % 40);
            px[2] = static_cast<std::uint8_t>(y * 4);
        }
    const IrradianceMatrices m = computeIrradianceMatrices(&bright);
    EXPECT_GT(irradiance(m.red, QVector3D(1, 0, 0)), 2.0f * irradiance(m.red, QVector3D(-1, 0, 0)));

    Surface asFloat;
    // The script reads four floats per pixel, so it gets the converted copy while the library
    // started from the 8-bit map.
    ASSERT_TRUE(bright.convert(asFloat, Image::RGBA32F));
    const QDir dir(testTempDir());
    writeSurface(asFloat, dir.filePath("bright.bin"));
    const QString out = dir.filePath("irradiance.bin");
    runReference(
        { QStringLiteral("irradiance"), dir.filePath("bright.bin"), QString::number(w), QString::number(h), out });
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 3 * 16 * 8);
    const auto* reference = reinterpret_cast<const double*>(bytes.constData());
    const QMatrix4x4* channels[3] = { &m.red, &m.green, &m.blue };
    // The file holds three row-major matrices of doubles, red first: green's row 1, column 2 is at
    // 16 + 4 + 2 = 22. Reading through (r, k) avoids Qt's column-major storage.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR((*channels[c])(r, k), reference[c * 16 + r * 4 + k], 2e-5) << c << " " << r << k;
}

} // namespace
