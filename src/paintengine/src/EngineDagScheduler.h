#pragma once

// Which nodes keep or get a flattened cache in a frame. A node's flatten rank says how useful a cache of it is:
// its group is the flatten key of the nearest keyed node downstream (-1 when none) and its depth the number of
// edges to where that group was decided. Ranks are computed lazily and live in the nodes until the graph around
// them changes (resetRank). Each frame scheduleDag spends the byte budget on the jobs whose caches matter most
// (re-evaluated jobs whose caches survive appends, then the unchanged inputs of changed nodes, then everything
// else by rank) and drops the caches of idle nodes that fit no budget. Engine thread only.

#include "paintengine/src/EngineScheduleBudget.h"

#include <cstdint>
#include <vector>

namespace Qvx::PaintEngine {

class EngineDagNodeBase;
class EngineDagNodeContext;
class EngineObjectBase;

// Ranks the node and every node downstream of it (through used inputs and bridges) that has no rank yet;
// nothing when the node has one.
void computeRank(EngineDagNodeBase& node);
// Forgets the rank of the node and of every node upstream of it whose rank was computed.
void resetRank(EngineDagNodeBase& node);
// Rank order: depth-0 nodes first, then lower groups, then depths 2, 4, 8, 16 before depth 1 (tied with 32),
// then 64, 3 and 128, and so on.
bool rankLess(const EngineDagNodeBase& a, const EngineDagNodeBase& b);

// The bytes a job occupies once kept: its node's cache when the job is served from it, else the output it
// renders (outputByteSize).
uint64_t jobBytes(const EngineDagNodeContext& job);

// Marks Kept the jobs whose output is cached this frame and drops the caches of idle nodes (cached, without a
// job) that fit neither budget; spends `budget` in place. `jobs` are the frame's jobs, inputs first; `update`
// is the back end's current update number.
void scheduleDag(EngineObjectBase& root, uint64_t update, const std::vector<EngineDagNodeContext*>& jobs,
    EngineScheduleBudget& budget);

} // namespace Qvx::PaintEngine
