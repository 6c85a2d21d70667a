/*
 * Copies pixels between CPU surfaces and 2D textures, translating pixel formats and row layouts on
 * the way. An upload derives the GL types from the surface format and first rearranges the rows if
 * their stride is not the one GL will be told to read. Reading back works in two ways:
 * surfaceFromGLTexture builds a new surface from the texture's format, and readFromTexture fills
 * storage that already exists. Both directions rely on the sign of the pitch, where a negative one
 * means that row 0 has the highest address. The functions that bind a texture leave 0 bound
 * afterwards.
 */
#include "oglutils/src/ImageSurfaceGL.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/PixelStoreGuard.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace Qvx::Image {

using OglUtils::OglFormatInfo;
using OglUtils::OglTexture;
using OglUtils::OglTextureDesc;

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("SurfaceGL");
    return name;
}

// Sorted by internal format for a binary search; built before main and never changed.
struct FormatPair
{
    GLenum internalFormat;
    PixelFormat format;
};

// Three-channel GL formats map to four-channel surface formats, because they are read back that
// way. GL_SRGB8_ALPHA8 maps to plain RGBA8, so the colour space has to be carried separately.
// Sorting at start-up lets entries be written in any order, but an internal format may appear only
// once, since the search returns a single match.
const std::array<FormatPair, 17>& formatTable()
{
    static const std::array<FormatPair, 17> table = [] {
        std::array<FormatPair, 17> t { { { GL_R8, LUM8 }, { GL_R16, LUM16 }, { GL_R16F, LUM16F }, { GL_R32F, LUM32F },
            { GL_RG8, LUMA8 }, { GL_RG16, LUMA16 }, { GL_RG16F, LUMA16F }, { GL_RG32F, LUMA32F }, { GL_RGB8, RGBA8 },
            { GL_RGB16, RGBA16 }, { GL_RGB16F, RGBA16F }, { GL_RGB32F, RGBA32F }, { GL_RGBA8, RGBA8 },
            { GL_RGBA16, RGBA16 }, { GL_RGBA16F, RGBA16F }, { GL_RGBA32F, RGBA32F }, { GL_SRGB8_ALPHA8, RGBA8 } } };
        std::sort(t.begin(), t.end(),
            [](const FormatPair& a, const FormatPair& b) { return a.internalFormat < b.internalFormat; });
        return t;
    }();
    return table;
}
const auto& g_formatTableAtStartup = formatTable();

// The client-side layout of a surface format: GL_RED, GL_RG, GL_RGB/GL_BGR or GL_RGBA/GL_BGRA.
GLenum clientFormat(PixelFormat format)
{
    // The channel count cannot tell BGR from RGB, so the two swapped orders are picked out first.
    if (format == BGR8)
        return GL_BGR;
    if (format == BGRA8)
        return GL_BGRA;
    switch (channelCount(format)) {
    case 1:
        return GL_RED;
    case 2:
        return GL_RG;
    case 3:
        return GL_RGB;
    case 4:
        return GL_RGBA;
    default:
        // Zero marks a format that has no client layout; readFromTexture refuses it.
        return 0;
    }
}

// For example, 30 bytes with multiple 4 gives (30 + 3) / 4 * 4 = 32. A multiple of 1 or less
// leaves the value alone.
int64_t roundUp(int64_t value, int64_t multiple)
{
    return multiple > 1 ? (value + multiple - 1) / multiple * multiple : value;
}

// GL walks upward in memory from the pointer it gets. With a negative pitch the last row has the
// lowest address, so GL row 0 then corresponds to the surface's last row.
uint8_t* lowestRow(const Surface& surface)
{
    return surface.pitch() < 0 ? surface.row(surface.height() - 1) : surface.data();
}

