/*
 * Checks OglContextData, its state cache, framebuffer, meshes and vertex layouts, against what GL
 * itself reports. Many tests use the same trick: set a value through the record, change it with a
 * raw GL call, then repeat the first request. If the foreign value survives, the cache sent
 * nothing; if it is gone, the value was sent again. Tests that attach local textures detach them
 * or let TearDown drop the record, which happens while the context is still current.
 */
#include "oglutils/src/OglContextData.h"

#include "GlFixture.h"
#include "oglutils/src/OglMesh.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace Qvx::OglUtils;

namespace {

// Adds a fresh record to the GL fixture for each test. The record is created after the context and
// destroyed before it, because both its construction and its destruction make GL calls.
class ContextDataTest : public Qvx::OglTest::GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        data_ = std::make_unique<OglContextData>();
    }
    void TearDown() override
    {
        data_.reset();
        GlTest::TearDown();
    }
    // Only for names with a single value, since GL writes as many integers as the name has.
    static GLint integer(GLenum name)
    {
        GLint v = 0;
        glGetIntegerv(name, &v);
        return v;
    }
    // Only for names with up to four values, such as a viewport or a scissor box.
    static std::array<GLint, 4> integers(GLenum name)
    {
        std::array<GLint, 4> v {};
        glGetIntegerv(name, v.data());
        return v;
    }
    std::unique_ptr<OglContextData> data_;
};

const char* kColorFragment = R"(#version 330 core
uniform vec4 tint;
out vec4 color;
void main() { color = tint; }
)";

} // namespace

TEST_F(ContextDataTest, NewRecordSendsEveryStateAndKeepsItsFramebufferBound)
{
    // Both objects must be left bound by the constructor, as nothing in this test binds them.
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), GLint(data_->framebuffer.id()));
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), GLint(data_->vertexArray()));
    for (int bit = 0; bit < OglStates::kFlagCount; ++bit)
        EXPECT_FALSE(glIsEnabled(OglStates::capability(bit))) << bit;
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    // The name is copied because the record that holds it is gone by the time it is checked.
    const GLuint id = data_->framebuffer.id();
    data_.reset();
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_FALSE(glIsFramebuffer(id));
}

TEST_F(ContextDataTest, StatesApplyByDifference)
{
    OglStates states;
    // The values below differ from GL's initial ones, so finding them in GL proves that they were
    // sent.
    states.set(OglStates::DepthTest, true);
    states.set(OglStates::Blend, true);
    states.setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    states.viewport = { { 1, 2, 30, 40 } };
    states.depthFunc = GL_LEQUAL;
    // Bit 0 is red and bit 3 alpha, so 0b0101 lets red and blue through. The mask read back at the
    // end of this test is therefore 1, 0, 1, 0.
    states.colorMask = 0b0101;
    data_->setStates(states);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integers(GL_VIEWPORT), (std::array<GLint, 4> { 1, 2, 30, 40 }));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);

    // Foreign code changes GL behind the cache; applying the same set again sends nothing, so the
    // foreign values survive.
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, 5, 5);
    glDepthFunc(GL_ALWAYS);
    glBlendFunc(GL_ONE, GL_ONE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    data_->setStates(states);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integers(GL_VIEWPORT), (std::array<GLint, 4> { 0, 0, 5, 5 }));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_ALWAYS);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE);

    // resetStates brings GL back in line with the cache.
    data_->resetStates();
    // The cache still holds the set from before the foreign calls, and GL must match it again
    // without another setStates.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(integers(GL_VIEWPORT), (std::array<GLint, 4> { 1, 2, 30, 40 }));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ((std::array<int, 4> { mask[0], mask[1], mask[2], mask[3] }), (std::array<int, 4> { 1, 0, 1, 0 }));
}

