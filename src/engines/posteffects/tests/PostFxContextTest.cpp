// The engine's grading pass on llvmpipe, checked by pixels read back against the formulas of EFFECTS.md: all
// off is the identity, each tone curve over a gradient, the vignette at the corners and the centre, the default
// colour matrix, the GL state apply leaves behind, and the hooks that fail creation and initialisation.

#include "engines/posteffects/src/PostFxContext.h"

#include "oglutils/src/OglCapabilities.h"
#include "testsupport/src/GlTestContext.h"

#include <QProcess>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace PostFx {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

class PostFxContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(Qvx::OglUtils::initializeGl());
        // A horizontal gradient 0..2 in red, 0..1 in green, 0.5 in blue.
        std::vector<float> pixels(size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                float* p = &pixels[(size_t(y) * kWidth + x) * 4];
                const float t = (float(x) + 0.5f) / kWidth;
                p[0] = 2.f * t;
                p[1] = t;
                p[2] = 0.5f;
                p[3] = 1.f;
            }
        glGenTextures(1, &source);
        glBindTexture(GL_TEXTURE_2D, source);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA16F, kWidth, kHeight);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        source16 = pixels;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, kWidth, kHeight);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        context = Context::instantiate();
        ASSERT_TRUE(context);
        ASSERT_EQ(context->initialize(kWidth, kHeight, framebuffer, 4, 6, kInterfaceVersion, Configuration()), 0);
        context->registerSceneSource(source, kWidth, kHeight, GL_RGBA16F);
        context->registerOutputSurface(framebuffer, kWidth, kHeight, GL_RGBA32F, 1, 0);
        context->setScenePerspective(0.1f, 100.f, 0.7853982f);
    }
    void TearDown() override
    {
        if (context)
            context->release();
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &source);
        glDeleteTextures(1, &target);
    }

    std::vector<float> apply()
    {
        context->applyEffects(0);
        std::vector<float> out(size_t(kWidth) * kHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, out.data());
        return out;
    }
    // The source as the GPU holds it (half floats).
    float in(int x, int y, int c) const { return halfRound(source16[(size_t(y) * kWidth + x) * 4 + size_t(c)]); }
    static float halfRound(float v)
    {
        // Half floats keep 11 significant bits.
        int e = 0;
        const float m = std::frexp(v, &e);
        return std::ldexp(std::round(m * 2048.f) / 2048.f, e);
    }

    Qvx::GlTestContext gl;
    GLuint source = 0, target = 0, framebuffer = 0;
    std::vector<float> source16;
    std::unique_ptr<Context> context;
};

TEST_F(PostFxContextTest, AllOffIsTheIdentity)
{
    context->resetColorMatrix(1);
    const std::vector<float> out = apply();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(out[(size_t(y) * kWidth + x) * 4 + size_t(c)], in(x, y, c), 1.f / 1024.f)
                    << x << "," << y << "," << c;
}

TEST_F(PostFxContextTest, EachToneCurveMapsTheGradient)
{
    const float w = 4.f;
    const float gamma = 2.2f;
    const auto luma = [](float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; };
    const struct
    {
        int function;
        std::function<float(float, float)> curve; // (x, luminance) -> y
    } table[] = {
        { 0, [](float x, float) { return x; } },
        { 2, [](float x, float) { return 1.f - std::exp(-x); } },
        { 3, [w](float x, float) { return x * (1.f + x / (w * w)) / (1.f + x); } },
        { 4, [w](float x, float l) { return l > 0.f ? x * (l * (1.f + l / (w * w)) / (1.f + l)) / l : x; } },
        { 5, [w](float x, float) { return std::log(1.f + x) / std::log(1.f + w); } },
        { 6, [w](float x, float l) { return l > 0.f ? x * (std::log(1.f + l) / std::log(1.f + w)) / l : x; } },
    };
    for (const auto& row : table) {
        context->setTonemap(1.f, row.function, w, gamma, 0.f);
        const std::vector<float> out = apply();
        for (int x = 0; x < kWidth; ++x) {
            const float r = in(x, 0, 0), g = in(x, 0, 1), b = in(x, 0, 2);
            const float l = luma(r, g, b);
            const float expected[3] = { std::pow(row.curve(r, l), 1.f / gamma), std::pow(row.curve(g, l), 1.f / gamma),
                std::pow(row.curve(b, l), 1.f / gamma) };
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(out[size_t(x) * 4 + size_t(c)], expected[c], 1.f / 255.f)
                    << "function " << row.function << " x " << x << " channel " << c;
        }
    }
}

