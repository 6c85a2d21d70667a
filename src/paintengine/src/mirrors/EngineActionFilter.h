#pragma once

// The render-graph shape of a filter action: per channel one node that reads the image below (input 0) and the
// action's selection (input 2) and writes the filtered image as the branch's result; there is no blend node,
// the renderer decides itself how much of the input it replaces. R is the renderer's base class, built from
// the node's render context and the action; the action's own table is the action base's, and any change
// nobody claims redoes every channel. Engine thread only.

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/mirrors/EngineActionFilterBase.h"
#include "paintengine/src/tiles/EngineTileOutputWriter.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

template <typename R> class EngineActionFilter : public EngineActionFilterBase
{
public:
    class DagNode : public EngineDagNodeBase
    {
    public:
        DagNode(EngineActionFilter& owner, uint32_t channel)
            : EngineDagNodeBase(&owner, channel)
            , action(&owner)
        {
        }
        uint32_t jobTraits() const override { return action->nodeCapabilities(channel()); }
        uint32_t nodeCapabilities() const { return jobTraits(); }
        // Input 1 is never connected.
        bool usesInput(uint32_t index) const override { return index != 1; }
        void createTileRenderer(EngineNodeRenderContext& context) override
        {
            auto renderer = std::make_unique<EngineTileRendererImpl<R>>(tileRendererContext(context, *this), *action);
            if (context.queue)
                context.queue->addOwned(std::move(renderer));
        }

        EngineActionFilter* action;
    };

    class DagBranch : public EngineActionBase::DagBranch
    {
    public:
        DagBranch(EngineActionFilter& owner, uint32_t channel)
            : EngineActionBase::DagBranch(owner, channel)
            , node(owner, channel)
        {
            node.input(0).connect(&inputBridge);
            node.input(2).connect(&maskBridge);
            resultBridge.connect(&node);
        }
        ~DagBranch() override { resultBridge.connect(nullptr); }
        // The node takes the keep mask when the change concerns the channel (channel 0 always).
        void update(EngineChannelChange& change) override
        {
            if (channel == 0 || (uint32_t(change.channelMask) & channel) != 0)
                node.setFlags(change.mask);
        }

        DagNode node;
    };

    using EngineActionFilterBase::EngineActionFilterBase;

    void onUnhandledChange(const EngineChangeSet*) override { commitPushDirty(*this); }
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override
    {
        return new DagBranch(*this, channel); // entered into the branch map, which owns it
    }
    // Keeps its cache over a partial input change and redraws regions; a filter may answer per channel.
    virtual uint32_t nodeCapabilities(uint32_t) const { return 24; }

    DagBranch* filterBranch(uint32_t channel) const
    {
        const auto it = branches().find(channel);
        return it == branches().end() ? nullptr : static_cast<DagBranch*>(it->second);
    }
};

} // namespace Qvx::PaintEngine
