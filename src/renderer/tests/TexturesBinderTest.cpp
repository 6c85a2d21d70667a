// The textures binder on the software renderer: classic units in call order from 0 after a clear, the default
// texture for name 0, the unit limit, no allocation for 32 bindings; and, through a table of our own in place of
// the driver's GL_ARB_bindless_texture (llvmpipe has none), one resident handle per texture and sampler, no unit
// taken, and sRGB textures bound classically on AMD.

#include "renderer/src/TexturesBinder.h"

#include "../../../bench/common/AllocationCounter.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "shaders/src/TextureCache.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/SystemInfo.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Qvx {
namespace K7Renderer {
namespace {

// Nothing is drawn with this program, so a constant position is enough; it only has to link and
// offer sampler uniforms to set and read back.
const char kVertex[] = "#version 330\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
// All four samplers add to the output so that the linker keeps them active. One that did not could
// be optimised away, its location would be -1, and uniformValue would read nothing for it.
const char kFragment[] = R"(#version 330
uniform sampler2D s0, s1, s2, s3;
out vec4 ocolor0;
void main() { ocolor0 = texture(s0, vec2(0.5)) + texture(s1, vec2(0.5)) + texture(s2, vec2(0.5)) + texture(s3, vec2(0.5)); }
)";

struct FakeBindless
{
    // Keyed by texture and sampler, so asking again for the same pair leaves the size alone: it
    // counts distinct pairs, not calls.
    static std::map<std::pair<GLuint, GLuint>, GLuint64> made;
    static std::set<GLuint64> resident;
    // Keeps each upload in call order, repeats included, so tests can index it by the order of
    // their binds.
    static std::vector<std::pair<GLint, GLuint64>> uniforms;

    static GLuint64 handle(GLuint texture, GLuint sampler)
    {
        // The texture name fills the high half, the sampler name the low half, and the top bit
        // keeps the value from being zero. Texture 5 with sampler 2 gives 0x8000000500000002, so
        // different pairs get different handles as long as texture names stay below 2^31.
        const GLuint64 h = (GLuint64(texture) << 32) | sampler | (GLuint64(1) << 63);
        made[{ texture, sampler }] = h;
        return h;
    }
    static GLboolean isResident(GLuint64 h) { return resident.count(h) ? GL_TRUE : GL_FALSE; }
    static void makeResident(GLuint64 h) { resident.insert(h); }
    static void uniform(GLuint, GLint location, GLuint64 h) { uniforms.emplace_back(location, h); }

    // Empties the shared records before filling the table, so counts from an earlier test do not
    // leak in. Call it once, before the first bind; a second call would wipe what the test has
    // recorded.
    static BindlessTextureSupport table(int32_t vendorKind)
    {
        made.clear();
        resident.clear();
        uniforms.clear();
        BindlessTextureSupport support;
        support.getTextureSamplerHandle = handle;
        support.isTextureHandleResident = isResident;
        support.makeTextureHandleResident = makeResident;
        support.programUniformHandle = uniform;
        support.vendorKind = vendorKind;
        return support;
    }
};
std::map<std::pair<GLuint, GLuint>, GLuint64> FakeBindless::made;
std::set<GLuint64> FakeBindless::resident;
std::vector<std::pair<GLint, GLuint64>> FakeBindless::uniforms;

class TexturesBinderTest : public ::testing::Test
{
protected:
    // The order matters: a current context first, then the GL entry points, and only then the
    // context data, program and textures that use them.
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
        program = context->programCache.program(kVertex, kFragment);
        ASSERT_TRUE(program->isLinked());
        // Tests rely on this order: textures[0] is the linear RGBA8 one, textures[1] the sRGB one.
        for (GLenum format : { GL_RGBA8, GL_SRGB8_ALPHA8 }) {
            OglUtils::OglTexture t { OglUtils::createTexture(GL_TEXTURE_2D), { 2, 2, 2, format } };
            t.setTextureData();
            textures.push_back(t);
        }
    }
    void TearDown() override
    {
        // The shared default textures belong to this test's context.
        OGLHelpers::releaseTextureCache();
        for (const OglUtils::OglTexture& t : textures)
            glDeleteTextures(1, &t.id);
        context.reset();
    }

