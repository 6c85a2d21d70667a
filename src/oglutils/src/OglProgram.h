#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglSampler.h"

#include <array>
#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <string>
#include <vector>

namespace Qvx::OglUtils {

// Standard vertex attribute semantics; 0 ends attribute lists.
enum VertexAttribute : int
{
    Position = 1,
    Normal = 2,
    Tangent = 3,
    Bitangent = 4,
    Color0 = 5,
    Uv0 = 6,
    Uv1 = 7,
    Uv2 = 8,
    Uv3 = 9,
    Uv4 = 10,
    Uv5 = 11,
    Uv6 = 12,
    Uv7 = 13,
};
constexpr int kVertexAttributeSlots = 14;

// Float components of a semantic; 0 for anything outside 1..13.
int vertexAttributeComponents(int semantic);

// One entry of an attribute list: semantic and GLSL attribute name. A list ends at semantic 0.
struct OglAttributeEntry
{
    int semantic = 0;
    const char* name = nullptr;
};

// "in_position" ... "in_uv7" for the 13 semantics in order, then the terminator.
const OglAttributeEntry* defaultVertexAttributes();

// A fragment output bound before linking. A non-zero index uses dual-source blending.
struct OglFragmentOutput
{
    const char* name = nullptr;
    unsigned colorNumber = 0;
    unsigned index = 0;
};

// The build report of a program, filled by a reporting creation. The caller starts it with status 0.
struct OglProgramErrors
{
    enum Status : int
    {
        NoFailure = 0,
        CompileFailed = 1,
        LinkFailed = 2,
    };
    int status = NoFailure;
    std::string vertexLog;
    std::string fragmentLog; // every stage but the vertex stage, in the order they were compiled
    std::string linkLog;
};

// GL stage type of stage position 0..4 (vertex, tessellation control, tessellation evaluation, geometry,
// fragment); 0 outside.
GLenum shaderStageType(int stage);

// Texture target of a sampler uniform type: cube maps and buffers have their own, everything else is 2D.
GLenum samplerTarget(GLenum samplerType);

// One linked GLSL program with its active uniforms sorted by name at link time: samplers (each with a fixed
// texture unit), images and atomic counters (each with a fixed unit) and every other uniform. Owned by the
// program cache of its context; draw code binds it through Binder and never queries GL for locations.
class OglProgram
{
public:
    struct UniformInfo
    {
        std::string name;
        GLint location = -1;
        GLint size = 0;
        GLenum type = 0;
        GLint unit = -1; // samplers: texture unit; images: image unit; -1 for plain uniforms
    };
    using SamplerTable = boost::container::small_vector<UniformInfo, 8>;
    using ImageTable = std::vector<UniformInfo>;
    using UniformTable = boost::container::small_vector<UniformInfo, 16>;

    // Location of a plain uniform; -1 for one the program does not have (GL ignores calls on -1).
    struct Uniform
    {
        GLint location = -1;
        bool isValid() const { return location != -1; }
    };

    class Binder;
    class TextureBinding;

    explicit OglProgram(OglSamplerCache* samplerCache);
    ~OglProgram();
    OglProgram(const OglProgram&) = delete;
    OglProgram& operator=(const OglProgram&) = delete;

    // Attaches the non-zero shaders of the five stages, binds the fragment outputs, links.
    bool attachAndLink(const std::array<GLuint, 5>& shaders, const OglAttributeEntry* attributes,
        const OglFragmentOutput* outputsBegin, const OglFragmentOutput* outputsEnd, OglProgramErrors* errors = nullptr);
    bool attachComputeAndLink(GLuint computeShader, OglProgramErrors* errors = nullptr);
    bool link(const OglAttributeEntry* attributes, OglProgramErrors* errors = nullptr);

    const UniformInfo* findSampler(const char* name) const;
    const UniformInfo* findUniform(const char* name) const;
    const UniformInfo* findImage(const char* name) const;

