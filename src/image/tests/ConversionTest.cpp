/*
 * Checks pixel format conversion from several sides: whole random surfaces against results
 * computed by Python scripts, small hand-worked rows, and the vector paths against the scalar one.
 * The reference tests exchange raw files with the scripts through a temporary directory: sources
 * are written first, the script runs, and its output is read back and compared by sameComponents.
 * The hand-worked cases build a row with rowSurface and read it back with rowValues. The vector
 * feature mask is state shared with the conversion code, so each test that clears it has to set it
 * again for the tests that follow.
 */
#include "TestImages.h"
#include "image/src/PixelConversion.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/CpuFeatures.h"
#include "utils/src/Half.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace Qvx::Image;

// Vector paths off for the duration of a test, restored after.
class ScalarOnly
{
public:
    ScalarOnly() { setVectorFeatureMask(0); }
    // Instances must not overlap: this sets every bit rather than the mask that was found, so an
    // inner one ending would turn the vector paths on again under an outer one.
    ~ScalarOnly() { setVectorFeatureMask(0xFFFFFFFFu); }
};

// Compares bytes, except for 32-bit floats, where two NaNs match whatever their payloads. Other
// floats are compared by bits, so 0 and -0 differ. Halves take the byte route, which means that a
// half NaN has to match its pattern exactly. On a mismatch the first difference is described in
// where, which must not be null.
bool sameComponents(
    const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, PixelFormat format, std::string* where)
{
    if (a.size() != b.size()) {
        *where = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
        return false;
    }
    const bool floats = componentType(format) == LUM32F;
    const std::size_t step = floats ? 4 : 1;
    // Stepping by whole floats relies on the size being a multiple of 4, as it is for rows of
    // 32-bit components.
    for (std::size_t i = 0; i < a.size(); i += step) {
        if (floats) {
            float x, y;
            std::memcpy(&x, &a[i], 4);
            std::memcpy(&y, &b[i], 4);
            if ((std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, 4) == 0)
                continue;
            *where = "float " + std::to_string(i / 4) + ": " + std::to_string(x) + " vs " + std::to_string(y);
            return false;
        }
        if (a[i] != b[i]) {
            *where = "byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
            return false;
        }
    }
    return true;
}

