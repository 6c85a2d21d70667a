/*
 * Checks the tables a linked program offers for samplers, uniforms and attributes, and the scoped
 * bindings that feed a draw. A test asks the cache for a program built from two shader sources,
 * opens a Binder on it, sets uniforms and textures through that Binder, then draws a quad and
 * reads pixels back from a ColorTarget. Textures are created before they are bound, because
 * creation disturbs the active unit. The cache hands out raw program pointers, so they are used
 * only while the fixture's cache lives. The type and stage mappings at the end need no fixture.
 */
#include "GlFixture.h"

#include <algorithm>
#include <cstring>

using namespace Qvx::OglUtils;
using Qvx::OglTest::ColorTarget;

namespace {

class ProgramTest : public Qvx::OglTest::GlTest
{
protected:
    // Textures and cache go before the base teardown. As a member, the cache would otherwise be
    // destroyed only with the fixture object, after GlTest::TearDown() has already run.
    void TearDown() override
    {
        for (GLuint t : textures_)
            glDeleteTextures(1, &t);
        cache_.reset();
        GlTest::TearDown();
    }
    // Makes an opaque 1 x 1 texture, so any texture coordinate inside it reads the same colour.
    // The name is recorded for deletion in TearDown(); callers must not delete it.
    GLuint solid(uint8_t r, uint8_t g, uint8_t b)
    {
        textures_.push_back(Qvx::OglTest::makeTexture(1, 1, { r, g, b, 255 }));
        return textures_.back();
    }
    std::unique_ptr<OglProgramCache> cache_ = std::make_unique<OglProgramCache>();
    std::vector<GLuint> textures_;
};

// Samplers declared b, a, c, used in that order so the compiler keeps all three.
const char* kThreeSamplers = R"(#version 330 core
uniform sampler2D b;
uniform sampler2D a;
uniform sampler2D c;
uniform int pick;
in vec2 uv;
out vec4 color;
void main()
{
    if (pick == 0) color = texture(a, uv);
    else if (pick == 1) color = texture(b, uv);
    else color = texture(c, uv);
}
)";

} // namespace

TEST_F(ProgramTest, TablesAreSortedAndUnitsFollowGlOrder)
{
    OglProgram* program = cache_->program(Qvx::OglTest::kQuadVertex, kThreeSamplers);
    ASSERT_TRUE(program->isLinked());
    // Fatal on purpose: the rest of the test relies on exactly three samplers and three units.
    ASSERT_EQ(program->samplers().size(), 3u);
    std::vector<std::string> names;
    for (const auto& s : program->samplers())
        names.push_back(s.name);
    // The shader declares b, a, c, so this order can only come from sorting by name.
    EXPECT_EQ(names, (std::vector<std::string> { "a", "b", "c" }));

    // Units are given in the order GL reports the uniforms; whatever it is, each sampler draws its own texture.
    std::vector<GLint> units;
    for (const auto& s : program->samplers())
        units.push_back(s.unit);
    // Which sampler got which unit is up to the driver's uniform order, so only the set of units
    // is compared.
    std::sort(units.begin(), units.end());
    EXPECT_EQ(units, (std::vector<GLint> { 0, 1, 2 }));

    ColorTarget target(4, 4);
    OglProgram::Binder binder(*program);
    // Made first: creating a texture binds it on the active unit.
    const GLuint red = solid(255, 0, 0), green = solid(0, 255, 0), blue = solid(0, 0, 255);
    OglProgram::TextureBinding ta(binder, "a", red);
    OglProgram::TextureBinding tb(binder, "b", green);
    OglProgram::TextureBinding tc(binder, "c", blue);
    // Indexed by pick, following the shader's branches: 0 reads a (red), 1 reads b (green), 2
    // reads c (blue). A sampler paired with the wrong unit shows up as a wrong colour.
    const std::array<int, 4> expected[] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 } };
    for (int pick = 0; pick < 3; ++pick) {
        setInt(binder.uniform("pick"), pick);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(target.pixel(1, 1), expected[pick]) << "pick " << pick;
    }
}

