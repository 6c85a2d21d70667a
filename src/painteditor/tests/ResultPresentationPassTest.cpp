// The presentation of a rendered image into a display target: linear -> sRGB checked against PIL's colour
// management (tests/data/srgb_encode.py), the restricted copy, and the post effects' routes with and without
// an intermediate.

#include "painteditor/src/ResultPresentationPass.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"
#include "painteditor/tests/DataScript.h"
#include "PrivateGlContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using OglUtils::OglTexture;
using OglUtils::OglTextureDesc;

// The images are one row of eight pixels, so a pixel's x is also its index into kGreys.
constexpr uint32_t kWidth = 8;
const float kGreys[kWidth] = { 0.f, 0.002f, 0.02f, 0.08f, 0.18f, 0.4f, 0.7f, 1.f };

// PIL's 8-bit sRGB encodings of linear greys; empty when python failed.
std::vector<int> pilEncoding(const std::vector<float>& linear)
{
    QJsonArray values;
    for (float v : linear)
        values.append(double(v));
    const QByteArray output = test::runDataScript(QStringLiteral("srgb_encode.py"), QJsonDocument(values).toJson());
    std::vector<int> bytes;
    // Output that is not a JSON array parses to an empty one, so a failed script gives an empty
    // vector; callers check the size before they index it.
    for (const QJsonValue& v : QJsonDocument::fromJson(output).array())
        bytes.push_back(v.toInt());
    return bytes;
}

// A test installs the services it needs, creates a pass with a mask of allowed steps, presents one
// small texture into another and reads the red channel back. The installed services are shared by
// the whole process, so they are copied in SetUp and put back in TearDown.
class ResultPresentationPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can take a
        // working GL context for granted.
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
        saved = PresentationServices::installed();
    }
    void TearDown() override
    {
        // The installed callbacks capture the fixture or locals of the test, so they must not stay
        // behind for the next one.
        PresentationServices::installed() = saved;
        if (pass)
            pass->releaseGlResources();
        pass.reset();
        for (const OglTexture& t : textures)
            glDeleteTextures(1, &t.id);
        context.reset();
    }

    // The description repeats the size and format given to glTexImage2D and must agree with them,
    // because it travels with the id to the code that draws.
    OglTexture texture(GLenum format, const void* pixels, GLenum pixelFormat, GLenum type)
    {
        OglTexture made { OglUtils::createTexture(GL_TEXTURE_2D), OglTextureDesc { kWidth, 1, 0, format } };
        glBindTexture(GL_TEXTURE_2D, made.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(kWidth), 1, 0, pixelFormat, type, pixels);
        // Only level 0 is uploaded. With the default maximum level and minifying filter the
        // texture would be incomplete, and sampling it would not return these pixels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Recorded for deletion in TearDown; the returned copy does not own the texture.
        textures.push_back(made);
        return made;
    }
    OglTexture greys()
    {
        std::vector<float> rgba;
        for (float g : kGreys)
            rgba.insert(rgba.end(), { g, g, g, 1.f });
        return texture(GL_RGBA32F, rgba.data(), GL_RGBA, GL_FLOAT);
    }
    // The value goes into alpha as well, which doesn't matter here because only red is read back.
    OglTexture bytes(uint8_t value)
    {
        const std::vector<uint8_t> rgba(kWidth * 4, value);
        return texture(GL_RGBA8, rgba.data(), GL_RGBA, GL_UNSIGNED_BYTE);
    }
    std::vector<uint8_t> redOf(const OglTexture& t)
    {
        std::vector<uint8_t> pixels(kWidth * 4);
        glBindTexture(GL_TEXTURE_2D, t.id);
        // Rows are read back without padding, to match the vector of four bytes per pixel.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        std::vector<uint8_t> red;
        for (uint32_t x = 0; x < kWidth; ++x)
            red.push_back(pixels[x * 4]);
        return red;
    }
    // Floats are read back without conversion to bytes, so a result of 0.5 can be compared
    // exactly: half floats hold it without rounding.
    std::vector<float> floatRedOf(const OglTexture& t)
    {
        std::vector<float> pixels(kWidth * 4);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        std::vector<float> red;
        for (uint32_t x = 0; x < kWidth; ++x)
            red.push_back(pixels[x * 4]);
        return red;
    }

    // Post effects that fill their target with a linear grey, recording what they were given.
    struct PostEffectsCall
    {
        GLuint target;
        GLenum targetFormat;
        bool flag;
    };
    // The uniform fill ignores the source, so a target holding this grey was written by the
    // effects and one holding the ramp was not. The callback captures this and is valid until
    // TearDown restores the services.
    void installPostEffects(float grey)
    {
        PresentationServices::installed().postEffects
            = [this, grey](const OglTexture&, const OglTexture&, const OglTexture& target,
                  const PresentationViewSettings&, bool flag, OglUtils::OglContextData& state) {
                  calls.push_back({ target.id, target.desc.internalFormat, flag });
                  // The target is attached first, then the states are taken from the framebuffer
                  // and set, and only then is it cleared. In another order the clear could land in
                  // whatever was bound before.
                  state.framebufferBinder.attachTextures(target, 0, OglTexture {});
                  OglUtils::OglStates states;
                  state.framebuffer.setupStates(states);
                  state.setStates(states);
                  state.clear({ grey, grey, grey, 1.f }, 1.f, GL_COLOR_BUFFER_BIT);
              };
    }
    // The rectangle is given by its corners, the end ones excluded; four zeros stand for the whole
    // target.
    void present(const OglTexture& target, const OglTexture& source, std::array<int32_t, 4> rect = { 0, 0, 0, 0 })
    {
        pass->present(target, OglTexture {}, source, PresentationViewSettings {}, rect, *context);
    }

    // Declared first and so destroyed last: the members below may still need the GL context.
    test::PrivateGlContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    std::unique_ptr<ResultPresentationPass> pass;
    std::vector<OglTexture> textures;
    std::vector<PostEffectsCall> calls;
    PresentationServices saved;
};

