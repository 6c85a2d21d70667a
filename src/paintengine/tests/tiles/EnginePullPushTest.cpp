/*
 * Each GPU test uploads small textures through the fixture, runs the pull-push fill or one of its
 * mask passes on the shared context, reads the pixels back and compares them with an expectation.
 * That expectation is a literal, the source itself, a recursive CPU model defined here, or the
 * verdict of a Python script. The CPU model runs by halving a level, solving the coarser one, then
 * blending the result back under the finer one. Two further tests need no fixture: one compiles
 * the shader stages with an external validator, the other checks a format table.
 */
#include "paintengine/src/tiles/EnginePullPush.h"

#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/PaintEngineFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using Test::PaintEngineGlTest;

// A plain CPU pull-push on premultiplied RGBA floats, written from the fill's definition: each level halves by
// the area mean of its footprint, the top is divided by its opacity (0 stays 0), and every level keeps its own
// colour plus the coarser fill (bilinear, clamped) times one minus its opacity.
struct Image
{
    int w = 0, h = 0;
    // Row-major, four interleaved components per texel, opacity last. At width 5, component 3 of
    // texel (4, 2) sits at (2 * 5 + 4) * 4 + 3 = 59. Neither accessor checks bounds, so callers
    // must clamp first.
    std::vector<double> px;
    double at(int x, int y, int c) const { return px[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)]; }
    double& at(int x, int y, int c) { return px[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)]; }
};

Image halveModel(const Image& in)
{
    // Sizes round down but stop at 1, so a side that gets there early waits for the other: 16 x 4,
    // 8 x 2, 4 x 1, 2 x 1, 1 x 1.
    Image out { std::max(1, in.w / 2), std::max(1, in.h / 2), {} };
    out.px.assign(size_t(out.w) * size_t(out.h) * 4, 0.0);
    const double sx = double(in.w) / out.w, sy = double(in.h) / out.h;
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            double total = 0;
            for (int ty = 0; ty < in.h; ++ty)
                for (int tx = 0; tx < in.w; ++tx) {
                    // Length of the overlap between the output footprint and input texel tx.
                    // Disjoint intervals give a negative difference, hence the clamp to 0. For x =
                    // 0, sx = 2.5, tx = 2 it is min(2.5, 3) - max(0, 2) = 0.5.
                    const double wx = std::max(0.0, std::min((x + 1) * sx, tx + 1.0) - std::max(x * sx, double(tx)));
                    const double wy = std::max(0.0, std::min((y + 1) * sy, ty + 1.0) - std::max(y * sy, double(ty)));
                    // Colours are premultiplied, so a plain area mean already weights each one by
                    // its opacity; empty texels add area but no colour.
                    for (int c = 0; c < 4; ++c)
                        out.at(x, y, c) += wx * wy * in.at(tx, ty, c);
                    total += wx * wy;
                }
            for (int c = 0; c < 4; ++c)
                out.at(x, y, c) /= total;
        }
    return out;
}

// Samples at normalised coordinates, with texel centres at half-integer positions as in GL linear
// filtering.
double bilinear(const Image& img, double u, double v, int c)
{
    const double fx = u * img.w - 0.5, fy = v * img.h - 0.5;
    // Floor, not truncation, matters left of the first centre. With width 2 and u = 0.1, fx is
    // -0.3, so x0 is -1 and ax is 0.7; both neighbours then clamp to column 0. Truncating would
    // give a negative weight.
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    const auto clampX = [&](int x) { return std::min(std::max(x, 0), img.w - 1); };
    const auto clampY = [&](int y) { return std::min(std::max(y, 0), img.h - 1); };
    return (1 - ay) * ((1 - ax) * img.at(clampX(x0), clampY(y0), c) + ax * img.at(clampX(x0 + 1), clampY(y0), c))
        + ay * ((1 - ax) * img.at(clampX(x0), clampY(y0 + 1), c) + ax * img.at(clampX(x0 + 1), clampY(y0 + 1), c));
}