// Leaves 0 bound to GL_TEXTURE_2D on every exit, also when an exception passes.
struct Texture2DBinding
{
    explicit Texture2DBinding(GLuint name) { glBindTexture(GL_TEXTURE_2D, name); }
    ~Texture2DBinding() { glBindTexture(GL_TEXTURE_2D, 0); }
    Texture2DBinding(const Texture2DBinding&) = delete;
    Texture2DBinding& operator=(const Texture2DBinding&) = delete;
};

} // namespace

OglFormatInfo glTypeInfoFor(PixelFormat format)
{
    OglFormatInfo info;
    switch (componentType(format)) {
    case LUM16:
        info.type = GL_UNSIGNED_SHORT;
        break;
    case LUM16F:
        info.type = GL_HALF_FLOAT;
        break;
    case LUM32F:
        info.type = GL_FLOAT;
        break;
    default:
        info.type = GL_UNSIGNED_BYTE;
        break;
    }
    // A negative channel count is raised to 0 before the conversion, which would otherwise turn it
    // into a huge unsigned number.
    info.count = uint32_t(std::max(channelCount(format), 0));
    return info;
}

GLenum glInternalFormatFor(PixelFormat format)
{
    OglFormatInfo info = glTypeInfoFor(format);
    if (info.count == 3)
        info.count = 4;
    return OglUtils::internalFormatFor(info);
}

PixelFormat pixelFormatForGlInternalFormat(GLenum internalFormat)
{
    const auto& table = formatTable();
    const auto it = std::lower_bound(
        table.begin(), table.end(), internalFormat, [](const FormatPair& p, GLenum f) { return p.internalFormat < f; });
    // lower_bound gives the first entry that is not smaller, which for an absent format is a
    // neighbour or the end, so the match has to be confirmed.
    return it != table.end() && it->internalFormat == internalFormat ? it->format : UNKNOWN;
}

OglTextureDesc textureDescFor(const Surface& surface, const OglFormatInfo* typeInfo)
{
    OglTextureDesc desc;
    desc.width = uint32_t(std::max(surface.width(), 0));
    desc.height = uint32_t(std::max(surface.height(), 0));
    // A given type info replaces the one derived from the surface format, under the same rule that
    // three channels are stored as four.
    if (typeInfo) {
        OglFormatInfo info = *typeInfo;
        if (info.count == 3)
            info.count = 4;
        desc.internalFormat = OglUtils::internalFormatFor(info);
    } else {
        desc.internalFormat = glInternalFormatFor(surface.format());
    }
    return desc;
}

SurfaceDescriptor descriptorForTexture(const OglTexture& texture)
{
    SurfaceDescriptor d;
    d.width = int32_t(texture.desc.width);
    d.height = int32_t(texture.desc.height);
    d.format = pixelFormatForGlInternalFormat(texture.desc.internalFormat);
    d.alphaFormat = Straight;
    d.colorSpace = Linear;
    // The negative pitch makes the surface bottom-up: an RGBA8 texture 100 pixels wide gets -400.
    d.pitch = -int64_t(bytesPerPixel(d.format)) * d.width;
    return d;
}