TEST_F(ResultPresentationPassTest, AFloatImageIsEncodedToSrgbForAByteTarget)
{
    PresentationServices::installed() = PresentationServices();
    pass = ResultPresentationPass::create(ResultPresentationPass::PostEffects | ResultPresentationPass::ColorProfile);
    // The mask asks for both steps but no service is installed, so none is available. The sRGB
    // encoding below happens all the same, as it is not one of these steps.
    EXPECT_EQ(ResultPresentationPass::availablePresentationSteps(), 0);
    const OglTexture target = bytes(0);
    present(target, greys());
    const std::vector<int> expected = pilEncoding(std::vector<float>(std::begin(kGreys), std::end(kGreys)));
    // Guards the indexing in the loop against a failed script.
    ASSERT_EQ(expected.size(), size_t(kWidth));
    const std::vector<uint8_t> drawn = redOf(target);
    for (uint32_t x = 0; x < kWidth; ++x)
        EXPECT_NEAR(int(drawn[x]), expected[x], 2) << "linear " << kGreys[x]; // the dither moves a step at most
    EXPECT_EQ(pass->intermediateTexture(), 0u);
}

TEST_F(ResultPresentationPassTest, AByteImageIsCopiedInsideTheViewportRectangle)
{
    PresentationServices::installed() = PresentationServices();
    pass = ResultPresentationPass::create(0);
    const OglTexture target = bytes(10);
    // The corners are x 2 to 5, end excluded, so pixels 2, 3 and 4 change and the others keep
    // their 10. Read as a width, the 5 would have covered pixels 2 to 6. The 200 arrives
    // unchanged: a byte image is not encoded again.
    present(target, bytes(200), { 2, 0, 5, 1 });
    EXPECT_EQ(redOf(target), (std::vector<uint8_t> { 10, 10, 200, 200, 200, 10, 10, 10 }));
    present(target, bytes(90));
    EXPECT_EQ(redOf(target), std::vector<uint8_t>(kWidth, 90)) << "an empty rectangle is the whole target";
}

