/*
 * Exercises the engine's GL helpers from the bottom up: the exponent arithmetic, the shader text,
 * then textures made, filled, copied, premultiplied and resampled on a real context. The plain
 * tests compare numbers and strings, while the fixture tests work through the shared context, read
 * the result back to the CPU and compare it with a known pattern or a computed model. Textures
 * taken in a fixture test go back through releaseTexture, and the resampling test also watches the
 * pool's held count, so the order of acquiring and releasing matters there.
 */
#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineBlockClassification.h"
#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/PaintEngineFixture.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <random>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using Test::PaintEngineGlTest;

// Adds nothing to its base; it only gives the tests that need a context a suite name of their own.
class EngineRenderContextTest : public PaintEngineGlTest
{
};

TEST(EngineRenderContextMath, CeilLog2)
{
    // The result is the smallest k with 2^k >= n: 5 lies between 4 and 8 and gives 3, 4096 is
    // exactly 2^12, and one more gives 13. Zero is the special case and gives 1, not 0.
    const std::pair<uint64_t, int32_t> rows[]
        = { { 0, 1 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 5, 3 }, { 4096, 12 }, { 4097, 13 } };
    for (const auto& [n, k] : rows)
        EXPECT_EQ(ceilLog2(n), k) << n;
}

TEST(EngineProgramTextTest, PiecesAreWordForWord)
{
    EXPECT_STREQ(ProgramText::kVersionHeader, "#version 330\n#define QVX_SL_330 1 \n");
    EXPECT_EQ(ProgramText::featureDefine("RG", true), "#define QVX_SL_RG \n");
    // A feature that is off still yields a newline, so the text has the same number of lines
    // either way.
    EXPECT_EQ(ProgramText::featureDefine("RG", false), "\n");
    EXPECT_STREQ(ProgramText::kFeatureR, "#define QVX_SL_R \n");
    // The trailing spaces belong to the expected text; the loop below adds only the newline after
    // each piece.
    const char* const prelude[9] = { "#define QVX_SAMPLER(name) uniform sampler2D name; ",
        "vec3 hnormalize(vec4 v) { return v.xyz/v.w; } ", "#define QVX_IN(type,name) in type name; ",
        "#define QVX_OUT(type,name) out type name; ", "#define QVX_SAMPLE(smp,uv) texture(smp,uv) ",
        "#define QVX_SAMPLELOD(smp, uv, l) textureLod(smp, uv, l) ",
        "#define QVX_SAMPLEGRAD(smp, uv0, uv1, uv2) textureGrad(smp, uv0, uv1, uv2) ", "QVX_OUT(vec4,ocolor0) ",
        "#define QVX_FRAGCOLOR ocolor0 " };
    std::string expected;
    for (const char* line : prelude)
        expected += std::string(line) + "\n";
    EXPECT_EQ(ProgramText::kFragmentPrelude, expected);
    const std::string header = std::string(ProgramText::kVersionHeader) + ProgramText::kVertexPrelude;
    EXPECT_EQ(ProgramText::fullScreenVertexSource().compare(0, header.size(), header), 0);
    // Vertices 0, 1 and 2 get uv (0,0), (0,2) and (2,0): one triangle that contains the whole unit
    // square, with (1,1) on its long edge.
    EXPECT_NE(ProgramText::fullScreenVertexSource().find(
                  "vec2 uv0 = vec2(gl_VertexID==2 ? 2.0 : 0.0,gl_VertexID==1 ? 2.0 : 0.0); \n"),
        std::string::npos);
}

// Every stage the engine compiles, checked by the reference GLSL compiler.
TEST(EngineProgramTextTest, ReferenceCompilerAcceptsEveryStage)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/glslangValidator")))
        GTEST_SKIP() << "no glslangValidator";
    // The premultiply body is listed twice, once with the RG define and once with kOff in its
    // place, so that both variants are compiled. The version header goes first because GLSL allows
    // only comments and white space before it.
    std::vector<std::pair<std::string, std::string>> stages = {
        { "vert", ProgramText::fullScreenVertexSource() },
        { "frag", ProgramText::copyFragmentSource() },
        { "frag", ProgramText::fillFragmentSource() },
        { "frag",
            std::string(ProgramText::kVersionHeader) + ProgramText::kFeatureRG
                + ProgramText::premultiplyFragmentBody() },
        { "frag",
            std::string(ProgramText::kVersionHeader) + ProgramText::kOff + ProgramText::premultiplyFragmentBody() },
    };
    for (const auto& s : classificationProgramTexts())
        stages.push_back(s);
    for (const auto& s : packProgramTexts())
        stages.push_back(s);
    Qvx::PaintEngine::Test::expectStagesCompile(stages, "stage");
}

