/*
 * Wraps one GL sync object: an old fence is dropped before a new one is made, and with none held a
 * poll reports done.
 */
#include "oglutils/src/GlFence.h"

#include "oglutils/src/OglInclude.h"

namespace Qvx::OglUtils {

void GlFence::set()
{
    release();
    sync_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // A failed glFenceSync returns null, which then counts as holding no fence.
    held_ = sync_ != nullptr;
    glFlush();
}

void GlFence::waitGpu() const
{
    glFlush();
    if (held_)
        glWaitSync(static_cast<GLsync>(sync_), 0, GL_TIMEOUT_IGNORED);
}

bool GlFence::isSignalled() const
{
    if (!held_)
        return true;
    const GLenum status = glClientWaitSync(static_cast<GLsync>(sync_), 0, 0);
    return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
}

void GlFence::release()
{
    if (held_)
        glDeleteSync(static_cast<GLsync>(sync_));
    held_ = false;
    sync_ = nullptr;
}

} // namespace Qvx::OglUtils
