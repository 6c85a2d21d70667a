// Channel textures of the generic material: the parse of automatic texture names over its edge cases, the
// parameter records and name indexes, the choice between the material's own group and the texture set's, and,
// on the software renderer, the channel step drawing a quad through a SamplerSparse uniform and a plain sampler,
// with "size", "is_set" and "lod_mask_select" read back from the program.

#include "FakeTextureSource.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "renderer/src/GenericMaterialImpl.h"
#include "renderer/src/TexturesBinder.h"
#include "shaders/src/TextureCache.h"
#include "svt/tests/pool/PlainTexturePool.h"
#include "testsupport/src/GlTestContext.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx {
namespace {

using Impl = GenericMaterial::Impl_;
using Key = TexturesGroup::Key;
using AK = TexturesGroup::AdditionalKeys;
using DocKey = TexturesGroup::DocumentChannelKey;
using MatKey = TexturesGroup::MaterialChannelKey;

TEST(ChannelTexturesParseTest, AutoNamesGiveKindKeyAndForm)
{
    struct Case
    {
        const char* autoName;
        const char* uniformName;
        // What the parameter receives: 56 the texture, 57 its size, 58 whether it is set, 59 the
        // LOD mask selection, 60 nothing automatic.
        int32_t autoIndex;
        // Empty when the name matches no known texture. A known name with an unknown suffix keeps
        // its key although autoIndex is 60.
        std::optional<Key> key;
        // 2 when the uniform's member after the dot decides the kind, 1 when the automatic name
        // alone does, 0 when nothing matched.
        int32_t form;
    };
    // Rows that are easy to break: a uniform name with two dots matches no member, even if it ends
    // in "tex". "channel_specularlevel" must not be taken for "channel_specular", nor
    // "texture_normal_ws" for "texture_normal". The part before the dot of an automatic name
    // becomes the key's qualifier, and an empty part counts as none. Matching is case-sensitive.
    const Case cases[] = {
        { "channel_basecolor", "basecolor_tex", 56, DocKey { "", 0x1 }, 1 },
        { "channel_basecolor", "basecolor.tex", 56, DocKey { "", 0x1 }, 2 },
        { "channel_basecolor", "basecolor.size", 57, DocKey { "", 0x1 }, 2 },
        { "channel_basecolor", "basecolor.is_set", 58, DocKey { "", 0x1 }, 2 },
        { "channel_basecolor", "basecolor.lod_mask_select", 59, DocKey { "", 0x1 }, 2 },
        { "channel_basecolor", "basecolor.other", 60, DocKey { "", 0x1 }, 0 },
        { "channel_basecolor", "a.b.tex", 60, DocKey { "", 0x1 }, 0 },
        { "channel_basecolor_size", "s", 57, DocKey { "", 0x1 }, 1 },
        { "channel_basecolor_size", "asVec2", 57, DocKey { "", 0x1 }, 1 },
        { "channel_basecolor_is_set", "s", 58, DocKey { "", 0x1 }, 1 },
        { "channel_basecolor_foo", "s", 60, DocKey { "", 0x1 }, 0 },
        { "channel_specular_size", "s", 57, DocKey { "", 0x4 }, 1 },
        { "channel_specularlevel", "s", 56, DocKey { "", 0x2000000 }, 1 },
        { "texture_normal_ws", "s", 56, Key(AK::WorldSpaceNormal), 1 },
        { "texture_normal_size", "s", 57, Key(AK::Normal), 1 },
        { "texture_normal_ws_is_set", "s", 58, Key(AK::WorldSpaceNormal), 1 },
        { "Channel_basecolor", "s", 60, std::nullopt, 0 },
        { "channel_BaseColor", "s", 60, std::nullopt, 0 },
        { "layer2.channel_roughness", "s", 56, DocKey { "layer2", 0x80 }, 1 },
        { ".channel_roughness", "s", 56, DocKey { "", 0x80 }, 1 },
        { "layer2.", "s", 60, std::nullopt, 0 },
        { "", "s", 60, std::nullopt, 0 },
        { "aaa", "s", 60, std::nullopt, 0 },
        { "texture_environment", "s", 56, Key(QString("Environment")), 1 },
        { "channel_ao", "s", 56, DocKey { "", 0x800000 }, 1 },
        { "channel_ambientocclusion", "s", 56, DocKey { "", 0x800000 }, 1 },
        { "channel_user3", "s", 56, DocKey { "", 0x20000 }, 1 },
        { "texture_ao", "s", 56, Key(AK::AmbientOcclusion), 1 },
        { "texture_blue_noise", "s", 56, Key(AK::BlueNoise), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.autoName) + " on " + c.uniformName);
        const TextureAutoName parsed = parseTextureAutoName(c.autoName, c.uniformName);
        EXPECT_EQ(parsed.autoIndex, c.autoIndex);
        EXPECT_EQ(parsed.key, c.key);
        EXPECT_EQ(parsed.form, c.form);
    }
}

