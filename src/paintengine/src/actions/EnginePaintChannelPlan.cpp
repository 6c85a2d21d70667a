/*
 * Decides how a paint action treats one channel from its arguments alone. The colour source is
 * looked up first, and without one the plan keeps its PassThrough defaults. Otherwise a plain
 * colour that needs no sampling leads to colourising and everything else to blending.
 */
#include "paintengine/src/actions/EnginePaintChannelPlan.h"

#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/mirrors/EngineSourcesContainer.h"

namespace Qvx::PaintEngine {

namespace {

constexpr uint32_t kNormalChannel = 0x400000;
constexpr int32_t kNoProjectionWrap = 3;

EngineSourceBase* pick(const std::vector<EngineSourceBase*>& sources, uint32_t channel)
{
    return pickSourceForChannel(sources.size(), channel, [&](std::size_t i) { return sources[i]; });
}

} // namespace

bool stencilBeforeBlending(const EnginePaintChannelSettings& s)
{
    const bool afterBlending = s.stencilPostBlending && s.strokeCount > 0 && s.firstStrokeDuplicateCount == 0;
    return s.hasStencil && !afterBlending;
}

EnginePaintChannelPlan planPaintChannel(const EnginePaintChannelSettings& settings,
    const std::vector<EngineSourceBase*>& colorSources, const std::vector<EngineSourceBase*>& transparencySources)
{
    EnginePaintChannelPlan plan;
    plan.colorSource = pick(colorSources, settings.channel);
    if (!plan.colorSource)
        return plan;
    plan.transparencySource = pick(transparencySources, settings.channel);
    // A wrap equal to kNoProjectionWrap switches off both reasons for sampling, so a plain colour
    // is still colourised under a stencil.
    const bool sampled = settings.projSamplingWrap != kNoProjectionWrap
        && (settings.isProjectionPaint || stencilBeforeBlending(settings));
    plan.colorize = plan.colorSource->isPlainUniform() && !sampled;
    if (plan.colorize) {
        plan.node = EnginePaintNodeKind::Colorize;
        // Channel and colour are left out of the key, so colourised channels with the same
        // transparency source compare equal.
        plan.stampsKey = { 0, nullptr, plan.transparencySource };
    } else {
        plan.node
            = settings.channel == kNormalChannel ? EnginePaintNodeKind::BlendNormal : EnginePaintNodeKind::BlendPremul;
        plan.stampsKey = { settings.channel, plan.colorSource, plan.transparencySource };
    }
    return plan;
}

} // namespace Qvx::PaintEngine
