/*
 * Moves pixels between image surfaces and GL for the bake passes. The functions serve a pass that
 * uploads its sources, binds them to texture units, draws into a floating-point framebuffer and
 * reads the result back. GL counts rows from the bottom and surfaces from the top, so the upload
 * flips the image and readFramebufferTurned turns the rows back.
 */
#include "baking/src/BakeSurfacesGL.h"

#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglInclude.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFramebufferObjectFormat>
#include <algorithm>
#include <cstring>

namespace Qvx::Baking {

namespace {

// Core profiles have no GL_LUMINANCE: one-channel formats read their red channel.
bool readBackFormat(Image::PixelFormat format, GLenum* glFormat, GLenum* glType)
{
    struct Entry
    {
        Image::PixelFormat format;
        GLenum glFormat;
        GLenum glType;
    };
    static const Entry table[] = { { Image::LUM8, GL_RED, GL_UNSIGNED_BYTE },
        { Image::RGBA8, GL_RGBA, GL_UNSIGNED_BYTE }, { Image::BGRA8, GL_BGRA, GL_UNSIGNED_BYTE },
        { Image::LUM16, GL_RED, GL_UNSIGNED_SHORT }, { Image::RGBA16, GL_RGBA, GL_UNSIGNED_SHORT },
        { Image::LUM32F, GL_RED, GL_FLOAT }, { Image::RGBA32F, GL_RGBA, GL_FLOAT } };
    for (const Entry& entry : table) {
        if (entry.format == format) {
            *glFormat = entry.glFormat;
            *glType = entry.glType;
            return true;
        }
    }
    return false;
}

} // namespace

SurfacePtr newBakeOutput(const QSize& size)
{
    Image::SurfaceDescriptor descriptor(size, Image::RGBA32F);
    descriptor.colorSpace = Image::Linear;
    auto output = SurfacePtr::create(Surfaces::Surface::allocate(descriptor, 64));
    // A cancelled bake returns the tiles not drawn as they are: empty, not whatever the allocation held.
    if (output->hasData())
        std::memset(output->data(), 0, std::size_t(output->rowSize()) * std::size_t(output->height()));
    return output;
}

QOpenGLFramebufferObjectFormat bakeFramebufferFormat()
{
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA32F);
    return format;
}

SharedTexture uploadTexture(const Surfaces::Surface& surface)
{
    const OglUtils::OglTexture texture
        = Image::textureFromSurface(surface, Image::TFS_Flip | Image::TFS_Mipmaps | Image::TFS_Finish);
    return SharedTexture(texture.id);
}

bool readFramebuffer(QOpenGLFramebufferObject& framebuffer, Surfaces::Surface& surface)
{
    GLenum glFormat = 0;
    GLenum glType = 0;
    // The read below writes rows back to back, so a surface with padding or with rows running
    // upward is refused.
    if (!surface.hasData() || !readBackFormat(surface.format(), &glFormat, &glType)
        || surface.pitch() != surface.rowSize())
        return false;
    framebuffer.bind();
    // Kept so that the caller's setting can be put back. At GL's initial value of 4, a LUM8 row 5
    // texels wide would take 8 bytes and run past its 5-byte row.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Packed rows whatever their byte count (a one-byte-per-texel row of odd width).
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, surface.width(), surface.height(), glFormat, glType, surface.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // Leaves the default framebuffer bound, not the one bound before the call.
    framebuffer.release();
    return true;
}

bool readFramebufferTurned(QOpenGLFramebufferObject& framebuffer, Surfaces::Surface& surface)
{
    if (!readFramebuffer(framebuffer, surface))
        return false;
    surface.flipVertically();
    return true;
}

SurfacePtr cropSurface(const Surfaces::Surface& surface, const QRect& rectangle)
{
    const QRect bounds(0, 0, surface.width(), surface.height());
    // A rectangle from x = -2, 4 wide, is cut to x = 0, 2 wide; one that misses the surface leaves
    // a 0 x 0 cut, and no row is copied.
    const QRect cut = rectangle.isValid() ? rectangle.intersected(bounds) : bounds;
    Image::SurfaceDescriptor descriptor = surface.descriptor();
    descriptor.width = cut.width();
    descriptor.height = cut.height();
    descriptor.pitch = 0;
    auto crop = SurfacePtr::create(Surfaces::Surface::allocate(descriptor, 64));
    if (!crop->hasData() || !surface.hasData())
        return crop;
    const int bytes = Image::bytesPerPixel(surface.format());
    for (int y = 0; y < cut.height(); ++y)
        std::memcpy(crop->row(y), surface.row(cut.y() + y) + std::ptrdiff_t(cut.x()) * bytes,
            std::size_t(cut.width()) * std::size_t(bytes));
    return crop;
}

void bindSampler(unsigned int program, int unit, unsigned int texture, const char* samplerName, int filter)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    // Filter and wrap are stored in the texture, not the unit, so they outlast this binding. The
    // same filter serves magnification, which takes only GL_NEAREST or GL_LINEAR.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // glUniform1i writes to the program in use, so this program must be current already; a name it
    // lacks gives location -1, which GL ignores.
    glUniform1i(glGetUniformLocation(program, samplerName), unit);
}

} // namespace Qvx::Baking
