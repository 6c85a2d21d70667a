/*
 * Passes a texture to a shader as a named group of uniforms. The size and is_set members are
 * written only if the program has them, then the texture is bound with one sampler set shared by
 * these inputs.
 */
#include "export/src/ExportShaderInput.h"

#include "oglutils/src/OglSampler.h"

namespace Qvx {

namespace {

const OglUtils::OglSamplerParam kClampLinear[] = {
    { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} },
    { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, {} },
    { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} },
    { GL_TEXTURE_MAG_FILTER, GL_LINEAR, {} },
};

} // namespace

const OglUtils::OglSamplerParam* clampLinearBegin()
{
    return std::begin(kClampLinear);
}

const OglUtils::OglSamplerParam* clampLinearEnd()
{
    return std::end(kClampLinear);
}

GLint structUniformLocation(
    const OglUtils::OglProgram::Binder& binder, const std::string& structure, const std::string& member)
{
    return binder.uniform(structure + "." + member).location;
}

OglUtils::OglProgram::TextureBinding bindShaderInput(const OglUtils::OglProgram::Binder& binder,
    const std::string& name, GLuint texture, const OglUtils::OglTextureDesc& desc)
{
    const GLint size = structUniformLocation(binder, name, "size");
    // With texture 0 the uniform keeps its earlier value, so a shader must test is_set before
    // using it. A 2048 x 1024 input gives (2048, 1024, 1/2048, 1/1024).
    if (size != -1 && texture != 0) {
        const GLfloat value[4]
            = { float(desc.width), float(desc.height), 1.f / float(desc.width), 1.f / float(desc.height) };
        glUniform4fv(size, 1, value);
    }
    // Written for texture 0 too: uniform values persist in the program, so an earlier 1 would
    // otherwise remain.
    const GLint isSet = structUniformLocation(binder, name, "is_set");
    if (isSet != -1)
        glUniform1i(isSet, texture != 0 ? 1 : 0);
    return OglUtils::OglProgram::TextureBinding(
        binder, (name + ".tex").c_str(), texture, clampLinearBegin(), clampLinearEnd());
}

} // namespace Qvx
