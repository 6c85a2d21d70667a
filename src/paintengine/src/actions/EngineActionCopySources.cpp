/*
 * Lets stamps nodes treat "whatever is being copied right now" as an ordinary source. The factory
 * makes a renderer bound to one channel's branch, and that renderer looks up the action's current
 * copy source at each kind or render call instead of storing it. The answers therefore change as
 * an emission begins and ends.
 */
#include "paintengine/src/actions/EngineActionCopySources.h"

#include "paintengine/src/mirrors/EngineSourceRendererDummy.h"

namespace Qvx::PaintEngine {

EngineActionCopyBase::SourceFactory::SourceFactory(EngineActionCopyBase& action)
    : action(action)
{
}

EngineActionCopyBase::SourceFactory::~SourceFactory() = default;

std::unique_ptr<EngineSourceRendererBase> EngineActionCopyBase::SourceFactory::createRenderer(
    const EngineSourceRequest& request)
{
    DagBranch* branch = action.copyBranch(uint32_t(request.channelType));
    // With no branch for the channel there is nothing to forward through, so the caller gets null.
    if (!branch)
        return nullptr;
    return std::make_unique<SourceRenderer>(*branch);
}

EngineActionCopyBase::SourceRenderer::SourceRenderer(EngineActionCopyBase::DagBranch& branch)
    : branch(branch)
{
}

uint32_t EngineActionCopyBase::SourceRenderer::kind() const
{
    const EngineSourceRendererBase* current = branch.copyAction.currentCopySource();
    return current ? current->kind() : 0;
}

EngineSourceKeyPtr EngineActionCopyBase::SourceRenderer::key(const EngineSourceVariation&) const
{
    return {};
}

std::unique_ptr<EngineSourceRender> EngineActionCopyBase::SourceRenderer::render(
    EngineRenderContext* context, const EngineSourceVariation& variation, const Notify& notify)
{
    if (EngineSourceRendererBase* current = branch.copyAction.currentCopySource())
        return current->render(context, variation, notify);
    EngineSourceRendererDummy none({ 4, 0, int32_t(branch.channel), 0, 0 });
    return none.render(context, variation, notify);
}

bool EngineActionCopyBase::SourceRenderer::matches(const EngineSourceRequest& request) const
{
    // Compares the whole value, not single bits: a request for channels 1 and 2 together (3) does
    // not match a branch of channel 1.
    return uint32_t(request.channelType) == branch.channel;
}

} // namespace Qvx::PaintEngine