TEST_F(ContextDataTest, BlendAndScissorValuesWaitForTheirCapability)
{
    OglStates states;
    states.setBlend(GL_DST_COLOR, GL_ZERO);
    states.scissor = { { 3, 3, 2, 2 } };
    data_->setStates(states);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE); // GL's default, nothing was sent
    EXPECT_NE(integers(GL_SCISSOR_BOX), (std::array<GLint, 4> { 3, 3, 2, 2 }));
    // The cache must not record a value it held back. If it did, enabling blending later would
    // find no difference and GL would keep its default factors.
    EXPECT_NE(data_->cachedStates().blendSrcRgb, GLenum(GL_DST_COLOR));

    // The factors and the box are unchanged since the first call; turning on the capabilities
    // alone must now send them.
    states.set(OglStates::Blend, true);
    states.set(OglStates::ScissorTest, true);
    data_->setStates(states);
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_DST_COLOR);
    EXPECT_EQ(integers(GL_SCISSOR_BOX), (std::array<GLint, 4> { 3, 3, 2, 2 }));

    // Separate factors and equations.
    states.blendSrcAlpha = GL_ONE;
    states.blendEquationAlpha = GL_MAX;
    data_->setStates(states);
    // Only the two alpha fields changed, so the RGB factor and equation must keep their earlier
    // values.
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_DST_COLOR);
    EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    EXPECT_EQ(integer(GL_BLEND_EQUATION_ALPHA), GL_MAX);
}

TEST_F(ContextDataTest, ClearValuesAndPointSizeAreCached)
{
    OglAutoTexture target = OglAutoTexture::create({ 4, 4, OglTextureDesc::Immutable, GL_RGBA8 });
    OglAutoTexture depthTarget = OglAutoTexture::create({ 4, 4, OglTextureDesc::Immutable, GL_DEPTH_COMPONENT32F });
    // The colour and depth clears below need something to write to.
    data_->framebufferBinder.attachTextures(target.texture(), 0, depthTarget.texture());
    data_->clear({ { 0.f, 0.f, 1.f, 1.f } }, 1.0f, GL_COLOR_BUFFER_BIT);
    glClearColor(1, 0, 0, 1); // behind the cache
    data_->clear({ { 0.f, 0.f, 1.f, 1.f } }, 1.0f, GL_COLOR_BUFFER_BIT);
    std::array<GLfloat, 4> c {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c.data());
    // The requested clear colour has red 0, so a red of 1 is the foreign value: the second clear
    // did not send its colour again.
    EXPECT_EQ(c[0], 1.0f);
    // A NaN always reaches GL; only the depth bit leaves the colour alone.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    data_->clear({ { nan, 0.f, 0.f, 1.f } }, 1.0f, GL_COLOR_BUFFER_BIT);
    glClearColor(0, 1, 0, 1);
    data_->clear({ { 0.f, 0.f, 1.f, 1.f } }, 0.5f, GL_DEPTH_BUFFER_BIT);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c.data());
    // Green 1 comes from the raw call; the colour passed with the depth-only clear has green 0 and
    // must not arrive.
    EXPECT_EQ(c[1], 1.0f);
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 0.5f);

    data_->setPointSize(3.0f);
    glPointSize(7.0f);
    data_->setPointSize(3.0f);
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    // The repeated 3 matched the cached size and was dropped, which leaves the foreign 7 in GL.
    EXPECT_EQ(size, 7.0f);
    // After a reset the cached size no longer counts as known, so asking for the same 3 must end
    // with 3 in GL.
    data_->resetStates();
    data_->setPointSize(3.0f);
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 3.0f);
    // The textures die at the end of this scope while the record lives until TearDown, so its
    // framebuffer lets go of them first.
    data_->framebufferBinder.attachTextures(OglTexture {}, 0, OglTexture {});
}

