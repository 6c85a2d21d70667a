/*
 * Wraps a GL texture name in a shared pointer whose custom deleter deletes the texture, then the
 * integer storing its name.
 */
#include "baking/src/SharedTexture.h"

#include "oglutils/src/OglInclude.h"

namespace Qvx::Baking {

SharedTexture::SharedTexture(unsigned int name)
{
    if (name == 0)
        return;
    holder_ = std::shared_ptr<unsigned int>(new unsigned int(name), [](unsigned int* texture) {
        const GLuint id = *texture;
        glDeleteTextures(1, &id);
        delete texture;
    });
}

} // namespace Qvx::Baking
