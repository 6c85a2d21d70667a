#pragma once

#include "paintengine/src/core/EngineDagNodeBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// What the root of an engine tree (the document mirror) keeps for the objects below it: the list of render
// nodes waiting for evaluation and the generation counter of graph searches. Compositing objects find it at
// construction by climbing to the top of the tree.
class EngineTreeRoot
{
public:
    virtual ~EngineTreeRoot() = default;

    EngineDagPendingList& dirtyNodes() { return dirtyNodes_; }
    EngineDagPendingList& pendingNodes() { return dirtyNodes_; }
    // A new stamp for one graph search: the counter's value, then the counter moves on.
    int32_t takeSearchGeneration() { return searchGeneration_++; }
    // Empties the pending list without evaluating: every listed node comes back clean.
    void discardPendingNodes();

private:
    EngineDagPendingList dirtyNodes_;
    int32_t searchGeneration_ = 1;
};

} // namespace Qvx::PaintEngine
