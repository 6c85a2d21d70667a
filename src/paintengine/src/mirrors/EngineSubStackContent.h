#pragma once

// How an object whose content is a stack of its own (a layer group, an action group) wires one channel: the
// content bridge reads the stack's output of the channel (made on demand), and the stack's input reads the
// object's actions input (the background in Passthru, else nothing). Without a stack the content is nothing.

#include "paintengine/src/core/EngineCompositingBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

inline void linkSubStackContent(
    EngineCompositingBase* stack, uint32_t channel, EngineDagBridge& content, EngineDagBridge& actionsInput)
{
    if (!stack) {
        content.connect(nullptr);
        return;
    }
    const EngineCompositingBase::BridgePair pins = stack->channelPin(channel);
    content.connect(pins.second);
    pins.first->connect(&actionsInput);
}

} // namespace Qvx::PaintEngine
