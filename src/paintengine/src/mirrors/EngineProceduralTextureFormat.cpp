/*
 * Translates between GL internal formats and what a procedural graph understands, in both
 * directions: engine textures are described for the graph's image inputs, and textures that a
 * render hands over get a format the engine records. The functions depend on their arguments alone
 * and keep no state.
 */
#include "paintengine/src/mirrors/EngineProceduralTextureFormat.h"

namespace Qvx::PaintEngine {

uint8_t proceduralPixelFormat(GLenum internalFormat)
{
    switch (internalFormat) {
    case GL_RGBA8:
    case GL_SRGB8_ALPHA8:
        return 0;
    case GL_RGBA16:
    case GL_RGBA32F:
    case GL_RGBA16F:
        return 16;
    case GL_R8:
        return 12;
    // GL_R16F falls in the range and gives 28; GL_RGB8 falls outside and gets the 8-bit RGBA code
    // 0.
    default:
        // GL_R16 up to GL_RG32F in the enumeration: the one- and two-component 16-bit and float formats.
        return internalFormat >= GL_R16 && internalFormat <= GL_RG32F ? 28 : 0;
    }
}

TavrelTextureInput surfaceFormatForTexture(const EngineProceduralTexture& texture)
{
    TavrelTextureInput in {};
    const uint8_t format = proceduralPixelFormat(texture.internalFormat);
    in.texture.buffer = nullptr;
    // These fields are cast to 16 bits, so a side must stay below 65536.
    in.texture.width = uint16_t(texture.width);
    in.texture.height = uint16_t(texture.height);
    in.texture.pixelFormat = format;
    in.texture.mipmapCount = 1;
    in.texture.reserved[0] = texture.name;
    in.level0Width = texture.width;
    in.level0Height = texture.height;
    in.pixelFormat = format;
    in.mipmapCount = 1;
    return in;
}

GLenum adoptedInternalFormat(GLenum internalFormat)
{
    switch (internalFormat) {
    case 0x8040: // 8-bit luminance
        return GL_R8;
    case 0x8042: // 16-bit luminance
        return GL_R16;
    case 0x8818: // 32-bit float luminance
        return GL_R32F;
    case 0x881E: // 16-bit float luminance
        return GL_R16F;
    default:
        return internalFormat;
    }
}

} // namespace Qvx::PaintEngine
