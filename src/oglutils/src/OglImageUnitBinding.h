#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglTexture.h"

namespace Qvx::OglUtils {

// One texture level bound as a shader image for a dispatch or draw; released after it.
class OglImageUnitBinding
{
public:
    OglImageUnitBinding() = default;
    OglImageUnitBinding(GLuint unit, GLenum access, GLenum format)
        : unit_(unit)
        , access_(access)
        , format_(format)
    {
    }
    OglImageUnitBinding(OglImageUnitBinding&& other) noexcept;
    OglImageUnitBinding& operator=(OglImageUnitBinding&& other) noexcept;
    OglImageUnitBinding(const OglImageUnitBinding&) = delete;
    OglImageUnitBinding& operator=(const OglImageUnitBinding&) = delete;
    ~OglImageUnitBinding() { release(); }

    // Another level on the same unit; format 0 takes the texture's internal format.
    void bind(const OglTexture& texture, GLenum access, GLint level, GLenum format = 0);
    void release();

    bool isBound() const { return access_ != 0; }
    bool isReleased() const { return access_ == 0; }
    GLuint unit() const { return unit_; }
    GLenum access() const { return access_; }
    GLenum format() const { return format_; }

private:
    GLuint unit_ = 0;
    GLenum access_ = 0; // GL_READ_ONLY, GL_WRITE_ONLY, GL_READ_WRITE; 0 once released
    GLenum format_ = 0;
};

// The image unit the bound program assigned to the named image uniform at link time (also written into the
// uniform); 0 for a name the program does not have, without a uniform call.
GLuint imageUnit(const OglProgram::Binder& binder, const char* name);

// Binds one level (not layered) of the texture as the named image of the bound program. Format 0 takes the
// texture's internal format.
OglImageUnitBinding bindImageUnit(const OglProgram::Binder& binder, const char* name, const OglTexture& texture,
    GLenum access, GLint level = 0, GLenum format = 0);

} // namespace Qvx::OglUtils
