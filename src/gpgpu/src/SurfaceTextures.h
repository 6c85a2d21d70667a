#pragma once

#include "image/src/Surface.h"
#include "oglutils/src/OglTexture.h"

// Moving CPU surfaces into GL textures and back, for the passes of this module.
namespace Qvx::GpGpu {

// The GL internal format that holds a pixel format (GL_R8 ... GL_RGBA32F); 0 for three-channel formats,
// which GL stores as four channels.
GLenum internalFormatForSurface(Image::PixelFormat format);
// The surface pixel format a texture of the internal format reads back into; UNKNOWN for formats without one.
Image::PixelFormat pixelFormatForTexture(GLenum internalFormat);

// The components a float sampler reads from a texture: its format's count, or for formats the layer's table
// does not list (three-channel ones, for example) the sizes GL reports for level 0. 0 for integer formats,
// which a float sampler cannot read.
uint32_t sampledComponents(GLuint texture, GLenum internalFormat);

// A new texture (owned by the caller) holding the surface's pixels. With `flip` the surface's last row
// becomes GL row 0, so that the image stands upright in GL's bottom-up texture space. Three-channel surfaces
// are stored as four channels with alpha 1 and blue-first ones in red-first order. A surface without data
// gives texture name 0.
OglUtils::OglTexture uploadSurface(const Image::Surface& surface, bool flip);

// Replaces the destination with a bottom-up copy of a texture level whose row 0 is the texture's top row.
// False, destination untouched, for an internal format without a surface pixel format.
bool readTexture(const OglUtils::OglTexture& texture, int level, Image::Surface& destination);

} // namespace Qvx::GpGpu