TEST_F(EngineRenderContextTest, DefaultTexturesAreWhiteAndBlackWithMipmaps)
{
    const OglTextureDesc desc { 4, 4, OglTextureDesc::Mipmaps, GL_RGBA8 };
    EXPECT_EQ(readBytes({ context->whiteTexture(), desc }), std::vector<uint8_t>(64, 0xFF));
    EXPECT_EQ(readBytes({ context->blackTexture(), desc }), std::vector<uint8_t>(64, 0x00));
    glBindTexture(GL_TEXTURE_2D, context->whiteTexture());
    // Level 2 of a 4 x 4 texture is 1 x 1 (4, 2, 1), so four bytes hold the whole level.
    uint8_t mip[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 2, GL_RGBA, GL_UNSIGNED_BYTE, mip);
    GLint maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(mip[0], 0xFF);
    // 1000 is GL's initial value for this parameter.
    EXPECT_EQ(maxLevel, 1000);
}

TEST_F(EngineRenderContextTest, BindRenderTargetSetsViewportAndSrgbOnlyForSrgbTargets)
{
    for (GLenum format : { GLenum(GL_SRGB8_ALPHA8), GLenum(GL_RGBA8), GLenum(GL_RGBA16F) }) {
        const OglTexture t = context->acquireTexture({ 64, 32, 0, format });
        OglStates states;
        // The flag starts as the opposite of what is expected, so a bind that leaves it untouched
        // fails for every format: it has to be switched on for sRGB and off for the other two.
        states.set(OglStates::FramebufferSrgb, format != GL_SRGB8_ALPHA8);
        context->bindRenderTarget(t, states);
        EXPECT_EQ(states.has(OglStates::FramebufferSrgb), format == GL_SRGB8_ALPHA8) << format;
        EXPECT_EQ(states.viewport, (std::array<int32_t, 4> { 0, 0, 64, 32 }));
        context->releaseTexture(t);
    }
}

TEST_F(EngineRenderContextTest, FillCopyAndPremultiply)
{
    // In 8 bits these are 63.75, 127.5 and 191.25, hence the tolerance of 1 below; alpha is
    // exactly 255.
    const OglTexture filled = context->fillTexture({ 8, 4, 0, GL_RGBA8 }, { 0.25f, 0.5f, 0.75f, 1.0f });
    for (size_t i = 0; i < 32; ++i) {
        const std::vector<uint8_t> b = readBytes(filled);
        ASSERT_NEAR(b[i * 4 + 0], 64, 1);
        ASSERT_NEAR(b[i * 4 + 1], 128, 1);
        ASSERT_NEAR(b[i * 4 + 2], 191, 1);
        ASSERT_EQ(b[i * 4 + 3], 255);
    }
    std::vector<uint8_t> pattern(16 * 8 * 4);
    std::mt19937 rng(7);
    for (uint8_t& v : pattern)
        v = uint8_t(rng());
    const OglTexture source = makeTexture(16, 8, GL_RGBA8, pattern.data());
    const OglTexture copy = context->acquireTexture(source.desc);
    OglStates states;
    context->copyTexture(copy, states, source);
    EXPECT_EQ(readBytes(copy), pattern);

    // Grey and alpha premultiply to (g a, a, a, a); colour and alpha to (rgb a, a).
    const float greyAlpha[2] = { 0.5f, 0.25f };
    const OglTexture ga = makeTexture(1, 1, GL_RG32F, greyAlpha);
    const OglTexture gaOut = context->premultiplyTexture(ga, GL_RGBA32F);
    // 0.5 x 0.25 = 0.125. The inputs are powers of two, so the products are exact and can be
    // compared for equality.
    EXPECT_EQ(readRgba(gaOut), (std::vector<float> { 0.125f, 0.25f, 0.25f, 0.25f }));
    const float rgba[4] = { 0.5f, 0.25f, 1.0f, 0.5f };
    const OglTexture c = makeTexture(1, 1, GL_RGBA32F, rgba);
    const OglTexture cOut = context->premultiplyTexture(c);
    EXPECT_EQ(cOut.desc.internalFormat, GLenum(GL_RGBA32F));
    EXPECT_EQ(readRgba(cOut), (std::vector<float> { 0.25f, 0.125f, 0.5f, 0.5f }));
    for (const OglTexture& t : { filled, source, copy, ga, gaOut, c, cOut })
        context->releaseTexture(t);
}