OglTexture textureFromSurface(const Surface& surface, std::uint32_t flags)
{
    const OglFormatInfo typeInfo = glTypeInfoFor(surface.format());
    // This tests the surface's own channel count, so a three-channel surface is not stored as sRGB
    // even though its texture has four channels.
    const bool srgb = (flags & TFS_Srgb) && typeInfo.count == 4 && typeInfo.type == GL_UNSIGNED_BYTE;
    OglTexture texture;
    texture.desc = textureDescFor(surface);
    if (srgb)
        texture.desc.internalFormat = GL_SRGB8_ALPHA8;
    if (flags & TFS_Mipmaps)
        texture.desc.flags |= OglTextureDesc::Mipmaps;
    // The description is already filled in when this returns early, so callers must look at the
    // name to learn whether a texture exists.
    if (!surface.hasData() || texture.desc.internalFormat == 0 || surface.width() <= 0 || surface.height() <= 0) {
        logDebugError(channel()).noquote()
            << QStringLiteral("Cannot upload a surface of format %1 and size %2 x %3 in %4")
                   .arg(int(surface.format()))
                   .arg(surface.width())
                   .arg(surface.height())
                   .arg(QStringLiteral("Qvx::Image::textureFromSurface"));
        return texture;
    }

    const int64_t tightRow = int64_t(bytesPerPixel(surface.format())) * surface.width();
    const int64_t alignment = std::max<int64_t>(OglUtils::unpackAlignment(), 1);
    // This is the stride GL will assume. Ten three-byte pixels make 30 bytes, or 32 at alignment
    // 4. With TFS_Flip it becomes -32, which puts the surface's last row at the lowest address and
    // so into GL row 0.
    int64_t expected = roundUp(tightRow, alignment);
    if (flags & TFS_Flip)
        expected = -expected;

    texture.id = OglUtils::createTexture(GL_TEXTURE_2D);
    Texture2DBinding binding(texture.id);
    // The expected stride assumes this alignment and tight rows from client memory.
    const OglUtils::PixelStoreGuard layout(OglUtils::PixelStoreGuard::Unpack, GLint(alignment), 0);
    // The client format keeps the surface's real channel count, unlike the storage; GL sets the
    // absent alpha to 1 during the transfer.
    const GLenum format = clientFormat(surface.format());
    texture.desc.defineStorage(nullptr, format);

    // Declared outside the branch so that the rearranged pixels live until glTexSubImage2D has
    // read them.
    Surface copy;
    const Surface* source = &surface;
    // Also true when only the sign differs, so a bottom-up surface uploaded without TFS_Flip is
    // copied to top-down rows first.
    if (surface.pitch() != expected) {
        SurfaceDescriptor d = surface.descriptor();
        d.pitch = expected;
        copy = Surface::allocate(d, 64);
        surface.copyTo(copy);
        source = &copy;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(texture.desc.width), GLsizei(texture.desc.height), format,
        typeInfo.type, lowestRow(*source));
    // Must follow the upload, since the smaller levels are computed from level 0.
    if (texture.desc.hasMipmaps())
        OglUtils::generateMipmaps(1000);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (flags & TFS_Finish)
        glFinish();
    return texture;
}

bool surfaceFromGLTexture(const OglTexture& texture, Surface& surface, int level)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the limit of 31. A width of 640
    // gives 160 at level 2, and 1 at level 10, where the shift alone would give 0.
    const uint32_t shift = uint32_t(std::clamp(level, 0, 31));
    const int32_t width = int32_t(std::max(texture.desc.width >> shift, 1u));
    const int32_t height = int32_t(std::max(texture.desc.height >> shift, 1u));
    const GLenum internalFormat = texture.desc.internalFormat;
    const PixelFormat format = pixelFormatForGlInternalFormat(internalFormat);
    if (format == UNKNOWN) {
        logDebugError(channel()).noquote() << QStringLiteral("Unsupported gl format %1 in %2")
                                                  .arg(internalFormat)
                                                  .arg(QStringLiteral("Qvx::Image::surfaceFromGLTexture"));
        return false;
    }
    const OglFormatInfo own = OglUtils::internalFormatInfo(internalFormat);
    // Three-channel GL formats are read as four channels: GL fills alpha with 1.
    const OglFormatInfo info = own.count != 0 ? own : glTypeInfoFor(format);
    const int64_t alignment = std::max<int64_t>(OglUtils::packAlignment(), 1);

    SurfaceDescriptor d;
    d.width = width;
    d.height = height;
    d.format = format;
    // Padded as GL will write it: five one-byte pixels at alignment 4 take 8 bytes per row.
    d.pitch = roundUp(int64_t(OglUtils::pixelSize(info)) * width, alignment);
    // Decided by the GL format rather than the surface format, so GL_RGB8 reports no alpha
    // although its pixels are read as four channels.
    d.alphaFormat = own.count == 2 || own.count == 4 ? Straight : None;
    d.colorSpace = (own.flags & OglFormatInfo::Srgb) ? Srgb : Linear;
    Surface result = Surface::allocate(d, 64);
    if (!result.hasData())
        return false;
    {
        // The stride above is padded to the cached alignment; read with exactly that one.
        OglUtils::PixelStoreGuard layout(OglUtils::PixelStoreGuard::Pack, GLint(alignment), 0);
        // Unit 0 stays active after this call; the earlier unit is not restored.
        glActiveTexture(GL_TEXTURE0);
        Texture2DBinding binding(texture.id);
        glGetTexImage(GL_TEXTURE_2D, level, OglUtils::pixelFormat(info), info.type, result.data());
    }
    // Comes after the read, because glGetTexImage fills memory upward from data() and so needs the
    // positive pitch allocated above.
    result.flipVertically();
    // The caller's surface is replaced only here, so the earlier failure returns leave it as it
    // was.
    surface = std::move(result);
    return true;
}

