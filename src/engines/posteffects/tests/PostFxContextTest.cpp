// The engine's passes on llvmpipe, checked by pixels read back against the formulas of EFFECTS.md: all off is
// the identity, each tone curve over a gradient, the vignette at the corners and the centre, the default colour
// matrix, depth of field, glare, automatic exposure, lens distortion and the alpha output, the textures steady
// frames make, the GL state apply leaves behind, and the hooks that fail creation and initialisation.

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

// Both sizes are even, so no pixel centre falls on the image centre. The lens test divides by the
// distance from there and relies on that.
constexpr int kWidth = 64;
constexpr int kHeight = 32;

// Gives each test a GL context, a half-float source, a float target and an initialised Context
// that reads the one and writes the other. A test changes some settings, calls apply() and
// compares the pixels with values worked out on the CPU from in().
class PostFxContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion ends SetUp and gtest skips the test body, though TearDown still runs.
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(Qvx::OglUtils::initializeGl());
        // A horizontal gradient 0..2 in red, 0..1 in green, 0.5 in blue.
        std::vector<float> pixels(size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                float* p = &pixels[(size_t(y) * kWidth + x) * 4];
                // Sampled at pixel centres: x = 0 gives t = 0.0078 and red 0.0156, x = 63 gives t
                // = 0.992 and red 1.984. Red above 1 shows whether a pass keeps values beyond the
                // displayable range.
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
        // Keeps the pixels as full floats; in() applies the rounding the half-float texture
        // causes.
        source16 = pixels;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        // The target holds 32-bit floats, so the readback adds no rounding or clamping of its own
        // to the compared values.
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
        // context is still null when SetUp stopped before creating it.
        if (context)
            context->release();
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &source);
        glDeleteTextures(1, &target);
    }

    // Runs the effects once and returns the target as RGBA floats, bottom row first, the order
    // at() and in() index by.
    std::vector<float> apply()
    {
        context->applyEffects(0);
        std::vector<float> out(size_t(kWidth) * kHeight * 4);
        // glReadPixels reads from the read framebuffer, so it is bound here whatever applyEffects
        // left there. The draw binding stays as it was, which the state test depends on.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, out.data());
        return out;
    }
    // Replaces the source's pixels (RGBA, rows from the bottom).
    void upload(const std::vector<float>& pixels)
    {
        glBindTexture(GL_TEXTURE_2D, source);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // in() must keep describing what the texture holds, so the copy changes together with it.
        source16 = pixels;
    }
    static float at(const std::vector<float>& image, int x, int y, int c)
    {
        return image[(size_t(y) * kWidth + x) * 4 + size_t(c)];
    }
    // The source as the GPU holds it (half floats).
    float in(int x, int y, int c) const { return halfRound(source16[(size_t(y) * kWidth + x) * 4 + size_t(c)]); }
    // Rounds v to the nearest half float in the normal range. frexp gives a mantissa from 0.5 up
    // to 1, and scaling it by 2048 leaves 11 bits before the decimal point. For 0.1 that is 0.8 ×
    // 2^−3; 1638.4 rounds to 1638, and the result is 0.099976.
    static float halfRound(float v)
    {
        // Half floats keep 11 significant bits.
        int e = 0;
        const float m = std::frexp(v, &e);
        return std::ldexp(std::round(m * 2048.f) / 2048.f, e);
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the Context
    // must not outlive the GL context it was made in.
    Qvx::GlTestContext gl;
    GLuint source = 0, target = 0, framebuffer = 0;
    std::vector<float> source16;
    std::unique_ptr<Context> context;
};

// The tolerance of 1/1024 is the spacing of half floats between 1 and 2, the coarsest range the
// gradient reaches.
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