TEST_F(ContextDataTest, FullPassReadsBack)
{
    OglAutoTexture color = OglAutoTexture::create({ 16, 8, OglTextureDesc::Immutable, GL_RGBA8 });
    OglAutoTexture depth = OglAutoTexture::create({ 16, 8, OglTextureDesc::Immutable, GL_DEPTH_COMPONENT32F });
    data_->framebufferBinder.attachTextures(color.texture(), 0, depth.texture());
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    OglStates states;
    // Fills in the viewport from the attached level's size, so it has to run after the attachments
    // are set.
    data_->framebuffer.setupStates(states);
    EXPECT_EQ(states.viewport, (std::array<int32_t, 4> { 0, 0, 16, 8 }));
    states.set(OglStates::DepthTest, true);
    // The states go before the clear because glClear obeys the colour mask, the depth write mask
    // and the scissor test.
    data_->setStates(states);
    data_->clear({ { 0.f, 0.f, 0.f, 1.f } }, 1.0f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Two quads: the left half at depth 0.5 in green, then the whole target at depth 0.8 in red, which
    // only wins where nothing nearer was drawn.
    static const VertexAttributeDesc layout[] = { { Position, 3, 0, 0 }, { 0, 0, 0, 0 } };
    // With the default depth range, z maps to z * 0.5 + 0.5: 0.0 gives depth 0.5 and 0.6 gives
    // 0.8. Vertices 0 to 3 span x from -1 to 0, vertices 4 to 7 the full width.
    const float vertices[]
        = { -1, -1, 0.0f, 0, -1, 0.0f, 0, 1, 0.0f, -1, 1, 0.0f, -1, -1, 0.6f, 1, -1, 0.6f, 1, 1, 0.6f, -1, 1, 0.6f };
    // Six indices for each quad: the first six draw the left half, the last six the whole target.
    const uint32_t indices[] = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 };
    OglMesh mesh(8, layout, 0, 12);
    mesh.upload(indices, vertices, GL_STATIC_DRAW);
    OglProgram* program = data_->programCache.program(R"(#version 330 core
in vec3 in_position;
void main() { gl_Position = vec4(in_position, 1.0); }
)",
        kColorFragment, defaultVertexAttributes());
    ASSERT_TRUE(program->isLinked());
    {
        OglProgram::Binder binder(*program);
        OglMesh::Binder meshBinder(mesh, program->attributeLocations());
        const float green[] = { 0, 1, 0, 1 }, red[] = { 1, 0, 0, 1 };
        setVec4(binder.uniform("tint"), green);
        meshBinder.drawElements(GL_TRIANGLES, 0, 6);
        setVec4(binder.uniform("tint"), red);
        // Starts at index 6, the second quad. It must come after the green one, so that its left
        // half is rejected by the depth test.
        meshBinder.drawElements(GL_TRIANGLES, 6, 6);
    }
    // Binders leave nothing bound.
    GLint value = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetVertexAttribiv(GLuint(program->attributeLocations()[Position]), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(value, 0);

    // A row is 16 * 4 = 64 bytes, a multiple of the default pack alignment of 4, so the rows
    // follow one another without padding.
    uint8_t pixels[16 * 8 * 4];
    glReadPixels(0, 0, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Pixel (3, 4) starts at byte (4 * 16 + 3) * 4 = 268.
    auto at = [&](int x, int y) {
        const uint8_t* p = pixels + (y * 16 + x) * 4;
        return std::array<int, 4> { p[0], p[1], p[2], p[3] };
    };
    // Column 3 lies in the left half, where 0.8 is not less than the stored 0.5 and green stays.
    // Column 12 holds only the cleared depth 1.0, so red passes.
    EXPECT_EQ(at(3, 4), (std::array<int, 4> { 0, 255, 0, 255 }));
    EXPECT_EQ(at(12, 4), (std::array<int, 4> { 255, 0, 0, 255 }));
    data_->framebufferBinder.attachTextures(OglTexture {}, 0, OglTexture {});
}

TEST_F(ContextDataTest, FramebufferSizesAndAttachmentRecords)
{
    OglAutoTexture big
        = OglAutoTexture::create({ 1024, 600, OglTextureDesc::Immutable | OglTextureDesc::Mipmaps, GL_SRGB8_ALPHA8 });
    OglFramebuffer& fb = data_->framebuffer;
    OglFramebuffer::Binder& binder = data_->framebufferBinder;
    // Each level halves the size, rounded down but never below 1. Level 2 is 1024 / 4 by 600 / 4,
    // or 256 x 150. Level 10 is the last: 1024 / 1024 = 1, and 600 / 1024 would be 0 but counts as
    // 1.
    const struct
    {
        int level;
        int32_t w, h;
    } levels[] = { { 0, 1024, 600 }, { 2, 256, 150 }, { 10, 1, 1 } };
    for (const auto& l : levels) {
        binder.attachTextures(big.texture(), l.level, OglTexture {});
        EXPECT_EQ(fb.size(), std::make_pair(l.w, l.h)) << l.level;
    }
    OglStates states;
    fb.setupStates(states);
    // The flag follows the format of the colour attachment. The same states object is passed again
    // below, so setupStates must also clear the flag for a format that is not sRGB.
    EXPECT_TRUE(states.has(OglStates::FramebufferSrgb));
    OglAutoTexture half = OglAutoTexture::create({ 8, 8, OglTextureDesc::Immutable, GL_RGBA16F });
    binder.attachTextures(half.texture(), 0, OglTexture {});
    fb.setupStates(states);
    EXPECT_FALSE(states.has(OglStates::FramebufferSrgb));

    // colors owns the textures and must outlive their use as attachments; records is the plain
    // array that the range form of attachTextures takes.
    std::vector<OglAutoTexture> colors;
    std::vector<OglTexture> records;
    for (int i = 0; i < 4; ++i) {
        colors.push_back(OglAutoTexture::create({ 8, 8, OglTextureDesc::Immutable, GL_RGBA8 }));
        records.push_back(colors.back().texture());
    }
    binder.attachTextures(records.data(), records.data() + 4, OglTexture {});
    EXPECT_EQ(fb.colorCount(), 4u);
    // Going from four to three has to detach the last one in GL too, not only lower the count.
    // Otherwise a later pass would still write to it.
    binder.attachTextures(records.data(), records.data() + 3, OglTexture {});
    EXPECT_EQ(fb.colorCount(), 3u);
    GLint name = -1;
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT3, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    EXPECT_EQ(name, 0);
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    EXPECT_EQ(GLuint(name), records[2].id);
    // Indices 0 to 3 are in use above; index 4 is refused with false.
    EXPECT_FALSE(fb.attachColor(4, records[0], 0));

    // Depth detaches once; a second pass without depth sends nothing (a foreign depth attachment survives).
    OglAutoTexture depth = OglAutoTexture::create({ 8, 8, OglTextureDesc::Immutable, GL_DEPTH_COMPONENT32F });
    binder.attachTextures(records[0], 0, depth.texture());
    binder.attachTextures(records[0], 0, OglTexture {});
    EXPECT_EQ(fb.depthAttachment().texture.id, 0u);
    // Attached behind the record, which still says that there is no depth texture.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth.id(), 0);
    binder.attachTextures(records[0], 0, OglTexture {});
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    EXPECT_EQ(GLuint(name), depth.id());
    // The record does not know of this attachment, so it has to be removed by hand.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);

    // A default size replaces the attachments: the colour count drops to 0, and size() returns the
    // given pair even when one side is 0.
    binder.setDefaultSize(0, 512);
    EXPECT_EQ(fb.colorCount(), 0u);
    EXPECT_EQ(fb.size(), std::make_pair(0, 512));
    binder.setDefaultSize(32, 16);
    GLint width = 0;
    glGetFramebufferParameteriv(GL_FRAMEBUFFER, GL_FRAMEBUFFER_DEFAULT_WIDTH, &width);
    EXPECT_EQ(width, 32);

    // A released binder leaves the framebuffer bound.
    OglFramebuffer other;
    {
        OglFramebuffer::Binder b(other);
        b.release();
    }
    // release() gives up the unbinding that the binder's end would otherwise do.
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), GLint(other.id()));
    // Puts the record's own framebuffer back, as the record expects it to be bound, before the
    // local one is destroyed.
    glBindFramebuffer(GL_FRAMEBUFFER, fb.id());
}

