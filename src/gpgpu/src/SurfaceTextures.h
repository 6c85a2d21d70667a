#pragma once

#include "oglutils/src/OglInclude.h"

#include <cstdint>

// What the passes of this module need to know about a texture beyond the surface transfers of the GL layer
// (oglutils/src/ImageSurfaceGL.h).
namespace Qvx::GpGpu {

// The components a float sampler reads from a texture: its format's count, or for formats the layer's table
// does not list (three-channel ones, for example) the sizes GL reports for level 0. 0 for integer formats,
// which a float sampler cannot read.
uint32_t sampledComponents(GLuint texture, GLenum internalFormat);

} // namespace Qvx::GpGpu
