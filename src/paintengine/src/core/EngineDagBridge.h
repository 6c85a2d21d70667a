#pragma once

#include "paintengine/src/core/EngineDagLink.h"

namespace Qvx::PaintEngine {

// A pin and a link in one: whoever reads the bridge reads, through it, what the bridge's link reads. Compositing
// objects expose their per-channel inputs and outputs as bridges, so a branch can be re-pointed without
// touching its consumers.
class EngineDagBridge : public EngineDagPinBase, public EngineDagLink
{
public:
    EngineDagBridge()
        : EngineDagPinBase(PinKind::Bridge)
        , EngineDagLink(LinkKind::Bridge)
    {
    }
    ~EngineDagBridge() override;

    EngineDagPinBase* asPin() { return this; }
    EngineDagLink* asLink() { return this; }
    // The last bridge of the chain of single-reader bridges that starts here.
    EngineDagBridge* chainEnd();
};

inline EngineDagBridge* EngineDagPinBase::asBridge()
{
    return pinKind_ == PinKind::Bridge ? static_cast<EngineDagBridge*>(this) : nullptr;
}

inline EngineDagBridge* EngineDagLink::asBridge()
{
    return linkKind_ == LinkKind::Bridge ? static_cast<EngineDagBridge*>(this) : nullptr;
}

inline EngineDagBridge* EngineDagBridge::chainEnd()
{
    EngineDagBridge* b = this;
    for (;;) {
        EngineDagLink* only = b->soleReader();
        EngineDagBridge* next = only ? only->asBridge() : nullptr;
        if (!next) {
            return b;
        }
        b = next;
    }
}

} // namespace Qvx::PaintEngine