TEST_F(ContextDataTest, FramebufferCompletenessFollowsItsAttachments)
{
    OglFramebuffer& fb = data_->framebuffer;
    OglFramebuffer::Binder& binder = data_->framebufferBinder;
    OglAutoTexture colour = OglAutoTexture::create({ 4, 4, OglTextureDesc::Immutable, GL_RGBA8 });
    // Shared-exponent texels can be sampled, not rendered to: drivers answer "incomplete attachment" or, as
    // llvmpipe does, "unsupported".
    constexpr GLenum kRefusedFormat = 0;
    OglAutoTexture shared = OglAutoTexture::create({ 4, 4, OglTextureDesc::Immutable, GL_RGB9_E5 });
    OglAutoTexture depth = OglAutoTexture::create({ 8, 8, OglTextureDesc::Immutable, GL_DEPTH_COMPONENT32F });
    // The cases share one framebuffer and depend on their order. The case that changes one
    // attachment alone replaces colour 0 and keeps the 8 x 8 depth texture from the case before
    // it.
    const struct
    {
        const char* name;
        std::function<void()> attach;
        GLenum status;
    } cases[] = {
        { "colour", [&] { binder.attachTextures(colour.texture(), 0, OglTexture {}); }, GL_FRAMEBUFFER_COMPLETE },
        { "not colour-renderable", [&] { binder.attachTextures(shared.texture(), 0, OglTexture {}); }, kRefusedFormat },
        { "colour with a larger depth", [&] { binder.attachTextures(colour.texture(), 0, depth.texture()); },
            GL_FRAMEBUFFER_COMPLETE },
        { "one attachment changed alone", [&] { fb.attachColor(0, shared.texture(), 0); }, kRefusedFormat },
        { "nothing attached", [&] { binder.attachTextures(OglTexture {}, 0, OglTexture {}); },
            GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT },
        { "no attachments with a default size", [&] { binder.setDefaultSize(16, 8); }, GL_FRAMEBUFFER_COMPLETE },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.attach();
        if (c.status == kRefusedFormat) {
            EXPECT_TRUE(
                fb.status() == GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT || fb.status() == GL_FRAMEBUFFER_UNSUPPORTED)
                << std::hex << fb.status();
        } else {
            EXPECT_EQ(fb.status(), c.status);
        }
        EXPECT_EQ(fb.isComplete(), c.status == GL_FRAMEBUFFER_COMPLETE);
        // Compares with a fresh answer from GL, so a status kept from the previous case would be
        // noticed.
        EXPECT_EQ(fb.status(), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    }
    binder.setDefaultSize(0, 0);
    glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_DEFAULT_WIDTH, 0);
    glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_DEFAULT_HEIGHT, 0);
}

