/*
 * Turns the wiring of one channel of a paint layer into plain values that a test can compare and
 * print. describeLinks follows the pins held by the branch's bridges, by the third blend input and
 * by the content and mask stacks, and gives each a short name by comparing addresses with the
 * layer's own nodes. Blend settings and dirty flags are copied beside the names, so the result is
 * a snapshot that does not follow later changes to the layer.
 */
#pragma once

// What each bridge and blend input of a paint layer's branch reads, named, and which of its nodes are dirty: the
// view through which the layer tests state their cases.

#include "paintengine/src/mirrors/EngineLayerColor.h"
#include "paintengine/src/mirrors/EngineStackActions.h"

#include <string>

namespace Qvx::PaintEngine::Test {

struct PaintLayerLinks
{
    std::string output; // "blend" or "input"
    std::string actionsInput; // "input" or "none"
    std::string content; // "stack" (the content stack's output) or "none"
    std::string stackInput; // what the content stack's input reads: "actions input" or "none"
    std::string mask; // blend input 2: "mask stack" or "none"
    std::string maskStackInput; // "mask source" or "none"
    uint32_t mode = 0;
    float opacity = 0.0f;
    float maskDefault = 0.0f;
    bool blendDirty = false;
    bool maskSourceDirty = false;

    // Floats are compared exactly, so an expected opacity of 0.1f matches only if the layer holds
    // that same float.
    bool operator==(const PaintLayerLinks& o) const
    {
        return output == o.output && actionsInput == o.actionsInput && content == o.content
            && stackInput == o.stackInput && mask == o.mask && maskStackInput == o.maskStackInput && mode == o.mode
            && opacity == o.opacity && maskDefault == o.maskDefault && blendDirty == o.blendDirty
            && maskSourceDirty == o.maskSourceDirty;
    }
};

// GoogleTest finds this through the struct's namespace and prints both sides when a comparison
// fails.
inline std::ostream& operator<<(std::ostream& os, const PaintLayerLinks& l)
{
    return os << "{out " << l.output << ", actions input " << l.actionsInput << ", content " << l.content
              << ", stack input " << l.stackInput << ", mask " << l.mask << ", mask stack input " << l.maskStackInput
              << ", mode " << l.mode << ", opacity " << l.opacity << ", mask default " << l.maskDefault
              << ", blend dirty " << l.blendDirty << ", mask source dirty " << l.maskSourceDirty << "}";
}

inline PaintLayerLinks describeLinks(EngineLayerColor& layer, uint32_t channel)
{
    PaintLayerLinks l;
    EngineLayerBase::DagBranch* b = layer.layerBranch(channel);
    // Without a branch the strings stay empty rather than "none", which tells a missing branch
    // from an unconnected one.
    if (!b)
        return l;
    // Names depend on identity: a null pin gives "none", and a pin that matches no node checked
    // here gives "other".
    auto name = [&](const EngineDagPinBase* pin) -> std::string {
        if (!pin)
            return "none";
        if (pin == &b->blendNode)
            return "blend";
        if (pin == &b->inputBridge)
            return "input";
        if (pin == &b->actionsInputBridge)
            return "actions input";
        if (layer.maskSource() && pin == layer.maskSource())
            return "mask source";
        if (EngineStackActions* s = layer.contentStack()) {
            const auto it = s->branches().find(channel);
            if (it != s->branches().end() && pin == &it->second->outputBridge)
                return "stack";
        }
        if (EngineStackActions* m = layer.maskStack()) {
            // The mask stack is looked up under key 0 whatever the channel: for channel 3 the
            // content stack uses branch 3, the mask stack still branch 0.
            const auto it = m->branches().find(0);
            if (it != m->branches().end() && pin == &it->second->outputBridge)
                return "mask stack";
        }
        return "other";
    };
    l.output = name(b->outputBridge.pin());
    l.actionsInput = name(b->actionsInputBridge.pin());
    l.content = name(b->contentBridge.pin());
    // Stays "none" when there is no content stack, when it has no branch for this channel, or when
    // that branch's input has no pin.
    l.stackInput = "none";
    if (EngineStackActions* s = layer.contentStack()) {
        const auto it = s->branches().find(channel);
        if (it != s->branches().end())
            l.stackInput = name(it->second->inputBridge.pin());
    }
    const EngineDagNodeInput* mask = b->blendNode.existingInput(2);
    l.mask = name(mask ? mask->pin() : nullptr);
    l.maskStackInput = "none";
    if (EngineStackActions* m = layer.maskStack()) {
        const auto it = m->branches().find(0);
        if (it != m->branches().end())
            l.maskStackInput = name(it->second->inputBridge.pin());
    }
    l.mode = b->blendNode.blending().mode;
    l.opacity = b->blendNode.blending().opacity;
    l.maskDefault = b->blendNode.maskMatte();
    // An invalidation of -1 means clean; any other value counts as dirty.
    l.blendDirty = b->blendNode.invalidation() != -1;
    l.maskSourceDirty = layer.maskSource() && layer.maskSource()->invalidation() != -1;
    return l;
}

} // namespace Qvx::PaintEngine::Test
