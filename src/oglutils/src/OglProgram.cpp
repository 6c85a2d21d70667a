/*
 * Links GL programs, tabulates their uniforms and binds textures and samplers to them. Linking
 * sorts the active uniforms into samplers, images and plain values and gives the first two a unit
 * each; later lookups are binary searches by name with no GL query. A program Binder makes the
 * program current, which the uniform setters and texture bindings need, since glUniform calls act
 * on the current program. A TextureBinding then holds one unit, and a use of a cached sampler if
 * there is a cache, until it is destroyed.
 */
#include "oglutils/src/OglProgram.h"

#include "log/src/Logger.h"
#include "oglutils/src/OglCapabilities.h"

#include <algorithm>
#include <cstring>

namespace Qvx::OglUtils {

namespace {

// The entry with semantic 0 ends the table; link() walks it without a length.
constexpr OglAttributeEntry kDefaultAttributes[] = {
    { Position, "in_position" },
    { Normal, "in_normal" },
    { Tangent, "in_tangent" },
    { Bitangent, "in_bitangent" },
    { Color0, "in_color0" },
    { Uv0, "in_uv0" },
    { Uv1, "in_uv1" },
    { Uv2, "in_uv2" },
    { Uv3, "in_uv3" },
    { Uv4, "in_uv4" },
    { Uv5, "in_uv5" },
    { Uv6, "in_uv6" },
    { Uv7, "in_uv7" },
    { 0, nullptr },
};

// Decides in link() whether a uniform gets a texture unit and goes into the sampler table.
bool isSamplerType(GLenum type)
{
    switch (type) {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_1D_ARRAY:
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_BUFFER:
    case GL_SAMPLER_1D_ARRAY_SHADOW:
    case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_INT_SAMPLER_1D:
    case GL_INT_SAMPLER_2D:
    case GL_INT_SAMPLER_3D:
    case GL_INT_SAMPLER_CUBE:
    case GL_INT_SAMPLER_1D_ARRAY:
    case GL_INT_SAMPLER_2D_ARRAY:
    case GL_INT_SAMPLER_BUFFER:
    case GL_UNSIGNED_INT_SAMPLER_1D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_1D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_BUFFER:
        return true;
    default:
        return false;
    }
}

// Checked after isSamplerType; a match draws from a separate unit counter, as image units are
// numbered apart from texture units.
bool isImageType(GLenum type)
{
    switch (type) {
    case GL_IMAGE_1D:
    case GL_IMAGE_2D:
    case GL_IMAGE_3D:
    case GL_IMAGE_CUBE:
    case GL_IMAGE_BUFFER:
    case GL_IMAGE_1D_ARRAY:
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_1D:
    case GL_INT_IMAGE_2D:
    case GL_INT_IMAGE_3D:
    case GL_INT_IMAGE_CUBE:
    case GL_INT_IMAGE_BUFFER:
    case GL_INT_IMAGE_1D_ARRAY:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_1D:
    case GL_UNSIGNED_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_BUFFER:
    case GL_UNSIGNED_INT_IMAGE_1D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_ATOMIC_COUNTER:
        return true;
    default:
        return false;
    }
}

bool byName(const OglProgram::UniformInfo& a, const OglProgram::UniformInfo& b)
{
    return a.name < b.name; // std::string compares byte-wise
}

// Takes a length, so the name need not be null-terminated. The table must be sorted by byName. The
// result points into the table and is valid only as long as the program.
template <typename Table> const OglProgram::UniformInfo* findIn(const Table& table, const char* name, size_t length)
{
    // The searched value is a dummy; the comparison uses the captured name and length instead,
    // which avoids building a std::string per lookup.
    const auto it = std::lower_bound(
        table.begin(), table.end(), nullptr, [&](const OglProgram::UniformInfo& info, std::nullptr_t) {
            return info.name.compare(0, std::string::npos, name, length) < 0;
        });
    // lower_bound gives the first name not less than the wanted one, which may be another: with
    // "uColor" and "uModel" in the table, "uMat" lands on "uModel" and is rejected by its length.
    if (it == table.end() || it->name.size() != length || std::memcmp(it->name.data(), name, length) != 0)
        return nullptr;
    return &*it;
}

} // namespace

int vertexAttributeComponents(int semantic)
{
    // The range tests rely on the semantics being numbered in the order of the default attribute
    // table.
    if (semantic >= Position && semantic <= Bitangent)
        return 3;
    if (semantic == Color0)
        return 4;
    if (semantic >= Uv0 && semantic <= Uv7)
        return 2;
    return 0;
}

const OglAttributeEntry* defaultVertexAttributes()
{
    return kDefaultAttributes;
}

GLenum shaderStageType(int stage)
{
    static constexpr GLenum kTypes[] = { GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
        GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER };
    // Stages outside 0 to 4 give 0; compute has no index here.
    return stage >= 0 && stage < 5 ? kTypes[stage] : 0;
}

// The target is needed only where glBindTexture is used; glBindTextureUnit takes it from the
// texture itself.
GLenum samplerTarget(GLenum samplerType)
{
    switch (samplerType) {
    case GL_SAMPLER_CUBE:
        return GL_TEXTURE_CUBE_MAP;
    case GL_SAMPLER_BUFFER:
    case GL_INT_SAMPLER_BUFFER:
    case GL_UNSIGNED_INT_SAMPLER_BUFFER:
        return GL_TEXTURE_BUFFER;
    default:
        return GL_TEXTURE_2D;
    }
}

OglProgram::OglProgram(OglSamplerCache* samplerCache)
    : samplerCache_(samplerCache)
{
    id_ = glCreateProgram();
    // -1 marks an attribute as absent, and vertex binders skip it. Compute programs keep this
    // state, as they link without an attribute list.
    attributeLocations_.fill(-1);
}

OglProgram::~OglProgram()
{
    // GL delays the deletion while the program is current. The attached shaders are detached with
    // it, but their own names are not deleted here.
    glDeleteProgram(id_);
}

bool OglProgram::attachAndLink(const std::array<GLuint, 5>& shaders, const OglAttributeEntry* attributes,
    const OglFragmentOutput* outputsBegin, const OglFragmentOutput* outputsEnd, OglProgramErrors* errors)
{
    // A zero entry is a stage the program does not have.
    for (GLuint shader : shaders)
        if (shader != 0)
            glAttachShader(id_, shader);
    // Output locations take effect only at the next link, so they are set before link(). A nonzero
    // index names the second source colour of dual-source blending and needs the indexed call.
    for (const OglFragmentOutput* o = outputsBegin; o && o != outputsEnd; ++o) {
        if (o->index != 0)
            glBindFragDataLocationIndexed(id_, o->colorNumber, o->index, o->name);
        else
            glBindFragDataLocation(id_, o->colorNumber, o->name);
    }
    return link(attributes, errors);
}

bool OglProgram::attachComputeAndLink(GLuint computeShader, OglProgramErrors* errors)
{
    glAttachShader(id_, computeShader);
    return link(nullptr, errors);
}

bool OglProgram::link(const OglAttributeEntry* attributes, OglProgramErrors* errors)
{
    glLinkProgram(id_);
    GLint status = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &status);
    char log[4096];
    // Keeps the test below valid if GL writes nothing into the buffer.
    log[0] = '\0';
    glGetProgramInfoLog(id_, 4095, nullptr, log);
    // The log is passed on after a successful link too, since drivers also report warnings there.
    // Without an error object it goes to the logger.
    if (log[0] != '\0') {
        if (errors) {
            errors->linkLog = log;
            if (status != GL_TRUE)
                errors->status = OglProgramErrors::LinkFailed;
        } else {
            glLogger().warning("") << log;
        }
    }
    // Locations and uniforms can be queried only from a linked program, so the tables stay
    // untouched on failure.
    if (status != GL_TRUE)
        return false;