// With w = 4 the white point, an input of 4 leaves curves 3 and 5 as exactly 1: 4 × (1 + 4/16) / 5
// = 1 and ln 5 / ln 5 = 1. Gamma follows the curve, so an input of 1 under function 3 becomes
// 0.53125 and then 0.53125^(1/2.2) ≈ 0.750.
TEST_F(PostFxContextTest, EachToneCurveMapsTheGradient)
{
    const float w = 4.f;
    const float gamma = 2.2f;
    const auto luma = [](float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; };
    const struct
    {
        int function;
        // Curves 4 and 6 map the luminance l and scale the channel by mapped over original, which
        // keeps the ratios between channels. The test for l > 0 avoids a division by zero on
        // black.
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
        // One row is enough, since the gradient does not change with y. The tolerance is one step
        // of an 8-bit channel.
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

// Blue is checked because it is 0.5 everywhere in the source, so any difference between pixels
// comes from the vignette.
TEST_F(PostFxContextTest, TheVignetteDarkensTheCornersByItsFormulaNotTheCentre)
{
    const float strength = 0.5f, dependence = 0.1f, fovY = 0.7853982f;
    context->setVignette(strength, dependence);
    const std::vector<float> out = apply();
    const auto at = [&](int x, int y, int c) { return out[(size_t(y) * kWidth + x) * 4 + size_t(c)]; };
    // The pixel centres nearest the corners and the centre.
    const auto factor = [&](int x, int y) {
        // Maps the pixel centre to −1..1. Pixel 0,0 gives u = −0.984 and v = −0.969, so the factor
        // is 1 − 0.5 × 1.907 × 0.5 × 1.0414 ≈ 0.503 and blue falls to about 0.252.
        const float u = (float(x) + 0.5f) / kWidth * 2.f - 1.f;
        const float v = (float(y) + 0.5f) / kHeight * 2.f - 1.f;
        return std::max(0.f, 1.f - strength * (u * u + v * v) * 0.5f * (1.f + dependence * std::tan(fovY / 2.f)));
    };
    for (const auto& p : { std::pair<int, int> { 0, 0 }, { kWidth - 1, 0 }, { 0, kHeight - 1 },
             { kWidth - 1, kHeight - 1 }, { kWidth / 2, kHeight / 2 } }) {
        EXPECT_NEAR(at(p.first, p.second, 2), in(p.first, p.second, 2) * factor(p.first, p.second), 1e-3)
            << p.first << "," << p.second;
    }
    // These two bounds do not use the formula: the corner must lose more than a fifth of its
    // light, and the centre at most one hundredth.
    EXPECT_LT(at(0, 0, 2), 0.5f * 0.8f);
    EXPECT_NEAR(at(kWidth / 2, kHeight / 2, 2), 0.5f, 0.5f * 0.01f);
}

// The comparison is exact because GradePass::variant() compares the matrix with the identity bit
// for bit in effect: a rounding error in one element would turn the matrix step on.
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
    // In a 4 × 4 array the diagonal is at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[size_t(i)], (i % 5 == 0) ? 1.f : 0.f) << i;
    // A negative then a grey scale change it.
    context->setNegative(1);
    // The matrix is stored by columns, so element 12 is the offset added to red. With −1 at
    // element 0, red comes out as 1 − red.
    EXPECT_EQ(context->colorMatrix(1)[0], -1.f);
    EXPECT_EQ(context->colorMatrix(1)[12], 1.f);
}

TEST_F(PostFxContextTest, AnOutOfFocusPlaneBlursWhileTheFocusedOneStaysSharp)
{
    // Columns alternately black and white; the left half lies at the focus distance, the right half far behind.
    std::vector<float> pixels(size_t(kWidth) * kHeight * 4);
    std::vector<float> depths(size_t(kWidth) * kHeight);
    const float nearPlane = 0.1f, farPlane = 100.f, focus = 1.f;
    // Window depth of a point at distance z under a perspective projection: far × (1 − near / z) /
    // (far − near). For z = 1 it is 100 × 0.9 / 99.9 ≈ 0.9009, while 1 on the right half is the
    // far plane.
    const float focusDepth = farPlane * (1.f - nearPlane / focus) / (farPlane - nearPlane);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Stripes one pixel wide are the strongest contrast a row can hold, so even a small
            // blur shows.
            const float v = float(x % 2);
            float* p = &pixels[(size_t(y) * kWidth + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 1.f;
            depths[size_t(y) * kWidth + x] = x < kWidth / 2 ? focusDepth : 1.f;
        }
    upload(pixels);
    GLuint depth = 0;
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT32F, kWidth, kHeight);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    // The bridge's depth buffers compare; the pass must read the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glBindTexture(GL_TEXTURE_2D, 0);
    context->setScenePerspective(nearPlane, farPlane, 0.7853982f);
    context->setDepthFactorSource(0, depth, kWidth, kHeight, GL_DEPTH_COMPONENT32F, 0, 1.f, 0.f);
    context->setDepthOfFieldEnable(true);
    context->setDepthOfFieldLens(focus, 1.f, 1.f, 0.5f, 0.7853982f, 0.024f);
    const std::vector<float> out = apply();
    // The context still has this texture's name registered, so no further apply() may follow with
    // depth of field on.
    glDeleteTextures(1, &depth);
    // Away from the image's edges and from the focused half, the stripes average out.
    double contrast = 0.0;
    int pairs = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (x < kWidth / 2)
                ASSERT_NEAR(at(out, x, y, 0), float(x % 2), 1e-3) << "focused " << x << "," << y;
            else if (x >= kWidth / 2 + 8 && x < kWidth - 8 && y >= 6 && y < kHeight - 6) {
                ASSERT_NEAR(at(out, x, y, 0), 0.5f, 0.25f) << "blurred " << x << "," << y;
                contrast += std::abs(at(out, x, y, 0) - at(out, x + 1, y, 0));
                ++pairs;
            }
        }
    EXPECT_LT(contrast / pairs, 0.15) << "neighbouring columns differed by 1 before";
}

