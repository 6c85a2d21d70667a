/*
 * Checks the pieces that frame a bake: shader prologues, cropping, program creation, texture
 * upload and framebuffer read-back. The first two tests work on text and memory alone, while the
 * fixture's tests need a GL context and are skipped without one. The round trip uploads numbered
 * texels, draws them with a full-viewport pass and reads them back in several formats, so a wrong
 * row, channel or scale shows up as a wrong number.
 */
#include "baking/src/BakeShaders.h"
#include "baking/src/BakeSurfacesGL.h"
#include "oglutils/src/OglInclude.h"
#include "testsupport/src/GlTestContext.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <cstring>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

TEST(BakeFrame, ProloguesBeginEveryProgram)
{
    // GLSL wants the version directive ahead of all other code, so the prologue has to be the very
    // start of the source.
    EXPECT_TRUE(vertexPrologue().startsWith("#version 330\n#define QVX_SL_330 1 \n#ifdef QVX_SL_330\n"));
    EXPECT_TRUE(fragmentPrologue().startsWith("#version 330\n#define QVX_SL_330 1 \n#ifdef QVX_SL_330\n"));
    EXPECT_TRUE(fragmentPrologue().contains("QVX_OUT(vec4,ocolor0)\n#define QVX_FRAGCOLOR ocolor0\n"));
    // The other branch stays text for drivers without GLSL 3.30.
    EXPECT_TRUE(fragmentPrologue().contains("#define QVX_FRAGCOLOR gl_FragColor\n"));
    EXPECT_TRUE(vertexPrologue().contains("#define QVX_IN(type,name) attribute type name;\n"));
}

TEST(BakeFrame, CropsAreCutToTheSurface)
{
    auto source = Surfaces::Surface::allocate(Image::SurfaceDescriptor(4, 3, Image::LUM8));
    // Each texel spells its own position as 10 * y + x, so 23 is row 2, column 3.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            source.row(y)[x] = std::uint8_t(10 * y + x);
    // The rectangle asks for 5 x 5 from column 2, row 1, but the surface ends at column 3 and row
    // 2, leaving 2 x 2. The crop runs from texel 12 to texel 23.
    const SurfacePtr crop = cropSurface(source, QRect(2, 1, 5, 5));
    ASSERT_EQ(crop->size(), QSize(2, 2));
    EXPECT_EQ(crop->row(0)[0], 12);
    EXPECT_EQ(crop->row(1)[1], 23);
    // A null rectangle stands for the whole surface.
    EXPECT_EQ(cropSurface(source, QRect())->size(), QSize(4, 3));
}

class BakeFrameGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A machine without usable OpenGL skips these tests instead of failing them.
        if (!gl.isValid())
            GTEST_SKIP() << gl.error().toStdString();
    }
    GlTestContext gl;
};

// Uploading a surface and copying it with a full-viewport pass reads back with the rows in their first order.
TEST_F(BakeFrameGl, UploadAndTurnedReadBackKeepTheRowOrder)
{
    // The inner loop counts floats, four to a texel: row 0 holds 0 to 11 and row 1 holds 100 to
    // 111.
    auto source = Surfaces::Surface::allocate(Image::SurfaceDescriptor(3, 2, Image::RGBA32F));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3 * 4; ++x)
            reinterpret_cast<float*>(source.row(y))[x] = float(100 * y + x);
    const QOpenGLFramebufferObjectFormat format = bakeFramebufferFormat();
    EXPECT_EQ(format.attachment(), QOpenGLFramebufferObject::NoAttachment);
    EXPECT_EQ(format.internalTextureFormat(), GLenum(GL_RGBA32F));

    const unsigned int program = createProgram(fullViewportVertexSource(),
        fragmentPrologue()
            + "QVX_IN(vec2, texCoord)\nuniform sampler2D base_tex;\n"
              "void main() { QVX_FRAGCOLOR = QVX_SAMPLE(base_tex, texCoord); }\n");
    ASSERT_NE(program, 0u);
    // Asking again with identical sources returns the same program name.
    EXPECT_EQ(createProgram(fullViewportVertexSource(),
                  fragmentPrologue()
                      + "QVX_IN(vec2, texCoord)\nuniform sampler2D base_tex;\n"
                        "void main() { QVX_FRAGCOLOR = QVX_SAMPLE(base_tex, texCoord); }\n"),
        program);
    const SharedTexture texture = uploadTexture(source);
    ASSERT_FALSE(texture.isNull());
    QOpenGLFramebufferObject framebuffer(3, 2, format);
    framebuffer.bind();
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "uv_size"), 1.0f, 1.0f);
    // Texture and viewport are both 3 x 2, so with nearest filtering each pixel takes exactly one
    // texel and the values can be compared for equality.
    bindSampler(program, 0, texture.name(), "base_tex", GL_NEAREST);
    glViewport(0, 0, 3, 2);
    drawFullScreenTriangle(program);
    glUseProgram(0);
    releaseProgram(program);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);

    auto back = Surfaces::Surface::allocate(Image::SurfaceDescriptor(3, 2, Image::RGBA32F));
    ASSERT_TRUE(readFramebufferTurned(framebuffer, back));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3 * 4; ++x)
            EXPECT_EQ(reinterpret_cast<const float*>(back.row(y))[x], float(100 * y + x)) << x << "," << y;

    // Row 0 of the plain read-back is the framebuffer's bottom row, the surface's last.
    auto plain = Surfaces::Surface::allocate(Image::SurfaceDescriptor(3, 2, Image::RGBA32F));
    ASSERT_TRUE(readFramebuffer(framebuffer, plain));
    // The first float of the surface's row 1: 100 * 1 + 0.
    EXPECT_EQ(reinterpret_cast<const float*>(plain.row(0))[0], 100.0f);

    // A one-channel read takes the red channel.
    auto red = Surfaces::Surface::allocate(Image::SurfaceDescriptor(3, 2, Image::LUM32F));
    ASSERT_TRUE(readFramebuffer(framebuffer, red));
    // Pixel 1 starts at float 4 of its row, so its red value in the bottom row is 100 + 4.
    EXPECT_EQ(reinterpret_cast<const float*>(red.row(0))[1], 104.0f);

    // A format without a read-back reads nothing.
    auto other = Surfaces::Surface::allocate(Image::SurfaceDescriptor(3, 2, Image::RGB8));
    // Marks the first row, 3 pixels of 3 bytes, so that a refused read can be seen to leave the
    // surface as it was.
    std::memset(other.row(0), 7, 9);
    EXPECT_FALSE(readFramebuffer(framebuffer, other));
    EXPECT_EQ(other.row(0)[0], 7);
}

TEST_F(BakeFrameGl, AFailingProgramGivesNoName)
{
    // The undeclared name breaks compilation, and 0 is the name GL never gives to a program.
    EXPECT_EQ(createProgram(fullViewportVertexSource(), fragmentPrologue() + "void main() { nonsense; }\n"), 0u);
}

} // namespace
} // namespace Qvx::test
