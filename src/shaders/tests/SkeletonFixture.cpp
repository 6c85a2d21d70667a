/*
 * Builds skeleton programs around a user's GLSL text and draws with them off screen, so that tests
 * can read back what the user code wrote. A test calls build, which stores the code in the
 * in-memory archive and creates the program through the cache, then draw, then readFloat on the
 * texture name that draw returned. The vertex array, buffer and framebuffer made in SetUp serve
 * each draw in turn, while target textures collect in a list until TearDown. The GL calls need a
 * valid context, and without one the test is skipped.
 */
#include "shaders/tests/SkeletonFixture.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/ShaderProgram.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/ShaderVariant.h"

#include <QUuid>

namespace Qvx::ShadersTest {

// Each uniform goes unchanged to one output, so a test can set a value and look for it in the
// target. GL starts uniforms without an initializer at zero, so only test_alpha is non-zero when a
// test sets nothing.
const char* const sampleUserShader = R"(// A test shader: flat outputs from uniforms.
import lib-sampler.glsl
import lib-utils.glsl

uniform vec3 test_emissive;
uniform vec3 test_albedo;
uniform vec3 test_diffuse;
uniform vec3 test_specular;
uniform vec4 test_sss;
uniform float test_alpha = 1.0;

void shade(V2F inputs)
{
  alphaOutput(test_alpha);
  emissiveColorOutput(test_emissive);
  albedoOutput(test_albedo);
  diffuseShadingOutput(test_diffuse);
  specularShadingOutput(test_specular);
  sssCoefficientsOutput(test_sss);
}
)";

void SkeletonTest::SetUp()
{
    // Skipping returns from SetUp and leaves out the test body, but gtest still runs TearDown,
    // which therefore repeats this check.
    if (!context.isValid())
        GTEST_SKIP() << context.error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    initShaderResources();
    cache = std::make_unique<OglUtils::OglProgramCache>();
    archive = std::make_unique<MemoryArchive>(
        QStringLiteral("skeleton-test-") + QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(archive->mount());
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenFramebuffers(1, &framebuffer);
}

void SkeletonTest::TearDown()
{
    if (!context.isValid())
        return;
    // If mounting the archive failed, the list is empty and the names are still 0, which the
    // glDelete calls ignore.
    glDeleteTextures(GLsizei(textures.size()), textures.data());
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    cache.reset();
    archive.reset();
}

QString SkeletonTest::userUrl() const
{
    return archive->absoluteUrl(QUrl(QStringLiteral("user.glsl"))).toString();
}

OglUtils::OglProgram* SkeletonTest::build(int variant, bool tessellated, const QByteArray& code,
    OglUtils::OglProgramErrors* errors, OGLHelpers::ShaderDescriptions* descriptions)
{
    archive->setData(QStringLiteral("user.glsl"), code);
    OGLHelpers::ShaderDescriptions own;
    OGLHelpers::ShaderDescriptions& d = descriptions ? *descriptions : own;
    // ASSERT_TRUE needs a void function, so a failure here is only recorded and createProgram
    // still runs with what d holds.
    EXPECT_TRUE(OGLHelpers::loadSkeletonDescriptions(variant, tessellated, userUrl(), code, d));
    OglUtils::OglProgramErrors ownErrors;
    return OGLHelpers::createProgram(d, *cache, errors ? errors : &ownErrors);
}

std::vector<TestVertex> SkeletonTest::fullScreenQuad()
{
    // Six vertices rather than four, because draw uses no index buffer. UV is (position + 1) / 2,
    // so x = -1 gives 0 and x = 1 gives 1.
    return {
        { { -1, -1, 0, 1 }, { 0, 0 } },
        { { 1, -1, 0, 1 }, { 1, 0 } },
        { { 1, 1, 0, 1 }, { 1, 1 } },
        { { -1, -1, 0, 1 }, { 0, 0 } },
        { { 1, 1, 0, 1 }, { 1, 1 } },
        { { -1, 1, 0, 1 }, { 0, 1 } },
    };
}

GLuint SkeletonTest::draw(OglUtils::OglProgram* program, const std::vector<TestVertex>& vertices, bool patches,
    int size, GLenum internalFormat, const std::function<void(GLuint program)>& setUniforms)
{
    GLuint target = 0;
    glGenTextures(1, &target);
    // The list owns the target from here on, so callers must not delete the texture they get back.
    textures.push_back(target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexStorage2D(GL_TEXTURE_2D, 1, internalFormat, size, size);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, size, size);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    const GLuint id = program->id();
    glUseProgram(id);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(TestVertex)), vertices.data(), GL_STATIC_DRAW);
    // The location is -1 when the linked program has no such active attribute, as when a variant
    // does not use UVs, and that array is then left alone.
    const GLint position = glGetAttribLocation(id, "in_position");
    const GLint uv = glGetAttribLocation(id, "in_uv0");
    if (position >= 0) {
        glEnableVertexAttribArray(GLuint(position));
        glVertexAttribPointer(GLuint(position), 4, GL_FLOAT, GL_FALSE, sizeof(TestVertex), nullptr);
    }
    if (uv >= 0) {
        glEnableVertexAttribArray(GLuint(uv));
        glVertexAttribPointer(GLuint(uv), 2, GL_FLOAT, GL_FALSE, sizeof(TestVertex),
            reinterpret_cast<const void*>(offsetof(TestVertex, uv)));
    }
    // Values shared by all vertices: GL reads the current attribute value where no array is
    // enabled. Tangent x, bitangent y and normal z form a right-handed frame.
    const std::pair<const char*, std::array<float, 4>> constants[] = {
        { "in_normal", { 0, 0, 1, 0 } },
        { "in_tangent", { 1, 0, 0, 0 } },
        { "in_bitangent", { 0, 1, 0, 0 } },
        { "in_color0", { 1, 1, 1, 1 } },
    };
    for (const auto& [name, value] : constants) {
        const GLint location = glGetAttribLocation(id, name);
        if (location >= 0)
            glVertexAttrib4fv(GLuint(location), value.data());
    }
    // Runs after glUseProgram, so glUniform calls in the callback reach this program. An empty
    // function is skipped, since calling it would throw.
    if (setUniforms)
        setUniforms(id);
    if (patches) {
        glPatchParameteri(GL_PATCH_VERTICES, 3);
        glDrawArrays(GL_PATCHES, 0, GLsizei(vertices.size()));
    } else {
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return target;
}

std::vector<std::array<float, 4>> SkeletonTest::readFloat(GLuint texture, int size)
{
    // The size must be the one given to draw, because glGetTexImage writes the whole level
    // whatever the vector's length.
    std::vector<std::array<float, 4>> pixels(size_t(size * size));
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

} // namespace Qvx::ShadersTest