TEST(ChannelTexturesParseTest, TableIsSortedWithUniqueNames)
{
    const auto& table = textureAutoNames();
    // 13 fixed rows, 28 channels, of which "channel_ambientocclusion" is the only one with a fixed twin key.
    EXPECT_EQ(table.size(), 13u + 28u);
    // Written as i + 1 < size because size() - 1 would wrap around for an empty table. The strict
    // comparison also proves the names unique.
    for (size_t i = 0; i + 1 < table.size(); ++i)
        EXPECT_TRUE(table[i].first < table[i + 1].first) << table[i].first.toStdString();
    EXPECT_EQ(table.front().first, "channel_ambientocclusion");
}

TEST(ParameterRecordsTest, DefaultsTargetsAndChannelKeys)
{
    // Records nobody has filled in yet: 60 is the index for no automatic value, and location -1 is
    // the one GL ignores on upload.
    std::vector<Impl::TechniqueParameter> parameters(2);
    for (const auto& p : parameters) {
        EXPECT_EQ(p.autoIndex, 60);
        EXPECT_EQ(p.target.location(), -1);
        EXPECT_EQ(p.target.glType(), 0);
        EXPECT_EQ(p.target.name(), "");
        EXPECT_FALSE(p.channel);
        EXPECT_EQ(p.declaration.kind, 0);
    }
    OglUtils::OglProgram::UniformInfo info { "light.color", 7, 1, GL_FLOAT_VEC3, -1 };
    Impl::UniformTarget target;
    // The entry is a variant whose index tells the two kinds apart: 2 for a sampler, 1 for a plain
    // uniform. Setting one replaces the other.
    target.setSampler(&info);
    EXPECT_EQ(target.entry.index(), 2u);
    target.setUniform(&info);
    EXPECT_EQ(target.entry.index(), 1u);
    EXPECT_EQ(target.location(), 7);
    EXPECT_EQ(target.glType(), int32_t(GL_FLOAT_VEC3));
    EXPECT_EQ(target.name(), "light.color");

    TexturesGroup scene;
    // The scene is the parent of the set, so a lookup may reach it, yet channelKey has to tell
    // what the set itself holds from what it inherits.
    TexturesGroup set(&scene);
    scene.insert(DocKey { "", 0x800000 }, fakeSource(1));
    Impl::TechniqueParameter p;
    p.channel = Impl::ChannelBinding { DocKey { "", 0x800000 }, Key(AK::AmbientOcclusion), 1 };
    // Only the parent holds the key: the fallback.
    EXPECT_EQ(p.channelKey(set), Key(AK::AmbientOcclusion));
    set.insert(DocKey { "", 0x800000 }, fakeSource(2));
    EXPECT_EQ(p.channelKey(set), Key(DocKey { "", 0x800000 }));
    // Without a fallback the key, held or not.
    p.channel->fallbackKey.reset();
    // Empties the set only; the scene still holds the key.
    set.clear();
    EXPECT_EQ(p.channelKey(set), Key(DocKey { "", 0x800000 }));
}

