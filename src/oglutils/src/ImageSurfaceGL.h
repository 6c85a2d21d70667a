#pragma once

// The bridge between CPU image surfaces and GL 2D textures. Everything here runs with a GL context current.
#include "image/src/Surface.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"

#include <cstdint>

namespace Qvx::Image {

enum TextureFromSurfaceFlag : std::uint32_t
{
    TFS_Flip = 1, // upload the rows in reverse order
    TFS_Mipmaps = 2, // mip chain generated after the upload
    TFS_Srgb = 4, // 4-channel 8-bit surfaces stored as GL_SRGB8_ALPHA8; ignored otherwise
    TFS_Finish = 8, // glFinish after the upload, so another context can use the texture at once
};

// GL component type and channel count of a pixel format; an unknown format counts as unsigned bytes.
OglUtils::OglFormatInfo glTypeInfoFor(PixelFormat format);
// The sized internal format a surface of this format is stored in. Three-channel surfaces are stored with four
// channels (alpha 1), since GL has no usable three-channel sized format in the layer's table.
GLenum glInternalFormatFor(PixelFormat format);
// The surface format a GL internal format reads back as; UNKNOWN for formats without one.
PixelFormat pixelFormatForGlInternalFormat(GLenum internalFormat);
// Width, height, no flags, and the internal format of the given type info or of the surface's format.
OglUtils::OglTextureDesc textureDescFor(const Surface& surface, const OglUtils::OglFormatInfo* typeInfo = nullptr);
// A bottom-up, unpadded descriptor of the texture's size and read-back format (straight alpha, linear).
SurfaceDescriptor descriptorForTexture(const OglUtils::OglTexture& texture);

// Uploads the surface into a new texture the caller owns. Surface row 0 becomes GL row 0 (the surface's last
// row with TFS_Flip). A surface without data or of an unknown format gives no texture (name 0) and a log line.
OglUtils::OglTexture textureFromSurface(const Surface& surface, std::uint32_t flags = 0);

// Replaces the surface with a new bottom-up one holding the texture's level (row 0 is the texture's top row),
// rows padded to the pack alignment. False, with the surface untouched and a log line, when the internal
// format has no surface format.
bool surfaceFromGLTexture(const OglUtils::OglTexture& texture, Surface& surface, int level = 0);

// Replaces the surface with a bottom-up one of the texture's descriptor and reads level 0 into it. A format
// without a surface format gives a surface of format UNKNOWN and no data.
void assignFromTexture(Surface& surface, const OglUtils::OglTexture& texture);
// Reads level 0 into the surface's own pixels, in the surface's own format, size and stride. False, with
// nothing written and a log line, when the surface has no data or its size is not the texture's.
bool readFromTexture(Surface& surface, GLuint texture);

} // namespace Qvx::Image