    GLuint id() const { return id_; }
    bool isLinked() const { return linked_; }
    // Indexed by VertexAttribute; -1 for attributes not active or not asked for. Entry 0 is never written.
    const std::array<GLint, kVertexAttributeSlots>& attributeLocations() const { return attributeLocations_; }
    const SamplerTable& samplers() const { return samplers_; }
    const ImageTable& images() const { return images_; }
    const UniformTable& uniforms() const { return uniforms_; }
    OglSamplerCache* samplerCache() const { return samplerCache_; }

private:
    GLuint id_ = 0;
    bool linked_ = false;
    std::array<GLint, kVertexAttributeSlots> attributeLocations_;
    SamplerTable samplers_;
    ImageTable images_;
    UniformTable uniforms_;
    OglSamplerCache* samplerCache_ = nullptr;
};

// Scoped glUseProgram. The destructor unbinds every program (also during unwinding); release() makes it
// leave the program bound.
class OglProgram::Binder
{
public:
    explicit Binder(const OglProgram& program);
    ~Binder();
    Binder(const Binder&) = delete;
    Binder& operator=(const Binder&) = delete;

    // Binary search of the plain uniforms; no GL call. Callers pass literal names with their length.
    Uniform uniform(const char* name, size_t length) const;
    template <size_t N> Uniform uniform(const char (&name)[N]) const { return uniform(name, N - 1); }
    Uniform uniform(const std::string& name) const { return uniform(name.data(), name.size()); }

    const UniformInfo* findSampler(const char* name) const { return program_->findSampler(name); }
    const UniformInfo* findImage(const char* name) const { return program_->findImage(name); }

    const OglProgram& program() const { return *program_; }
    void release() { marker_ = -1; }

private:
    const OglProgram* program_;
    int marker_ = 0;
};

void setInt(OglProgram::Uniform u, GLint value);
void setUInt(OglProgram::Uniform u, GLuint value);
void setFloat(OglProgram::Uniform u, GLfloat value);
void setIVec2(OglProgram::Uniform u, const GLint* v);
void setIVec3(OglProgram::Uniform u, const GLint* v);
void setIVec4(OglProgram::Uniform u, const GLint* v);
void setUVec2(OglProgram::Uniform u, const GLuint* v);
void setUVec3(OglProgram::Uniform u, const GLuint* v);
void setUVec4(OglProgram::Uniform u, const GLuint* v);
void setVec2(OglProgram::Uniform u, const GLfloat* v);
void setVec3(OglProgram::Uniform u, const GLfloat* v);
void setVec4(OglProgram::Uniform u, const GLfloat* v);
void setMat3(OglProgram::Uniform u, const GLfloat* columnMajor);
void setMat4(OglProgram::Uniform u, const GLfloat* columnMajor);

// Scoped binding of a texture to a sampler uniform of the bound program, with a shared sampler object made
// from a parameter list (null range: the default sampler). The unit is the one fixed at link time, or an
// explicit unit that is written into the uniform. A binding by name to a sampler the program does not have
// is inert: it binds nothing, so the program's own unit-0 texture stays in place.
class OglProgram::TextureBinding
{
public:
    TextureBinding(const Binder& binder, const char* samplerName, GLuint texture,
        const OglSamplerParam* paramsBegin = nullptr, const OglSamplerParam* paramsEnd = nullptr);
    TextureBinding(const Binder& binder, const char* samplerName, GLuint unit, GLuint texture,
        const OglSamplerParam* paramsBegin, const OglSamplerParam* paramsEnd);
    TextureBinding(TextureBinding&& other) noexcept;
    TextureBinding& operator=(TextureBinding&&) = delete;
    TextureBinding(const TextureBinding&) = delete;
    TextureBinding& operator=(const TextureBinding&) = delete;
    ~TextureBinding();

    // Another texture on the same unit and target, with a sampler for the new list.
    void rebind(
        GLuint texture, const OglSamplerParam* paramsBegin = nullptr, const OglSamplerParam* paramsEnd = nullptr);

    GLuint texture() const { return texture_; }
    GLenum target() const { return target_; }
    GLuint unit() const { return unit_; }
    const OglSampler* sampler() const { return sampler_; }
    bool isActive() const { return active_; }

private:
    void bindTexture();
    void acquireSampler(const OglSamplerParam* paramsBegin, const OglSamplerParam* paramsEnd);

    GLuint texture_ = 0;
    GLenum target_ = GL_TEXTURE_2D;
    GLuint unit_ = 0;
    OglSampler* sampler_ = nullptr;
    OglSamplerCache* cache_ = nullptr;
    bool active_ = false;
};

} // namespace Qvx::OglUtils