TEST_F(EngineRenderContextTest, ResampleMovesOneOctavePerPass)
{
    // Returned as is when the rounded-up exponents already match.
    const OglTexture odd = context->acquireTexture({ 300, 200, 0, GL_RGBA32F });
    // 300 needs exponent 9 (512) and 200 needs 8 (256). The same id comes back, so there is only
    // one texture to release at the end.
    EXPECT_EQ(context->resampleToLog2(odd, { 9, 8 }).id, odd.id);

    // 4096 x 4096 to 1024 x 1024 in two passes; constant 4 x 4 blocks come out exactly.
    std::vector<uint8_t> big(size_t(4096) * 4096 * 4);
    // The value depends only on x / 4 and y / 4, so both halvings average equal texels and lose
    // nothing, while neighbouring blocks still differ by 7 or 13 modulo 256.
    for (uint32_t y = 0; y < 4096; ++y)
        for (uint32_t x = 0; x < 4096; ++x)
            for (uint32_t c = 0; c < 4; ++c)
                big[(size_t(y) * 4096 + x) * 4 + c] = uint8_t(((x / 4) * 7 + (y / 4) * 13 + c * 64) & 0xFF);
    const OglTexture source = makeTexture(4096, 4096, GL_RGBA8, big.data());
    // Counted after the source is made, so the difference below comes from the resampling alone.
    const uint32_t heldBefore = owner->pool.heldCount();
    const OglTexture small = context->resampleToLog2(source, { 10, 10 });
    EXPECT_EQ(small.desc.width, 1024u);
    EXPECT_EQ(small.desc.height, 1024u);
    EXPECT_EQ(owner->pool.heldCount(), heldBefore + 1) << "the 2048 texture goes back to the pool";
    const std::vector<uint8_t> got = readBytes(small);
    // A sparse sample of the result: pixel (29, 37) is compared with texel (116, 148), the first
    // of its 4 x 4 block.
    for (uint32_t y = 0; y < 1024; y += 37)
        for (uint32_t x = 0; x < 1024; x += 29)
            for (uint32_t c = 0; c < 4; ++c)
                ASSERT_EQ(got[(size_t(y) * 1024 + x) * 4 + c], big[(size_t(y) * 4 * 4096 + x * 4) * 4 + c]);
    context->releaseTexture(small);
    context->releaseTexture(source);

    // 300 x 200 to (8, 9): one pass straight into 256 x 512, against a bilinear model.
    std::vector<float> pixels(300 * 200 * 4);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    for (float& v : pixels)
        v = u(rng);
    const OglTexture s = makeTexture(300, 200, GL_RGBA32F, pixels.data());
    // The exponents go from (9, 8) to (8, 9): width shrinks by one octave while height grows by
    // one.
    const OglTexture r = context->resampleToLog2(s, { 8, 9 });
    ASSERT_EQ(r.desc.width, 256u);
    ASSERT_EQ(r.desc.height, 512u);
    const std::vector<float> out = readRgba(r);
    const QString in = QDir(testTempDir()).filePath(QStringLiteral("bilinear-in.f32"));
    const QString expectedPath = QDir(testTempDir()).filePath(QStringLiteral("bilinear-out.f32"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(pixels.data()), qint64(pixels.size() * 4));
    // Closing writes out the buffered data, which the script needs complete before it starts.
    f.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/bilinear.py"), in, QStringLiteral("300"), QStringLiteral("200"),
            QStringLiteral("256"), QStringLiteral("512"), expectedPath });
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile e(expectedPath);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    const QByteArray expected = e.readAll();
    // The loop below indexes the reference by the size of out, so a short file must stop the test
    // here: 256 x 512 x 4 floats are 2097152 bytes.
    ASSERT_EQ(size_t(expected.size()), out.size() * 4);
    // Points into the byte array, which must stay alive and unchanged during the comparison.
    const float* ref = reinterpret_cast<const float*>(expected.constData());
    double worst = 0;
    for (size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, double(std::fabs(out[i] - ref[i])));
    // Filtering weights of the GPU carry 8 fractional bits.
    EXPECT_LT(worst, 1.0 / 128);
    context->releaseTexture(r);
    context->releaseTexture(s);
    context->releaseTexture(odd);
}

} // namespace
} // namespace Qvx::PaintEngine
