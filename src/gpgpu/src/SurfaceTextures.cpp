#include "gpgpu/src/SurfaceTextures.h"

#include "oglutils/src/OglTexture.h"

namespace Qvx::GpGpu {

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

} // namespace Qvx::GpGpu