TEST(ParameterRecordsTest, NameIndexesOrder)
{
    std::vector<Impl::TechniqueParameter> parameters(4);
    const char* names[] = { "b", "a", "B", "ab" };
    for (size_t i = 0; i < 4; ++i)
        parameters[i].declaration.name = names[i];
    // The order is bytewise, so capitals come before small letters and a prefix before its
    // extensions: B, a, ab, b.
    const auto index = GenericMaterialIndexes::parameterNameIndex(parameters);
    ASSERT_EQ(index.size(), 4u);
    EXPECT_EQ(index[0], QLatin1String("B"));
    EXPECT_EQ(index[1], QLatin1String("a"));
    EXPECT_EQ(index[2], QLatin1String("ab"));
    EXPECT_EQ(index[3], QLatin1String("b"));
    // The index refers to the string inside the parameter rather than to a copy, so the vector
    // must not be resized or destroyed while the index is in use.
    EXPECT_EQ(index[1].string(), &parameters[1].declaration.name);
}

// Gives each test a GL context, a linked program with one structured and several plain uniforms,
// three single-coloured textures and an 8 by 8 framebuffer to draw into.
class ChannelTexturesTest : public ::testing::Test
{
protected:
    // Needs no vertex buffer: vertex numbers 0 to 3 give x and y of -1 or 3, a quad larger than
    // the clip square. uv runs from 0 to 2 over it, which leaves exactly 0 to 1 on the visible
    // part.
    static constexpr const char* kVertex = R"(#version 330
out vec2 uv;
void main() {
    vec2 p = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID & 2) * 2.0 - 1.0);
    uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
    // Shows the base colour left of uv.x 0.5 and ao_tex right of it. The condition reads every
    // other uniform, since the linker may drop unused ones and they would then have no location.
    // It also turns the output magenta when basecolor.is_set is false or light_is_set is true.
    static constexpr const char* kFragment = R"(#version 330
struct SamplerSparse { sampler2D tex; vec4 size; bool is_set; uvec3 lod_mask_select; };
uniform SamplerSparse basecolor;
uniform sampler2D ao_tex;
uniform bool light_is_set;
uniform float B, a, ab;
struct Color { float r; };
struct Light { Color color; };
uniform Light light;
in vec2 uv;
out vec4 ocolor0;
void main() {
    vec4 c = uv.x < 0.5 ? texture(basecolor.tex, uv) : texture(ao_tex, uv);
    if (basecolor.size.x < 0.0 || !basecolor.is_set || basecolor.lod_mask_select.x == 12345u || light_is_set
        || B + a + ab + light.color.r < -1e30)
        c = vec4(1.0, 0.0, 1.0, 1.0);
    ocolor0 = c;
}
)";

    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        // Needs the current context checked above; the GL calls that follow depend on it.
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
        program = context->programCache.program(kVertex, kFragment);
        ASSERT_TRUE(program && program->isLinked());
        // The hexadecimal values read alpha, blue, green, red, because a little-endian machine
        // stores the lowest byte first: 0xff0000ff is opaque red. Red is 4 by 2 so that width and
        // height can be told apart in the size check.
        red = colorTexture(0xff0000ffu, 4, 2);
        green = colorTexture(0xff00ff00u, 2, 2);
        blue = colorTexture(0xffff0000u, 2, 2);
        target = colorTexture(0, 8, 8);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.id, 0);
        glGenVertexArrays(1, &vao);
    }
    // Runs before the members are destroyed, while the GL context still exists. The program
    // belongs to the cache inside context, so its pointer is dead after the last reset.
    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteVertexArrays(1, &vao);
        for (const auto& t : { red, green, blue, target })
            glDeleteTextures(1, &t.id);
        OGLHelpers::releaseTextureCache();
        context.reset();
    }

    static OglUtils::OglTexture colorTexture(uint32_t abgr, uint32_t w, uint32_t h)
    {
        OglUtils::OglTexture t { OglUtils::createTexture(GL_TEXTURE_2D), { w, h, 0, GL_RGBA8 } };
        const std::vector<uint32_t> pixels(size_t(w * h), abgr);
        // The pixel vector holds exactly w * h texels, as the size given to the texture requires.
        t.setTextureData(pixels.data(), GL_RGBA);
        return t;
    }

    // A parameter as the technique build makes it: parsed, and aimed at the program's entry.
    Impl::TechniqueParameter parameter(const char* autoName, const char* uniformName, const char* fallback = nullptr)
    {
        Impl::TechniqueParameter p;
        p.declaration.name = uniformName;
        const TextureAutoName parsed = parseTextureAutoName(autoName, uniformName);
        p.autoIndex = parsed.autoIndex;
        // Dereferences the key unchecked, so autoName must be one the parser knows.
        p.channel = Impl::ChannelBinding { *parsed.key, std::nullopt, parsed.form };
        // Only the key of the fallback name is used; kind and form stay those of autoName.
        if (fallback)
            p.channel->fallbackKey = parseTextureAutoName(fallback, uniformName).key;
        // Samplers and plain uniforms are looked up separately. A name found in neither keeps the
        // default target at location -1.
        if (const auto* sampler = program->findSampler(uniformName))
            p.target.setSampler(sampler);
        else if (const auto* uniform = program->findUniform(uniformName))
            p.target.setUniform(uniform);
        return p;
    }

    // Reads the framebuffer bound in SetUp, with y counted from the bottom. The result has the
    // same byte layout as the colours passed to colorTexture.
    uint32_t pixelAt(int x, int y) const
    {
        uint32_t value = 0;
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &value);
        return value;
    }

    // Declared first and so destroyed last, after the members that hold GL objects.
    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    OglUtils::OglProgram* program = nullptr;
    OglUtils::OglTexture red, green, blue, target;
    GLuint fbo = 0;
    GLuint vao = 0;
};