// Pulls on the way into the recursion and pushes on the way out. It ends because halving any size
// of at least 1 x 1 eventually reaches 1 x 1.
Image pullPushModel(const Image& level)
{
    if (level.w == 1 && level.h == 1) {
        Image top = level;
        // Dividing all four components by the opacity makes the top fully opaque. Every finer
        // level then comes out opaque too, since a + 1 * (1 - a) = 1. With zero opacity the top
        // stays zero and adds nothing below.
        const double a = top.px[3];
        for (double& v : top.px)
            v = a != 0 ? v / a : 0;
        return top;
    }
    const Image coarse = pullPushModel(halveModel(level));
    Image out = level;
    for (int y = 0; y < level.h; ++y)
        for (int x = 0; x < level.w; ++x) {
            // Taken from the untouched input level, so the weight is the texel's own opacity. At 1
            // the texel is kept as is, at 0 it becomes the coarse fill outright.
            const double opacity = level.at(x, y, 3);
            for (int c = 0; c < 4; ++c)
                out.at(x, y, c) += bilinear(coarse, (x + 0.5) / level.w, (y + 0.5) / level.h, c) * (1 - opacity);
        }
    return out;
}

class EnginePullPushTest : public PaintEngineGlTest
{
protected:
    // No size is checked: px must hold w * h texels of the format's component count, tightly
    // packed.
    OglTexture bytes(uint32_t w, uint32_t h, GLenum format, const std::vector<uint8_t>& px)
    {
        return makeTexture(w, h, format, px.data());
    }
    std::vector<uint8_t> readRg(const OglTexture& t) { return readPixels<uint8_t>(t, GL_RG, GL_UNSIGNED_BYTE, 2); }
};

TEST(EnginePullPushProgramsTest, ReferenceCompilerAcceptsEveryStage)
{
    // The validator is an external tool, so its absence skips the test instead of failing it.
    if (!PaintEngine::Test::haveGlslangValidator())
        GTEST_SKIP() << "no glslangValidator";
    PaintEngine::Test::expectStagesCompile(pullPushProgramTexts(), "pullpush");
}

TEST(EnginePullPushFormatTest, WorkingFormatsWidenNormalisedTypes)
{
    // Component count is kept while precision grows: 8-bit normalised types go to half float,
    // whose 11 significant bits can hold them, 16-bit ones need full float, and float formats map
    // to themselves.
    const std::pair<GLenum, GLenum> rows[] = { { GL_RGBA8, GL_RGBA16F }, { GL_SRGB8_ALPHA8, GL_RGBA16F },
        { GL_RG8, GL_RG16F }, { GL_R8, GL_R16F }, { GL_RGBA16, GL_RGBA32F }, { GL_RG16, GL_RG32F }, { GL_R16, GL_R32F },
        { GL_RGBA16F, GL_RGBA16F }, { GL_RGBA32F, GL_RGBA32F }, { GL_RG16F, GL_RG16F } };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(padWorkingFormat(in), out) << std::hex << in;
}

TEST_F(EnginePullPushTest, AFullyOpaqueTextureComesBackUnchanged)
{
    std::mt19937 rng(7);
    for (const GLenum format : { GL_RGBA8, GL_RG8 }) {
        const uint32_t n = format == GL_RGBA8 ? 4 : 2;
        std::vector<uint8_t> px(64 * 48 * n);
        // The last component is the opacity in both formats, alpha for RGBA8 and G for RG8. At 255
        // the fill's weight is 0, so the random colours must survive byte for byte.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = (i % n == n - 1) ? 255 : uint8_t(rng());
        const OglTexture source = bytes(64, 48, format, px);
        const OglTexture padded = padTexture(*context, PadByAlpha, source);
        // The result has the source's format and size again, whatever the working format was, and
        // is a separate texture.
        EXPECT_EQ(padded.desc, source.desc);
        EXPECT_NE(padded.id, source.id);
        const std::vector<uint8_t> got = n == 4 ? readBytes(padded) : readRg(padded);
        EXPECT_EQ(got, px) << std::hex << format;
        context->releaseTexture(padded);
    }
}

