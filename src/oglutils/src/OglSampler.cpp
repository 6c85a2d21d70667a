/*
 * Turns GL-style sampler parameter lists into normalised parameter sets, and shares GL sampler
 * objects between requests whose sets compare equal. A list is parsed into a value, the cache
 * looks that value up by hash and equality, and a miss builds a sampler that sends its state to GL
 * on construction. Border colour is the exception to plain sharing: it counts only as zero or
 * non-zero in a key, and it can be changed on an existing sampler. Creating, recolouring and
 * destroying samplers issue GL calls, so the context must be current then, including when the
 * cache is cleared.
 */
#include "oglutils/src/OglSampler.h"

#include "oglutils/src/OglCapabilities.h"

#include <boost/functional/hash.hpp>
#include <cmath>
#include <unordered_map>

namespace Qvx::OglUtils {

// A null begin yields the defaults, a null end reads up to the entry named 0, and a repeated name
// takes its last value.
OglSamplerParams OglSamplerParams::fromList(const OglSamplerParam* begin, const OglSamplerParam* end)
{
    OglSamplerParams p;
    // Zero marks "not given" for these two, so that they can be derived from their partners after
    // the loop.
    p.magFilter = 0;
    p.wrapT = 0;
    for (const OglSamplerParam* e = begin; e && e != end && e->name != 0; ++e) {
        switch (e->name) {
        case GL_TEXTURE_MIN_FILTER:
            p.minFilter = GLenum(e->value);
            break;
        case GL_TEXTURE_MAG_FILTER:
            p.magFilter = GLenum(e->value);
            break;
        case GL_TEXTURE_WRAP_S:
            p.wrapS = GLenum(e->value);
            break;
        case GL_TEXTURE_WRAP_T:
            p.wrapT = GLenum(e->value);
            break;
        case GL_TEXTURE_MAX_ANISOTROPY_EXT:
            p.maxAnisotropy = float(e->value);
            break;
        case GL_TEXTURE_MIN_LOD:
            p.minLod = e->floats[0];
            break;
        case GL_TEXTURE_MAX_LOD:
            p.maxLod = e->floats[0];
            break;
        case GL_TEXTURE_LOD_BIAS:
            p.lodBias = e->floats[0];
            break;
        case GL_TEXTURE_BORDER_COLOR:
            p.borderColor = e->floats;
            break;
        default:
            break;
        }
    }
    // The magnification filter follows the texel part of the minification filter:
    // GL_LINEAR_MIPMAP_NEAREST gives GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR gives GL_NEAREST.
    if (p.magFilter == 0) {
        switch (p.minFilter) {
        case GL_LINEAR:
        case GL_LINEAR_MIPMAP_NEAREST:
        case GL_LINEAR_MIPMAP_LINEAR:
            p.magFilter = GL_LINEAR;
            break;
        default:
            p.magFilter = GL_NEAREST;
            break;
        }
    }
    if (p.wrapT == 0)
        p.wrapT = p.wrapS;
    return p;
}

bool OglSamplerParams::borderIsZero() const
{
    // The negated comparison makes a NaN component count as non-zero.
    for (float c : borderColor)
        if (!(std::fabs(c) <= 1e-5f))
            return false;
    return true;
}

bool OglSamplerParams::clampsToBorder() const
{
    return wrapS == GL_CLAMP_TO_BORDER || wrapT == GL_CLAMP_TO_BORDER;
}

bool OglSamplerParams::usesVisibleBorder() const
{
    return clampsToBorder() && !borderIsZero();
}

bool OglSamplerParams::operator==(const OglSamplerParams& o) const
{
    if (minFilter != o.minFilter || magFilter != o.magFilter || wrapS != o.wrapS || wrapT != o.wrapT)
        return false;
    if (!(maxAnisotropy == o.maxAnisotropy && minLod == o.minLod && maxLod == o.maxLod && lodBias == o.lodBias))
        return false;
    // The wrap modes already match here, so either both sets clamp to the border or neither does;
    // without clamping the colour cannot be seen and is ignored.
    if (!clampsToBorder() && !o.clampsToBorder())
        return true;
    // Red and blue borders compare equal, which lets one sampler be recoloured instead of creating
    // one per colour.
    return borderIsZero() == o.borderIsZero();
}

size_t hash_value(const OglSamplerParams& p)
{
    size_t seed = p.minFilter;
    boost::hash_combine(seed, p.magFilter);
    boost::hash_combine(seed, p.maxAnisotropy);
    boost::hash_combine(seed, p.minLod);
    boost::hash_combine(seed, p.maxLod);
    boost::hash_combine(seed, p.lodBias);
    boost::hash_combine(seed, p.wrapS);
    boost::hash_combine(seed, p.wrapT);
    // Hashes just the visibility of the border, matching operator==; hashing the colour itself
    // would put equal keys in different buckets.
    boost::hash_combine(seed, p.usesVisibleBorder() ? 1 : 0);
    return seed;
}

OglSampler::OglSampler(const OglSamplerParams& params)
    : params_(params)
{
    glGenSamplers(1, &id_);
    // Only what differs from GL's defaults is sent.
    if (params_.minFilter != GL_NEAREST_MIPMAP_LINEAR)
        glSamplerParameteri(id_, GL_TEXTURE_MIN_FILTER, GLint(params_.minFilter));
    if (params_.magFilter != GL_LINEAR)
        glSamplerParameteri(id_, GL_TEXTURE_MAG_FILTER, GLint(params_.magFilter));
    if (glCapabilities().textureFilterAnisotropic && params_.maxAnisotropy > 1.0f)
        glSamplerParameterf(id_, GL_TEXTURE_MAX_ANISOTROPY_EXT, params_.maxAnisotropy);
    if (params_.minLod > -1000.0f)
        glSamplerParameterf(id_, GL_TEXTURE_MIN_LOD, params_.minLod);
    if (params_.maxLod < 1000.0f)
        glSamplerParameterf(id_, GL_TEXTURE_MAX_LOD, params_.maxLod);
    if (params_.lodBias != 0.0f)
        glSamplerParameterf(id_, GL_TEXTURE_LOD_BIAS, params_.lodBias);
    if (params_.wrapS != GL_REPEAT)
        glSamplerParameteri(id_, GL_TEXTURE_WRAP_S, GLint(params_.wrapS));
    if (params_.wrapT != GL_REPEAT)
        glSamplerParameteri(id_, GL_TEXTURE_WRAP_T, GLint(params_.wrapT));
    // A border within the zero tolerance is left at GL's default of transparent black.
    if (params_.usesVisibleBorder())
        glSamplerParameterfv(id_, GL_TEXTURE_BORDER_COLOR, params_.borderColor.data());
}

OglSampler::~OglSampler()
{
    if (id_ != 0)
        glDeleteSamplers(1, &id_);
}

void OglSampler::setBorderColor(float r, float g, float b, float a)
{
    const std::array<float, 4> colour { { r, g, b, a } };
    if (colour == params_.borderColor)
        return;
    // The cache's key is a separate copy, so this change does not disturb the map.
    params_.borderColor = colour;
    glSamplerParameterfv(id_, GL_TEXTURE_BORDER_COLOR, colour.data());
}

struct OglSamplerCache::Impl_
{
    // A multimap, because equal keys may need several samplers while their visible border colours
    // are in use at once.
    std::unordered_multimap<OglSamplerParams, std::unique_ptr<OglSampler>, OglSamplerParamsHash> samplers;
};

OglSamplerCache::OglSamplerCache()
    : impl_(std::make_unique<Impl_>())
{
}

OglSamplerCache::~OglSamplerCache() = default;

// The result may still carry an earlier request's border colour, and its use count is not raised
// here.
OglSampler& OglSamplerCache::acquire(const OglSamplerParams& params)
{
    auto range = impl_->samplers.equal_range(params);
    for (auto it = range.first; it != range.second; ++it) {
        OglSampler& s = *it->second;
        // A sampler in use with a visible border is skipped, since recolouring it would alter the
        // other user's drawing; any other match can be shared.
        if (!(s.useCount() != 0 && s.params().usesVisibleBorder()))
            return s;
    }
    auto inserted = impl_->samplers.emplace(params, std::make_unique<OglSampler>(params));
    return *inserted->second;
}

void OglSamplerCache::clear()
{
    // Deletes the GL objects too, so references obtained from acquire() dangle afterwards.
    impl_->samplers.clear();
}

size_t OglSamplerCache::size() const
{
    return impl_->samplers.size();
}

} // namespace Qvx::OglUtils
