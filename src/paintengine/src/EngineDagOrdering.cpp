#include "paintengine/src/EngineDagOrdering.h"

#include "paintengine/src/EngineCompositingBase.h"
#include "paintengine/src/EngineDagNodeInput.h"
#include "paintengine/src/EngineDagPostOrder.h"
#include "paintengine/src/EngineDagWalks.h"
#include "paintengine/src/EngineObjectBase.h"
#include "paintengine/src/EngineOutput.h"

#include <algorithm>
#include <utility>

namespace Qvx::PaintEngine {

namespace {

using detail::postOrder;
using Frame = detail::PostOrderFrame;

// The walks' stack and neighbour vector, kept between walks so that a walk like the last one allocates
// nothing. The walks never nest, and each thread has its own.
struct WalkScratch
{
    std::vector<Frame> stack;
    std::vector<EngineDagNodeBase*> neighbours;
    std::vector<EngineDagNodeContext*> jobs; // the upstream walk's neighbours
};

WalkScratch& walkScratch()
{
    thread_local WalkScratch scratch;
    scratch.stack.clear();
    scratch.neighbours.clear();
    scratch.jobs.clear();
    return scratch;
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

struct UpstreamAdapter
{
    EngineDagFrameJobs& jobs;
    std::vector<EngineDagNodeContext*>& out;
    int64_t mark(const EngineDagNodeContext& j) const { return j.order; }
    void setMark(EngineDagNodeContext& j, int64_t m) const { j.order = m; }
    // The inputs' jobs are made here, in input order, kept as the job's inputs and walked as jobs: neither
    // the walk nor the registration looks them up through the nodes again.
    void appendNeighbours(EngineDagNodeContext& j, std::vector<EngineDagNodeContext*>& v) const
    {
        if (j.servedFromCache()) {
            return;
        }
        const std::size_t start = v.size();
        // A job registered before keeps its inputs (and their reservations) as they are.
        const bool fill = !j.registered();
        for (EngineDagNodeContext::InputEntry& in : j.inputs) {
            EngineDagNodeContext* producer = in.node ? &jobs.frameContext(*in.node) : nullptr;
            if (fill) {
                in.producer = producer;
                in.reservations = 1;
            }
            if (producer) {
                v.push_back(producer);
            }
        }
        // Last to first, so that the range, consumed from its end, explores input 0 first.
        std::reverse(v.begin() + std::ptrdiff_t(start), v.end());
    }
    EngineDagNodeContext* itemOf(EngineDagNodeContext& j) const { return &j; }
    void finish(EngineDagNodeContext& j) const
    {
        if (!j.servedFromCache()) {
            j.registerWithInputJobs();
        }
        out.push_back(&j);
    }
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
    WalkScratch& w = walkScratch();
    std::vector<Frame>& stack = w.stack;
    std::vector<EngineDagNodeContext*>& neighbours = w.jobs;
    UpstreamAdapter adapter { jobs, out };
    for (EngineDagNodeBase* node : requested) {
        postOrder(&jobs.frameContext(*node), stack, neighbours, first, adapter);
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
