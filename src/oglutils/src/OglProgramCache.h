#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglSampler.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace Qvx::OglUtils {

// A view of one stage's text: either `text` with `length` characters (NUL-terminated at `length`), or a
// list of `count` NUL-terminated strings that together make the stage. All zero is an absent stage.
// The view owns nothing: the text must outlive every use of it.
struct OglShaderSource
{
    const char* text = nullptr;
    int32_t length = 0;
    const char* const* strings = nullptr;
    int32_t count = 0;

    OglShaderSource() = default;
    OglShaderSource(const char* nulTerminated)
        : text(nulTerminated)
        , length(nulTerminated ? int32_t(std::strlen(nulTerminated)) : 0)
    {
    }
    OglShaderSource(const std::string& s)
        : text(s.c_str())
        , length(int32_t(s.size()))
    {
    }
    OglShaderSource(const char* const* list, int32_t n)
        : strings(list)
        , count(n)
    {
    }

    bool isPresent() const { return length != 0 || count > 0; }
};

// A 64-bit hash of the stage's characters; a list of strings hashes like their concatenation.
uint64_t shaderSourceHash(const OglShaderSource& source);

// Compiles one stage from `count` strings joined. A non-empty log goes to the sink when given, else to the
// GL library's logger as a warning. Returns 0 when the compile failed.
GLuint compileShader(GLenum stage, const char* const* strings, int count, std::string* sink);

// Turns stage texts into linked programs and keeps everything it made until it is destroyed: shaders keyed
// by (stage type, text hash), programs keyed by their five shader objects. A hit costs one hash per present
// stage and two look-ups, and makes no GL call. Belongs to one context; destroy it with that context current.
// It owns the context's sampler cache and hands it to every program it creates.
class OglProgramCache
{
public:
    OglProgramCache();
    ~OglProgramCache();
    OglProgramCache(const OglProgramCache&) = delete;
    OglProgramCache& operator=(const OglProgramCache&) = delete;

    // A cached or newly compiled shader, 0 on failure. With a record, a failure sets status 1, appends the
    // log, and is not remembered (the next request compiles again); without one, 0 is remembered, and a later
    // request with a record compiles that text again for its log and status.
    GLuint shader(GLenum stage, const OglShaderSource& source, OglProgramErrors* errors = nullptr);

    // Never null; linked or not, and never linked when a present stage failed to compile. Attributes and
    // outputs are used only when the program is first linked.
    OglProgram* program(const OglShaderSource& vertex, const OglShaderSource& fragment,
        const OglAttributeEntry* attributes = nullptr, const OglFragmentOutput* outputsBegin = nullptr,
        const OglFragmentOutput* outputsEnd = nullptr);
    OglProgram* program(const std::array<OglShaderSource, 5>& stages, const OglAttributeEntry* attributes = nullptr,
        const OglFragmentOutput* outputsBegin = nullptr, const OglFragmentOutput* outputsEnd = nullptr);

    // The reporting forms: null when a stage failed to compile, the link failed, or the record already
    // reports a failure. A failed link is not kept.
    OglProgram* program(const std::array<OglShaderSource, 5>& stages, const OglAttributeEntry* attributes,
        const OglFragmentOutput* outputsBegin, const OglFragmentOutput* outputsEnd, OglProgramErrors* errors);
    OglProgram* program(const OglShaderSource& vertex, const OglShaderSource& fragment,
        const OglAttributeEntry* attributes, const OglFragmentOutput* outputsBegin, const OglFragmentOutput* outputsEnd,
        OglProgramErrors* errors);

    // Never null; linked or not (not when the stage failed to compile).
    OglProgram* computeProgram(const OglShaderSource& source);

    OglSamplerCache& samplers();
    size_t shaderCount() const;
    size_t programCount() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::OglUtils