    if (attributes) {
        attributeLocations_.fill(-1);
        // An attribute the linker removed as unused gets -1 from GL, the same mark as an absent
        // one.
        for (const OglAttributeEntry* a = attributes; a->semantic != 0; ++a)
            if (a->semantic > 0 && a->semantic < kVertexAttributeSlots)
                attributeLocations_[size_t(a->semantic)] = glGetAttribLocation(id_, a->name);
    }

    GLint count = 0;
    glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
    uniforms_.reserve(size_t(count));
    // Units follow GL's enumeration order, counted per kind: sampler, float, image, sampler get
    // units 0, none, 0 and 1. They are stored in each entry, so the sorting below does not change
    // them.
    GLint samplerUnit = 0;
    GLint imageUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        UniformInfo info;
        glGetActiveUniform(id_, GLuint(i), 255, &length, &info.size, &info.type, name);
        // GL reports an array uniform with "[0]" at the end, and lookups need that suffix as well.
        info.name.assign(name, size_t(length));
        // Members of uniform blocks have no location and get -1.
        info.location = glGetUniformLocation(id_, name);
        if (isSamplerType(info.type)) {
            info.unit = samplerUnit++;
            samplers_.push_back(std::move(info));
        } else if (isImageType(info.type)) {
            info.unit = imageUnit++;
            images_.push_back(std::move(info));
        } else {
            uniforms_.push_back(std::move(info));
        }
    }
    // findIn searches by halves and misses entries in an unsorted table.
    std::sort(samplers_.begin(), samplers_.end(), byName);
    std::sort(images_.begin(), images_.end(), byName);
    std::sort(uniforms_.begin(), uniforms_.end(), byName);
    linked_ = true;
    return true;
}

