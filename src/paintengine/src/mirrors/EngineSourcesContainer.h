#pragma once

// The sources side of an action that paints with sources (fill, the brush actions, the procedural filter):
// which of its sources, in list order, feeds a channel; that source's renderer for a request; the reference
// sources that watch the action (listeners, made on first registration) and the node inputs they add; the
// render scope in which such a listener may read the node inputs of the tile request being prepared; and a
// change notification for code that holds the action only through this side. The sources themselves belong to
// the action. Engine thread only.

#include "paintengine/src/core/MemberChange.h"
#include "paintengine/src/mirrors/EngineSourceRequest.h"

#include <boost/intrusive/list.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

class EngineDagNodeBase;
class EngineDagNodeContext;
class EngineSourceBase;
class EngineSourceRendererBase;

// The source that feeds a channel among n sources in list order (`at(i)` the i-th, `channelTypes()` its mask):
// for a channel bit the first listing it, for channel 0 the first; else null. A source's opacity plays no part.
template <typename At> auto pickSourceForChannel(std::size_t n, uint32_t channel, At at) -> decltype(at(0))
{
    if (channel == 0)
        return n ? at(0) : nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        auto* source = at(i);
        if (source && (source->channelTypes() & channel) != 0)
            return source;
    }
    return nullptr;
}

class EngineSourcesContainer
{
public:
    using ListenerHook = boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

    // A source that reads other nodes (a reference source): it adds the node inputs it needs.
    class Listener : public ListenerHook
    {
    public:
        virtual ~Listener() = default;
        // Links its pins for the channel bits from input `firstFree` on; returns the next free input.
        virtual uint32_t addInputs(EngineDagNodeBase& node, uint32_t channelMask, uint32_t firstFree) = 0;
    };

    // While alive, the listeners may read the node inputs of the tile request being prepared.
    class RenderScope
    {
    public:
        RenderScope(EngineSourcesContainer& container, EngineDagNodeContext* inputs);
        RenderScope(const RenderScope&) = delete;
        RenderScope& operator=(const RenderScope&) = delete;
        ~RenderScope();

    private:
        EngineSourcesContainer& container_;
    };

    EngineSourcesContainer();
    EngineSourcesContainer(const EngineSourcesContainer&) = delete;
    EngineSourcesContainer& operator=(const EngineSourcesContainer&) = delete;
    virtual ~EngineSourcesContainer();

    // A source of the container changed: the action folds the record like a change of its own.
    virtual void sourcesChanged(const MemberChange& change) = 0;
    // The sources in list order.
    virtual std::size_t sourceCount() const = 0;
    virtual EngineSourceBase* sourceAt(std::size_t index) const = 0;

    // For a channel bit, the first source listing it; for channel 0 the first source; else null.
    EngineSourceBase* sourceFor(uint32_t channel) const;
    // The chosen source's renderer for the request, or null.
    EngineSourceRendererBase* rendererFor(const EngineSourceRequest& request) const;
    // With listeners, the node's inputs from `fixedInputs` on are what the listeners add for the channel, in
    // listener order; without, nothing changes.
    void attachNode(EngineDagNodeBase& node, uint32_t channel, uint32_t fixedInputs = 3);

    void addListener(Listener& listener);
    bool hasListeners() const;
    // The node inputs of the tile request in preparation, null outside a render scope.
    EngineDagNodeContext* renderInputs() const;

    // Names other parts of the engine use for the same operations.
    EngineSourceBase* sourceForChannel(uint32_t channel) const { return sourceFor(channel); }
    void appendSourceInputs(EngineDagNodeBase& node, uint32_t channel, uint32_t fixedInputs = 3)
    {
        attachNode(node, channel, fixedInputs);
    }
    // A reference source's hook: the container unlinks it when it goes, without deleting it.
    void registerSource(Listener& source) { addListener(source); }

private:
    struct Listeners;
    std::unique_ptr<Listeners> listeners_;
};

} // namespace Qvx::PaintEngine
