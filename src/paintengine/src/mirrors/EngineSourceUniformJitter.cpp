/*
 * Gives each stamp of a stroke its own variation of a plain colour. createRenderer copies the base
 * colour, the jitter amounts and the seed from the snapshot into a renderer, which from then on
 * works without the source. kind tells whether colours vary at all, and stampColor turns the draws
 * of stampDraws into a colour. Nothing is stored between stamps, so they can be asked for in any
 * order.
 */
#include "paintengine/src/mirrors/EngineSourceUniformJitter.h"

#include "utils/src/MurmurHash.h"
#include "utils/src/ColorConversions.h"

#include <algorithm>
#include <cmath>

namespace Qvx::PaintEngine {

namespace {

const EngineSourceUniformJitter::Members kMembers;

constexpr float kLeast = 1e-5f;

float clamp01(float x)
{
    return std::min(1.0f, std::max(0.0f, x));
}

} // namespace

EngineSourceUniformJitter::Members::Members()
    : MembersBase(PaintData::DataSourceUniformJitter::staticDescriptor(), &EngineSourceUniform::Members::instance())
{
    entry(HslJitter).onChange
        = [](EngineSourceUniformJitter& s, const MemberNotification& n) { CommitPushDirty(s, n); };
    // Must follow the HslJitter assignment, because it copies the callback stored there.
    entry(RandomSeed).onChange = entry(HslJitter).onChange;
}

const EngineSourceUniformJitter::Members& EngineSourceUniformJitter::Members::instance()
{
    return kMembers;
}

EngineSourceUniformJitter::EngineSourceUniformJitter(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineSourceUniform(owner, copy)
{
}

const EngineObjectBase::Members* EngineSourceUniformJitter::members() const
{
    return &Members::instance();
}

const PaintData::DataSourceUniformJitter& EngineSourceUniformJitter::copy() const
{
    return *static_cast<const PaintData::DataSourceUniformJitter*>(snapshot());
}

std::unique_ptr<EngineSourceRendererBase> EngineSourceUniformJitter::createRenderer(const EngineSourceRequest& request)
{
    const PaintData::DataSourceUniformJitter& d = copy();
    auto renderer = std::make_unique<SourceRenderer>(colorFor(request), request.layout, d.channelTypes);
    const bool grey = request.asksGrey();
    // A grey request drops the hue and saturation amounts, so a source that jitters only those
    // yields a renderer of kind 0 for it.
    renderer->hueJitter = grey ? 0.0f : d.hslJitter.x();
    renderer->saturationJitter = grey ? 0.0f : d.hslJitter.y();
    renderer->valueJitter = d.hslJitter.z();
    renderer->seed = d.randomSeed;
    const std::array<float, 4>& c = renderer->color;
    // Exact equality is enough for grey requests, whose three values are copies of one mean. A
    // colour request for a neutral colour sets the flag as well.
    renderer->isGrey = c[0] == c[1] && c[1] == c[2];
    return renderer;
}

uint32_t EngineSourceUniformJitter::SourceRenderer::kind() const
{
    // One amount is enough, and fabs makes a negative amount count like a positive one. The test
    // is strict, so an amount equal to kLeast is no jitter.
    const bool varies
        = std::fabs(hueJitter) > kLeast || std::fabs(saturationJitter) > kLeast || std::fabs(valueJitter) > kLeast;
    return varies ? uint32_t(VariesPerStamp) : 0u;
}

std::array<float, 3> EngineSourceUniformJitter::stampDraws(uint32_t seed, uint64_t stampKey)
{
    unsigned char bytes[8];
    // Shifting the bytes out, lowest first, keeps the draws independent of the machine's byte
    // order: key 0x0102 gives 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(stampKey >> (8 * i));
    std::array<float, 3> draws {};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t h = murmurHash3_x86_32(bytes, sizeof bytes, seed + i);
        // The division is done in double because a float cannot hold every 32-bit hash. Hash 0
        // gives -1 and hash 4294967295 gives 1.
        draws[i] = float(double(h) / 4294967295.0 * 2.0 - 1.0);
    }
    return draws;
}

std::array<float, 4> EngineSourceUniformJitter::SourceRenderer::stampColor(uint64_t stampKey) const
{
    if (kind() == 0)
        return color;
    const std::array<float, 3> d = stampDraws(seed, stampKey);
    if (isGrey) {
        // Any of the three components would do, as they are equal. With 0.5, draw 0.5 and amount
        // 0.2 the value becomes 0.6.
        const float v = clamp01(color[0] + d[2] * valueJitter);
        return { v, v, v, color[3] };
    }
    const Color3 hsv = rgbToHsv({ color[0], color[1], color[2] });
    float h = hsv[0] + d[0] * hueJitter;
    // Subtracting the floor wraps hue in both directions: 1.25 becomes 0.25 and -0.25 becomes
    // 0.75.
    h -= std::floor(h);
    const float s = clamp01(hsv[1] + d[1] * saturationJitter);
    const float v = clamp01(hsv[2] + d[2] * valueJitter);
    const Color3 rgb = hsvToRgb({ h, s, v });
    return { rgb[0], rgb[1], rgb[2], color[3] };
}

} // namespace Qvx::PaintEngine
