// The 3D view's post-effects pass on llvmpipe with our engine: a float target written directly with the
// vignette's corners darkened, an 8-bit target filled through linear to sRGB from one kept half-float texture, the
// input shown unchanged while the engine cannot be made, and the alpha output reaching the alpha channel only.

#include "posteffects/src/PostEffectsCompositor.h"

#include "engines/posteffects/src/PostFxContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/ScreenQuad.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/RendererCamera.h"
#include "testsupport/src/GlTestContext.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

// Draws a small uniform image through the post-effects pass in a real OpenGL context and compares
// single texels with values computed on the CPU. The fixture registers its manager as the global
// instance, since the pass is not handed one, and opens a compositor frame around each test. Most
// tests go through the pass; the alpha test calls the manager's own render. The targets' formats
// matter: float targets hold linear values, 8-bit ones hold sRGB-encoded values.
constexpr int kSize = 32;

class PostEffectsCompositorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A current context has to exist before the OpenGL functions can be initialised and
        // anything can be created.
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        // The screen quad is held outside the fixture, so one left over from another context is
        // let go before this one draws.
        OGLHelpers::releaseScreenQuad();
        glContext = std::make_unique<OglUtils::OglContextData>();
        PostEffectsManager_::setInstance(&manager);
        manager.setEnabled(true);
        input = make(GL_RGBA16F);
        // Grey at 0.5 in all four channels, so a changed texel shows the effect itself and not the
        // picture.
        const std::vector<float> grey(size_t(kSize) * kSize * 4, 0.5f);
        glBindTexture(GL_TEXTURE_2D, input.id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, grey.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        camera.viewport = K7Renderer::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        camera.zNear = 0.1f;
        camera.zFar = 100.f;
        // In radians, 45 degrees; half of it has a tangent of about 0.4142, which enters the
        // vignette formula below.
        camera.fovY = 0.7853982f;
        context.beginFrame(nullptr, glContext.get(), nullptr);
    }
    // Resources go while the context is still current, and the context data goes last because the
    // pass needs it to free its own. The global instance and the creation hook are reset, as they
    // would otherwise outlive this fixture and reach the next test.
    void TearDown() override
    {
        context.endFrame();
        context.removeScopes();
        pass.destroyResources(*glContext);
        manager.releaseGl();
        PostEffectsManager_::setInstance(nullptr);
        PostFx::Context::setCreationHook(PostFx::Context::Hook());
        glDeleteTextures(1, &input.id);
        OGLHelpers::releaseScreenQuad();
        glContext.reset();
    }
    // Allocates storage without filling it. The caller owns the texture and deletes it by its id.
    static OglUtils::OglTexture make(GLenum format)
    {
        OglUtils::OglTexture made { OglUtils::createTexture(GL_TEXTURE_2D),
            { uint32_t(kSize), uint32_t(kSize), OglUtils::OglTextureDesc::Immutable, format } };
        made.setTextureData();
        return made;
    }
    // RGBA floats of the output after one pass.
    std::vector<float> run(const OglUtils::OglTexture& output)
    {
        const float ratio[2] = { 1.f, 1.f };
        pass.render(input, camera, K7Renderer::FrameDescription(output.desc, ratio), output, context);
        // Reading back as floats lets one buffer serve both formats: OpenGL turns 8-bit channels
        // into values from 0 to 1.
        std::vector<float> pixels(size_t(kSize) * kSize * 4);
        glBindTexture(GL_TEXTURE_2D, output.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }
    static float at(const std::vector<float>& p, int x, int y, int c)
    {
        // Four floats per texel, row after row: x 31, y 31, channel 1 is (31 * 32 + 31) * 4 + 1 =
        // 4093. Row 0 is the bottom one.
        return p[(size_t(y) * kSize + x) * 4 + size_t(c)];
    }
    static float srgb(float linear)
    {
        // Linear near black and a power curve above it; 0.5 becomes about 0.735.
        return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.f / 2.4f) - 0.055f;
    }

    // Declared first and so destroyed last, after the members that may hold OpenGL objects.
    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> glContext;
    PostEffectsManager_ manager;
    PostEffectsCompositor pass;
    K7Renderer::CompositorContext context;
    K7Renderer::Camera camera;
    OglUtils::OglTexture input;
};