    // Asks GL for the value the program holds, not the binder. For a name without a location the
    // query fails and leaves -1, which is no valid unit.
    GLint uniformValue(const char* name) const
    {
        GLint value = -1;
        glGetUniformiv(program->id(), glGetUniformLocation(program->id(), name), &value);
        return value;
    }
    // Texture and sampler binding queries answer for the active unit, so the unit is selected
    // first. Unit 0 is active again afterwards, whichever was before.
    static GLint boundOn(GLuint unit, GLenum binding)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint value = 0;
        glGetIntegerv(binding, &value);
        glActiveTexture(GL_TEXTURE0);
        return value;
    }

    // Declared first and so destroyed last: the members below it go while the GL context still
    // exists.
    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    const OglUtils::OglProgram* program = nullptr;
    std::vector<OglUtils::OglTexture> textures;
};

TEST_F(TexturesBinderTest, ClassicUnitsCountFromZeroAfterEachClear)
{
    OglUtils::OglProgram::Binder binder(*program);
    TexturesBinder binder2(nullptr);
    binder2.bind(binder, "s0", textures[0].id);
    binder2.bind(binder, "s1", textures[1]);
    binder2.bind(binder, "s2", textures[0], TexturesBinder::Bindless); // no bindless here: classic
    ASSERT_EQ(binder2.unitCount(), 3u);
    EXPECT_EQ(uniformValue("s0"), 0);
    EXPECT_EQ(uniformValue("s1"), 1);
    EXPECT_EQ(uniformValue("s2"), 2);
    EXPECT_EQ(boundOn(1, GL_TEXTURE_BINDING_2D), GLint(textures[1].id));
    binder2.clear();
    EXPECT_EQ(binder2.unitCount(), 0u);
    EXPECT_EQ(boundOn(1, GL_TEXTURE_BINDING_2D), 0) << "released";
    // The count restarts, so s3 gets unit 0; the missing uniform then takes unit 1, which gives
    // the count of 2 and the texture found on unit 1.
    binder2.bind(binder, "s3", textures[1].id);
    EXPECT_EQ(uniformValue("s3"), 0);
    binder2.bind(binder, "noSuchSampler", textures[0].id);
    EXPECT_EQ(binder2.unitCount(), 2u) << "a missing uniform still takes the next unit";
    EXPECT_EQ(boundOn(1, GL_TEXTURE_BINDING_2D), GLint(textures[0].id));
}

TEST_F(TexturesBinderTest, NameZeroBindsTheTransparentDefaultWithTheDefaultSampler)
{
    OglUtils::OglProgram::Binder binder(*program);
    TexturesBinder binder2(nullptr);
    const OglUtils::OglSamplerParam linear[] = { { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} } };
    binder2.bind(binder, "s0", 0u, std::begin(linear), std::end(linear));
    const OGLHelpers::SharedTexture fallback = OGLHelpers::defaultTexture(3);
    ASSERT_TRUE(fallback);
    ASSERT_EQ(binder2.unitCount(), 1u);
    EXPECT_EQ(boundOn(0, GL_TEXTURE_BINDING_2D), GLint(fallback->id()));
    // Comparing names works because the cache hands out the same sampler object for equal
    // parameters, here the empty set. Had the linear list been used, another sampler would be
    // bound.
    const GLuint defaultSampler = program->samplerCache()->acquire(OglUtils::OglSamplerParams()).id();
    EXPECT_EQ(boundOn(0, GL_SAMPLER_BINDING), GLint(defaultSampler)) << "the parameter list is dropped";
}