// One opaque texel and nothing else: the fill reaches every texel with its colour, on even and odd sizes
// (5 x 3 goes through 2 x 1 and 1 x 1) and for the two-component kind with G as opacity.
TEST_F(EnginePullPushTest, OneOpaqueTexelFillsEverything)
{
    struct Row
    {
        uint32_t w, h, x, y;
        GLenum format;
    };
    // The 5 x 3 rows place the texel in the last corner, the first corner and the middle; 1 x 1 is
    // its own top; 64 x 16 reaches height 1 while still 4 wide.
    const Row rows[] = { { 64, 64, 37, 5, GL_RGBA8 }, { 5, 3, 4, 2, GL_RGBA8 }, { 5, 3, 0, 0, GL_RGBA8 },
        { 1, 1, 0, 0, GL_RGBA8 }, { 64, 16, 3, 9, GL_RG8 }, { 5, 3, 2, 1, GL_RG8 } };
    for (const Row& row : rows) {
        const uint32_t n = row.format == GL_RGBA8 ? 4 : 2;
        // Starts all zero, so every texel except the one set below has opacity 0.
        std::vector<uint8_t> px(size_t(row.w) * row.h * n, 0);
        uint8_t* t = &px[(size_t(row.y) * row.w + row.x) * n];
        if (n == 4) {
            t[0] = 255;
            t[3] = 255;
        } else {
            t[0] = 200;
            t[1] = 255;
        }
        const OglTexture source = bytes(row.w, row.h, row.format, px);
        const OglTexture padded = padTexture(*context, PadByAlpha, source);
        const std::vector<uint8_t> got = n == 4 ? readBytes(padded) : readRg(padded);
        const std::vector<uint8_t> want
            = n == 4 ? std::vector<uint8_t> { 255, 0, 0, 255 } : std::vector<uint8_t> { 200, 255 };
        // Averaging shrinks colour c and opacity k together to (c * k, k), and the top's division
        // restores c however small k became. One step of 255 is allowed for rounding.
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], want[i % n], 1) << row.w << "x" << row.h << " texel " << i / n;
        context->releaseTexture(padded);
        context->releaseTexture(source);
    }
}

// The top's division is guarded: nothing opaque gives zeros, not NaN.
TEST_F(EnginePullPushTest, NoOpacityAnywhereGivesTransparentBlack)
{
    const std::vector<float> zeros(32 * 16 * 4, 0.f);
    const OglTexture padded = padTexture(*context, PadByAlpha, makeTexture(32, 16, GL_RGBA32F, zeros.data()));
    // NaN compares unequal to everything, so exact equality also catches an unguarded 0 / 0.
    for (float v : readRgba(padded))
        ASSERT_EQ(v, 0.f);
}

// Left half red, right half green, both opaque; the mask covers the left half only. By mask the right half
// takes the red fill even though its own alpha is 1; by alpha times mask likewise; by alpha nothing moves.
TEST_F(EnginePullPushTest, TheMaskDecidesWhatIsFilled)
{
    const uint32_t w = 32, h = 16;
    std::vector<uint8_t> px(size_t(w) * h * 4), mask(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const bool left = x < w / 2;
            p[0] = left ? 255 : 0;
            p[1] = left ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
            // Where the mask is 0 the green texels carry no weight at any level, so no green can
            // leak into the fill.
            mask[size_t(y) * w + x] = left ? 255 : 0;
        }
    const OglTexture source = bytes(w, h, GL_RGBA8, px);
    const OglTexture coverage = makeTexture(w, h, GL_R8, mask.data());
    struct Row
    {
        int mode;
        std::array<uint8_t, 4> right;
    };
    // Only the right half's expectation varies by mode. The last row still passes the mask, which
    // must then have no effect.
    const Row rows[] = { { PadByMask, { 255, 0, 0, 255 } }, { PadByAlphaAndMask, { 255, 0, 0, 255 } },
        { PadByAlpha, { 0, 255, 0, 255 } } };
    for (const Row& row : rows) {
        const OglTexture padded = padTexture(*context, row.mode, source, coverage);
        const std::vector<uint8_t> got = readBytes(padded);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* g = &got[(size_t(y) * w + x) * 4];
                const std::array<uint8_t, 4> want = x < w / 2 ? std::array<uint8_t, 4> { 255, 0, 0, 255 } : row.right;
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(g[c], want[size_t(c)], 1) << "mode " << row.mode << " at " << x << "," << y;
            }
        context->releaseTexture(padded);
    }
}

