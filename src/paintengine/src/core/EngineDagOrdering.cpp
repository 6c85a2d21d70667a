#include "paintengine/src/core/EngineDagOrdering.h"

#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagNodeInput.h"
#include "paintengine/src/core/EngineDagPostOrder.h"
#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/core/EngineOutput.h"

#include <algorithm>
#include <utility>

namespace Qvx::PaintEngine {

namespace {

using detail::postOrder;
using Frame = detail::PostOrderFrame;

// One job on the upstream walk's stack and the inputs it has left to explore; `fresh` when the walk registers
// it, so that its inputs hold their producers already.
struct UpstreamFrame
{
    EngineDagNodeContext* job;
    const EngineDagNodeContext::InputEntry* next;
    const EngineDagNodeContext::InputEntry* end;
    bool fresh;
};

// The walks' stack and neighbour vector, kept between walks so that a walk like the last one allocates
// nothing. The walks never nest, and each thread has its own.
struct WalkScratch
{
    std::vector<Frame> stack;
    std::vector<EngineDagNodeBase*> neighbours;
    std::vector<UpstreamFrame> upstream; // the upstream walk's stack, used as an array
};

WalkScratch& walkScratch()
{
    thread_local WalkScratch scratch;
    scratch.stack.clear();
    scratch.neighbours.clear();
    return scratch; // the upstream walk's stack keeps its size: it is storage, not a list
}

struct DownstreamAdapter
{
    std::vector<EngineDagNodeBase*>& out;
    int64_t mark(const EngineDagNodeBase& n) const { return n.orderMark(); }
    void setMark(EngineDagNodeBase& n, int64_t m) const { n.setOrderMark(m); }
    void appendNeighbours(EngineDagNodeBase& n, std::vector<EngineDagNodeBase*>& v) const { collectConsumers(n, v); }
    EngineDagNodeBase* itemOf(EngineDagNodeBase& n) const { return &n; }
    void finish(EngineDagNodeBase& n) const { out.push_back(&n); }
};

} // namespace

bool consumerCollector(EngineDagLink& link, std::vector<EngineDagNodeBase*>& out)
{
    if (link.linkKind() != EngineDagLink::LinkKind::NodeInput) {
        return false;
    }
    auto& input = static_cast<EngineDagNodeInput&>(link);
    if (input.node()->usesInput(input.index())) {
        out.push_back(input.node());
    }
    return true;
}

void collectConsumers(EngineDagNodeBase& node, std::vector<EngineDagNodeBase*>& out)
{
    forEachConsumer(node, [&out](EngineDagLink& link) { return consumerCollector(link, out); });
}

void orderNodesDownstream(
    const std::vector<EngineDagNodeBase*>& seeds, std::vector<EngineDagNodeBase*>& out, int64_t first)
{
    WalkScratch& w = walkScratch();
    std::vector<Frame>& stack = w.stack;
    std::vector<EngineDagNodeBase*>& neighbours = w.neighbours;
    DownstreamAdapter adapter { out };
    for (EngineDagNodeBase* seed : seeds) {
        postOrder(seed, stack, neighbours, first, adapter);
    }
}

void orderNodesDownstream(EngineDagPendingList& pending, std::vector<EngineDagNodeBase*>& out, int64_t first)
{
    WalkScratch& w = walkScratch();
    std::vector<Frame>& stack = w.stack;
    std::vector<EngineDagNodeBase*>& neighbours = w.neighbours;
    DownstreamAdapter adapter { out };
    for (EngineDagNodeBase& seed : pending) {
        postOrder(&seed, stack, neighbours, first, adapter);
    }
}

void orderJobsUpstream(const std::vector<EngineDagNodeBase*>& requested, EngineDagFrameJobs& jobs,
    std::vector<EngineDagNodeContext*>& out, int64_t first)
{
    // The same depth-first post-order as postOrder, specialised: a job's inputs are its neighbours, explored in
    // input order straight from its input list, so the walk keeps no neighbour vector.
    // The stack is the kept vector's storage, grown by doubling, with the top as a pointer: a push or a pop is
    // a store and an increment, and a walk like the last one allocates nothing.
    std::vector<UpstreamFrame>& storage = walkScratch().upstream;
    if (storage.size() < 64) {
        storage.resize(64);
    }
    UpstreamFrame* bottom = storage.data();
    UpstreamFrame* top = bottom;
    UpstreamFrame* limit = bottom + storage.size();
    // The inputs' jobs are made when their reader is pushed, in input order, kept as its inputs, and take the
    // reader among their consumers there and then: on a long chain a job is numbered long after it was pushed,
    // and by then neither its inputs nor their jobs are in the cache any more. A job registered before keeps
    // its inputs (and their reservations) as they are; its producers are then the frame's jobs of its input
    // nodes. A job its cache serves is pushed with no inputs to explore.
    for (EngineDagNodeBase* node : requested) {
        // The job to push next, if any: one place pushes, so the walk's loop stays one piece of code.
        EngineDagNodeContext* next = &jobs.frameContext(*node);
        if (next->order != -1) {
            continue;
        }
        for (;;) {
            if (next) {
                EngineDagNodeContext& job = *next;
                job.order = -2;
                const EngineDagNodeContext::InputEntry* begin = job.inputs().data();
                const EngineDagNodeContext::InputEntry* end = begin;
                const bool fresh = !job.registered();
                if (!job.servedFromCache()) {
                    end = begin + job.inputs().size();
                    if (fresh) {
                        job.registerWithInputNodes(jobs);
                    } else {
                        for (const EngineDagNodeContext::InputEntry& in : job.inputs()) {
                            if (in.node) {
                                jobs.frameContext(*in.node);
                            }
                        }
                    }
                }
                if (begin == end) {
                    // Nothing to explore (a job its cache serves): numbered at once, as its push and pop would.
                    job.order = first++;
                    out.push_back(&job);
                    if (top == bottom) {
                        break;
                    }
                } else {
                    if (top == limit) {
                        const std::size_t depth = std::size_t(top - bottom);
                        storage.resize(storage.size() * 2);
                        bottom = storage.data();
                        top = bottom + depth;
                        limit = bottom + storage.size();
                    }
                    *top++ = UpstreamFrame { &job, begin, end, fresh };
                }
            } else if (top == bottom) {
                break;
            }
            UpstreamFrame& f = top[-1];
            next = nullptr;
            while (f.next != f.end) {
                const EngineDagNodeContext::InputEntry& in = *f.next++;
                EngineDagNodeContext* p = f.fresh ? in.producer : in.node ? &jobs.frameContext(*in.node) : nullptr;
                if (p && p->order == -1) {
                    next = p; // pushing may move the stack: `f` is not used after this
                    break;
                }
            }
            if (next) {
                continue;
            }
            EngineDagNodeContext& job = *f.job;
            --top;
            job.order = first++;
            out.push_back(&job);
        }
    }
}

bool settleJobs(const std::vector<EngineDagNodeContext*>& ordered, const std::vector<EngineOutput*>& outputs)
{
    for (EngineOutput* output : outputs) {
        output->attachProducer();
    }
    for (EngineDagNodeContext* job : ordered) {
        job->chainInputs();
    }
    // The output remembers the job it reads, so no list of pairs is needed.
    for (EngineOutput* output : outputs) {
        if (output->job() && output->producer()) {
            output->producer()->takeOutput(*output);
        }
    }
    bool rendersSomething = false;
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        (*it)->resolveInputs();
        rendersSomething = rendersSomething || (*it)->rendersSomething();
    }
    return rendersSomething;
}

void commitDirtySubtree(EngineObjectBase& root, EngineUpdateContext& context)
{
    std::vector<EngineObjectBase*> stack { &root };
    std::vector<EngineObjectBase*> children;
    while (!stack.empty()) {
        EngineObjectBase* object = stack.back();
        stack.pop_back();
        if (auto* compositing = dynamic_cast<EngineCompositingBase*>(object)) {
            compositing->commitChanges(context);
        }
        if (!object->takeDirty()) {
            continue;
        }
        // Pushed in reverse so that the children come off the stack in child-map order.
        children.clear();
        for (const auto& child : object->children()) {
            children.push_back(child.second);
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

} // namespace Qvx::PaintEngine