TEST_F(ChannelTexturesTest, ProgramIndexesSortBytesAndSplitStructures)
{
    // The second argument names a uniform to leave out, which is why "light_is_set" is missing
    // from the expected list although the program has it.
    const auto names = GenericMaterialIndexes::programNameIndex(*program, "light_is_set");
    std::vector<std::string> sorted;
    for (QLatin1String n : names)
        sorted.emplace_back(n.data(), size_t(n.size()));
    // Plain uniforms and samplers together, bytewise: capitals first, a prefix before its extensions.
    EXPECT_EQ(sorted,
        (std::vector<std::string> { "B", "a", "ab", "ao_tex", "basecolor.is_set", "basecolor.lod_mask_select",
            "basecolor.size", "basecolor.tex", "light.color.r" }));

    const GenericMaterialIndexes::StructMembers members = GenericMaterialIndexes::uniformStructMembers(*program);
    // Names without a dot are not there; "light.color.r" splits at its first dot.
    ASSERT_EQ(members.size(), 2u);
    // Nested structures are not split further: "light.color.r" is member "color.r" of "light".
    EXPECT_EQ(members.at("light"), (std::vector<std::pair<QString, QString>> { { "color.r", "float" } }));
    const auto& basecolor = members.at("basecolor");
    // The plain uniforms in the program's order, then the sampler.
    const std::vector<std::pair<QString, QString>> expected = {
        { "is_set", "bool" },
        { "lod_mask_select", "uvec3" },
        { "size", "vec4" },
        { "tex", "sampler2D" },
    };
    EXPECT_EQ(basecolor, expected);
    // A type outside the known ones gives an empty name instead of an error.
    EXPECT_EQ(GenericMaterialIndexes::glslTypeName(GL_DOUBLE), QString());
}