TEST_F(ProgramTest, UniformLookupIsExact)
{
    // Both uniforms contribute to the output, which keeps them active; an unused one could be
    // dropped by the linker and have no location.
    OglProgram* program = cache_->program(Qvx::OglTest::kQuadVertex, R"(#version 330 core
uniform vec4 tex_src;
uniform sampler2DRect rect;
in vec2 uv;
out vec4 color;
void main() { color = tex_src + texture(rect, uv); }
)");
    ASSERT_TRUE(program->isLinked());
    OglProgram::Binder binder(*program);
    EXPECT_NE(binder.uniform("tex_src").location, -1);
    // The second argument is the name's length. "tex" is a prefix of tex_src, and "tex_src_" is
    // one character longer, so a lookup that compares only the shared characters would wrongly
    // find tex_src in either case.
    EXPECT_EQ(binder.uniform("tex", 3).location, -1);
    EXPECT_EQ(binder.uniform("tex_src_", 8).location, -1);
    EXPECT_EQ(binder.uniform("missing").location, -1);
    // Rectangle samplers live with the plain uniforms and are not bindable by name.
    EXPECT_NE(binder.uniform("rect").location, -1);
    EXPECT_EQ(binder.findSampler("rect"), nullptr);
    // uvScale is not in the fragment source above; it comes from the quad's vertex shader, so the
    // table covers both stages.
    EXPECT_EQ(program->findUniform("uvScale")->type, GLenum(GL_FLOAT_VEC2));
}

TEST_F(ProgramTest, SettersReachTheShader)
{
    // One shader takes every setter's value, and `which` selects the group to show. Vectors from
    // three components up, and the integer pairs, are read at their last component, so a setter
    // that passes too few components is noticed. Integers are divided by 255 and come back as the
    // same number in the pixel.
    OglProgram* program = cache_->program(Qvx::OglTest::kQuadVertex, R"(#version 330 core
uniform float f;
uniform int i;
uniform uint u;
uniform vec2 v2;
uniform vec3 v3;
uniform vec4 v4;
uniform ivec2 i2;
uniform ivec3 i3;
uniform ivec4 i4;
uniform uvec2 u2;
uniform uvec3 u3;
uniform uvec4 u4;
uniform mat3 m3;
uniform mat4 m4;
uniform int which;
out vec4 color;
void main()
{
    vec4 c = vec4(0.0);
    if (which == 0) c = vec4(f, float(i) / 255.0, float(u) / 255.0, 1.0);
    if (which == 1) c = vec4(v2, v3.z, v4.w);
    if (which == 2) c = vec4(vec3(i2.y, i3.z, i4.w) / 255.0, 1.0);
    if (which == 3) c = vec4(vec3(u2.y, u3.z, u4.w) / 255.0, 1.0);
    if (which == 4) c = vec4((m3 * vec3(0.0, 1.0, 0.0)), 1.0);
    if (which == 5) c = m4 * vec4(0.0, 0.0, 0.0, 1.0);
    color = c;
}
)");
    ASSERT_TRUE(program->isLinked());
    ColorTarget target(2, 2);
    OglProgram::Binder binder(*program);
    setFloat(binder.uniform("f"), 1.0f);
    setInt(binder.uniform("i"), 128);
    setUInt(binder.uniform("u"), 64);
    // v3.z = 0.5 becomes 127.5 in an 8-bit channel and may round either way, which is why the
    // comparison below allows a difference of 1.
    const float v2[] = { 0.0f, 1.0f }, v3[] = { 0.f, 0.f, 0.5f }, v4[] = { 0.f, 0.f, 0.f, 1.0f };
    setVec2(binder.uniform("v2"), v2);
    setVec3(binder.uniform("v3"), v3);
    setVec4(binder.uniform("v4"), v4);
    const GLint i2[] = { 0, 10 }, i3[] = { 0, 0, 20 }, i4[] = { 0, 0, 0, 30 };
    setIVec2(binder.uniform("i2"), i2);
    setIVec3(binder.uniform("i3"), i3);
    setIVec4(binder.uniform("i4"), i4);
    const GLuint u2[] = { 0, 40 }, u3[] = { 0, 0, 50 }, u4[] = { 0, 0, 0, 60 };
    setUVec2(binder.uniform("u2"), u2);
    setUVec3(binder.uniform("u3"), u3);
    setUVec4(binder.uniform("u4"), u4);
    // Column-major: the second column of m3 and the fourth of m4 are what the shader reads.
    const float m3[] = { 0, 0, 0, 1, 0.5f, 0, 0, 0, 0 };
    // Elements 12 to 15 form the fourth column (0, 1, 0, 1), which is opaque green. Transposed,
    // the result would be opaque black.
    const float m4[] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1 };
    setMat3(binder.uniform("m3"), m3);
    setMat4(binder.uniform("m4"), m4);
    const std::array<int, 4> expected[] = {
        { 255, 128, 64, 255 },
        { 0, 255, 128, 255 },
        { 10, 20, 30, 255 },
        { 40, 50, 60, 255 },
        { 255, 128, 0, 255 },
        { 0, 255, 0, 255 },
    };
    for (int which = 0; which < 6; ++which) {
        setInt(binder.uniform("which"), which);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_TRUE(Qvx::OglTest::near(target.pixel(0, 0), expected[which], 1))
            << which << ": " << Qvx::OglTest::str(target.pixel(0, 0));
    }
}

