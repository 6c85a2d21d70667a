/*
 * Checks how lists of sampler parameters become normalised settings, and how the cache turns those
 * settings into GL sampler objects. The first tests need no GL context and compare
 * OglSamplerParams values directly. The others bind a texture together with a parameter list, draw
 * over an 8 x 8 target and read pixels, or query the sampler object itself. Sharing is the central
 * rule: equal settings use one object, except that a visible border colour makes an object
 * exclusive to one binding at a time. A binding holds its sampler until its scope ends, so the
 * nested blocks decide when a sampler becomes idle.
 */
#include "GlFixture.h"

#include <cmath>

using namespace Qvx::OglUtils;
using Qvx::OglTest::ColorTarget;

namespace {

// Builds an integer parameter. The float values keep their defaults, so this suits enums and whole
// numbers.
OglSamplerParam entry(GLenum name, GLint value)
{
    OglSamplerParam p;
    p.name = name;
    p.value = value;
    return p;
}

// Builds a float parameter. Scalars such as the LOD limits use the first value; a border colour
// uses all four.
OglSamplerParam floats(GLenum name, float a, float b = 0, float c = 0, float d = 0)
{
    OglSamplerParam p;
    p.name = name;
    p.floats = { { a, b, c, d } };
    return p;
}

// Draws `texture` through sampler "image" over the whole 8 x 8 target with uv * scale + offset.
class SamplerDrawTest : public Qvx::OglTest::GlTest
{
protected:
    // Drops the programs and samplers before the base teardown rather than at fixture destruction,
    // which comes later.
    void TearDown() override
    {
        cache_.reset();
        GlTest::TearDown();
    }
    // The program belongs to cache_, so the returned pointer must not be used after TearDown().
    OglProgram* program()
    {
        return cache_->program(Qvx::OglTest::kQuadVertex, R"(#version 330 core
uniform sampler2D image;
in vec2 uv;
out vec4 color;
void main() { color = texture(image, uv); }
)");
    }
    // Sets the same scale and offset on both axes. With scale 0 every pixel samples the single
    // point (offset, offset), which makes the expected colour independent of the pixel read.
    void setUv(const OglProgram::Binder& binder, float scale, float offset)
    {
        const float s[] = { scale, scale }, o[] = { offset, offset };
        setVec2(binder.uniform("uvScale"), s);
        setVec2(binder.uniform("uvOffset"), o);
    }
    std::unique_ptr<OglProgramCache> cache_ = std::make_unique<OglProgramCache>();
};

} // namespace