// Walks up the order of preference by adding one source at a time: the scene's fallback, the set's
// document channel, then in the material's own group the string key, the material channel and the
// document channel. Each new entry has to win over those already there.
TEST_F(ChannelTexturesTest, MaterialGroupFirstThenTheTextureSet)
{
    GenericMaterial material;
    TexturesGroup scene;
    TexturesGroup set(&scene);
    scene.insert(AK::Fallback, fakeSource(blue.id));
    // Parses to the qualifier "stack" with channel 0x1, so the entries below have to use that same
    // pair to be found.
    const Impl::TechniqueParameter p = parameter("stack.channel_basecolor", "basecolor.tex");

    // Nothing anywhere: the scene's fallback, flag 0.
    Impl::ChannelTexture chosen = material.impl().channelTexture(p, set);
    EXPECT_EQ(chosen.texture.glTexture().id, blue.id);
    EXPECT_FALSE(chosen.viaMaterialKey);
    // The texture set's document channel.
    set.insert(DocKey { "stack", 1 }, fakeSource(red.id));
    chosen = material.impl().channelTexture(p, set);
    EXPECT_EQ(chosen.texture.glTexture().id, red.id);
    EXPECT_FALSE(chosen.viaMaterialKey);
    // The material's group under the qualifier as a string key (an image chosen for a sampler parameter).
    material.textures()->insert(QString("stack"), fakeSource(green.id));
    chosen = material.impl().channelTexture(p, set);
    EXPECT_EQ(chosen.texture.glTexture().id, green.id);
    EXPECT_TRUE(chosen.viaMaterialKey);
    // A material channel of the same name and type comes before the string key.
    material.textures()->insert(MatKey { "stack", 1 }, fakeSource(blue.id));
    EXPECT_EQ(material.impl().channelTexture(p, set).texture.glTexture().id, blue.id);
    // And its own document channel before both, without the flag.
    material.textures()->insert(DocKey { "stack", 1 }, fakeSource(red.id));
    chosen = material.impl().channelTexture(p, set);
    EXPECT_EQ(chosen.texture.glTexture().id, red.id);
    EXPECT_FALSE(chosen.viaMaterialKey);
    // An entry of the material's group that resolves to nothing gives way to the texture set's.
    GenericMaterial other;
    // Texture 0 is no texture in GL, so this entry exists but has nothing to show.
    other.textures()->insert(MatKey { "stack", 1 }, fakeSource(0));
    chosen = other.impl().channelTexture(p, set);
    EXPECT_EQ(chosen.texture.glTexture().id, red.id);
    // Still true although the texture came from the set: the flag follows the material key that
    // was found, not the group that delivered the texture.
    EXPECT_TRUE(chosen.viaMaterialKey);
}