TEST_F(PostEffectsCompositorTest, AFloatTargetIsWrittenDirectlyWithTheVignette)
{
    Object vignette = manager.parameters().getObject("vignette");
    vignette.setPrimitive("enable", Primitive(true));
    vignette.setPrimitive("strength", Primitive(0.5f));
    OglUtils::OglTexture output = make(GL_RGBA32F);
    const std::vector<float> pixels = run(output);
    // The centre of the first texel on a scale from -1 to 1: 0.5 / 32 * 2 - 1 = -0.96875.
    const float u = (0.5f / kSize) * 2.f - 1.f;
    // The darkening grows with the squared distance from the centre and, through the default
    // fovDependence of 0.1, with the field of view. Here 1 - 0.5 * 1.877 * 0.5 * 1.0414 is about
    // 0.511, so the corner falls from 0.5 to about 0.256.
    const float factor = 1.f - 0.5f * (u * u + u * u) * 0.5f * (1.f + 0.1f * std::tan(camera.fovY / 2.f));
    EXPECT_NEAR(at(pixels, 0, 0, 0), 0.5f * factor, 1e-3);
    EXPECT_NEAR(at(pixels, kSize - 1, kSize - 1, 1), 0.5f * factor, 1e-3);
    // Texel 16 lies half a texel off the true centre, where the loss is about 0.05 percent, well
    // inside the 1 percent allowed.
    EXPECT_NEAR(at(pixels, kSize / 2, kSize / 2, 2), 0.5f, 0.5f * 0.01f);
    // A float target needs no texture in between.
    EXPECT_EQ(pass.texturesMade(), 0);
    glDeleteTextures(1, &output.id);
}

TEST_F(PostEffectsCompositorTest, AByteTargetIsEncodedFromOneKeptHalfFloatTexture)
{
    OglUtils::OglTexture output = make(GL_RGBA8);
    std::vector<float> pixels;
    // Three frames of the same size must share one intermediate texture, which the count after the
    // loop confirms.
    for (int frame = 0; frame < 3; ++frame)
        pixels = run(output);
    // Without the encoding the value would stay near 0.5, far from the expected 0.735; the
    // tolerance is one and a half 8-bit steps.
    EXPECT_NEAR(at(pixels, kSize / 2, kSize / 2, 0), srgb(0.5f), 1.5f / 255.f);
    EXPECT_EQ(pass.texturesMade(), 1);
    glDeleteTextures(1, &output.id);
}

TEST_F(PostEffectsCompositorTest, TheAlphaOutputWritesTheAlphaChannelOnly)
{
    // Each channel gets its own value, so a swapped channel or colour leaking into alpha would
    // show.
    std::vector<float> colours(size_t(kSize) * kSize * 4);
    for (size_t i = 0; i < colours.size(); i += 4) {
        colours[i] = 0.8f;
        colours[i + 1] = 0.6f;
        colours[i + 2] = 0.4f;
        colours[i + 3] = 0.25f;
    }
    glBindTexture(GL_TEXTURE_2D, input.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_FLOAT, colours.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    Object vignette = manager.parameters().getObject("vignette");
    vignette.setPrimitive("enable", Primitive(true));
    vignette.setPrimitive("strength", Primitive(0.5f));
    OglUtils::OglTexture output = make(GL_RGBA16F);
    // The last argument asks for the alpha output.
    ASSERT_TRUE(manager.render(
        output, OglUtils::OglTexture(), input, camera.zNear, camera.zFar, camera.fovY, *glContext, true));
    std::vector<float> pixels(size_t(kSize) * kSize * 4);
    glBindTexture(GL_TEXTURE_2D, output.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const float u = (0.5f / kSize) * 2.f - 1.f;
    const float factor = 1.f - 0.5f * (u * u + u * u) * 0.5f * (1.f + 0.1f * std::tan(camera.fovY / 2.f));
    // The colour is the effects' (the corner vignetted), the alpha the engine's alpha through an 8-bit texture.
    EXPECT_NEAR(at(pixels, 0, 0, 0), 0.8f * factor, 1e-3);
    EXPECT_NEAR(at(pixels, kSize / 2, kSize / 2, 1), 0.6f, 0.6f * 0.01f);
    EXPECT_NEAR(at(pixels, kSize / 2, kSize / 2, 2), 0.4f, 0.4f * 0.01f);
    // The corner's alpha is not darkened with its colour. An 8-bit step in between rounds 0.25 to
    // 64/255, about 0.251, hence the tolerance of one step.
    EXPECT_NEAR(at(pixels, 0, 0, 3), 0.25f, 1.f / 255.f);
    EXPECT_NEAR(at(pixels, kSize / 2, kSize / 2, 3), 0.25f, 1.f / 255.f);
    glDeleteTextures(1, &output.id);
}

TEST_F(PostEffectsCompositorTest, WithoutTheEngineTheInputIsShown)
{
    // The hook refuses the engine and must be in place before the first render of the test.
    PostFx::Context::setCreationHook([] { return false; });
    OglUtils::OglTexture floatOutput = make(GL_RGBA32F);
    EXPECT_NEAR(at(run(floatOutput), 3, 5, 1), 0.5f, 1e-3);
    OglUtils::OglTexture byteOutput = make(GL_RGBA8);
    // The way to an 8-bit target still encodes to sRGB when no effect is applied.
    EXPECT_NEAR(at(run(byteOutput), 3, 5, 1), srgb(0.5f), 1.5f / 255.f);
    glDeleteTextures(1, &floatOutput.id);
    glDeleteTextures(1, &byteOutput.id);
}

} // namespace
} // namespace Qvx
