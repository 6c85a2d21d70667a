/*
 * Lets separators and anchors pass content through: the branch constructor connects the result
 * bridge to the input bridge once, and both actions hand out such a branch for a requested
 * channel.
 */
#include "paintengine/src/actions/EngineActionAnchor.h"

namespace Qvx::PaintEngine {

EnginePassThroughActionBranch::EnginePassThroughActionBranch(EngineActionBase& owner, uint32_t channel)
    : EngineActionBase::DagBranch(owner, channel)
{
    resultBridge.connect(&inputBridge);
}

EngineCompositingBase::DagBranch* EngineActionSeparator::createBranch(uint32_t channel)
{
    return new DagBranch(*this, channel); // entered into the branch map, which owns it
}

EngineCompositingBase::DagBranch* EngineActionAnchor::createBranch(uint32_t channel)
{
    return new DagBranch(*this, channel);
}

} // namespace Qvx::PaintEngine