void assignFromTexture(Surface& surface, const OglTexture& texture)
{
    // The storage follows texture.desc, which must give the texture's real size: readFromTexture
    // asks GL for that size and refuses a mismatch.
    surface = Surface::allocate(descriptorForTexture(texture), 64);
    if (surface.hasData())
        readFromTexture(surface, texture.id);
}

bool readFromTexture(Surface& surface, GLuint texture)
{
    const GLenum format = clientFormat(surface.format());
    if (!surface.hasData() || format == 0) {
        logDebugError(channel()).noquote() << QStringLiteral("Cannot read into a surface of format %1 in %2")
                                                  .arg(int(surface.format()))
                                                  .arg(QStringLiteral("Qvx::Image::Surface::readFromTexture"));
        return false;
    }
    Texture2DBinding binding(texture);
    GLint width = 0, height = 0;
    // The size is asked from GL because the caller passes only a name.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width != surface.width() || height != surface.height()) {
        // A larger texture would be written past the surface's storage.
        logDebugError(channel()).noquote()
            << QStringLiteral("Texture of %1 x %2 does not fit a surface of %3 x %4 in %5")
                   .arg(width)
                   .arg(height)
                   .arg(surface.width())
                   .arg(surface.height())
                   .arg(QStringLiteral("Qvx::Image::Surface::readFromTexture"));
        return false;
    }
    const GLenum type = glTypeInfoFor(surface.format()).type;
    const int64_t pixel = bytesPerPixel(surface.format());
    const int64_t pitch = std::abs(surface.pitch());
    // GL takes the row length in whole pixels. For ten RGBA8 pixels, a stride of 40 is tight and
    // passes 0, while 48 passes 12. Ten three-byte pixels at stride 32 leave a remainder of 2 and
    // need the staging copy below.
    if (pitch % pixel == 0) {
        OglUtils::PixelStoreGuard layout(
            OglUtils::PixelStoreGuard::Pack, 1, pitch == pixel * width ? 0 : GLint(pitch / pixel));
        glGetTexImage(GL_TEXTURE_2D, 0, format, type, lowestRow(surface));
        return true;
    }
    // A stride that is no whole number of pixels: read tight rows, then copy them into place.
    SurfaceDescriptor tight = surface.descriptor();
    // Staging keeps the sign of the pitch, so the picture comes out the same way up as in the
    // direct read.
    tight.pitch = surface.pitch() < 0 ? -pixel * width : pixel * width;
    Surface staging = Surface::allocate(tight, 64);
    if (!staging.hasData())
        return false;
    {
        OglUtils::PixelStoreGuard layout(OglUtils::PixelStoreGuard::Pack, 1, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, format, type, lowestRow(staging));
    }
    staging.copyTo(surface);
    return true;
}

} // namespace Qvx::Image
