#include "oglutils/src/OglProgramCache.h"

#include "log/src/Logger.h"
#include "oglutils/src/OglCapabilities.h"

#include <boost/functional/hash.hpp>
#include <boost/unordered_map.hpp>
#include <cstring>

namespace Qvx::OglUtils {

namespace {

using ProgramKey = std::array<GLuint, 5>;

// Marks a present stage without a shader in a program key; no shader name reaches it.
constexpr GLuint kFailedStage = ~GLuint(0);

struct ShaderKey
{
    GLenum stage;
    uint64_t hash;
    bool operator==(const ShaderKey& o) const { return stage == o.stage && hash == o.hash; }
};

size_t hash_value(const ShaderKey& k)
{
    size_t seed = size_t(k.hash);
    boost::hash_combine(seed, k.stage);
    return seed;
}

constexpr uint64_t kM = 0xC6A4A7935BD1E995ull;
constexpr int kR = 47;

// MurmurHash64A over the stage's bytes taken eight at a time, streamed so that a list of strings hashes
// exactly like their concatenation. Eight bytes a step keep a hit on a large assembled stage cheap.
class SourceHasher
{
public:
    void feed(const char* p, size_t n)
    {
        total_ += n;
        while (filled_ != 0 && n != 0) {
            pending_ |= uint64_t(uint8_t(*p++)) << (8 * filled_);
            --n;
            if (++filled_ == 8) {
                mix(pending_);
                pending_ = 0;
                filled_ = 0;
            }
        }
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t k;
            std::memcpy(&k, p, 8);
            mix(k);
        }
        for (size_t i = 0; i < n; ++i)
            pending_ |= uint64_t(uint8_t(p[i])) << (8 * filled_++);
    }

    uint64_t finish() const
    {
        uint64_t h = h_ ^ (total_ * kM);
        if (filled_ != 0) {
            h ^= pending_;
            h *= kM;
        }
        h ^= h >> kR;
        h *= kM;
        h ^= h >> kR;
        return h;
    }

private:
    void mix(uint64_t k)
    {
        k *= kM;
        k ^= k >> kR;
        k *= kM;
        h_ ^= k;
        h_ *= kM;
    }

    uint64_t h_ = 0;
    uint64_t pending_ = 0;
    uint64_t total_ = 0;
    int filled_ = 0;
};

std::array<OglShaderSource, 5> twoStages(const OglShaderSource& vertex, const OglShaderSource& fragment)
{
    std::array<OglShaderSource, 5> stages;
    stages[0] = vertex;
    stages[4] = fragment;
    return stages;
}

} // namespace

uint64_t shaderSourceHash(const OglShaderSource& source)
{
    SourceHasher hasher;
    if (source.strings) {
        for (int32_t i = 0; i < source.count; ++i)
            if (source.strings[i])
                hasher.feed(source.strings[i], std::strlen(source.strings[i]));
    } else if (source.text) {
        hasher.feed(source.text, size_t(source.length));
    }
    return hasher.finish();
}