const OglProgram::UniformInfo* OglProgram::findSampler(const char* name) const
{
    return findIn(samplers_, name, std::strlen(name));
}

const OglProgram::UniformInfo* OglProgram::findUniform(const char* name) const
{
    return findIn(uniforms_, name, std::strlen(name));
}

const OglProgram::UniformInfo* OglProgram::findImage(const char* name) const
{
    return findIn(images_, name, std::strlen(name));
}

OglProgram::Binder::Binder(const OglProgram& program)
    : program_(&program)
{
    glUseProgram(program.id());
}

OglProgram::Binder::~Binder()
{
    // Leaves no program current instead of restoring an earlier one, so binders of two programs
    // should not be nested.
    if (marker_ != -1)
        glUseProgram(0);
}

OglProgram::Uniform OglProgram::Binder::uniform(const char* name, size_t length) const
{
    // Searches plain uniforms only; samplers and images have their own lookups. A missing name
    // gives location -1, which glUniform calls silently ignore, so callers can set optional
    // uniforms without a check.
    const UniformInfo* info = findIn(program_->uniforms(), name, length);
    return Uniform { info ? info->location : -1 };
}

// Like the setters after it, writes to the program in use, which must be the one the location came
// from.
void setInt(OglProgram::Uniform u, GLint value)
{
    glUniform1i(u.location, value);
}
void setUInt(OglProgram::Uniform u, GLuint value)
{
    glUniform1ui(u.location, value);
}
void setFloat(OglProgram::Uniform u, GLfloat value)
{
    glUniform1f(u.location, value);
}
// The vector setters pass a count of 1, so v needs exactly one vector, and of an array uniform
// only the addressed element is written.
void setIVec2(OglProgram::Uniform u, const GLint* v)
{
    glUniform2iv(u.location, 1, v);
}
void setIVec3(OglProgram::Uniform u, const GLint* v)
{
    glUniform3iv(u.location, 1, v);
}
void setIVec4(OglProgram::Uniform u, const GLint* v)
{
    glUniform4iv(u.location, 1, v);
}
void setUVec2(OglProgram::Uniform u, const GLuint* v)
{
    glUniform2uiv(u.location, 1, v);
}
void setUVec3(OglProgram::Uniform u, const GLuint* v)
{
    glUniform3uiv(u.location, 1, v);
}
void setUVec4(OglProgram::Uniform u, const GLuint* v)
{
    glUniform4uiv(u.location, 1, v);
}
void setVec2(OglProgram::Uniform u, const GLfloat* v)
{
    glUniform2fv(u.location, 1, v);
}
void setVec3(OglProgram::Uniform u, const GLfloat* v)
{
    glUniform3fv(u.location, 1, v);
}
void setVec4(OglProgram::Uniform u, const GLfloat* v)
{
    glUniform4fv(u.location, 1, v);
}
// Reads 9 floats, column after column: row r of column c is at c * 3 + r, so row 2 of column 1 is
// v[5].
void setMat3(OglProgram::Uniform u, const GLfloat* columnMajor)
{
    glUniformMatrix3fv(u.location, 1, GL_FALSE, columnMajor);
}
// Reads 16 floats in the same order; the translation of an affine matrix is at 12, 13 and 14.
void setMat4(OglProgram::Uniform u, const GLfloat* columnMajor)
{
    glUniformMatrix4fv(u.location, 1, GL_FALSE, columnMajor);
}