// The mask-pass programs per texel, on float textures so values are exact.
TEST_F(EnginePullPushTest, MaskMultiplyAndAlphaCombineReplaceOpacity)
{
    // Powers of two throughout, so every product is exact in float and can be compared with
    // EXPECT_EQ.
    const float rgba[4] = { 0.5f, 1.f, 0.25f, 0.5f };
    const float rg[2] = { 0.5f, 0.5f };
    const float half = 0.5f;
    const OglTexture source4 = makeTexture(1, 1, GL_RGBA32F, rgba);
    const OglTexture source2 = makeTexture(1, 1, GL_RG32F, rg);
    const OglTexture mask = makeTexture(1, 1, GL_R32F, &half);

    // Multiplying scales all four components by the mask, opacity included. The extra parentheses
    // stop the macro from splitting the braced list at its commas.
    EXPECT_EQ(
        readRgba(maskMultiplyTexture(*context, source4, mask)), (std::vector<float> { 0.25f, 0.5f, 0.125f, 0.25f }));
    struct Row
    {
        bool combine, premultiply;
        std::vector<float> four;
        std::vector<float> two;
    };
    // With combine the new opacity is alpha times mask, 0.5 * 0.5 = 0.25; without it, 0.5.
    // Premultiply then scales the colour by that new opacity, so red becomes 0.5 * 0.25 = 0.125 in
    // the first row and 0.5 * 0.5 = 0.25 in the third.
    const Row rows[] = {
        { true, true, { 0.125f, 0.25f, 0.0625f, 0.25f }, { 0.125f, 0.25f } },
        { true, false, { 0.5f, 1.f, 0.25f, 0.25f }, { 0.5f, 0.25f } },
        { false, true, { 0.25f, 0.5f, 0.125f, 0.5f }, { 0.25f, 0.5f } },
        { false, false, { 0.5f, 1.f, 0.25f, 0.5f }, { 0.5f, 0.5f } },
    };
    for (const Row& row : rows) {
        const OglTexture four = alphaCombineTexture(*context, source4, mask, row.combine, row.premultiply);
        EXPECT_EQ(readRgba(four), row.four) << row.combine << row.premultiply;
        // For two components R is the colour and G the opacity, so the expected pair equals the
        // first and last values of the four-component row.
        const OglTexture two = alphaCombineTexture(*context, source2, mask, row.combine, row.premultiply);
        EXPECT_EQ(two.desc.internalFormat, GLenum(GL_RG32F));
        EXPECT_EQ((readPixels<float>(two, GL_RG, GL_FLOAT, 2)), row.two) << row.combine << row.premultiply;
    }
}

TEST_F(EnginePullPushTest, MaskPassByModeBits)
{
    const float rgba[4] = { 0.5f, 1.f, 0.25f, 0.5f };
    const float half = 0.5f;
    const OglTexture source = makeTexture(1, 1, GL_RGBA32F, rgba);
    const OglTexture mask = makeTexture(1, 1, GL_R32F, &half);
    // Bits 0 leaves the texel alone. 1 and 3 expect the premultiplied alpha-combine results
    // without and with combine, and 2 expects the plain mask multiply.
    const std::pair<int, std::vector<float>> rows[]
        = { { 0, { 0.5f, 1.f, 0.25f, 0.5f } }, { 1, { 0.25f, 0.5f, 0.125f, 0.5f } },
              { 2, { 0.25f, 0.5f, 0.125f, 0.25f } }, { 3, { 0.125f, 0.25f, 0.0625f, 0.25f } } };
    for (const auto& [bits, want] : rows)
        EXPECT_EQ(readRgba(maskPass(*context, bits, source, mask)), want) << bits;
    const std::vector<uint8_t> bytes8 { 255, 0, 0, 255 };
    // No mask is passed here and only the format is checked: an 8-bit source comes out in its
    // half-float working format.
    EXPECT_EQ(
        maskPass(*context, 1, makeTexture(1, 1, GL_RGBA8, bytes8.data())).desc.internalFormat, GLenum(GL_RGBA16F));
}

// Sparse premultiplied content (about one texel in twelve, random opacity) against the CPU model.
TEST_F(EnginePullPushTest, FloatPyramidMatchesTheReferenceModel)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (const auto& [w, h] : { std::pair<int, int> { 64, 64 }, { 5, 3 }, { 16, 4 } }) {
        Image image { w, h, std::vector<double>(size_t(w) * size_t(h) * 4, 0.0) };
        std::vector<float> px(image.px.size(), 0.f);
        for (int i = 0; i < w * h; ++i) {
            // On the 5 x 3 size texel 0 is always filled, because fifteen draws at one in twelve
            // could easily leave the image empty.
            if (rng() % 12 != 0 && !(i == 0 && w < 8))
                continue;
            // Opacity stays at 0.1 or above, and each colour is a fraction of it, as premultiplied
            // data requires.
            const float a = 0.1f + 0.9f * unit(rng);
            for (int c = 0; c < 3; ++c)
                px[size_t(i) * 4 + size_t(c)] = unit(rng) * a;
            px[size_t(i) * 4 + 3] = a;
        }
        // Widening float to double is exact, so the model and the GPU start from identical values.
        for (size_t i = 0; i < px.size(); ++i)
            image.px[i] = px[i];
        const OglTexture source = makeTexture(uint32_t(w), uint32_t(h), GL_RGBA32F, px.data());
        const OglTexture padded = padTexture(*context, PadByAlpha, source);
        const std::vector<float> got = readRgba(padded);
        const Image want = pullPushModel(image);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], want.px[i], 2e-4) << w << "x" << h << " texel " << i / 4 << " c" << i % 4;
        context->releaseTexture(padded);
        context->releaseTexture(source);
    }
}

