#include "gpgpu/src/SurfaceTextures.h"

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/PixelStoreGuard.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Qvx::GpGpu {

namespace {

GLenum glComponentType(Image::PixelFormat format)
{
    switch (Image::componentType(format)) {
    case Image::LUM16:
        return GL_UNSIGNED_SHORT;
    case Image::LUM16F:
        return GL_HALF_FLOAT;
    case Image::LUM32F:
        return GL_FLOAT;
    default:
        return GL_UNSIGNED_BYTE;
    }
}

} // namespace

GLenum internalFormatForSurface(Image::PixelFormat format)
{
    const int channels = Image::channelCount(format);
    if (channels != 1 && channels != 2 && channels != 4)
        return 0;
    return OglUtils::internalFormatFor(OglUtils::OglFormatInfo { glComponentType(format), uint32_t(channels), 0 });
}

Image::PixelFormat pixelFormatForTexture(GLenum internalFormat)
{
    const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(internalFormat);
    if (info.count == 0 || (info.flags & (OglUtils::OglFormatInfo::Depth | OglUtils::OglFormatInfo::Integer)))
        return Image::UNKNOWN;
    Image::PixelFormat component = Image::UNKNOWN;
    switch (info.type) {
    case GL_UNSIGNED_BYTE:
        component = Image::LUM8;
        break;
    case GL_UNSIGNED_SHORT:
        component = Image::LUM16;
        break;
    case GL_HALF_FLOAT:
        component = Image::LUM16F;
        break;
    case GL_FLOAT:
        component = Image::LUM32F;
        break;
    default:
        return Image::UNKNOWN;
    }
    // Packed float formats are listed as four bytes but are no byte format: leave them out.
    if (internalFormat == GL_R11F_G11F_B10F || internalFormat == GL_RGB9_E5)
        return Image::UNKNOWN;
    return Image::pixelFormatFor(component, int(info.count));
}

uint32_t sampledComponents(GLuint texture, GLenum internalFormat)
{
    const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(internalFormat);
    if (info.flags & OglUtils::OglFormatInfo::Integer)
        return 0;
    if (info.count != 0)
        return info.count;
    glBindTexture(GL_TEXTURE_2D, texture);
    // The last component with bits gives the count: GL_RGB8 reports red, green and blue.
    const GLenum sizes[] = { GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE, GL_TEXTURE_ALPHA_SIZE };
    uint32_t count = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        GLint bits = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, sizes[i], &bits);
        if (bits > 0)
            count = i + 1;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return count;
}

OglUtils::OglTexture uploadSurface(const Image::Surface& surface, bool flip)
{
    if (!surface.hasData() || surface.width() <= 0 || surface.height() <= 0)
        return {};
    const Image::PixelFormat format = surface.format();
    const int channels = Image::channelCount(format);
    const bool bgra = format == Image::BGRA8;
    if (channels == 3) {
        Image::Surface four;
        if (!surface.convert(four, Image::pixelFormatFor(Image::componentType(format), 4)))
            return {};
        return uploadSurface(four, flip);
    }

    OglUtils::OglTexture texture;
    texture.desc.width = uint32_t(surface.width());
    texture.desc.height = uint32_t(surface.height());
    texture.desc.internalFormat = internalFormatForSurface(bgra ? Image::RGBA8 : format);
    if (texture.desc.internalFormat == 0)
        return {};
    const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(texture.desc.internalFormat);
    const GLenum uploadFormat = bgra ? GLenum(GL_BGRA) : OglUtils::pixelFormat(info);
    const GLenum type = info.type;

    // GL reads rows upwards in memory from GL row 0: use the surface in place when its rows, in the order
    // GL wants them, are evenly spaced upwards; otherwise restage them.
    const int64_t bytesPerPixel = Image::bytesPerPixel(format);
    const int64_t rowBytes = bytesPerPixel * surface.width();
    const int64_t step = flip ? -surface.pitch() : surface.pitch();
    const uint8_t* first = surface.row(flip ? surface.height() - 1 : 0);
    std::vector<uint8_t> staged;
    GLint rowLength = 0;
    if (step >= rowBytes && step % bytesPerPixel == 0) {
        rowLength = GLint(step / bytesPerPixel);
    } else {
        staged.resize(size_t(rowBytes) * size_t(surface.height()));
        for (int32_t r = 0; r < surface.height(); ++r)
            std::memcpy(staged.data() + size_t(r) * size_t(rowBytes), first + r * step, size_t(rowBytes));
        first = staged.data();
    }

    texture.id = OglUtils::createTexture(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    {
        // Also keeps an unpack buffer bound elsewhere from supplying the storage or the pixels.
        const OglUtils::PixelStoreGuard store(OglUtils::PixelStoreGuard::Unpack, 1, rowLength);
        texture.desc.defineStorage(nullptr, uploadFormat);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface.width(), surface.height(), uploadFormat, type, first);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

bool readTexture(const OglUtils::OglTexture& texture, int level, Image::Surface& destination)
{
    const Image::PixelFormat format = pixelFormatForTexture(texture.desc.internalFormat);
    if (format == Image::UNKNOWN)
        return false;
    const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(texture.desc.internalFormat);
    const int32_t width = std::max<int32_t>(1, int32_t(texture.desc.width >> level));
    const int32_t height = std::max<int32_t>(1, int32_t(texture.desc.height >> level));
    Image::SurfaceDescriptor descriptor(width, height, format);
    descriptor.alphaFormat = (info.count == 2 || info.count == 4) ? Image::Straight : Image::AF_OPAQUE;
    descriptor.colorSpace = (info.flags & OglUtils::OglFormatInfo::Srgb) ? Image::Srgb : Image::Linear;
    Image::Surface surface = Image::Surface::allocate(descriptor);
    if (!surface.hasData())
        return false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    {
        const OglUtils::PixelStoreGuard store(
            OglUtils::PixelStoreGuard::Pack, 1, GLint(surface.pitch() / Image::bytesPerPixel(format)));
        glGetTexImage(GL_TEXTURE_2D, level, OglUtils::pixelFormat(info), info.type, surface.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    surface.flipVertically();
    destination = std::move(surface);
    return true;
}

} // namespace Qvx::GpGpu
