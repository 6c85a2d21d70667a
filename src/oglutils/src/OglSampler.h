#pragma once

#include "oglutils/src/OglInclude.h"

#include <array>
#include <cstddef>
#include <memory>

namespace Qvx::OglUtils {

// One entry of a sampler parameter list: a GL parameter name (0 ends a list), an integer value and four
// float values (the LOD values use the first, the border colour all four).
struct OglSamplerParam
{
    GLenum name = 0;
    GLint value = 0;
    std::array<float, 4> floats { { 0.f, 0.f, 0.f, 0.f } };
};

// A normalised sampler description. -1000 and 1000 are GL's own LOD defaults and mean "not set".
struct OglSamplerParams
{
    GLenum minFilter = GL_NEAREST;
    GLenum magFilter = GL_NEAREST;
    float maxAnisotropy = 1.0f;
    float minLod = -1000.0f;
    float maxLod = 1000.0f;
    float lodBias = 0.0f;
    GLenum wrapS = GL_REPEAT;
    GLenum wrapT = GL_REPEAT;
    std::array<float, 4> borderColor { { 0.f, 0.f, 0.f, 0.f } };

    // Builds a set from the list [begin, end); a null range gives the default sampler.
    static OglSamplerParams fromList(const OglSamplerParam* begin, const OglSamplerParam* end);

    // A colour whose four components are all within 1e-5 of zero.
    bool borderIsZero() const;
    // Clamped to the border on either axis with a non-zero border colour.
    bool usesVisibleBorder() const;
    bool clampsToBorder() const;

    // Border colours compare only as zero against non-zero: two sets that differ by their visible colour
    // are equal, so a cached object may carry another colour (texture bindings fix it on acquisition).
    bool operator==(const OglSamplerParams& other) const;
    bool operator!=(const OglSamplerParams& other) const { return !(*this == other); }
};

size_t hash_value(const OglSamplerParams& params);

struct OglSamplerParamsHash
{
    size_t operator()(const OglSamplerParams& params) const { return hash_value(params); }
};

// One shared GL sampler object. Created with only the parameters that differ from GL's defaults.
class OglSampler
{
public:
    explicit OglSampler(const OglSamplerParams& params);
    ~OglSampler();
    OglSampler(const OglSampler&) = delete;
    OglSampler& operator=(const OglSampler&) = delete;

    GLuint id() const { return id_; }
    const OglSamplerParams& params() const { return params_; }
    unsigned useCount() const { return useCount_; }
    void addUse() { ++useCount_; }
    void releaseUse()
    {
        if (useCount_ > 0)
            --useCount_;
    }

    // Sends the colour only when it differs from the stored one.
    void setBorderColor(float r, float g, float b, float a);

private:
    GLuint id_ = 0;
    OglSamplerParams params_;
    unsigned useCount_ = 0;
};

// The sampler objects of one context, shared by every texture binding made through its programs. Objects
// without a visible border serve any number of bindings at once; one with a visible border serves one
// binding at a time. Must be destroyed with its context current.
class OglSamplerCache
{
public:
    OglSamplerCache();
    ~OglSamplerCache();
    OglSamplerCache(const OglSamplerCache&) = delete;
    OglSamplerCache& operator=(const OglSamplerCache&) = delete;

    OglSampler& acquire(const OglSamplerParams& params);
    // Deletes every sampler object.
    void clear();
    size_t size() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::OglUtils
