#pragma once

// Which nodes keep or get a flattened cache in a frame. A node's flatten rank says how useful a cache of it is:
// its group is the flatten key of the nearest keyed node downstream (-1 when none) and its depth the number of
// edges to where that group was decided. Ranks are computed lazily and live in the nodes until the graph around
// them changes (resetRank). Each frame scheduleDag spends the byte budget on the jobs whose caches matter most
// (re-evaluated jobs whose caches survive appends, then the unchanged inputs of changed nodes, then everything
// else by rank) and drops the caches of idle nodes that fit no budget. Engine thread only.

#include "paintengine/src/core/EngineDagPostOrder.h"
#include "paintengine/src/core/EngineScheduleBudget.h"

#include <cstdint>
#include <tuple>
#include <vector>

namespace Qvx::PaintEngine {

class EngineDagNodeBase;
class EngineDagNodeContext;
class EngineObjectBase;

// The lists one scheduling pass works in. A caller that keeps one from frame to frame (the back end does)
// schedules a frame like the last without allocating: the lists keep their storage.
struct EngineDagScheduleScratch
{
    // A node with a cache but without a job this frame (job null), or a job, with its rank key (read when the
    // list is sorted) and its place in the list, so that an unstable sort keeps ties in the order they came.
    // The key is packed into two words compared in turn: whether the depth is 0 and the group, then the depth's
    // weight and the place.
    struct Entry
    {
        uint64_t key;
        uint64_t weightAndIndex;
        EngineDagNodeBase* node;
        EngineDagNodeContext* job;
    };

    // Ranking walks.
    std::vector<detail::PostOrderFrame> stack;
    std::vector<EngineDagNodeBase*> neighbours;
    std::vector<EngineDagNodeBase*> order;
    std::vector<EngineDagNodeBase*> consumers;
    // The walk over the document for idle cached nodes.
    std::vector<EngineObjectBase*> objects;
    std::vector<EngineDagNodeBase*> idle;
    // One list's last sort: the entries as they came, keys read, and as sorted. A frame like the last one
    // (the same jobs in the same order, no rank changed) gives the same entries, and takes the sorted ones
    // without sorting again.
    struct SortMemo
    {
        std::vector<Entry> in;
        std::vector<Entry> out;
    };

    // Jobs whose caches survive appends, unchanged inputs of changed nodes, and everything else.
    std::vector<Entry> listA;
    std::vector<Entry> listB;
    std::vector<Entry> others;
    SortMemo sortedA;
    SortMemo sortedB;
    SortMemo sortedOthers;
};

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
// is the back end's current update number. The first form works in `scratch`; the second in lists of its own.
void scheduleDag(EngineObjectBase& root, uint64_t update, const std::vector<EngineDagNodeContext*>& jobs,
    EngineScheduleBudget& budget, EngineDagScheduleScratch& scratch);
void scheduleDag(EngineObjectBase& root, uint64_t update, const std::vector<EngineDagNodeContext*>& jobs,
    EngineScheduleBudget& budget);

} // namespace Qvx::PaintEngine
