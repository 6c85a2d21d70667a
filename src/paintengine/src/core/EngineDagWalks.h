#pragma once

// Walks of the render graph that look through bridges. They step along chains of single-reader bridges in a
// loop and recurse only where a bridge fans out.

#include "paintengine/src/core/EngineDagBridge.h"

namespace Qvx::PaintEngine {

// The node that produces what the pin delivers: the pin itself when it is a node, through bridges otherwise;
// null when the chain ends unconnected or at another kind of pin.
EngineDagNodeBase* upstreamNode(EngineDagPinBase* pin);
inline EngineDagNodeBase* upstreamNode(const EngineDagLink& link)
{
    return upstreamNode(link.pin());
}

// Tells one reader that its pin's content changed: sinks are marked dirty, node inputs in use invalidate
// their node fully. True when the reader was one of those (also for an input not in use).
bool markLinkChanged(EngineDagLink& link);
// markLinkChanged on the link and, through bridges, on every reader behind it, once per path.
void propagateChange(EngineDagLink& link);

// Visits every reader downstream of the pin that `visit` handles (returns true for); readers it declines are
// looked through when they are bridges and skipped otherwise. Depth first, newest reader first.
template <typename Visit> void forEachConsumer(EngineDagPinBase& pin, Visit&& visit)
{
    pin.forEachLink([&visit](EngineDagLink& link) {
        if (visit(link)) {
            return;
        }
        if (EngineDagBridge* bridge = link.asBridge()) {
            forEachConsumer(*bridge->chainEnd()->asPin(), visit);
        }
    });
}

} // namespace Qvx::PaintEngine
