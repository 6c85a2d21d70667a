#include "gpgpu/src/SurfaceTextures.h"

#include "GpGpuFixture.h"
#include "gpgpu/src/Histogram.h"
#include "gpgpu/src/MinMax.h"
#include "oglutils/src/ImageSurfaceGL.h"

#include <algorithm>
#include <cstring>

namespace Qvx::GpGpu {
namespace {

TEST(SurfaceTextures, FormatsOfThePassTextures)
{
    // The passes store surfaces and read results back in these formats; three-channel data as four channels.
    EXPECT_EQ(Image::glInternalFormatFor(Image::LUM8), GLenum(GL_R8));
    EXPECT_EQ(Image::glInternalFormatFor(Image::LUMA16F), GLenum(GL_RG16F));
    EXPECT_EQ(Image::glInternalFormatFor(Image::RGBA16), GLenum(GL_RGBA16));
    EXPECT_EQ(Image::glInternalFormatFor(Image::BGRA8), GLenum(GL_RGBA8));
    EXPECT_EQ(Image::glInternalFormatFor(Image::RGB32F), GLenum(GL_RGBA32F));
    EXPECT_EQ(Image::glInternalFormatFor(Image::UNKNOWN), 0u);

    EXPECT_EQ(Image::pixelFormatForGlInternalFormat(GL_SRGB8_ALPHA8), Image::RGBA8);
    EXPECT_EQ(Image::pixelFormatForGlInternalFormat(GL_R16F), Image::LUM16F);
    EXPECT_EQ(Image::pixelFormatForGlInternalFormat(GL_RG32F), Image::LUMA32F);
    EXPECT_EQ(Image::pixelFormatForGlInternalFormat(GL_RGB8), Image::RGBA8);
    for (GLenum unsupported : { GL_DEPTH_COMPONENT32F, GL_R8UI, GL_R11F_G11F_B10F })
        EXPECT_EQ(Image::pixelFormatForGlInternalFormat(unsupported), Image::UNKNOWN) << unsupported;
}

TEST_F(GpGpuTest, SurfacesGoUpAndComeBackUpright)
{
    // Rows of 3 RGBA16 pixels with a padded pitch, flipped and not.
    Image::SurfaceDescriptor d(3, 2, Image::RGBA16);
    d.pitch = 3 * 8 + 8;
    Image::Surface source = Image::Surface::allocate(d);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 12; ++i)
            reinterpret_cast<uint16_t*>(source.row(y))[i] = uint16_t(1000 * y + 10 * i);
    for (bool flip : { false, true }) {
        SCOPED_TRACE(flip);
        OglUtils::OglAutoTexture texture(Image::textureFromSurface(source, flip ? uint32_t(Image::TFS_Flip) : 0u));
        ASSERT_NE(texture.id(), 0u);
        EXPECT_EQ(texture.desc().internalFormat, GLenum(GL_RGBA16));
        Image::Surface back;
        ASSERT_TRUE(Image::surfaceFromGLTexture(texture.texture(), back));
        EXPECT_EQ(back.format(), Image::RGBA16);
        EXPECT_EQ(back.colorSpace(), Image::Linear);
        // The read-back's row 0 is GL's top row: the source's row 0 exactly when it was uploaded flipped.
        for (int y = 0; y < 2; ++y) {
            const int sourceRow = flip ? y : 1 - y;
            EXPECT_EQ(0, std::memcmp(back.row(y), source.row(sourceRow), 24)) << y;
        }
    }