// A binding whose sampler does not exist must be inert for its whole life. If it fell back to unit
// 0, blue would replace the red texture there, and its destructor would then leave the unit empty.
TEST_F(ProgramTest, BindingToAMissingSamplerLeavesUnitZeroAlone)
{
    OglProgram* program = cache_->program(Qvx::OglTest::kQuadVertex, R"(#version 330 core
uniform sampler2D only;
in vec2 uv;
out vec4 color;
void main() { color = texture(only, uv); }
)");
    ColorTarget target(2, 2);
    const GLuint red = solid(255, 0, 0), blue = solid(0, 0, 255);
    OglProgram::Binder binder(*program);
    OglProgram::TextureBinding own(binder, "only", red);
    {
        OglProgram::TextureBinding stray(binder, "optimisedAway", blue);
        EXPECT_FALSE(stray.isActive());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(target.pixel(0, 0), (std::array<int, 4> { 255, 0, 0, 255 }));
    }
    // Its end unbinds nothing either.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(target.pixel(1, 1), (std::array<int, 4> { 255, 0, 0, 255 }));
}

TEST_F(ProgramTest, BindingsUnbindOnScopeExitAndMovesTransferTheUnbinding)
{
    OglProgram* program = cache_->program(Qvx::OglTest::kQuadVertex, kThreeSamplers);
    const GLuint red = solid(255, 0, 0);
    // Returns the 2D texture and the sampler object bound on a unit. Both queries look at the
    // active unit, so the lambda switches to it and then leaves unit 0 active, whatever was active
    // before.
    auto boundOn = [](GLuint unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint texture = 0, sampler = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        glActiveTexture(GL_TEXTURE0);
        return std::make_pair(texture, sampler);
    };
    OglProgram::Binder binder(*program);
    // Taken from the table because the unit of "c" depends on the order in which GL reports the
    // uniforms.
    const GLuint unit = GLuint(program->findSampler("c")->unit);
    {
        OglProgram::TextureBinding first(binder, "c", red);
        // Both handles end in the same scope. The moved-from one must hold no texture and no
        // sampler, so that just one of them does the unbinding.
        OglProgram::TextureBinding moved(std::move(first));
        EXPECT_EQ(first.texture(), 0u);
        EXPECT_EQ(first.sampler(), nullptr);
        EXPECT_EQ(boundOn(unit).first, GLint(red));
        EXPECT_NE(boundOn(unit).second, 0);
    }
    EXPECT_EQ(boundOn(unit), std::make_pair(0, 0));

    // Texture 0 still gets a sampler, which its end unbinds.
    {
        OglProgram::TextureBinding none(binder, "c", 0);
        EXPECT_NE(boundOn(unit).second, 0);
    }
    EXPECT_EQ(boundOn(unit).second, 0);

    // An explicit unit is written into the uniform.
    {
        // Unit 5 lies outside the units 0 to 2 given at link time, so the value read back can only
        // come from this binding. The null range asks for default sampler parameters.
        OglProgram::TextureBinding explicitUnit(binder, "a", 5, red, nullptr, nullptr);
        GLint value = -1;
        glGetUniformiv(program->id(), program->findSampler("a")->location, &value);
        EXPECT_EQ(value, 5);
        EXPECT_EQ(boundOn(5).first, GLint(red));
    }
    EXPECT_EQ(boundOn(5), std::make_pair(0, 0));
}

