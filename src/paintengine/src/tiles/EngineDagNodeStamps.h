#pragma once

// The render-graph node through which a brush action turns the stamps of its strokes into pixels. Each frame in
// which its output is dirty, its renderer runs the brush's emitter over the action's strokes, in runs that
// share view, projection and duplication, hands the pages of stamps to a stamp consumer that marks the touched
// blocks and draws them, and copies the result into the node's output tiles. The node remembers how far the
// stamp sequence is drawn, so the next frame draws only the stamps added since on top of its kept output. Its
// output is a one-channel stamp mask, or the colour of a per-stamp source when the node has one.
//
// The consumer cache is shared between the stamps nodes of one action through the flatten cache that the
// owning branches hold: the first node to evaluate in a frame creates it and the action hands it to the
// others. Engine thread only.

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/mirrors/EngineSourceFactoryBase.h"
#include "paintengine/src/strokes/EngineStampsRenderContext.h"

#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

class EngineActionBrushBase;
class EngineStampsConsumerRoi3D;
class EngineStampsConsumerRoiUV;

class EngineDagNodeStamps : public EngineDagNodeBase
{
public:
    using FlattenCache = EngineStampsFlattenCache;
    class TileRenderer;

    // The change kinds across which the output is kept.
    static constexpr uint32_t kCacheKeepMask = 1272;

    // The channel the node renders (0 for a node shared by all channels) and its optional sources.
    struct Init
    {
        uint32_t channel = 0;
        EngineSourceFactoryBase* colourSource = nullptr;
        EngineSourceFactoryBase* secondSource = nullptr;
    };
    // What an action compares to find a listed node for a branch.
    struct SourcesKey
    {
        uint32_t channel = 0;
        EngineSourceFactoryBase* colourSource = nullptr;
        EngineSourceFactoryBase* secondSource = nullptr;

        bool operator==(const SourcesKey& o) const
        {
            return channel == o.channel && colourSource == o.colourSource && secondSource == o.secondSource;
        }
    };

    EngineDagNodeStamps(EngineCompositingBase* owner, EngineActionBrushBase* action, const Init& init);
    ~EngineDagNodeStamps() override;

    // GL_R16 by default; with a colour source the proposed format widened to floats where stamps need them.
    void adjustOutputFormat(OglUtils::OglFormatInfo& format) override;
    uint32_t jobTraits() const override { return kCacheKeepMask; }
    uint32_t cacheKeepMask() const { return jobTraits(); }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    // The output format rule, for the proposal `format`.
    static OglUtils::OglFormatInfo stampsOutputFormat(
        OglUtils::OglFormatInfo format, bool hasColourSource, bool wantsFloatStamps, bool useR16);

    SourcesKey sourcesKey() const;
    EngineActionBrushBase* action() const { return action_; }
    EngineSourceFactoryBase* colourSource() const { return colourSource_.get(); }
    EngineSourceFactoryBase* secondSource() const { return secondSource_.get(); }

    // Where the node's output holds the drawn stamps up to; 0 while it keeps no output.
    uint64_t stampPosition() const { return hasCache() ? stampPosition_ : 0; }
    void setStampPosition(uint64_t position) { stampPosition_ = position; }

    // The owning branch's reference to the action's flatten cache.
    const std::shared_ptr<FlattenCache>& flattenCache() const { return flattenCache_; }
    void setFlattenCache(std::shared_ptr<FlattenCache> cache) { flattenCache_ = std::move(cache); }

    // Runs the emitter over the action's strokes from `position` with the consumer; returns the emitter's end
    // position (`position` unchanged without an emitter). `context` is the renderer's stamps context.
    uint64_t evaluateStamps3D(
        EngineStampsConsumerRoi3D& consumer, uint64_t position, EngineStampsRenderContext& context);
    uint64_t evaluateStampsUV(
        EngineStampsConsumerRoiUV& consumer, uint64_t position, EngineStampsRenderContext& context);

private:
    template <typename Consumer, bool UV>
    uint64_t evaluateStamps(Consumer& consumer, uint64_t position, EngineStampsRenderContext& context);

    EngineActionBrushBase* action_;
    IntrusiveWeakPtr<EngineSourceFactoryBase> colourSource_;
    IntrusiveWeakPtr<EngineSourceFactoryBase> secondSource_;
    uint64_t stampPosition_ = 0;
    std::shared_ptr<FlattenCache> flattenCache_;
};

} // namespace Qvx::PaintEngine