    // Level 1 of a 5 x 3 texture is 2 x 1; formats without a surface format are refused.
    std::vector<float> pixels(5 * 3, 0.5f);
    auto mipmapped = texture(5, 3, GL_R32F, pixels.data());
    glBindTexture(GL_TEXTURE_2D, mipmapped.id());
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    Image::Surface level;
    ASSERT_TRUE(Image::surfaceFromGLTexture(mipmapped.texture(), level, 1));
    EXPECT_EQ(level.width(), 2);
    EXPECT_EQ(level.height(), 1);
    OglUtils::OglTexture depth = mipmapped.texture();
    depth.desc.internalFormat = GL_DEPTH_COMPONENT32F;
    EXPECT_FALSE(Image::surfaceFromGLTexture(depth, level));
    EXPECT_EQ(level.width(), 2); // untouched
}

TEST_F(GpGpuTest, PixelBuffersAndRowLengthsLeftBoundElsewhereAreNotUsed)
{
    // Another part of the application left pixel buffers and row lengths in place; each pass moves its pixels
    // through client memory all the same, and leaves that state as it found it.
    std::vector<uint8_t> junk(1 << 20, 0xAB);
    GLuint buffers[2] = { 0, 0 };
    glGenBuffers(2, buffers);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[0]);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(junk.size()), junk.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[1]);
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(junk.size()), junk.data(), GL_STATIC_DRAW);
    glPixelStorei(GL_PACK_ROW_LENGTH, 7);

    for (const int side : { 8, 100 }) { // minima and maxima read on the CPU and from the reduction
        SCOPED_TRACE(side);
        Image::Surface source = Image::Surface::allocate(Image::SurfaceDescriptor(side, side, Image::RGBA8));
        int lowest = 255, highest = 0; // of the red channel
        for (int y = 0; y < side; ++y)
            for (int i = 0; i < side * 4; ++i) {
                const int value = i % 4 == 3 ? 255 : (y + i) % 200 + 20;
                source.row(y)[i] = uint8_t(value);
                if (i % 4 == 0) {
                    lowest = std::min(lowest, value);
                    highest = std::max(highest, value);
                }
            }
        OglUtils::OglAutoTexture uploaded(Image::textureFromSurface(source, Image::TFS_Flip));
        ASSERT_NE(uploaded.id(), 0u);
        Image::Surface back;
        ASSERT_TRUE(Image::surfaceFromGLTexture(uploaded.texture(), back));
        for (int y = 0; y < side; ++y)
            EXPECT_EQ(0, std::memcmp(back.row(y), source.row(y), size_t(side) * 4)) << "row " << y;

        const MinMax extremes = minMax(*context, uploaded.texture());
        EXPECT_FLOAT_EQ(extremes.min[0], float(lowest) / 255.f);
        EXPECT_FLOAT_EQ(extremes.max[0], float(highest) / 255.f);
        HistogramResult counts;
        histogram(*context, uploaded.id(), uploaded.desc(), counts, 256, { 0.f, 1.f });
        float total = 0.f;
        for (const float n : counts.meanCounts)
            total += n;
        EXPECT_EQ(total, float(side * side));
    }

    GLint unpack = 0, pack = 0, rowLength = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(GLuint(unpack), buffers[0]);
    EXPECT_EQ(GLuint(pack), buffers[1]);
    EXPECT_EQ(rowLength, 7);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glDeleteBuffers(2, buffers);
}

TEST_F(GpGpuTest, FormatsOutsideTheTableAreMeasuredByWhatGlStores)
{
    // GL_RGB8 is not in the layer's format table: its three components come from GL.
    const uint32_t side = 70;
    std::vector<uint8_t> rgb(size_t(side) * side * 3, 51);
    rgb[0] = 255;
    rgb[rgb.size() - 1] = 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, GLsizei(side), GLsizei(side), 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    OglUtils::OglAutoTexture texture(OglUtils::OglTexture { name, { side, side, 0, GL_RGB8 } });
    EXPECT_EQ(sampledComponents(name, GL_RGB8), 3u);

    const MinMax m = minMax(*context, texture.texture());
    EXPECT_FLOAT_EQ(m.max[0], 1.f);
    EXPECT_FLOAT_EQ(m.min[2], 0.f);
    EXPECT_FLOAT_EQ(m.max[3], 0.f); // no alpha: the sampler's 1 is not reported
    EXPECT_FLOAT_EQ(m.min[3], 0.f);

    HistogramResult h;
    histogram(*context, name, texture.desc(), h, 6, { 0.f, 1.f });
    EXPECT_EQ(h.channelCounts[1][1], float(side * side)); // 51 / 255 = 0.2: bin 1 of 6
}

} // namespace
} // namespace Qvx::GpGpu
