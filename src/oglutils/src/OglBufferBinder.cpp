/*
 * Binds one buffer at a time, dropping the previous binding first. Release binds zero; it does not
 * restore what was bound before the binder.
 */
#include "oglutils/src/OglBufferBinder.h"

namespace Qvx::OglUtils {

OglBufferBinder::OglBufferBinder(const OglBufferRef& buffer)
{
    rebind(buffer);
}

void OglBufferBinder::rebind(const OglBufferRef& buffer)
{
    release();
    target_ = buffer.second;
    glBindBuffer(target_, buffer.first);
    bound_ = true;
}

void OglBufferBinder::release()
{
    if (bound_ && target_ != GLenum(-1))
        glBindBuffer(target_, 0);
    bound_ = false;
}

} // namespace Qvx::OglUtils
