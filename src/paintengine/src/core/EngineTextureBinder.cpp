/*
 * Chooses once, in the constructor, between addressing a texture by name and binding it; name_
 * carries that choice to the later calls.
 */
#include "paintengine/src/core/EngineTextureBinder.h"

#include "oglutils/src/OglCapabilities.h"

namespace Qvx::PaintEngine {

EngineTextureBinder::EngineTextureBinder(GLenum target, GLint unit, GLuint name)
    : target_(target)
    , unit_(unit)
    , name_(GLint(name))
{
    if (!OglUtils::glCapabilities().directStateAccess) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(target, name);
        name_ = -1;
    }
}

EngineTextureBinder::~EngineTextureBinder()
{
    if (name_ == -1 && unit_ >= 0)
        glBindTexture(target_, 0);
}

// The fallback acts on the active unit, so no other unit may be made active before this call.
void EngineTextureBinder::generateMipmap() const
{
    if (name_ != -1)
        glGenerateTextureMipmap(GLuint(name_));
    else
        glGenerateMipmap(target_);
}

} // namespace Qvx::PaintEngine