// A single bright pixel on black makes the output show the shape of the blur itself, so its sum,
// its fall-off and its reach can be read off directly.
TEST_F(PostFxContextTest, GlareSpreadsTheBrightPartOnlyAndKeepsItsEnergy)
{
    std::vector<float> pixels(size_t(kWidth) * kHeight * 4, 0.f);
    const auto set = [&](int x, int y, float v) {
        float* p = &pixels[(size_t(y) * kWidth + x) * 4];
        p[0] = p[1] = p[2] = v;
    };
    set(32, 16, 8.f); // bright: 8 above a threshold of 1 with a remap of 1 is kept whole
    set(6, 6, 0.5f); // below the threshold: no glare
    upload(pixels);
    const float luminance = 0.5f;
    context->setGlareParameters(luminance, 1.f, 1.f, 1.f);
    const std::vector<float> out = apply();
    double added = 0.0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            added += at(out, x, y, 0) - in(x, y, 0);
    // Taps whose weights sum to 1 spread the light without changing its total. The red added over
    // the image is therefore 0.5 × 8 = 4, within 2 percent.
    EXPECT_NEAR(added, luminance * 8.0, luminance * 8.0 * 0.02);
    // The glow falls strictly from column 32 to 44, matches on both sides of the centre, and is
    // exactly 0 at column 46, 14 pixels out, where the kernel no longer reaches.
    for (int x = 32; x < 32 + 12; ++x)
        EXPECT_GT(at(out, x, 16, 0), at(out, x + 1, 16, 0)) << x;
    EXPECT_NEAR(at(out, 31, 16, 0), at(out, 33, 16, 0), 1e-3);
    EXPECT_EQ(at(out, 32 + 14, 16, 0), 0.f);
    EXPECT_NEAR(at(out, 6, 6, 0), 0.5f, 1e-3);
    // The dim pixel's neighbour stays exactly black, so nothing below the threshold entered the
    // blur.
    EXPECT_EQ(at(out, 7, 6, 0), 0.f);
}

// Function −1 takes its exposure from the picture. The expected scale is 0.18 over the geometric
// mean of the luminance, followed by the same curve as function 3; gamma 1 leaves no further step.
TEST_F(PostFxContextTest, AutomaticExposureBringsTheMeanLogLuminanceToMiddleGrey)
{
    const float w = 4.f;
    context->setTonemap(1.f, -1, w, 1.f, 0.f);
    const std::vector<float> out = apply();
    double meanLog = 0.0;
    // All rows are equal, so the mean over one row is the mean over the image. The floor of 1e-4
    // keeps the logarithm finite on black.
    for (int x = 0; x < kWidth; ++x)
        meanLog += std::log(std::max(0.2126f * in(x, 0, 0) + 0.7152f * in(x, 0, 1) + 0.0722f * in(x, 0, 2), 1e-4f));
    const float scale = 0.18f / float(std::exp(meanLog / kWidth));
    for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
            const float v = in(x, 0, c) * scale;
            ASSERT_NEAR(at(out, x, 0, c), v * (1.f + v / (w * w)) / (1.f + v), 1.f / 255.f) << x << "," << c;
        }
}

// The field of view is 120 degrees. A corner has rho = 1 and stays in place; at rho = 0.5 the
// target is 0.5 + (tan 30° / tan 60° − 0.5) × 0.8 ≈ 0.367, so the pixel shows a point nearer the
// centre.
TEST_F(PostFxContextTest, LensDistortionReadsTowardsTheCentreByItsFormula)
{
    const float power = 0.8f, fov = 2.0943951f;
    context->setLensDistortionEnable(true);
    context->setLensDistortion(power, fov);
    const std::vector<float> out = apply();
    float largestShift = 0.f;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float px = (float(x) + 0.5f) / kWidth * 2.f - 1.f;
            const float py = (float(y) + 0.5f) / kHeight * 2.f - 1.f;
            const float rho = std::sqrt(px * px + py * py) / std::sqrt(2.f);
            const float towards = rho + (std::tan(rho * fov / 2.f) / std::tan(fov / 2.f) - rho) * power;
            const float u = px * (towards / rho) * 0.5f + 0.5f;
            // The red gradient is 2u, so the pixel shows where it read.
            ASSERT_NEAR(at(out, x, y, 0), 2.f * u, 3e-3) << x << "," << y;
            largestShift = std::max(largestShift, std::abs(u - (float(x) + 0.5f) / kWidth));
        }
    // Some pixel must move by more than two columns, so a pass that distorts nothing cannot slip
    // through the tolerance.
    EXPECT_GT(largestShift, 2.f / kWidth);
    context->setLensDistortionEnable(false);
    const std::vector<float> off = apply();
    EXPECT_NEAR(at(off, 8, 8, 0), in(8, 8, 0), 1e-3);
}