TEST_F(TexturesBinderTest, NothingPastTheLastUnitAndNoAllocationForThirtyTwo)
{
    const int units = OglUtils::maxTextureImageUnits();
    // OpenGL 3.3 guarantees at least 16 units per fragment shader.
    ASSERT_GE(units, 16);
    OglUtils::OglProgram::Binder binder(*program);
    TexturesBinder binder2(nullptr);
    binder2.bind(binder, "s0", textures[0].id); // the sampler object exists from here on
    binder2.clear();
    const long long before = Bench::allocationCount();
    // Only the first 32 bindings are measured. With 16 units the counted loop fills the binder and
    // the next loop does nothing; with 48 it counts 32 and the next loop adds 16 unmeasured.
    const int inline_ = std::min(units, 32);
    for (int i = 0; i < inline_; ++i)
        binder2.bind(binder, "s0", textures[size_t(i % 2)].id);
    EXPECT_EQ(Bench::allocationCount(), before) << "32 bindings live inside the binder";
    for (int i = inline_; i < units; ++i)
        binder2.bind(binder, "s0", textures[0].id);
    ASSERT_EQ(binder2.unitCount(), size_t(units));
    // Without a support table the Bindless request needs a unit too, so both calls meet the limit.
    binder2.bind(binder, "s1", textures[1].id);
    binder2.bind(binder, "s1", textures[1], TexturesBinder::Bindless);
    EXPECT_EQ(binder2.unitCount(), size_t(units)) << "a full binder ignores further binds";
}

TEST_F(TexturesBinderTest, BindlessMakesOneResidentHandlePerTextureAndSampler)
{
    // Must outlive the binder, which is given its address; being declared earlier, it is destroyed
    // later.
    const BindlessTextureSupport support = FakeBindless::table(SystemInfo::Unknown);
    OglUtils::OglProgram::Binder binder(*program);
    TexturesBinder binder2(&support);
    const OglUtils::OglSamplerParam linear[] = { { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} } };
    binder2.bind(binder, "s0", textures[0], TexturesBinder::Bindless);
    binder2.bind(binder, "s1", textures[0], TexturesBinder::Bindless);
    binder2.bind(binder, "s2", textures[0], TexturesBinder::Bindless, std::begin(linear), std::end(linear));
    binder2.bind(binder, "s3", textures[1], TexturesBinder::Bindless); // sRGB, not on AMD: bindless
    binder2.bind(binder, "noSuchSampler", textures[1], TexturesBinder::Bindless);
    EXPECT_EQ(binder2.unitCount(), 0u) << "no unit taken";
    // Five binds, three pairs: s0 and s1 share one, the linear sampler makes a second for s2, and
    // textures[1] a third, which the missing uniform's bind repeats.
    EXPECT_EQ(FakeBindless::made.size(), 3u);
    EXPECT_EQ(FakeBindless::resident.size(), 3u);
    EXPECT_EQ(binder2.residentHandleCount(), 3u);
    ASSERT_EQ(FakeBindless::uniforms.size(), 4u) << "nothing for a missing uniform";
    EXPECT_EQ(FakeBindless::uniforms[0].second, FakeBindless::uniforms[1].second);
    EXPECT_NE(FakeBindless::uniforms[0].second, FakeBindless::uniforms[2].second);
    binder2.clear();
    EXPECT_EQ(binder2.residentHandleCount(), 3u) << "handles outlive a clear";

    // The earlier four uploads become five, and no unit is used although no mode was passed.
    binder2.bind(binder, "s0", 0u); // the default texture goes bindless even in classic mode
    EXPECT_EQ(binder2.unitCount(), 0u);
    EXPECT_EQ(FakeBindless::uniforms.size(), 5u);
    binder2.bind(binder, "s1", textures[1]); // classic mode
    EXPECT_EQ(binder2.unitCount(), 1u);
}

TEST_F(TexturesBinderTest, AnSrgbTextureIsBoundClassicallyOnAmd)
{
    const BindlessTextureSupport support = FakeBindless::table(SystemInfo::Amd);
    OglUtils::OglProgram::Binder binder(*program);
    TexturesBinder binder2(&support);
    binder2.bind(binder, "s0", textures[1], TexturesBinder::Bindless);
    EXPECT_EQ(binder2.unitCount(), 1u);
    // The classic route is chosen before a handle is requested, so none is made for the sRGB
    // texture.
    EXPECT_TRUE(FakeBindless::made.empty());
    binder2.bind(binder, "s1", textures[0], TexturesBinder::Bindless);
    EXPECT_EQ(binder2.unitCount(), 1u) << "a linear texture still goes bindless";
    EXPECT_EQ(FakeBindless::made.size(), 1u);
}

} // namespace
} // namespace K7Renderer
} // namespace Qvx