GLuint compileShader(GLenum stage, const char* const* strings, int count, std::string* sink)
{
    const GLuint shader = glCreateShader(stage);
    std::string text;
    text.reserve(8192);
    for (int i = 0; i < count; ++i)
        if (strings[i])
            text += strings[i];
    const char* data = text.c_str();
    const GLint length = GLint(text.size());
    glShaderSource(shader, 1, &data, &length);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    char log[4096];
    log[0] = '\0';
    glGetShaderInfoLog(shader, 4095, nullptr, log);
    if (log[0] != '\0') {
        if (sink)
            *sink += log;
        else
            glLogger().warning("") << log;
    }
    if (status != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

struct OglProgramCache::Impl_
{
    // Destroyed last: the programs' texture bindings refer to it.
    std::unique_ptr<OglSamplerCache> samplers = std::make_unique<OglSamplerCache>();
    boost::unordered_map<ShaderKey, GLuint, boost::hash<ShaderKey>> shaders;
    boost::unordered_map<ProgramKey, std::unique_ptr<OglProgram>, boost::hash<ProgramKey>> programs;

    OglProgram* find(const ProgramKey& key) const
    {
        const auto found = programs.find(key);
        return found == programs.end() ? nullptr : found->second.get();
    }

    OglProgram* keep(const ProgramKey& key, std::unique_ptr<OglProgram> program)
    {
        OglProgram* kept = program.get();
        programs.emplace(key, std::move(program));
        return kept;
    }

    // The shader of every present stage, 0 for absent ones and kFailedStage for present ones that did not
    // compile, so that a program missing a stage never shares its key with one that lacks the stage by design.
    ProgramKey keyOf(
        OglProgramCache& cache, const std::array<OglShaderSource, 5>& stages, OglProgramErrors* errors, bool& complete)
    {
        ProgramKey key {};
        complete = true;
        for (int i = 0; i < 5; ++i) {
            if (!stages[size_t(i)].isPresent())
                continue;
            const GLuint name = cache.shader(shaderStageType(i), stages[size_t(i)], errors);
            key[size_t(i)] = name != 0 ? name : kFailedStage;
            complete = complete && name != 0;
        }
        return key;
    }
};

OglProgramCache::OglProgramCache()
    : impl_(std::make_unique<Impl_>())
{
}

OglProgramCache::~OglProgramCache()
{
    for (const auto& entry : impl_->shaders)
        if (entry.second != 0)
            glDeleteShader(entry.second);
    impl_->programs.clear();
    impl_->shaders.clear();
    impl_->samplers.reset();
}

GLuint OglProgramCache::shader(GLenum stage, const OglShaderSource& source, OglProgramErrors* errors)
{
    // Keyed by stage as well as text: one text asked for as two stages must give two shader objects.
    const ShaderKey key { stage, shaderSourceHash(source) };
    const auto found = impl_->shaders.find(key);
    // A remembered failure (0) came from a silent request; a reporting one compiles again below to get the
    // log and the failed status.
    if (found != impl_->shaders.end() && (found->second != 0 || !errors))
        return found->second;

    std::string* sink = nullptr;
    if (errors)
        sink = stage == GL_VERTEX_SHADER ? &errors->vertexLog : &errors->fragmentLog;
    GLuint name = 0;
    if (source.strings) {
        name = compileShader(stage, source.strings, source.count, sink);
    } else {
        // The compiler reads up to the NUL; a view of `length` characters is terminated there.
        const char* text = source.text;
        name = compileShader(stage, &text, 1, sink);
    }
    if (errors && name == 0) {
        errors->status = OglProgramErrors::CompileFailed;
        return 0;
    }
    if (found != impl_->shaders.end())
        found->second = name; // the driver compiled now what it refused before
    else
        impl_->shaders.emplace(key, name);
    return name;
}

OglProgram* OglProgramCache::program(const OglShaderSource& vertex, const OglShaderSource& fragment,
    const OglAttributeEntry* attributes, const OglFragmentOutput* outputsBegin, const OglFragmentOutput* outputsEnd)
{
    return program(twoStages(vertex, fragment), attributes, outputsBegin, outputsEnd);
}

OglProgram* OglProgramCache::program(const std::array<OglShaderSource, 5>& stages, const OglAttributeEntry* attributes,
    const OglFragmentOutput* outputsBegin, const OglFragmentOutput* outputsEnd)
{
    bool complete = true;
    const ProgramKey key = impl_->keyOf(*this, stages, nullptr, complete);
    if (OglProgram* found = impl_->find(key))
        return found;
    OglProgram* program = impl_->keep(key, std::make_unique<OglProgram>(impl_->samplers.get()));
    // Kept whatever the outcome: a broken program draws nothing, and its log went to the GL logger. One whose
    // stage failed stays unlinked: linked without that stage it would draw something else.
    if (complete)
        program->attachAndLink(key, attributes, outputsBegin, outputsEnd, nullptr);
    return program;
}

OglProgram* OglProgramCache::program(const std::array<OglShaderSource, 5>& stages, const OglAttributeEntry* attributes,
    const OglFragmentOutput* outputsBegin, const OglFragmentOutput* outputsEnd, OglProgramErrors* errors)
{
    if (!errors)
        return program(stages, attributes, outputsBegin, outputsEnd);
    bool complete = true;
    const ProgramKey key = impl_->keyOf(*this, stages, errors, complete);
    if (errors->status != OglProgramErrors::NoFailure)
        return nullptr;
    if (!complete) {
        // Every failed compile sets the status; this is the last guard against linking without a stage.
        errors->status = OglProgramErrors::CompileFailed;
        return nullptr;
    }
    if (OglProgram* found = impl_->find(key))
        return found;
    auto created = std::make_unique<OglProgram>(impl_->samplers.get());
    if (!created->attachAndLink(key, attributes, outputsBegin, outputsEnd, errors))
        return nullptr; // a failed link is not kept; its shaders stay cached
    return impl_->keep(key, std::move(created));
}

OglProgram* OglProgramCache::program(const OglShaderSource& vertex, const OglShaderSource& fragment,
    const OglAttributeEntry* attributes, const OglFragmentOutput* outputsBegin, const OglFragmentOutput* outputsEnd,
    OglProgramErrors* errors)
{
    return program(twoStages(vertex, fragment), attributes, outputsBegin, outputsEnd, errors);
}

OglProgram* OglProgramCache::computeProgram(const OglShaderSource& source)
{
    const GLuint compute = shader(GL_COMPUTE_SHADER, source, nullptr);
    const ProgramKey key { compute != 0 ? compute : kFailedStage, 0, 0, 0, 0 };
    if (OglProgram* found = impl_->find(key))
        return found;
    OglProgram* program = impl_->keep(key, std::make_unique<OglProgram>(impl_->samplers.get()));
    if (compute != 0)
        program->attachComputeAndLink(compute, nullptr);
    return program;
}

OglSamplerCache& OglProgramCache::samplers()
{
    return *impl_->samplers;
}

size_t OglProgramCache::shaderCount() const
{
    return impl_->shaders.size();
}

size_t OglProgramCache::programCount() const
{
    return impl_->programs.size();
}

} // namespace Qvx::OglUtils
