#pragma once

#include "oglutils/src/OglInclude.h"

namespace Qvx::OglUtils {

// Reads into client memory with the given row layout, whatever pack alignment, row length and pack buffer
// are in force, and puts them back on every exit: rows never spill past what the destination holds.
class PixelPackGuard
{
public:
    PixelPackGuard(GLint alignment, GLint rowLength)
    {
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength_);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer_);
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
        if (packBuffer_ != 0)
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    ~PixelPackGuard()
    {
        glPixelStorei(GL_PACK_ALIGNMENT, alignment_);
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength_);
        if (packBuffer_ != 0)
            glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer_));
    }
    PixelPackGuard(const PixelPackGuard&) = delete;
    PixelPackGuard& operator=(const PixelPackGuard&) = delete;

private:
    GLint alignment_ = 4;
    GLint rowLength_ = 0;
    GLint packBuffer_ = 0;
};

} // namespace Qvx::OglUtils