TEST_F(ProgramTest, AttributeLocationsOnlyForListedActiveAttributes)
{
    // in_normal is declared but never read, so the linker does not report it as active. The third
    // argument lists the attribute names to look up and their semantics.
    OglProgram* program = cache_->program(R"(#version 330 core
in vec3 in_position;
in vec2 in_uv0;
in vec3 in_normal;
out vec2 uv;
void main() { uv = in_uv0; gl_Position = vec4(in_position, 1.0); }
)",
        "#version 330 core\nin vec2 uv;\nout vec4 c;\nvoid main() { c = vec4(uv, 0, 1); }\n",
        defaultVertexAttributes());
    ASSERT_TRUE(program->isLinked());
    const auto& locations = program->attributeLocations();
    // Locations are indexed by semantic. Semantic 0 stands for no attribute, so its slot stays at
    // -1.
    EXPECT_EQ(locations[0], -1);
    EXPECT_NE(locations[Position], -1);
    EXPECT_NE(locations[Uv0], -1);
    EXPECT_EQ(locations[Normal], -1); // declared but unused
    for (int s = Tangent; s <= Uv7; ++s) {
        if (s != Uv0) {
            EXPECT_EQ(locations[size_t(s)], -1) << s;
        }
    }

    const struct
    {
        // Semantics 0 and 14 lie just outside the range from Position to Uv7 and answer zero
        // components.
        int semantic, components;
    } components[] = { { 0, 0 }, { Position, 3 }, { Bitangent, 3 }, { Color0, 4 }, { Uv0, 2 }, { Uv7, 2 }, { 14, 0 } };
    for (const auto& c : components)
        EXPECT_EQ(vertexAttributeComponents(c.semantic), c.components) << c.semantic;
    EXPECT_STREQ(defaultVertexAttributes()[12].name, "in_uv7");
    // The entry after "in_uv7" has semantic 0, which marks the end of the list.
    EXPECT_EQ(defaultVertexAttributes()[13].semantic, 0);
}

TEST_F(ProgramTest, FailedLinkLeavesEmptyTablesAndLogsWithoutRecord)
{
    // The capture has to exist before the program is requested, or the link warning would be
    // missed.
    Qvx::OglTest::GlLogCapture log;
    debug_->clear();
    // missing() is declared but has no body. That compiles, and the error appears only at link
    // time, which is the path under test.
    OglProgram* program = cache_->program(Qvx::OglTest::kQuadVertex, R"(#version 330 core
out vec4 color;
vec4 missing();
void main() { color = missing(); }
)");
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->isLinked());
    EXPECT_TRUE(program->uniforms().empty());
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().first, int(Qvx::Logger::Warning));
    OglProgram::Binder binder(*program);
    // uvScale does exist in the vertex source, so -1 here shows that a failed link leaves nothing
    // to find. A Binder on such a program must still be usable.
    EXPECT_EQ(binder.uniform("uvScale").location, -1);
    debug_->clear();
}

TEST(ProgramTypes, SamplerTargetsAndStageTypes)
{
    // Cube and buffer samplers have targets of their own. The array and 3D types expect
    // GL_TEXTURE_2D, the answer for types without a special case.
    const struct
    {
        GLenum type, target;
    } targets[] = { { GL_SAMPLER_CUBE, GL_TEXTURE_CUBE_MAP }, { GL_SAMPLER_BUFFER, GL_TEXTURE_BUFFER },
        { GL_INT_SAMPLER_BUFFER, GL_TEXTURE_BUFFER }, { GL_UNSIGNED_INT_SAMPLER_BUFFER, GL_TEXTURE_BUFFER },
        { GL_SAMPLER_2D_ARRAY, GL_TEXTURE_2D }, { GL_SAMPLER_3D, GL_TEXTURE_2D } };
    for (const auto& t : targets)
        EXPECT_EQ(samplerTarget(t.type), t.target) << t.type;
    EXPECT_EQ(shaderStageType(0), GLenum(GL_VERTEX_SHADER));
    EXPECT_EQ(shaderStageType(3), GLenum(GL_GEOMETRY_SHADER));
    EXPECT_EQ(shaderStageType(4), GLenum(GL_FRAGMENT_SHADER));
    // An index past the known stages gives 0, which is no GL shader type.
    EXPECT_EQ(shaderStageType(5), 0u);
}