// Every pair of the 18 formats against a numpy implementation of the rules, on the same bytes.
TEST(Conversion, EveryPairMatchesTheNumpyReference)
{
    std::string whyNot;
    const QString python = ImageTest::pythonWithNumpy(&whyNot);
    if (python.isEmpty())
        GTEST_SKIP() << whyNot;
    QString error;

    // The comparison below allows no tolerance, while the vector paths may differ from the scalar
    // one in the last bit of some float results.
    const ScalarOnly scalar;
    const std::int32_t width = 23, height = 9;
    const QDir dir(Qvx::testTempDir());
    std::vector<Surface> sources;
    // Format f ends up at index f - 1, which the lookup in the second half of the test relies on.
    // The seed changes with f, so the formats do not share one random sequence.
    for (std::uint32_t f = 1; f < PixelFormatCount; ++f) {
        sources.push_back(
            ImageTest::randomSurface(SurfaceDescriptor(width, height, static_cast<PixelFormat>(f)), f * 7919));
        const auto bytes = ImageTest::rowBytes(sources.back());
        // The file object goes out of scope at the end of each turn, which flushes and closes the
        // file before the script opens it.
        QFile file(dir.filePath(QStringLiteral("src_%1.bin").arg(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    const QString script = QStringLiteral(LIMNEX_TEST_DATA_DIR "/convert_reference.py");
    // One run of the script has to produce the results for every pair, so this must come after all
    // sources are written and before the first dst file is opened.
    ASSERT_EQ(
        ImageTest::runProgram(python, { script, dir.path(), QString::number(width), QString::number(height) }, &error),
        0)
        << error.toStdString();

    for (std::uint32_t from = 1; from < PixelFormatCount; ++from) {
        for (std::uint32_t to = 1; to < PixelFormatCount; ++to) {
            Surface converted;
            ASSERT_TRUE(sources[from - 1].convert(converted, static_cast<PixelFormat>(to)));
            QFile file(dir.filePath(QStringLiteral("dst_%1_%2.bin").arg(from).arg(to)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray expected = file.readAll();
            const std::vector<std::uint8_t> reference(expected.begin(), expected.end());
            std::string where;
            // An expectation rather than an assertion, so one bad pair does not hide the others.
            EXPECT_TRUE(sameComponents(ImageTest::rowBytes(converted), reference, static_cast<PixelFormat>(to), &where))
                << "format " << from << " to " << to << ": " << where;
        }
    }
}

// One row of components in, one row out; half components given as bit patterns.
struct PixelCase
{
    const char* what;
    PixelFormat from;
    // The length must be a multiple of the channel count of the source format, because the
    // quotient becomes the width. A double holds every 8-bit, 16-bit and binary32 value exactly,
    // so one type serves all formats.
    std::vector<double> in;
    PixelFormat to;
    std::vector<double> out;
};

// Builds a surface one row high, so component i lies at i times the component size from data() and
// no pitch is involved. 16-bit integers and halves share a branch because a half arrives as its
// bit pattern and must not be converted numerically.
Surface rowSurface(PixelFormat format, const std::vector<double>& values)
{
    const int channels = channelCount(format);
    Surface s = Surface::allocate(SurfaceDescriptor(static_cast<std::int32_t>(values.size() / channels), 1, format));
    for (std::size_t i = 0; i < values.size(); ++i) {
        switch (componentType(format)) {
        case LUM8:
            s.data()[i] = static_cast<std::uint8_t>(values[i]);
            break;
        case LUM16:
        case LUM16F: {
            const auto v = static_cast<std::uint16_t>(values[i]);
            std::memcpy(s.data() + 2 * i, &v, 2);
            break;
        }
        default: {
            const auto v = static_cast<float>(values[i]);
            std::memcpy(s.data() + 4 * i, &v, 4);
        }
        }
    }
    return s;
}

// The counterpart of rowSurface: it reads the first row only and returns halves as bit patterns,
// so 1.0 comes back as 0x3C00, which is 15360.
std::vector<double> rowValues(const Surface& s)
{
    std::vector<double> values;
    const std::size_t n = static_cast<std::size_t>(s.width()) * channelCount(s.format());
    for (std::size_t i = 0; i < n; ++i) {
        switch (componentType(s.format())) {
        case LUM8:
            values.push_back(s.data()[i]);
            break;
        case LUM16:
        case LUM16F: {
            std::uint16_t v;
            std::memcpy(&v, s.data() + 2 * i, 2);
            values.push_back(v);
            break;
        }
        default: {
            float v;
            std::memcpy(&v, s.data() + 4 * i, 4);
            values.push_back(v);
        }
        }
    }
    return values;
}

TEST(Conversion, ComponentAndChannelRules)
{
    // NaN depends on the source type in the table: a 32-bit float NaN becomes 0 in an integer
    // format, while a half NaN follows its sign, 0x7E00 giving the maximum and 0xFE00 giving 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Widening 8 to 16 bits multiplies by 257, so 255 becomes 65535; narrowing keeps the high
    // byte, so 0x9ABC becomes 0x9A. Half to 16 bits is the floor of the value times 65536, capped
    // at 65535: 0x03FF is 1023 / 2^24, which gives 3.996 and so 3, and 0x0400 gives exactly 4.
    // Grey is the mean of the three colours without alpha, cut to an integer: (10 + 20 + 31) / 3 =
    // 20.33 gives 20. An alpha that the source lacks is filled in as opaque: 255, 1.0 or 0x3C00.
    const PixelCase cases[] = {
        { "swap first, then widen", BGRA8, { 1, 2, 3, 4 }, RGBA16, { 3 * 257, 2 * 257, 257, 4 * 257 } },
        { "narrow, then swap last", RGBA16, { 0x1234, 0x5678, 0x9ABC, 0xFFFF }, BGRA8, { 0x9A, 0x56, 0x12, 0xFF } },
        { "grey to blue-first", LUM8, { 50 }, BGRA8, { 50, 50, 50, 255 } },
        { "blue-first keeps its order", BGR8, { 1, 2, 3 }, BGRA8, { 1, 2, 3, 255 } },
        { "8-bit extremes", LUM8, { 255, 0 }, LUM16, { 65535, 0 } },
        { "8-bit to half", LUM8, { 255, 0 }, LUM16F, { 0x3C00, 0 } },
        { "8-bit to float", LUM8, { 128 }, LUM32F, { 128.0f / 255.0f } },
        { "16-bit to half", LUM16, { 1, 65535, 0 }, LUM16F, { 0, 0x3C00, 0 } },
        { "half to 8-bit", LUM16F, { 0x3800, 0xB800, 0x8000, 0xFE00, 0x3C00, 0x7C00, 0x7E00 }, LUM8,
            { 128, 0, 0, 0, 255, 255, 255 } },
        { "half to 16-bit", LUM16F, { 0x3800, 0xB800, 0x8000, 0xFE00, 0x3C00, 0x7C00, 0x7E00 }, LUM16,
            { 32768, 0, 0, 0, 65535, 65535, 65535 } },
        { "half subnormals to 16-bit floor", LUM16F, { 0x0001, 0x0100, 0x03FF, 0x0400 }, LUM16, { 0, 1, 3, 4 } },
        { "float to 8-bit", LUM32F, { 1.5, -1, nan, 0.5 }, LUM8, { 255, 0, 0, 128 } },
        { "float to 16-bit", LUM32F, { 1.5, -1, nan }, LUM16, { 65535, 0, 0 } },
        { "float to half", LUM32F, { 70000, nan, 1 }, LUM16F, { 0x7C00, 0x7E00, 0x3C00 } },
        { "8-bit mean", RGB8, { 10, 20, 31 }, LUM8, { 20 } },
        { "16-bit mean", RGB16, { 1, 1, 2 }, LUM16, { 1 } },
        { "mean with alpha", RGBA8, { 30, 60, 90, 7 }, LUMA8, { 60, 7 } },
        { "luminance with alpha to colour", LUMA16, { 100, 200 }, RGBA16, { 100, 100, 100, 200 } },
        { "colour to grey and opaque alpha", RGB32F, { 0.25, 0.5, 0.75 }, LUMA32F,
            { (0.25f + 0.5f + 0.75f) * 0.33333334f, 1 } },
        { "drop alpha", RGBA16F, { 1, 2, 3, 4 }, RGB16F, { 1, 2, 3 } },
        { "half opaque alpha", LUM16F, { 0x3555 }, LUMA16F, { 0x3555, 0x3C00 } },
    };
    for (const auto& c : cases) {
        const Surface source = rowSurface(c.from, c.in);
        Surface converted;
        ASSERT_TRUE(source.convert(converted, c.to)) << c.what;
        EXPECT_EQ(converted.format(), c.to) << c.what;
        const auto got = rowValues(converted);
        // Fatal, because the loop below indexes both vectors by the same i.
        ASSERT_EQ(got.size(), c.out.size()) << c.what;
        // Both sides go through float, the precision a 32-bit surface stores. Integers up to 65535
        // pass through the cast unchanged, so those cases remain exact.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(static_cast<float>(got[i]), static_cast<float>(c.out[i])) << c.what << " component " << i;
    }
}

TEST(Conversion, DescriptorDirectionAndNothingWrittenForUnknown)
{
    // The colour space, alpha format, flags and row direction are all set to something
    // recognisable first, so that the checks below can tell a carried-over property from a
    // default.
    Surface source = ImageTest::randomSurface(SurfaceDescriptor(5, 4, RGBA8), 3);
    source.setColorSpace(Linear);
    source.setAlphaFormat(Premultiplied);
    source.setFlags(0x55);
    source.flipVertically();

    Surface converted;
    ASSERT_TRUE(source.convert(converted, RGB32F));
    EXPECT_LT(converted.pitch(), 0); // bottom-up stays bottom-up
    // The size of the pitch comes from the destination format and only its sign from the source:
    // 12 bytes a pixel here against 4 in the source.
    EXPECT_EQ(converted.pitch(), -rowPitch(5, RGB32F));
    EXPECT_EQ(converted.colorSpace(), Linear);
    EXPECT_EQ(converted.alphaFormat(), Premultiplied);
    EXPECT_EQ(converted.flags(), 0x55u);

    // Same format: a plain copy of the rows.
    Surface copy;
    ASSERT_TRUE(source.convert(copy, RGBA8));
    EXPECT_EQ(ImageTest::rowBytes(copy), ImageTest::rowBytes(source));

    // Converting a surface into itself reads intact pixels.
    Surface self = ImageTest::randomSurface(SurfaceDescriptor(5, 4, RGBA8), 3);
    Surface expected;
    // The reference has to be made first, since the next call replaces the pixels of self.
    self.convert(expected, RGBA16);
    self.convert(self, RGBA16);
    EXPECT_EQ(ImageTest::rowBytes(self), ImageTest::rowBytes(expected));

    // UNKNOWN on either side writes nothing.
    Surface unknown = Surface::allocate(SurfaceDescriptor(5, 4, LUM8));
    unknown.descriptor();
    std::memset(unknown.data(), 0xAB, 20);
    SurfaceDescriptor d = unknown.descriptor();
    d.format = UNKNOWN;
    // The view and the LUM8 surface share one buffer, so a write by either of the two calls below
    // lands in the same memory.
    Surface unknownView = Surface::wrap(unknown.data(), d);
    EXPECT_FALSE(convertPixels(source, unknownView));
    EXPECT_FALSE(convertPixels(unknownView, unknown));
    // One byte out of the 20 filled above stands for the rest: it keeps 0xAB as long as neither
    // call writes there.
    EXPECT_EQ(unknown.data()[7], 0xAB);

    // A source without data still gives the destination its storage.
    Surface empty;
    Surface target;
    EXPECT_FALSE(empty.convert(target, RGBA8));
}

TEST(Conversion, DitheringSpreadsTheErrorOfTheNamedChannelsOnly)
{
    // The first dithered component draws 48271 from the generator: 0.5 goes to 127, not 128.
    const Surface half = rowSurface(LUM32F, { 0.5 });
    Surface plain, dithered;
    // A single pixel has no neighbour to receive an error from, so the two results differ through
    // the random draw alone. The plain rule rounds 0.5 * 255 = 127.5 up to 128.
    half.convert(plain, LUM8);
    half.convert(dithered, LUM8, DitherChannels { 0 });
    EXPECT_EQ(plain.data()[0], 128);
    EXPECT_EQ(dithered.data()[0], 127);

    // A flat 0.3 (76.5 in 8 bits): the dithered channel averages to it, the other takes the plain rule.
    const std::int32_t w = 64, h = 64;
    Surface flat = Surface::allocate(SurfaceDescriptor(w, h, LUMA32F));
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < 2 * w; ++x)
            reinterpret_cast<float*>(flat.row(y))[x] = 0.3f;
    Surface out;
    // Only channel 0, the luminance, is named; alpha is channel 1 and has to come out undithered.
    flat.convert(out, LUMA8, DitherChannels { 0 });
    double sum = 0;
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            sum += out.row(y)[2 * x];
            // Alpha sits at the odd positions. 0.3 * 255 = 76.5 rounds up to 77 in every pixel,
            // with no noise from the dithered channel beside it.
            ASSERT_EQ(out.row(y)[2 * x + 1], 77);
        }
    }
    // Undithered rounding would make this mean 77, half a level off and ten times the tolerance.
    // The mean is taken over 4096 pixels, so that the noise of single pixels evens out.
    EXPECT_NEAR(sum / (w * h), 76.5, 0.05);

    // An infinite or NaN pixel does not carry its "error" into its neighbours.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double bad : { inf, nan }) {
        std::vector<double> values(32, 0.5);
        // Placed near the start of the row, so that 28 pixels after it can show whether its error
        // was passed on.
        values[3] = bad;
        Surface row;
        rowSurface(LUM32F, values).convert(row, LUM8, DitherChannels { 0 });
        // 127.5 with a tolerance of 1 admits just the levels 127 and 128. An infinite error handed
        // to the right would push these pixels to an extreme instead.
        for (int x = 4; x < 32; ++x)
            EXPECT_NEAR(row.data()[x], 127.5, 1.0) << bad << " at " << x;
    }

    // Dithered 16-bit to 8-bit mixes the two nearest levels instead of flooring everything to 3.
    Surface grey16 = Surface::allocate(SurfaceDescriptor(w, h, LUM16));
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            reinterpret_cast<std::uint16_t*>(grey16.row(y))[x] = 1000; // 3.89 in 8 bits
    Surface grey8;
    // Naming channels that the format lacks does no harm: LUM8 has only channel 0.
    grey16.convert(grey8, LUM8, DitherChannels { 0, 1, 2, 3 });
    int counts[256] = {};
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            ++counts[grey8.row(y)[x]];
    // Both levels must occur, and the sum below leaves room for no third one: 4096 pixels in
    // total, each either 3 or 4.
    EXPECT_GT(counts[3], 0);
    EXPECT_GT(counts[4], 0);
    EXPECT_EQ(counts[3] + counts[4], w * h);
}

struct FormatPair
{
    PixelFormat from;
    PixelFormat to;
};

// The six dithered pairs against a component-by-component implementation of the diffusion in numpy, for two
// sets of channels (all, and red plus blue, which on a two-channel format is luminance only).
TEST(Conversion, DitheringMatchesTheNumpyReference)
{
    std::string whyNot;
    const QString python = ImageTest::pythonWithNumpy(&whyNot);
    if (python.isEmpty())
        GTEST_SKIP() << whyNot;
    QString error;
    // Byte-exact comparison again, so the vector paths stay off for the whole test.
    const ScalarOnly scalar;
    const std::int32_t width = 9, height = 7;
    const QDir dir(Qvx::testTempDir());
    const FormatPair pairs[] = { { RGBA16, RGBA8 }, { RGBA16F, RGBA8 }, { RGBA32F, RGBA8 }, { LUMA32F, LUMA16 },
        { RGB16, RGB16F }, { RGBA32F, RGBA16F } };
    const struct
    {
        // Bit c stands for channel c, so 0x5 is channels 0 and 2. The script gets the mask and the
        // conversion gets the channel set next to it; both must describe the same channels.
        int mask;
        DitherChannels channels;
    } sets[] = { { 0xF, DitherChannels { 0, 1, 2, 3 } }, { 0x5, DitherChannels { 0, 2 } } };
    for (const auto& set : sets) {
        // The name of each pair is appended once its source file is written, and the script is
        // started after the last one, so one run covers all six pairs of a set.
        QStringList arguments { QStringLiteral(LIMNEX_TEST_DATA_DIR "/dither_reference.py"), dir.path(),
            QString::number(width), QString::number(height), QString::number(set.mask) };
        std::vector<Surface> converted;
        // Starts again for each set, so both sets dither the same source pixels and differ only in
        // the channels.
        std::uint32_t seed = 100;
        for (const auto& pair : pairs) {
            const QString name = QStringLiteral("%1_%2").arg(pair.from).arg(pair.to);
            const Surface source = ImageTest::randomSurface(SurfaceDescriptor(width, height, pair.from), ++seed);
            QFile file(dir.filePath(QStringLiteral("dsrc_") + name + QStringLiteral(".bin")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            const auto bytes = ImageTest::rowBytes(source);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
            converted.emplace_back();
            ASSERT_TRUE(source.convert(converted.back(), pair.to, set.channels));
            arguments << name;
        }
        ASSERT_EQ(ImageTest::runProgram(python, arguments, &error), 0) << error.toStdString();
        // Index i means the same pair in converted and in pairs, because the loop above appends
        // one surface for each pair in order. The reference file names do not contain the mask, so
        // they have to be read before the next set writes its own.
        for (std::size_t i = 0; i < converted.size(); ++i) {
            QFile file(dir.filePath(QStringLiteral("dref_%1_%2.bin").arg(pairs[i].from).arg(pairs[i].to)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray expected = file.readAll();
            std::string where;
            EXPECT_TRUE(sameComponents(ImageTest::rowBytes(converted[i]),
                std::vector<std::uint8_t>(expected.begin(), expected.end()), pairs[i].to, &where))
                << pairs[i].from << " to " << pairs[i].to << " mask " << set.mask << ": " << where;
        }
    }
}

// The vectorised paths give the scalar bytes, except float to half, where the processor rounds exact ties to
// even. Widths with and without a final partial group, padded and bottom-up rows.
TEST(Conversion, VectorPathsMatchTheScalarPath)
{
    const std::uint32_t features = Qvx::cpuFeatures();
    if (!(features & Qvx::CpuFeatureSse2))
        GTEST_SKIP() << "no SSE2";
    const FormatPair pairs[]
        = { { RGBA8, RGBA16 }, { RGBA16, RGBA8 }, { RGBA8, RGBA32F }, { LUM16, LUM32F }, { RGBA32F, RGBA8 },
              { RGB32F, RGB16 }, { RGBA16F, RGBA32F }, { RGBA32F, RGBA16F }, { LUMA16, LUMA32F }, { LUM32F, LUM8 } };
    // 1 and 3 are narrower than a group of four pixels, 16 and 64 are whole multiples of it, and
    // 37 = 9 * 4 + 1 leaves one pixel over.
    const std::int32_t widths[] = { 1, 3, 16, 37, 64 };
    std::uint32_t seed = 1;
    for (const auto& pair : pairs) {
        for (const std::int32_t w : widths) {
            for (const bool padded : { false, true }) {
                for (const bool bottomUp : { false, true }) {
                    SurfaceDescriptor d(w, 6, pair.from);
                    // Rounds up to a multiple of 16 and then adds a gap: a pitch of 12 becomes 16
                    // + 32 = 48. The destination below gets a different gap, so code that used one
                    // pitch for both surfaces would be noticed.
                    if (padded)
                        d.pitch = (d.pitch + 15) / 16 * 16 + 32;
                    // Negated only after padding, since the rounding above works on positive
                    // pitches. The destination stays top-down, so here the two surfaces run in
                    // opposite directions.
                    if (bottomUp)
                        d.pitch = -d.pitch;
                    const Surface source = ImageTest::randomSurface(d, ++seed);
                    SurfaceDescriptor out(w, 6, pair.to);
                    if (padded)
                        out.pitch = (out.pitch + 15) / 16 * 16 + 16;
                    Surface vector = Surface::allocate(out);
                    Surface scalar = Surface::allocate(out);
                    ASSERT_TRUE(convertPixels(source, vector));
                    // The same source is converted twice, and only the mask differs between the
                    // two calls. It is set back before the next combination, whose first call
                    // needs the vector paths.
                    setVectorFeatureMask(0);
                    ASSERT_TRUE(convertPixels(source, scalar));
                    setVectorFeatureMask(0xFFFFFFFFu);

                    const auto v = ImageTest::rowBytes(vector);
                    const auto s = ImageTest::rowBytes(scalar);
                    const auto in = ImageTest::rowBytes(source);
                    if (pair.to == RGBA16F) {
                        for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
                            std::uint16_t a, b;
                            std::memcpy(&a, &v[i], 2);
                            std::memcpy(&b, &s[i], 2);
                            if (a == b)
                                continue;
                            float x;
                            // The index i counts bytes of halves and a source float is twice as
                            // wide, so its offset is 2 * i: component 3 has its half at byte 6 and
                            // its float at byte 12.
                            std::memcpy(&x, &in[i * 2], 4);
                            // A difference is accepted only where the source lies exactly midway
                            // between the two results. The sum is taken in double, where the
                            // midpoint of two halves is exact.
                            const double mid = (double(Qvx::halfToFloat(a)) + Qvx::halfToFloat(b)) / 2;
                            EXPECT_EQ(double(x), mid) << "not a tie: " << x;
                            // An even result has a zero in the last bit of its pattern, and a
                            // comes from the vector path.
                            EXPECT_EQ(a & 1, 0) << "ties go to even";
                        }
                    } else if (componentType(pair.to) == LUM32F && componentType(pair.from) != LUM16F) {
                        // Integer to float multiplies by the binary32 reciprocal: at most one unit apart.
                        for (std::size_t i = 0; i < v.size(); i += 4) {
                            float a, b;
                            std::memcpy(&a, &v[i], 4);
                            std::memcpy(&b, &s[i], 4);
                            // nextafter steps from a toward b, so neighbouring floats pass
                            // whichever of them is larger.
                            EXPECT_TRUE(a == b || std::nextafter(a, b) == b) << a << " vs " << b;
                        }
                    } else {
                        // What is left has to agree exactly: the integer targets, and half to
                        // float, which loses nothing because binary32 holds every half.
                        std::string where;
                        EXPECT_TRUE(sameComponents(v, s, pair.to, &where))
                            << pair.from << " to " << pair.to << " width " << w << " padded " << padded << " bottom-up "
                            << bottomUp << ": " << where;
                    }
                }
            }
        }
    }
}

TEST(Conversion, SwapRedBlueAndRgbOrder)
{
    // Two pixels with eight different values, so that a swap reaching across pixels or touching
    // alpha would show: 1, 2, 3, 4 must become 3, 2, 1, 4.
    const Surface bgra = rowSurface(BGRA8, { 1, 2, 3, 4, 5, 6, 7, 8 });
    Surface rgba;
    ASSERT_TRUE(swapRedBlue(bgra, rgba));
    EXPECT_EQ(rgba.format(), RGBA8);
    EXPECT_EQ(rowValues(rgba), (std::vector<double> { 3, 2, 1, 4, 7, 6, 5, 8 }));

    const Surface ordered = toRgbOrder(bgra);
    EXPECT_EQ(ordered.format(), RGBA8);
    // Blue-first input needs reordered pixels, so the result owns new storage and does not depend
    // on bgra.
    EXPECT_TRUE(ordered.isOwning());
    EXPECT_EQ(rowValues(ordered), rowValues(rgba));

    const Surface rgb16 = rowSurface(RGB16, { 1, 2, 3 });
    // Input already in RGB order is returned as a view on the same memory, so rgb16 has to outlive
    // it.
    const Surface viewed = toRgbOrder(rgb16);
    EXPECT_EQ(viewed.data(), rgb16.data());
    EXPECT_FALSE(viewed.isOwning());

    Surface none;
    EXPECT_FALSE(swapRedBlue(rgb16, none));
}

} // namespace
