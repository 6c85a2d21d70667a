#pragma once

// How an engine texture is described to a procedural graph's image input: the GL texture, its size and the
// framework's pixel-format code for its internal format. Any thread (no GL call).

#include "engines/materialengine/src/TavrelEngine.h"
#include "oglutils/src/OglInclude.h"

#include <cstdint>

namespace Qvx::PaintEngine {

struct EngineProceduralTexture
{
    GLuint name = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    GLenum internalFormat = 0;
};

// Pixel-format codes: 0 8-bit RGBA, 16 16-bit RGBA, 12 8-bit luminance, 28 16-bit luminance.
uint8_t proceduralPixelFormat(GLenum internalFormat);

// The texture-input record of a GPU image: no CPU pixels (buffer null), the size at level 0, one mip level,
// and the GL texture name in the first reserved word of the texture.
TavrelTextureInput surfaceFormatForTexture(const EngineProceduralTexture& texture);

// The internal format an engine surface records for a texture a procedural render hands over: the legacy
// luminance formats become their red equivalents (8, 16, 32F, 16F); any other stays as it is.
GLenum adoptedInternalFormat(GLenum internalFormat);

} // namespace Qvx::PaintEngine