OglProgram::TextureBinding::TextureBinding(const Binder& binder, const char* samplerName, GLuint texture,
    const OglSamplerParam* paramsBegin, const OglSamplerParam* paramsEnd)
    : texture_(texture)
    , cache_(binder.program().samplerCache())
{
    const UniformInfo* info = binder.findSampler(samplerName);
    if (!info)
        return; // inert: binding unit 0 would replace a texture the program really samples
    target_ = samplerTarget(info->type);
    unit_ = GLuint(info->unit);
    // Tells the shader which unit to sample; this and the texture binding have to agree on the
    // number.
    glUniform1i(info->location, GLint(unit_));
    active_ = true;
    bindTexture();
    acquireSampler(paramsBegin, paramsEnd);
}

OglProgram::TextureBinding::TextureBinding(const Binder& binder, const char* samplerName, GLuint unit, GLuint texture,
    const OglSamplerParam* paramsBegin, const OglSamplerParam* paramsEnd)
    : texture_(texture)
    , unit_(unit)
    , cache_(binder.program().samplerCache())
{
    // The caller owns the unit, so the binding is made even when the program lacks the uniform.
    if (const UniformInfo* info = binder.findSampler(samplerName)) {
        target_ = samplerTarget(info->type);
        glUniform1i(info->location, GLint(unit_));
    }
    active_ = true;
    bindTexture();
    acquireSampler(paramsBegin, paramsEnd);
}

OglProgram::TextureBinding::TextureBinding(TextureBinding&& other) noexcept
    : texture_(other.texture_)
    , target_(other.target_)
    , unit_(other.unit_)
    , sampler_(other.sampler_)
    , cache_(other.cache_)
    , active_(other.active_)
{
    // The use count of the sampler moves along with the pointer, so none is added. The emptied
    // source neither unbinds the unit nor gives the use back.
    other.texture_ = 0;
    other.sampler_ = nullptr;
    other.active_ = false;
}

OglProgram::TextureBinding::~TextureBinding()
{
    if (!active_)
        return;
    if (texture_ != 0) {
        if (glCapabilities().directStateAccess) {
            glBindTextureUnit(unit_, 0);
        } else {
            glActiveTexture(GL_TEXTURE0 + unit_);
            glBindTexture(target_, 0);
        }
    }
    // The sampler belongs to the cache, so only the use is returned. A sampler left on the unit
    // would override the parameters of the next texture bound there.
    if (sampler_) {
        sampler_->releaseUse();
        glBindSampler(unit_, 0);
    }
}

void OglProgram::TextureBinding::rebind(
    GLuint texture, const OglSamplerParam* paramsBegin, const OglSamplerParam* paramsEnd)
{
    if (!active_)
        return;
    // The old use is returned before another sampler is acquired, so a binding holds at most one.
    // Unit and target stay, so the new texture has to be of the same kind.
    if (sampler_)
        sampler_->releaseUse();
    sampler_ = nullptr;
    texture_ = texture;
    bindTexture();
    acquireSampler(paramsBegin, paramsEnd);
}

void OglProgram::TextureBinding::bindTexture()
{
    if (glCapabilities().directStateAccess) {
        glBindTextureUnit(unit_, texture_);
    } else {
        // This path changes the active texture unit and leaves it changed; glBindTextureUnit does
        // not touch it.
        glActiveTexture(GL_TEXTURE0 + unit_);
        glBindTexture(target_, texture_);
    }
}

void OglProgram::TextureBinding::acquireSampler(const OglSamplerParam* paramsBegin, const OglSamplerParam* paramsEnd)
{
    // Without a cache no sampler object is bound, and sampling follows the texture's own
    // parameters.
    if (!cache_)
        return;
    const OglSamplerParams params = OglSamplerParams::fromList(paramsBegin, paramsEnd);
    OglSampler& sampler = cache_->acquire(params);
    // An idle border sampler may have been made for another colour: equal parameter sets only agree on
    // whether the border is visible.
    if (params.usesVisibleBorder()) {
        const auto& c = params.borderColor;
        sampler.setBorderColor(c[0], c[1], c[2], c[3]);
    }
    glBindSampler(unit_, sampler.id());
    // Paired with releaseUse() in the destructor and in rebind().
    sampler.addUse();
    sampler_ = &sampler;
}

} // namespace Qvx::OglUtils
