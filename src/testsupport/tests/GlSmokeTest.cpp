// Proves the harness: a real offscreen context, GLEW without experimental mode, a draw read back.
#include <GL/glew.h>

#include "testsupport/src/GlTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Returns a shader the caller must delete, or 0 after appending the compiler's message to `log`.
GLuint compile(GLenum stage, const char* text, std::string* log)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The zero fill keeps the buffer a valid string even if nothing is written; a message
        // longer than 4095 characters is cut.
        std::array<char, 4096> buffer{};
        glGetShaderInfoLog(shader, GLsizei(buffer.size()), nullptr, buffer.data());
        *log += buffer.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The positions come from gl_VertexID, so no vertex buffer is needed. Halving and shifting the
// corners turns (-1,-1), (3,-1) and (-1,3) into (-1,-1), (1,-1) and (-1,1), for example 3 * 0.5 -
// 0.5 = 1.
const char* kVertex = R"(#version 330 core
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID] * 0.5 - vec2(0.5), 0.0, 1.0); }
)";

// Green at 0.5 falls between two byte values, 0.5 * 255 = 127.5, so it may read back as 127 or
// 128.
const char* kFragment = R"(#version 330 core
out vec4 color;
void main() { color = vec4(1.0, 0.5, 0.0, 1.0); }
)";

} // namespace

TEST(GlHarness, ContextIsCoreFourThreeWithGlew)
{
    Qvx::GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    EXPECT_GE(gl.majorVersion() * 10 + gl.minorVersion(), 43);
    EXPECT_FALSE(glewExperimental);
    EXPECT_TRUE(GLEW_VERSION_4_3);
    // Starting from 0 makes the check fail if the query writes nothing.
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    // Core entry points resolved without experimental mode.
    EXPECT_NE(glDispatchCompute, nullptr);
    EXPECT_NE(glGenVertexArrays, nullptr);
}

TEST(GlHarness, ClearAndTriangleReadBack)
{
    Qvx::GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();

    const int size = 64;
    GLuint texture = 0, framebuffer = 0, vao = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size, size);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    std::string log;
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertex, &log);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragment, &log);
    // Both stages are compiled before this check, so the log can hold the messages of both.
    ASSERT_TRUE(vs && fs) << log;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);

    glViewport(0, 0, size, size);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glGenVertexArrays(1, &vao);
    // A core profile refuses to draw without a bound vertex array object, even when the shader
    // reads no attributes.
    glBindVertexArray(vao);
    glUseProgram(program);
    // The triangle covers the half of the target below its diagonal from top-left to bottom-right.
    glDrawArrays(GL_TRIANGLES, 0, 3);

    std::vector<unsigned char> pixels(size * size * 4);
    // Rows must follow each other without padding, because pixel() computes offsets from the width
    // alone.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Row 0 is the bottom row, as glReadPixels starts at the lower left. Pixel (28,28) starts at
    // byte (28 * 64 + 28) * 4 = 7280.
    auto pixel = [&](int x, int y) {
        const unsigned char* p = &pixels[(y * size + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // Each channel may differ by 1 to allow for the driver's rounding.
    auto near = [](std::array<int, 4> a, std::array<int, 4> b) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > 1)
                return false;
        return true;
    };
    const std::array<int, 4> orange{255, 128, 0, 255};
    const std::array<int, 4> blue{0, 0, 255, 255};
    // The slanted edge runs where x + y is 64. The samples keep clear of it: (28,28) sums to 56
    // and is orange, (8,62) sums to 70 and is blue. (40,8) and (8,62) would swap colours if the
    // image were upside down.
    const struct
    {
        int x, y;
        std::array<int, 4> expected;
    } cases[] = {{4, 4, orange}, {28, 28, orange}, {40, 8, orange}, {60, 60, blue}, {50, 40, blue}, {8, 62, blue}};
    for (const auto& c : cases)
        EXPECT_TRUE(near(pixel(c.x, c.y), c.expected)) << "pixel " << c.x << "," << c.y;

    // The objects are deleted while `gl` still holds the context current; it is destroyed only
    // when the test returns.
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}
