#pragma once

// The orders in which an update and a frame walk the render graph and the engine object tree: the pending
// nodes and everything downstream of them (consumers first), the jobs the requested nodes need (inputs first),
// and the commit of pending changes down the object tree. The graph walks are depth first on an explicit stack
// over one shared neighbour vector, so long chains never deepen the call stack; a node or job already on the
// stack is skipped, so a cycle cannot loop. Engine thread only; the graph is not changed during a walk.

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"

#include <cstdint>
#include <vector>

namespace Qvx::PaintEngine {

class EngineObjectBase;
class EngineOutput;
struct EngineUpdateContext;

// Visitor for forEachConsumer: a node input is taken (the consumer appended when it uses that input) and any
// other link declined, so bridges are looked through.
bool consumerCollector(EngineDagLink& link, std::vector<EngineDagNodeBase*>& out);
void collectConsumers(EngineDagNodeBase& node, std::vector<EngineDagNodeBase*>& out);

// Numbers the pending nodes and every node downstream of them through used inputs from `first` on, each
// consumer before the nodes it reads, appending them to `out` in numbering order. Every orderMark must be -1
// on entry; the caller evaluates `out` from its end and resets the marks.
void orderNodesDownstream(EngineDagPendingList& pending, std::vector<EngineDagNodeBase*>& out, int64_t first = 0);
void orderNodesDownstream(
    const std::vector<EngineDagNodeBase*>& seeds, std::vector<EngineDagNodeBase*>& out, int64_t first = 0);

// Numbers the jobs of the requested nodes and of every node they depend on from `first` on, inputs before the
// jobs that read them, registering each job with its inputs as it is numbered. A job served from its cache is
// numbered without its inputs. Jobs missing on the way are made in `jobs`.
void orderJobsUpstream(const std::vector<EngineDagNodeBase*>& requested, EngineDagFrameJobs& jobs,
    std::vector<EngineDagNodeContext*>& out, int64_t first = 0);

// Plans the ordered jobs of a frame (input-first, as orderJobsUpstream gives them, after the cache scheduler
// marked the kept ones): every output with a pending request is attached to the job it reads, jobs are chained
// and merged in order, outputs adapt to their jobs, and inputs are resolved in reverse order. True when some
// job renders its whole output (none of Bypassed, Cached, AppendChange, RegionChange).
bool settleJobs(const std::vector<EngineDagNodeContext*>& ordered, const std::vector<EngineOutput*>& outputs);

// Commits the pending change of every compositing object in the subtree whose ancestors all report dirty,
// parents before children, children in child-map order.
void commitDirtySubtree(EngineObjectBase& object, EngineUpdateContext& context);

} // namespace Qvx::PaintEngine