// The same kind of content against a numpy model of the fill (data/pull_push_model.py), at a power-of-two size
// and an odd one whose last row and column must reach the pyramid.
TEST_F(EnginePullPushTest, FloatPyramidMatchesTheNumpyModel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes raw floats with no header, which is why the script is given the size separately. The
    // file closes when the lambda returns, so its contents are on disk before the script starts.
    // EXPECT is used because ASSERT cannot return from a function that yields a value.
    const auto write = [&](const QString& name, const std::vector<float>& values) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(values.data()), qint64(values.size() * sizeof(float)));
        return file.fileName();
    };
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (const auto& [w, h] : { std::pair<int, int> { 64, 64 }, { 5, 3 } }) {
        std::vector<float> px(size_t(w) * size_t(h) * 4, 0.f);
        for (int i = 0; i < w * h; ++i) {
            // The far corner always holds something on the small size: it is what a plain halving would lose.
            if (rng() % 10 != 0 && !(w < 8 && i == w * h - 1))
                continue;
            const float a = 0.05f + 0.95f * unit(rng);
            for (int c = 0; c < 3; ++c)
                px[size_t(i) * 4 + size_t(c)] = unit(rng) * a;
            px[size_t(i) * 4 + 3] = a;
        }
        const OglTexture source = makeTexture(uint32_t(w), uint32_t(h), GL_RGBA32F, px.data());
        const OglTexture padded = padTexture(*context, PadByAlpha, source);
        // Both names are reused for the second size; opening for writing truncates the old
        // contents.
        const QString in = write(QStringLiteral("source.f32"), px);
        const QString out = write(QStringLiteral("got.f32"), readRgba(padded));
        QProcess model;
        model.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LIMNEX_TEST_DATA_DIR "/pull_push_model.py"), QString::number(w), QString::number(h), in,
                out });
        // False if the interpreter could not start or ran past 60 seconds; the exit code would
        // mean nothing then, so the test stops.
        ASSERT_TRUE(model.waitForFinished(60000));
        // The comparison happens inside the script, and a non-zero exit is the failure, explained
        // by its error output.
        EXPECT_EQ(model.exitCode(), 0) << w << "x" << h << ": " << model.readAllStandardError().toStdString();
        context->releaseTexture(padded);
        context->releaseTexture(source);
    }
}

// Two texels of different colour and opacity on a 2 x 1 texture: the top is their opacity-weighted mean,
// each texel keeps its own premultiplied colour plus the top times one minus its opacity.
TEST_F(EnginePullPushTest, EdgesBlendTheirColourWithTheNormalisedMean)
{
    // Premultiplied: texel 0 red at 0.5, texel 1 blue at 0.25.
    const float px[8] = { 0.5f, 0.f, 0.f, 0.5f, 0.f, 0.f, 0.25f, 0.25f };
    const OglTexture level = makeTexture(2, 1, GL_RGBA32F, px);
    // Calls the pyramid directly, with the level already premultiplied.
    const OglTexture filled = pullPush(*context, level.desc, level);
    const std::vector<float> got = readRgba(filled);
    // Mean: (0.25, 0, 0.125, 0.375) / 0.375 = (2/3, 0, 1/3, 1).
    const float top[4] = { 2.f / 3.f, 0.f, 1.f / 3.f, 1.f };
    // A 1 x 1 top samples the same everywhere, so both texels blend with one value. Texel 0
    // becomes (0.833, 0, 0.167, 1) and texel 1 becomes (0.5, 0, 0.5, 1).
    const float want[8]
        = { 0.5f + top[0] * 0.5f, 0.f, top[2] * 0.5f, 1.f, top[0] * 0.75f, 0.f, 0.25f + top[2] * 0.75f, 1.f };
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(got[size_t(i)], want[i], 1e-6f) << i;
}

} // namespace
} // namespace Qvx::PaintEngine