TEST_F(ResultPresentationPassTest, PostEffectsWriteAFloatTargetDirectlyAndAByteTargetThroughAnSrgbIntermediate)
{
    PresentationServices::installed() = PresentationServices();
    installPostEffects(0.5f);
    pass = ResultPresentationPass::create(ResultPresentationPass::PostEffects);
    // The pass hands this flag to the effects callback, where it is recorded.
    pass->setPostEffectsFlag(true);
    ASSERT_EQ(ResultPresentationPass::availablePresentationSteps(), int(ResultPresentationPass::PostEffects));

    const std::vector<float> zeros(kWidth * 4, 0.f);
    // A half-float target can take the linear result as it is, so the effects are given the target
    // itself and no intermediate is made.
    const OglTexture floatTarget = texture(GL_RGBA16F, zeros.data(), GL_RGBA, GL_FLOAT);
    present(floatTarget, greys());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, floatTarget.id);
    EXPECT_TRUE(calls[0].flag);
    EXPECT_EQ(pass->intermediateTexture(), 0u);
    EXPECT_EQ(floatRedOf(floatTarget), std::vector<float>(kWidth, 0.5f)) << "nothing is drawn over the effects";

    // The linear result of the effects reaches a byte target encoded, not as raw linear values.
    const OglTexture byteTarget = bytes(0);
    present(byteTarget, greys());
    ASSERT_EQ(calls.size(), 2u);
    // Now the effects draw into a half-float texture of the pass, which is then encoded into the
    // byte target.
    ASSERT_NE(pass->intermediateTexture(), 0u);
    EXPECT_EQ(calls[1].target, pass->intermediateTexture());
    EXPECT_EQ(calls[1].targetFormat, GLenum(GL_RGBA16F));
    // Linear 0.5 encodes to about 188, while the raw value would be stored as about 128, so a
    // tolerance of 2 tells the two apart.
    const std::vector<int> half = pilEncoding({ 0.5f });
    ASSERT_EQ(half.size(), 1u);
    for (uint8_t v : redOf(byteTarget))
        EXPECT_NEAR(int(v), half[0], 2);

    // Without the effects again, the intermediate goes.
    pass = ResultPresentationPass::create(0);
    present(byteTarget, greys());
    EXPECT_EQ(pass->intermediateTexture(), 0u);
}

TEST_F(ResultPresentationPassTest, TheColourProfileDrawsOnlyWhenOnAndAllowed)
{
    PresentationServices::installed() = PresentationServices();
    int profiled = 0;
    bool enabled = false;
    // Captured by reference and asked during presentation, so changing the flag takes effect
    // without a new pass.
    PresentationServices::installed().colorProfileEnabled = [&enabled] { return enabled; };
    // The callback counts and draws nothing, so the target shows whether the ordinary copy ran as
    // well.
    PresentationServices::installed().colorProfile
        = [&profiled](const OglTexture&, const OglUtils::OglStates&, OglUtils::OglContextData&) { ++profiled; };
    pass = ResultPresentationPass::create(ResultPresentationPass::ColorProfile);
    const OglTexture target = bytes(0);
    present(target, bytes(77));
    EXPECT_EQ(profiled, 0) << "the mask allows it, the application has it off";
    EXPECT_EQ(redOf(target), std::vector<uint8_t>(kWidth, 77));

    enabled = true;
    // The source is 33, but the target keeps 77 from the earlier call: with the profile on, its
    // callback has the drawing to itself.
    present(target, bytes(33));
    EXPECT_EQ(profiled, 1);
    EXPECT_EQ(redOf(target), std::vector<uint8_t>(kWidth, 77)) << "the profile pass drew instead of the copy";

    // The service is still enabled, so here the empty mask alone keeps the profile from running.
    pass = ResultPresentationPass::create(0);
    present(target, bytes(33));
    EXPECT_EQ(profiled, 1) << "a pass without the step";
}

} // namespace
} // namespace Qvx
