/*
 * Finds the source and renderer for a channel and lets registered listeners add inputs to a node.
 * The listener holder is created by the first addListener, and until then the attach, query and
 * scope functions do nothing or return null. A RenderScope lends the listeners a node context
 * through that same holder for as long as it lives.
 */
#include "paintengine/src/mirrors/EngineSourcesContainer.h"

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"

namespace Qvx::PaintEngine {

struct EngineSourcesContainer::Listeners
{
    // Auto-unlink hooks leave the list without its knowledge, so it cannot keep a count; Boost
    // requires constant-time size to be off for them.
    boost::intrusive::list<Listener, boost::intrusive::constant_time_size<false>> list;
    EngineDagNodeContext* renderInputs = nullptr;
};

EngineSourcesContainer::RenderScope::RenderScope(EngineSourcesContainer& container, EngineDagNodeContext* inputs)
    : container_(container)
{
    // Without a holder the inputs are not stored, so a listener first registered inside the scope
    // still reads null.
    if (container_.listeners_)
        container_.listeners_->renderInputs = inputs;
}

EngineSourcesContainer::RenderScope::~RenderScope()
{
    // The pointer goes back to null, not to an earlier value, so scopes on one container must not
    // nest.
    if (container_.listeners_)
        container_.listeners_->renderInputs = nullptr;
}

EngineSourcesContainer::EngineSourcesContainer() = default;

EngineSourcesContainer::~EngineSourcesContainer()
{
    if (listeners_)
        listeners_->list.clear();
}

EngineSourceBase* EngineSourcesContainer::sourceFor(uint32_t channel) const
{
    return pickSourceForChannel(sourceCount(), channel, [this](std::size_t i) { return sourceAt(i); });
}

EngineSourceRendererBase* EngineSourcesContainer::rendererFor(const EngineSourceRequest& request) const
{
    EngineSourceBase* source = sourceFor(uint32_t(request.channelType));
    return source ? source->getRenderer(request) : nullptr;
}

void EngineSourcesContainer::attachNode(EngineDagNodeBase& node, uint32_t channel, uint32_t fixedInputs)
{
    if (!hasListeners())
        return;
    uint32_t next = fixedInputs;
    // Each listener starts where the one before stopped: with fixedInputs 3 and listeners adding 2
    // and 1 inputs, next runs 3, 5, 6, and the node is truncated at 6.
    for (Listener& listener : listeners_->list)
        next = listener.addInputs(node, channel, next);
    node.truncateInputs(next);
}

void EngineSourcesContainer::addListener(Listener& listener)
{
    if (!listeners_)
        listeners_ = std::make_unique<Listeners>();
    // A hook can be in one list at a time, so it leaves its present one first. Registering a
    // listener again therefore moves it to the end and changes the input order.
    listener.unlink();
    listeners_->list.push_back(listener);
}

bool EngineSourcesContainer::hasListeners() const
{
    // The holder stays once made, even after its last listener has unlinked itself, so the list
    // must be checked too.
    return listeners_ && !listeners_->list.empty();
}

EngineDagNodeContext* EngineSourcesContainer::renderInputs() const
{
    return listeners_ ? listeners_->renderInputs : nullptr;
}

} // namespace Qvx::PaintEngine
