#pragma once

// The two actions that draw nothing: the separator (a labelled divider in an action stack) and the anchor (a
// named position in an action stack whose content other parts of the document read). Per channel the content
// that reaches them leaves them unchanged, whatever their enabled flag, channels or selection; being
// compositing objects with a branch per channel, they give the engine an output pin at exactly their
// position, which is what a reference naming an anchor connects to. Neither mirrors more than the action
// base's four fields; a separator's label change reaches the empty unhandled-change handler. Engine thread
// only.

#include "paintengine/src/mirrors/EngineActionBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// The branch both kinds use: the result bridge reads the branch's own input, so whichever bridge the output
// reads, it ends at the input.
class EnginePassThroughActionBranch : public EngineActionBase::DagBranch
{
public:
    EnginePassThroughActionBranch(EngineActionBase& owner, uint32_t channel);
    // Holds no node and no cache: nothing to invalidate.
    void update(EngineChannelChange&) override { }
};

class EngineActionSeparator : public EngineActionBase
{
public:
    using DagBranch = EnginePassThroughActionBranch;

    using EngineActionBase::EngineActionBase;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;
};

// References read an anchor through channelPin (inherited): the branch of the channel, made on first use
// together with the parent stack's branch of that channel.
class EngineActionAnchor : public EngineActionBase
{
public:
    using DagBranch = EnginePassThroughActionBranch;

    using EngineActionBase::EngineActionBase;
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override;
};

} // namespace Qvx::PaintEngine
