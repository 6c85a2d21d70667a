#pragma once

// Buffer names and their scope guard. Kept apart from the OpenGL layer's other headers so that the few users
// that need it include nothing more. Call on a thread with a GL context current.

#include "oglutils/src/OglInclude.h"

namespace Qvx::OglUtils {

// One new buffer name (0 when GL gives none).
inline GLuint createBufferName()
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    return name;
}

// Owns one buffer name and deletes it on every way out of the scope.
class ScopedBuffer
{
public:
    explicit ScopedBuffer(GLuint name = createBufferName())
        : name_(name)
    {
    }
    ~ScopedBuffer()
    {
        if (name_ != 0)
            glDeleteBuffers(1, &name_);
    }
    ScopedBuffer(const ScopedBuffer&) = delete;
    ScopedBuffer& operator=(const ScopedBuffer&) = delete;

    GLuint name() const { return name_; }

private:
    GLuint name_;
};

} // namespace Qvx::OglUtils
