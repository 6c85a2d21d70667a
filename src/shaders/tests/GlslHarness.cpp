/*
 * Evaluates a GLSL function on the GPU for a list of inputs and returns the results as floats. The
 * fragment text is assembled from imports and a body, checked by the reference compiler, then
 * compiled by the driver and linked with a vertex stage that is built once per harness. Drawing
 * one triangle over a target of one pixel per input makes pixel i hold the result for input i.
 * Compile and link problems are recorded as test failures and give an empty result, so callers
 * must check the size before indexing.
 */
#include "shaders/tests/GlslHarness.h"

#include "oglutils/src/OglInclude.h"
#include "shaders/src/ShaderResources.h"
#include "testsupport/src/GlTestContext.h"

#include <gtest/gtest.h>

namespace Qvx::ShadersTest {

namespace {

// Needs no vertex buffer: IDs 0, 1 and 2 give the corners (-1, -1), (3, -1) and (-1, 3), a
// triangle that contains the whole viewport. Within the viewport the texture coordinates run from
// 0 to 1. The other outputs are fixed values for fragment code that reads these varyings.
const char* const vertexText = R"(#version 450 core
out vec3 var_normal;
out vec3 var_tangent;
out vec3 var_bitangent;
out vec3 var_position;
out vec4 var_color;
out vec2 var_tex_coord0;
out vec2 var_tex_coord1;
out vec2 var_tex_coord2;
out vec2 var_tex_coord3;
out vec2 var_tex_coord4;
out vec2 var_tex_coord5;
out vec2 var_tex_coord6;
out vec2 var_tex_coord7;
void main()
{
  // One triangle covering the viewport.
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  var_normal = vec3(0.0, 0.0, 1.0);
  var_tangent = vec3(1.0, 0.0, 0.0);
  var_bitangent = vec3(0.0, 1.0, 0.0);
  var_position = vec3(p, 0.0);
  var_color = vec4(1.0);
  var_tex_coord0 = p * 0.5 + 0.5;
  var_tex_coord1 = var_tex_coord0;
  var_tex_coord2 = var_tex_coord0;
  var_tex_coord3 = var_tex_coord0;
  var_tex_coord4 = var_tex_coord0;
  var_tex_coord5 = var_tex_coord0;
  var_tex_coord6 = var_tex_coord0;
  var_tex_coord7 = var_tex_coord0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Returns 0 after recording a non-fatal failure, so the caller has to test the result. The source
// is printed with the log because it is generated text that exists in no file.
GLuint compileStage(GLenum type, const QByteArray& text)
{
    const GLuint shader = glCreateShader(type);
    const char* source = text.constData();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        ADD_FAILURE() << "compile failed:\n" << log << "\n" << text.toStdString();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

QString assembleFragment(
    const QStringList& imports, const QString& body, int inputCount, const OGLHelpers::ShaderDefines& defines)
{
    initShaderResources();
    // The version directive has to come before any other GLSL. The placeholder after it lets
    // feature defines take effect before the first import is read.
    QString text = QStringLiteral("#version 450 core\n%{FEATURES}\n#define SHADER_FRAGMENT\n");
    text += QStringLiteral("import shader-common.frag.glsl\n");
    for (const QString& module : imports)
        text += QStringLiteral("import %1\n").arg(module);
    text += QStringLiteral("uniform vec4 qvx_inputs[%1];\nout vec4 qvx_result;\n").arg(inputCount);
    text += body;
    // Pixel centres lie at half integers, so pixel 3 has x = 3.5, which truncates to index 3.
    text += QStringLiteral("\nvoid main() { qvx_result = evaluate(qvx_inputs[int(gl_FragCoord.x)]); }\n");
    OGLHelpers::ShaderDefines all = defines;
    // Emplacing leaves an existing entry alone: a FEATURES value from the caller wins, and
    // otherwise the placeholder becomes empty.
    all.emplace("FEATURES", "");
    OGLHelpers::GlslPreprocessor preprocessor;
    return preprocessor.process(text, &all, QStringLiteral("harness.frag.glsl"));
}

struct GlslHarness::Impl_
{
    GlTestContext context;
    GLuint vertex = 0;
    GLuint vao = 0;
};

GlslHarness::GlslHarness()
    : impl_(std::make_unique<Impl_>())
{
    // Without a context no GL call may be made; both handles stay 0 and `unavailableReason`
    // reports the cause.
    if (!impl_->context.isValid())
        return;
    impl_->vertex = compileStage(GL_VERTEX_SHADER, vertexText);
    glGenVertexArrays(1, &impl_->vao);
}

GlslHarness::~GlslHarness()
{
    // The GL objects go here, in the destructor body, while the context held by `impl_` still
    // exists.
    if (impl_->context.isValid()) {
        glDeleteVertexArrays(1, &impl_->vao);
        glDeleteShader(impl_->vertex);
    }
}

QString GlslHarness::unavailableReason() const
{
    return impl_->context.isValid() ? QString() : impl_->context.error();
}

std::vector<Vec4> GlslHarness::run(const QStringList& imports, const QString& body, const std::vector<Vec4>& inputs,
    const std::function<void(unsigned program)>& setUniforms, const OGLHelpers::ShaderDefines& defines)
{
    const int count = int(inputs.size());
    const QString text = assembleFragment(imports, body, count, defines);
    const QString rejection = AssemblyTest::glslangRejection(text, QStringLiteral("frag"));
    // Non-fatal on purpose in its effect: the driver still compiles the text, so one run can
    // report both verdicts.
    EXPECT_TRUE(rejection.isEmpty()) << rejection.toStdString();

    const GLuint fragment = compileStage(GL_FRAGMENT_SHADER, text.toUtf8());
    if (!fragment || !impl_->vertex)
        return {};
    const GLuint program = glCreateProgram();
    glAttachShader(program, impl_->vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The shader is attached, so this only marks it; GL frees it together with the program. The
    // vertex shader is kept for later runs.
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[4096] = {};
        glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
        ADD_FAILURE() << "link failed:\n" << log;
        glDeleteProgram(program);
        return {};
    }

    GLuint target = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    // A float format stores results unclamped and without 8-bit rounding, which also lets the
    // negative `discarded` value survive.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, count, 1);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    glViewport(0, 0, count, 1);
    // Pixels the fragment stage discards keep this clear value, which is how callers recognise
    // them.
    glClearColor(discarded, discarded, discarded, discarded);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "qvx_inputs"), count, inputs.front().data());
    if (setUniforms)
        setUniforms(program);
    // The core profile draws only with a vertex array bound, even when the shader reads no
    // attributes.
    glBindVertexArray(impl_->vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    std::vector<Vec4> pixels(inputs.size());
    glReadPixels(0, 0, count, 1, GL_RGBA, GL_FLOAT, pixels.data());
    // Catches an error left by any earlier GL call of the run, including those made in
    // `setUniforms`.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glDeleteProgram(program);
    return pixels;
}

} // namespace Qvx::ShadersTest