TEST_F(ContextDataTest, VertexLayoutsAndAttributeBinding)
{
    // Fields are attribute, component count, byte offset and stride; an entry with zero components
    // ends the table. Three floats and then two make 12 + 8 = 20 bytes a vertex, and ten vertices
    // take 200.
    static const VertexAttributeDesc interleaved[] = { { Position, 3, 0, 0 }, { Uv0, 2, 12, 0 }, { 0, 0, 0, 0 } };
    VertexBuffer a(10, interleaved);
    EXPECT_EQ(a.stride(), 20);
    EXPECT_EQ(a.byteSize(), 200);
    EXPECT_EQ(layoutStride(interleaved), 20);
    const int64_t n = 7;
    // Here each attribute has its own block with a stride of 12. Seven positions fill bytes 0 to
    // 83, the normals start at 12 * 7 = 84, and the whole takes 168 bytes, or 24 for each vertex.
    const VertexAttributeDesc planar[] = { { Position, 3, 0, 12 }, { Normal, 3, 12 * n, 12 }, { 0, 0, 0, 0 } };
    VertexBuffer b(uint32_t(n), planar);
    EXPECT_EQ(b.byteSize(), 24 * n);

    // A program without in_normal: the normal entry is skipped entirely.
    OglProgram* program = data_->programCache.program(R"(#version 330 core
in vec3 in_position;
void main() { gl_Position = vec4(in_position, 1.0); }
)",
        kColorFragment, defaultVertexAttributes());
    // Location -1 marks an attribute that the program does not have. Passing it to GL as an
    // unsigned index would raise an error, which the fixture would report.
    ASSERT_EQ(program->attributeLocations()[Normal], -1);
    b.upload(nullptr, GL_STATIC_DRAW);
    {
        OglVertexAttribBinder binder(b, program->attributeLocations());
        GLint enabled = 0;
        glGetVertexAttribiv(GLuint(program->attributeLocations()[Position]), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 1);
        GLint binding = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &binding);
        // The buffer stays bound for as long as the binder lives.
        EXPECT_EQ(GLuint(binding), b.id());
    }
    // Attribute 14 lies outside the program's table of locations, so constructing the binder
    // throws.
    static const VertexAttributeDesc bad[] = { { 14, 2, 0, 0 }, { 0, 0, 0, 0 } };
    VertexBuffer c(1, bad);
    EXPECT_THROW(OglVertexAttribBinder(c, program->attributeLocations()), std::out_of_range);

    // An external vertex buffer is neither filled by upload nor deleted with the mesh.
    {
        OglMesh mesh(&a, 3);
        const uint32_t indices[] = { 0, 1, 2 };
        // 50 floats are 200 bytes, exactly the size of the external buffer, so an upload that did
        // fill it would show up as 200 rather than 0.
        const float ignored[50] = {};
        mesh.upload(indices, ignored, GL_STATIC_DRAW);
        GLint64 size = -1;
        glBindBuffer(GL_ARRAY_BUFFER, a.id());
        glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(size, 0);
    }
    // The mesh is gone here, and the buffer it borrowed must still exist.
    EXPECT_TRUE(glIsBuffer(a.id()));
}
