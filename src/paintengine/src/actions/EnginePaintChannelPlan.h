#pragma once

// What a paint action does in one channel, decided from its sources and settings alone: the colour source
// (none: the channel passes through), whether the stamps only colourise a plain colour (one coverage stamp
// node shared by every such channel) or blend the sampled source, the node kind, and the key of the stamp node
// the channel reads. The paint branch's wiring runs it at creation and in every update. A plain function.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qvx::PaintEngine {

class EngineSourceBase;

enum class EnginePaintNodeKind
{
    PassThrough, // no colour source: the action leaves the channel alone
    Colorize,
    BlendNormal, // the normal channel
    BlendPremul,
};

// A stamp node's identity among an action's stamp nodes.
struct EngineStampsKey
{
    uint32_t channel = 0;
    const EngineSourceBase* color = nullptr;
    const EngineSourceBase* transparency = nullptr;

    bool operator==(const EngineStampsKey& o) const
    {
        return channel == o.channel && color == o.color && transparency == o.transparency;
    }
    bool operator!=(const EngineStampsKey& o) const { return !(*this == o); }
};

struct EnginePaintChannelSettings
{
    uint32_t channel = 0;
    bool isProjectionPaint = false;
    int32_t projSamplingWrap = 0;
    bool hasStencil = false;
    bool stencilPostBlending = false;
    std::size_t strokeCount = 0;
    uint32_t firstStrokeDuplicateCount = 0;
};

struct EnginePaintChannelPlan
{
    EngineSourceBase* colorSource = nullptr;
    EngineSourceBase* transparencySource = nullptr;
    bool colorize = false;
    EnginePaintNodeKind node = EnginePaintNodeKind::PassThrough;
    EngineStampsKey stampsKey;
};

// The stencil is applied stamp by stamp, before blending, unless it is applied after blending: asked for, with
// at least one stroke whose first one has no symmetry duplicates.
bool stencilBeforeBlending(const EnginePaintChannelSettings& settings);

EnginePaintChannelPlan planPaintChannel(const EnginePaintChannelSettings& settings,
    const std::vector<EngineSourceBase*>& colorSources, const std::vector<EngineSourceBase*>& transparencySources);

} // namespace Qvx::PaintEngine