// Source alpha is 1, so a scale of 0.5 must give 0.5 in all four channels. Going back to mode 0
// must bring the colour back.
TEST_F(PostFxContextTest, TheAlphaOutputWritesTheScaledAlphaInEveryChannel)
{
    context->setAlphaOutputParameters(2, 0.5f);
    const std::vector<float> alpha = apply();
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(at(alpha, 10, 3, c), 0.5f, 1e-3) << c;
    context->setAlphaOutputParameters(0, 1.f);
    const std::vector<float> colour = apply();
    EXPECT_NEAR(at(colour, 10, 3, 0), in(10, 3, 0), 1e-3);
}

TEST_F(PostFxContextTest, SteadyFramesMakeNoTexture)
{
    // The counter belongs to the class, not to one context, so earlier tests may have raised it;
    // differences are compared, never absolute counts.
    const uint64_t before = Context::texturesAllocated();
    apply();
    EXPECT_EQ(Context::texturesAllocated(), before) << "all off draws straight from the source";
    // Glare and automatic exposure together call for intermediate textures. The first frame makes
    // them and the later frames of the same size must reuse them.
    context->setGlareParameters(1.f, 1.f, 1.f, 1.f);
    context->setTonemap(1.f, -1, 4.f, 1.f, 0.f);
    apply();
    const uint64_t first = Context::texturesAllocated();
    EXPECT_GT(first, before);
    apply();
    apply();
    EXPECT_EQ(Context::texturesAllocated(), first);
}

TEST_F(PostFxContextTest, ApplyLeavesItsFramebufferBoundAndTheStateClean)
{
    // Sets blending, depth testing and texture unit 3 away from what is expected afterwards, so
    // the checks fail if apply leaves the state untouched.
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

// Runs without the fixture, hence without a GL context: a refused initialisation has to return
// before it needs one.
TEST(PostFxHooksTest, CreationAndInitialisationFailOnRequest)
{
    Context::setCreationHook([] { return false; });
    EXPECT_EQ(Context::instantiate(), nullptr);
    // Hooks are static and outlast this test, so an empty one is put back; otherwise later tests
    // in the process could not create a context.
    Context::setCreationHook(Context::Hook());
    Context::setInitializationHook([] { return false; });
    std::unique_ptr<Context> context = Context::instantiate();
    ASSERT_TRUE(context);
    EXPECT_NE(context->initialize(8, 8, 0, 4, 6, kInterfaceVersion, Configuration()), 0);
    // A failed initialize must not record the requested size of 8 × 8.
    EXPECT_EQ(context->width(), 0);
    Context::setInitializationHook(Context::Hook());
}

// Checks the stage files in the source tree, not the copies in the resource, and needs
// glslangValidator on the search path. Rows without options match the way build() compiles its
// programs, with no defines.
TEST(PostFxStagesTest, TheStagesPassTheReferenceCompiler)
{
    // The grading stage also with every step on, once per branch of the tone functions.
    const QStringList everything = { "-l", "-DLENS=1", "-DGLARE=1", "-DGAMMA=1", "-DMATRIX=1", "-DVIGNETTE=1" };
    const struct
    {
        const char* stage;
        QStringList options;
    } table[] = {
        { "grade.vert.glsl", {} },
        { "grade.frag.glsl", {} },
        { "grade.frag.glsl", everything + QStringList { "-DTONE_FUNCTION=-1" } },
        { "grade.frag.glsl", everything + QStringList { "-DTONE_FUNCTION=4" } },
        { "grade.frag.glsl", everything + QStringList { "-DTONE_FUNCTION=6" } },
        { "grade.frag.glsl", { "-l", "-DALPHA_OUTPUT=1" } },
        { "dof.frag.glsl", {} },
        { "glare.frag.glsl", {} },
        { "luminance.frag.glsl", {} },
    };
    for (const auto& row : table) {
        QProcess validator;
        validator.start(QStringLiteral("glslangValidator"),
            row.options
                + QStringList { QStringLiteral(LIMNEX_SOURCE_DIR "/src/engines/posteffects/resources/")
                    + QLatin1String(row.stage) });
        // waitForFinished also gives false when the program could not be started, so a missing
        // validator fails the test here. The limit is 20 seconds.
        ASSERT_TRUE(validator.waitForFinished(20000));
        EXPECT_EQ(validator.exitCode(), 0) << row.stage << " " << row.options.join(' ').toStdString()
                                           << validator.readAllStandardOutput().toStdString();
    }
}

} // namespace
} // namespace PostFx