TEST(SamplerParams, NormalisedFromLists)
{
    // Only S is given, and T is expected to follow it. In the same way the magnification filter
    // follows the minification filter.
    const OglSamplerParam clampLinear[]
        = { entry(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE), entry(GL_TEXTURE_MIN_FILTER, GL_LINEAR) };
    // Magnification has no mipmap modes, so GL_LINEAR_MIPMAP_LINEAR must reduce to GL_LINEAR
    // there.
    const OglSamplerParam mipmapOnly[] = { entry(GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR) };
    // T follows S only when T is not given. An S that comes later in the list must not overwrite
    // an explicit T.
    const OglSamplerParam tBeforeS[]
        = { entry(GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT), entry(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE) };
    // A parameter named 0 ends the list early, so the clamp after it is ignored and S stays
    // GL_REPEAT.
    const OglSamplerParam stopsAtZero[]
        = { entry(GL_TEXTURE_MIN_FILTER, GL_LINEAR), entry(0, 0), entry(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE) };
    // Anisotropy arrives as the integer 8 and is stored as 8.0, while the LOD values come from the
    // float part of their entries.
    const OglSamplerParam lods[]
        = { entry(GL_TEXTURE_MAX_ANISOTROPY_EXT, 8), floats(GL_TEXTURE_MIN_LOD, 1.5f), floats(GL_TEXTURE_MAX_LOD, 4.f),
              floats(GL_TEXTURE_LOD_BIAS, -0.5f), entry(GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE) };
    struct Case
    {
        const char* name;
        const OglSamplerParam* begin;
        const OglSamplerParam* end;
        GLenum minFilter, magFilter, wrapS, wrapT;
    };
    const Case cases[] = {
        { "null range", nullptr, nullptr, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT },
        { "clamp linear", std::begin(clampLinear), std::end(clampLinear), GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE,
            GL_CLAMP_TO_EDGE },
        { "mipmap only", std::begin(mipmapOnly), std::end(mipmapOnly), GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT,
            GL_REPEAT },
        { "t before s", std::begin(tBeforeS), std::end(tBeforeS), GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
            GL_MIRRORED_REPEAT },
        { "zero ends", std::begin(stopsAtZero), std::end(stopsAtZero), GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OglSamplerParams p = OglSamplerParams::fromList(c.begin, c.end);
        EXPECT_EQ(p.minFilter, c.minFilter);
        EXPECT_EQ(p.magFilter, c.magFilter);
        EXPECT_EQ(p.wrapS, c.wrapS);
        EXPECT_EQ(p.wrapT, c.wrapT);
    }
    const OglSamplerParams p = OglSamplerParams::fromList(std::begin(lods), std::end(lods));
    EXPECT_EQ(p.maxAnisotropy, 8.0f);
    EXPECT_EQ(p.minLod, 1.5f);
    EXPECT_EQ(p.maxLod, 4.0f);
    EXPECT_EQ(p.lodBias, -0.5f);
    // -1000 is GL's own default for the minimum LOD.
    EXPECT_EQ(OglSamplerParams().minLod, -1000.0f);
}

TEST(SamplerParams, BorderColoursCompareOnlyAsZeroOrNot)
{
    // Yields the border colour (r, 0, 0, 1). Alpha is fixed at 1, so even r = 0 gives a colour
    // that is not zero.
    auto border = [](float r, GLenum wrap) {
        const OglSamplerParam list[]
            = { entry(GL_TEXTURE_WRAP_S, GLint(wrap)), floats(GL_TEXTURE_BORDER_COLOR, r, 0, 0, 1) };
        return OglSamplerParams::fromList(std::begin(list), std::end(list));
    };
    // `blue` actually holds opaque black (0, 0, 0, 1). What matters is that it differs from red
    // and is not zero.
    const OglSamplerParams red = border(1, GL_CLAMP_TO_BORDER), blue = border(0, GL_CLAMP_TO_BORDER);
    EXPECT_EQ(red, blue);
    // Equal settings must hash equally, or a hashed lookup could miss a match.
    EXPECT_EQ(hash_value(red), hash_value(blue));
    OglSamplerParams zero = red;
    // Components this close to zero count as zero, so this is the transparent border and no longer
    // equals red. Its wrap mode still clamps to the border, yet no visible border is reported.
    zero.borderColor = { { 1e-6f, 0, -1e-6f, 0 } };
    EXPECT_TRUE(zero.borderIsZero());
    EXPECT_NE(red, zero);
    EXPECT_FALSE(zero.usesVisibleBorder());
    // Without border clamping the colour plays no part at all.
    EXPECT_EQ(border(1, GL_REPEAT), border(0, GL_REPEAT));
    OglSamplerParams nan;
    nan.lodBias = std::nanf("");
    // NaN differs from itself, so settings that contain one do not even equal themselves. A
    // comparison of raw bytes would say otherwise.
    EXPECT_NE(nan, nan);
}

TEST_F(SamplerDrawTest, FilterAndWrapShowInThePixels)
{
    // 2 x 2, row 0 first: black, white / white, white.
    const GLuint texture
        = Qvx::OglTest::makeTexture(2, 2, { 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255 });
    ColorTarget target(8, 8);
    OglProgram::Binder binder(*program());
    // Giving only the minification filter is enough: magnification follows it, and these draws
    // enlarge the texture.
    const OglSamplerParam linear[] = { entry(GL_TEXTURE_MIN_FILTER, GL_LINEAR) };
    const OglSamplerParam clamp[] = { entry(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE) };
    const OglSamplerParam clampSRepeatT[]
        = { entry(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE), entry(GL_TEXTURE_WRAP_T, GL_REPEAT) };
    struct Case
    {
        const char* name;
        const OglSamplerParam* begin;
        const OglSamplerParam* end;
        float scale, offset;
        int grey;
    };
    // Pixel 1 has uv 1.5 / 8 = 0.1875, which lies in texel 0. Linear at 0.5 weighs all four texels
    // equally: 3 * 255 / 4 = 191. Repeat turns 1.25 into 0.25, texel 0. In the last case s clamps
    // to column 0 while t repeats from -0.25 to 0.75, row 1, which is white.
    const Case cases[] = {
        { "nearest keeps the black texel", nullptr, nullptr, 1, 0, 0 },
        { "linear mixes four texels", std::begin(linear), std::end(linear), 0, 0.5f, 191 },
        { "repeat wraps 1.25 to the black texel", nullptr, nullptr, 0, 1.25f, 0 },
        { "clamp keeps 1.25 on the white corner", std::begin(clamp), std::end(clamp), 0, 1.25f, 255 },
        { "clamp keeps -0.25 on the black corner", std::begin(clamp), std::end(clamp), 0, -0.25f, 0 },
        { "clamp s, repeat t", std::begin(clampSRepeatT), std::end(clampSRepeatT), 0, -0.25f, 255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUv(binder, c.scale, c.offset);
        // Lives for one iteration, so each case starts without the previous sampler on the unit.
        OglProgram::TextureBinding binding(binder, "image", texture, c.begin, c.end);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        const auto p = target.pixel(1, 1);
        // The texture is grey, so the red channel speaks for all three.
        EXPECT_NEAR(p[0], c.grey, 3) << Qvx::OglTest::str(p);
    }
    glDeleteTextures(1, &texture);
}

TEST_F(SamplerDrawTest, SamplersAreSharedAndBorderSamplersServeOneBindingAtATime)
{
    const GLuint texture = Qvx::OglTest::makeTexture(1, 1, { 0, 255, 0, 255 });
    ColorTarget target(8, 8);
    OglSamplerCache& samplers = cache_->samplers();
    OglProgram::Binder binder(*program());
    const OglSamplerParam linear[] = { entry(GL_TEXTURE_MIN_FILTER, GL_LINEAR) };
    {
        // Explicit units let two bindings of the same uniform live side by side. Nothing is drawn
        // here; the point is to have two users of one sampler at once.
        OglProgram::TextureBinding a(binder, "image", 5, texture, std::begin(linear), std::end(linear));
        OglProgram::TextureBinding b(binder, "image", 6, texture, std::begin(linear), std::end(linear));
        EXPECT_EQ(a.sampler(), b.sampler());
        EXPECT_EQ(a.sampler()->useCount(), 2u);
    }
    // The object stays in the cache after its last user has gone.
    EXPECT_EQ(samplers.size(), 1u);

    // Clamps both axes to the border, so that a coordinate outside the texture shows the given
    // colour.
    auto borderList = [](float r, float g, float b, float a = 1.0f) {
        return std::array<OglSamplerParam, 3> { entry(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER),
            entry(GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER), floats(GL_TEXTURE_BORDER_COLOR, r, g, b, a) };
    };
    const auto red = borderList(1, 0, 0), blue = borderList(0, 0, 1);
    const OglSampler* first = nullptr;
    {
        // The settings are identical, yet two objects are needed: a border colour may be rewritten
        // for the next user, so an object in use cannot be shared.
        OglProgram::TextureBinding a(binder, "image", 5, texture, red.data(), red.data() + 3);
        OglProgram::TextureBinding b(binder, "image", 6, texture, red.data(), red.data() + 3);
        EXPECT_NE(a.sampler(), b.sampler());
        first = a.sampler();
    }
    // One linear sampler from the first block plus two border samplers.
    EXPECT_EQ(samplers.size(), 3u);

    // An idle red border sampler serves a blue request, and takes the blue colour.
    setUv(binder, 0.0f, 2.0f);
    {
        // At uv 2.0 the whole quad lies outside the texture, so the pixel is the border colour. A
        // reused object that kept its old colour would draw red.
        OglProgram::TextureBinding c(binder, "image", texture, blue.data(), blue.data() + 3);
        EXPECT_EQ(samplers.size(), 3u);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(target.pixel(4, 4), (std::array<int, 4> { 0, 0, 255, 255 }));
    }
    // Inside the texture the texel shows; a zero border never needs an exclusive object.
    setUv(binder, 0.0f, 0.5f);
    {
        // Offset 0.5 is the centre of the single green texel, so the red border must not show.
        OglProgram::TextureBinding c(binder, "image", texture, red.data(), red.data() + 3);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(target.pixel(4, 4), (std::array<int, 4> { 0, 255, 0, 255 }));
    }
    // Alpha must be passed as 0, since the default of 1 would make the border visible and the
    // samplers exclusive.
    const auto transparent = borderList(0, 0, 0, 0);
    {
        OglProgram::TextureBinding a(binder, "image", 5, texture, transparent.data(), transparent.data() + 3);
        OglProgram::TextureBinding b(binder, "image", 6, texture, transparent.data(), transparent.data() + 3);
        EXPECT_EQ(a.sampler(), b.sampler());
    }
    EXPECT_NE(first, nullptr);
    glDeleteTextures(1, &texture);
}

TEST_F(SamplerDrawTest, SamplerObjectsCarryOnlyTheirParameters)
{
    // The magnification filter, S wrap and minimum LOD are left out, so that the queries below
    // also show the values filled in for them.
    const OglSamplerParam list[]
        = { entry(GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST), entry(GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT),
              floats(GL_TEXTURE_MAX_LOD, 3.0f), entry(GL_TEXTURE_MAX_ANISOTROPY_EXT, 4) };
    OglSampler& sampler = cache_->samplers().acquire(OglSamplerParams::fromList(std::begin(list), std::end(list)));
    GLint value = 0;
    GLfloat f = 0;
    glGetSamplerParameteriv(sampler.id(), GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(GLenum(value), GLenum(GL_LINEAR_MIPMAP_NEAREST));
    glGetSamplerParameteriv(sampler.id(), GL_TEXTURE_MAG_FILTER, &value);
    // Derived from GL_LINEAR_MIPMAP_NEAREST: the part before MIPMAP is kept.
    EXPECT_EQ(GLenum(value), GLenum(GL_LINEAR));
    glGetSamplerParameteriv(sampler.id(), GL_TEXTURE_WRAP_S, &value);
    // T follows S, but S does not follow T, so it keeps the default.
    EXPECT_EQ(GLenum(value), GLenum(GL_REPEAT));
    glGetSamplerParameteriv(sampler.id(), GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(GLenum(value), GLenum(GL_MIRRORED_REPEAT));
    glGetSamplerParameterfv(sampler.id(), GL_TEXTURE_MAX_LOD, &f);
    EXPECT_EQ(f, 3.0f);
    glGetSamplerParameterfv(sampler.id(), GL_TEXTURE_MIN_LOD, &f);
    EXPECT_EQ(f, -1000.0f);
    glGetSamplerParameterfv(sampler.id(), GL_TEXTURE_MAX_ANISOTROPY_EXT, &f);
    EXPECT_EQ(f, glCapabilities().textureFilterAnisotropic ? 4.0f : 1.0f);
    // Comparing addresses shows that a second request with equal settings gets the same object,
    // although the first was not given back here.
    EXPECT_EQ(&cache_->samplers().acquire(OglSamplerParams::fromList(std::begin(list), std::end(list))), &sampler);
}