TEST_F(PostFxContextTest, TheVignetteDarkensTheCornersByItsFormulaNotTheCentre)
{
    const float strength = 0.5f, dependence = 0.1f, fovY = 0.7853982f;
    context->setVignette(strength, dependence);
    const std::vector<float> out = apply();
    const auto at = [&](int x, int y, int c) { return out[(size_t(y) * kWidth + x) * 4 + size_t(c)]; };
    // The pixel centres nearest the corners and the centre.
    const auto factor = [&](int x, int y) {
        const float u = (float(x) + 0.5f) / kWidth * 2.f - 1.f;
        const float v = (float(y) + 0.5f) / kHeight * 2.f - 1.f;
        return std::max(0.f, 1.f - strength * (u * u + v * v) * 0.5f * (1.f + dependence * std::tan(fovY / 2.f)));
    };
    for (const auto& p : { std::pair<int, int> { 0, 0 }, { kWidth - 1, 0 }, { 0, kHeight - 1 },
             { kWidth - 1, kHeight - 1 }, { kWidth / 2, kHeight / 2 } }) {
        EXPECT_NEAR(at(p.first, p.second, 2), in(p.first, p.second, 2) * factor(p.first, p.second), 1e-3)
            << p.first << "," << p.second;
    }
    EXPECT_LT(at(0, 0, 2), 0.5f * 0.8f);
    EXPECT_NEAR(at(kWidth / 2, kHeight / 2, 2), 0.5f, 0.5f * 0.01f);
}

TEST_F(PostFxContextTest, TheDefaultColourMatrixIsExactlyTheIdentity)
{
    context->resetColorMatrix(1);
    context->setSaturation(1, 1.f);
    context->setContrast(1, 1.f);
    context->setBrightness(1, 1.f);
    context->setBias(1, 0.f, 1.f);
    context->setSepiaTone(1, 0.f);
    context->setColorTemperature(1, 6500.f, 1.f);
    context->setWhiteBalance(1, 6500.f, 1.f);
    const std::array<float, 16> m = context->colorMatrix(1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[size_t(i)], (i % 5 == 0) ? 1.f : 0.f) << i;
    // A negative then a grey scale change it.
    context->setNegative(1);
    EXPECT_EQ(context->colorMatrix(1)[0], -1.f);
    EXPECT_EQ(context->colorMatrix(1)[12], 1.f);
}

TEST_F(PostFxContextTest, ApplyLeavesItsFramebufferBoundAndTheStateClean)
{
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE3);
    apply();
    GLint value = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(GLuint(value), framebuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST(PostFxHooksTest, CreationAndInitialisationFailOnRequest)
{
    Context::setCreationHook([] { return false; });
    EXPECT_EQ(Context::instantiate(), nullptr);
    Context::setCreationHook(Context::Hook());
    Context::setInitializationHook([] { return false; });
    std::unique_ptr<Context> context = Context::instantiate();
    ASSERT_TRUE(context);
    EXPECT_NE(context->initialize(8, 8, 0, 4, 6, kInterfaceVersion, Configuration()), 0);
    EXPECT_EQ(context->width(), 0);
    Context::setInitializationHook(Context::Hook());
}

TEST(PostFxStagesTest, TheStagesPassTheReferenceCompiler)
{
    for (const char* stage : { "grade.vert.glsl", "grade.frag.glsl" }) {
        QProcess validator;
        validator.start(QStringLiteral("glslangValidator"),
            { QStringLiteral(LIMNEX_SOURCE_DIR "/src/engines/posteffects/resources/") + QLatin1String(stage) });
        ASSERT_TRUE(validator.waitForFinished(20000));
        EXPECT_EQ(validator.exitCode(), 0) << stage << validator.readAllStandardOutput().toStdString();
    }
}

} // namespace
} // namespace PostFx
