/*
 * Binds a texture level to an image unit and unbinds it on release. The unit comes from the
 * program's link-time table, and a nonzero access value marks a binding that still has to be
 * undone.
 */
#include "oglutils/src/OglImageUnitBinding.h"

#include <utility>

namespace Qvx::OglUtils {

OglImageUnitBinding::OglImageUnitBinding(OglImageUnitBinding&& other) noexcept
    : unit_(other.unit_)
    , access_(std::exchange(other.access_, 0))
    , format_(other.format_)
{
}

OglImageUnitBinding& OglImageUnitBinding::operator=(OglImageUnitBinding&& other) noexcept
{
    if (this != &other) {
        // The unit held so far is given up before its number is overwritten.
        release();
        unit_ = other.unit_;
        access_ = std::exchange(other.access_, 0);
        format_ = other.format_;
    }
    return *this;
}

void OglImageUnitBinding::bind(const OglTexture& texture, GLenum access, GLint level, GLenum format)
{
    access_ = access;
    format_ = format != 0 ? format : texture.desc.internalFormat;
    glBindImageTexture(unit_, texture.id, level, GL_FALSE, 0, access_, format_);
}

void OglImageUnitBinding::release()
{
    if (access_ == 0)
        return;
    // GL checks access and format even for texture 0, so the values of the last bind are passed
    // again.
    glBindImageTexture(unit_, 0, 0, GL_FALSE, 0, access_, format_);
    access_ = 0;
}

GLuint imageUnit(const OglProgram::Binder& binder, const char* name)
{
    const OglProgram::UniformInfo* info = binder.findImage(name);
    if (!info)
        return 0;
    const GLuint unit = GLuint(info->unit);
    glUniform1i(info->location, GLint(unit));
    return unit;
}

OglImageUnitBinding bindImageUnit(const OglProgram::Binder& binder, const char* name, const OglTexture& texture,
    GLenum access, GLint level, GLenum format)
{
    OglImageUnitBinding binding(imageUnit(binder, name), 0, 0);
    binding.bind(texture, access, level, format);
    return binding;
}

} // namespace Qvx::OglUtils