TEST_F(ChannelTexturesTest, ChannelStepDrawsAndUploadsTheCompanions)
{
    GenericMaterial material;
    TexturesGroup scene;
    TexturesGroup set(&scene);
    // Only the scene has an ambient-occlusion map, under the baked key. The set has no document
    // channel for it, so ao_tex can be served only through its fallback.
    scene.insert(AK::AmbientOcclusion, fakeSource(green.id, true, { 2, 2, 0, GL_RGBA8 }));
    set.insert(DocKey { "", 1 }, fakeSource(red.id, true, { 4, 2, 0, GL_RGBA8 }));

    // The checks below pick parameters by position (1 size, 2 is_set, 3 lod_mask_select, 5 the
    // occlusion flag), so new rows belong at the end.
    const std::vector<Impl::TechniqueParameter> parameters = {
        parameter("channel_basecolor", "basecolor.tex"),
        parameter("channel_basecolor", "basecolor.size"),
        parameter("channel_basecolor", "basecolor.is_set"),
        parameter("channel_basecolor", "basecolor.lod_mask_select"),
        parameter("channel_ao", "ao_tex", "texture_ao"),
        parameter("channel_ao_is_set", "light_is_set"),
    };
    // Without this, a uniform missing from the program would go unnoticed, as GL silently ignores
    // uploads to location -1.
    for (const auto& p : parameters)
        ASSERT_NE(p.target.location(), -1) << p.declaration.name.toStdString();

    OglUtils::OglProgram::Binder binder(*program);
    K7Renderer::TexturesBinder textures(nullptr);
    // A value the lod_mask_select step must leave alone for a GL texture.
    const GLuint marker[3] = { 7, 8, 9 };
    // glUniform3uiv writes to the program in use, so it has to come after the binder is made.
    glUniform3uiv(parameters[3].target.location(), 1, marker);
    for (const auto& p : parameters)
        uploadChannelParameter(material.impl(), p, set, binder, textures);

    GLfloat size[4] = {};
    glGetUniformfv(program->id(), parameters[1].target.location(), size);
    // Width and height, then their reciprocals: 4, 2, 1/4, 1/2 for the red texture.
    EXPECT_EQ(size[0], 4.0f);
    EXPECT_EQ(size[1], 2.0f);
    EXPECT_EQ(size[2], 0.25f);
    EXPECT_EQ(size[3], 0.5f);
    GLint isSet = -1;
    glGetUniformiv(program->id(), parameters[2].target.location(), &isSet);
    EXPECT_EQ(isSet, 1);
    // The ambient-occlusion channel only the scene group holds: not set.
    glGetUniformiv(program->id(), parameters[5].target.location(), &isSet);
    // isSet held 1 from the read before, so this 0 really comes from the program.
    EXPECT_EQ(isSet, 0);
    GLuint lod[3] = {};
    glGetUniformuiv(program->id(), parameters[3].target.location(), lod);
    // The first and last components of the marker are unchanged, so nothing was written over it.
    EXPECT_EQ(lod[0], 7u);
    EXPECT_EQ(lod[2], 9u);

    glViewport(0, 0, 8, 8);
    // A core profile refuses to draw without a vertex array bound, even when the shader reads no
    // attributes.
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    // Left half the base colour channel, right half the baked map through the "or" alternative.
    EXPECT_EQ(pixelAt(1, 4), 0xff0000ffu);
    // Pixel centres are at x + 0.5: column 1 has uv.x 0.1875 and column 6 has 0.8125, one on each
    // side of the shader's 0.5. Magenta here would mean that a flag arrived wrong.
    EXPECT_EQ(pixelAt(6, 4), 0xff00ff00u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    textures.clear();
}

TEST_F(ChannelTexturesTest, SparseTileUploadsItsLodMaskSelect)
{
    SVT::PlainTexturePool pool;
    // Texture 3, 16 by 8, with tile 0x51. The group entry and the page record below have to use
    // the same two numbers to reach this tile.
    pool.addTextureWithTile(*context, 3, 16, 8, 0x51, GL_RGBA8);

    GenericMaterial material;
    TexturesGroup set;
    set.insert(DocKey { "", 1 }, TexturesGroup::OwnedSvtTile({ &pool, 3, 0x51 }));
    const Impl::TechniqueParameter lodMask = parameter("channel_basecolor", "basecolor.lod_mask_select");
    const Impl::TechniqueParameter size = parameter("channel_basecolor", "basecolor.size");

    OglUtils::OglProgram::Binder binder(*program);
    K7Renderer::TexturesBinder textures(nullptr);
    const GLuint marker[3] = { 7, 8, 9 };
    // A recognisable value, so that a skipped upload can be told from an upload of zeros.
    glUniform3uiv(lodMask.target.location(), 1, marker);
    GLuint lod[3] = {};
    // A page record not allocated: nothing uploaded.
    uploadChannelParameter(material.impl(), lodMask, set, binder, textures);
    glGetUniformuiv(program->id(), lodMask.target.location(), lod);
    EXPECT_EQ(lod[0], 7u);

    // Marks the page as allocated; the three numbers after the flag are what must arrive in the
    // uniform, in this order.
    SVT::SVTPool::tileRecord(pool.texture(3), 0x51).page = { true, 2, 0xf0, 0x3 };
    uploadChannelParameter(material.impl(), lodMask, set, binder, textures);
    glGetUniformuiv(program->id(), lodMask.target.location(), lod);
    // The same parameter and binder as before, so the changed page record alone makes the
    // difference.
    EXPECT_EQ(lod[0], 2u);
    EXPECT_EQ(lod[1], 0xf0u);
    EXPECT_EQ(lod[2], 3u);

    // The size of a tile is the sparse texture's at tile level.
    uploadChannelParameter(material.impl(), size, set, binder, textures);
    GLfloat s[4] = {};
    glGetUniformfv(program->id(), size.target.location(), s);
    // Width and height as given to the pool, not those of a page.
    EXPECT_EQ(s[0], 16.0f);
    EXPECT_EQ(s[1], 8.0f);
    // The entry is cut loose before the group goes: the test has no GL manager to release the tile with.
    std::get<TexturesGroup::OwnedSvtTile>(set.find(DocKey { "", 1 })->source).release();
}

} // namespace
} // namespace Qvx
