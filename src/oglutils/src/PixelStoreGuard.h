#pragma once

#include "oglutils/src/OglInclude.h"

namespace Qvx::OglUtils {

// Moves pixels between client memory and a texture with the given row layout, whatever alignment, row length
// and pixel buffer of that direction are in force, and puts them back on every exit: rows never spill past
// what the client memory holds, and a bound pixel buffer neither receives nor supplies the pixels.
class PixelStoreGuard
{
public:
    enum Direction
    {
        Pack, // reading from GL
        Unpack, // writing to GL
    };

    // Only sets the pixel buffer of that direction aside: the row layout in force stays.
    explicit PixelStoreGuard(Direction direction)
        : PixelStoreGuard(direction, kKeep, kKeep)
    {
    }

    PixelStoreGuard(Direction direction, GLint alignment, GLint rowLength)
        : alignmentName_(direction == Pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT)
        , rowLengthName_(direction == Pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH)
        , bufferTarget_(direction == Pack ? GL_PIXEL_PACK_BUFFER : GL_PIXEL_UNPACK_BUFFER)
    {
        glGetIntegerv(alignmentName_, &alignment_);
        glGetIntegerv(rowLengthName_, &rowLength_);
        glGetIntegerv(direction == Pack ? GL_PIXEL_PACK_BUFFER_BINDING : GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer_);
        if (alignment != kKeep)
            glPixelStorei(alignmentName_, alignment);
        if (rowLength != kKeep)
            glPixelStorei(rowLengthName_, rowLength);
        if (buffer_ != 0)
            glBindBuffer(bufferTarget_, 0);
    }
    ~PixelStoreGuard()
    {
        glPixelStorei(alignmentName_, alignment_);
        glPixelStorei(rowLengthName_, rowLength_);
        if (buffer_ != 0)
            glBindBuffer(bufferTarget_, GLuint(buffer_));
    }
    PixelStoreGuard(const PixelStoreGuard&) = delete;
    PixelStoreGuard& operator=(const PixelStoreGuard&) = delete;

private:
    static constexpr GLint kKeep = -1;

    GLenum alignmentName_;
    GLenum rowLengthName_;
    GLenum bufferTarget_;
    GLint alignment_ = 4;
    GLint rowLength_ = 0;
    GLint buffer_ = 0;
};

} // namespace Qvx::OglUtils
