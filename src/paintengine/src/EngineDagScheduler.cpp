#include "paintengine/src/EngineDagScheduler.h"

#include "paintengine/src/EngineCompositingBase.h"
#include "paintengine/src/EngineDagNodeBase.h"
#include "paintengine/src/EngineDagNodeContext.h"
#include "paintengine/src/EngineDagOrdering.h"
#include "paintengine/src/EngineDagPostOrder.h"
#include "paintengine/src/EngineObjectBase.h"

#include <algorithm>
#include <tuple>

namespace Qvx::PaintEngine {

namespace {

// Job bits that say the node's cache is in play this frame: the job is served from it, or the node's content
// was only appended to or changed in part (0x2000 with 0x4000 or with 0x8000).
constexpr uint32_t CacheInPlay
    = EngineDagNodeContext::Cached | EngineDagNodeContext::PartialChange | EngineDagNodeContext::AppendChange;

// Vectors of one ranking walk, reused across the nodes of a frame.
struct RankScratch
{
    std::vector<detail::PostOrderFrame> stack;
    std::vector<EngineDagNodeBase*> neighbours;
    std::vector<EngineDagNodeBase*> order;
    std::vector<EngineDagNodeBase*> consumers;
};

// Walks downstream over unranked nodes only; the order mark is the visit mark.
struct RankAdapter
{
    std::vector<EngineDagNodeBase*>& order;
    int64_t mark(const EngineDagNodeBase& n) const { return n.flattenDepth() != -1 ? 0 : n.orderMark(); }
    void setMark(EngineDagNodeBase& n, int64_t m) const { n.setOrderMark(m); }
    void appendNeighbours(EngineDagNodeBase& n, std::vector<EngineDagNodeBase*>& v) const { collectConsumers(n, v); }
    EngineDagNodeBase* itemOf(EngineDagNodeBase& n) const { return &n; }
    void finish(EngineDagNodeBase& n) const { order.push_back(&n); }
};

// q takes the rank its consumer c gives it: a keyed consumer of another key starts a group; otherwise the
// lower group wins, then the shorter distance inside one group.
void applyRankRule(EngineDagNodeBase& q, const EngineDagNodeBase& c)
{
    const boost::optional<int32_t> kq = q.flattenKey();
    const boost::optional<int32_t> kc = c.flattenKey();
    if (kc && (!kq || *kq != *kc)) {
        q.setFlattenRank(*kc, 0);
        return;
    }
    const bool sameGroup = c.flattenGroup() == q.flattenGroup();
    if (q.flattenGroup() == -1 || c.flattenGroup() < q.flattenGroup()
        || (sameGroup && uint32_t(c.flattenDepth()) < uint32_t(q.flattenDepth()))) {
        q.setFlattenRank(c.flattenGroup(), int32_t(uint32_t(c.flattenDepth()) + 1u));
    }
}

void computeRank(EngineDagNodeBase& node, RankScratch& s)
{
    if (node.flattenDepth() != -1) {
        return;
    }
    s.order.clear();
    int64_t next = 0;
    RankAdapter adapter { s.order };
    detail::postOrder(&node, s.stack, s.neighbours, next, adapter);
    // Consumers come before the nodes they read, so every consumer is ranked when its readers are.
    for (EngineDagNodeBase* q : s.order) {
        q->setFlattenRank(-1, 0);
        s.consumers.clear();
        collectConsumers(*q, s.consumers);
        for (const EngineDagNodeBase* c : s.consumers) {
            applyRankRule(*q, *c);
        }
        q->setOrderMark(-1);
    }
}

uint32_t depthWeight(uint32_t depth)
{
    if (depth > 1 && (depth & (depth - 1)) == 0) {
        return uint32_t(__builtin_ctz(depth)); // log2 of a power of two
    }
    return depth + 4;
}

std::tuple<uint32_t, uint32_t, uint32_t> rankKey(const EngineDagNodeBase& n)
{
    const auto depth = uint32_t(n.flattenDepth());
    return { depth == 0 ? 0u : 1u, uint32_t(n.flattenGroup()) + 1u, depthWeight(depth) };
}

// A node with a cache but without a job this frame (job null), or a job.
struct Entry
{
    EngineDagNodeBase* node;
    EngineDagNodeContext* job;
};

void collectIdleCachedNodes(EngineObjectBase& root, std::vector<EngineDagNodeBase*>& out)
{
    std::vector<EngineObjectBase*> stack { &root };
    while (!stack.empty()) {
        EngineObjectBase* object = stack.back();
        stack.pop_back();
        if (auto* compositing = dynamic_cast<EngineCompositingBase*>(object)) {
            compositing->cachedNodesWithoutJob(out);
        }
        if (object->cachedNodesBelow() == 0) {
            continue; // no cache anywhere below
        }
        // Reversed, so that the children come off the stack in child-map order.
        for (auto it = object->children().rbegin(); it != object->children().rend(); ++it) {
            stack.push_back(it->second);
        }
    }
}

// Keeps the list's jobs in rank order while they fit; false once one does not, which ends the spending.
bool spendInOrder(std::vector<EngineDagNodeContext*>& list, uint64_t& primary)
{
    std::stable_sort(list.begin(), list.end(),
        [](const EngineDagNodeContext* a, const EngineDagNodeContext* b) { return rankLess(a->node(), b->node()); });
    for (EngineDagNodeContext* job : list) {
        if (job->isKept()) {
            continue;
        }
        const uint64_t size = jobBytes(*job);
        if (size > primary) {
            return false;
        }
        job->flags |= EngineDagNodeContext::Kept;
        primary -= size;
    }
    return true;
}

} // namespace

void computeRank(EngineDagNodeBase& node)
{
    if (node.flattenDepth() != -1) {
        return;
    }
    RankScratch scratch;
    computeRank(node, scratch);
}

void resetRank(EngineDagNodeBase& node)
{
    node.resetRank();
}

bool rankLess(const EngineDagNodeBase& a, const EngineDagNodeBase& b)
{
    return rankKey(a) < rankKey(b);
}

uint64_t jobBytes(const EngineDagNodeContext& job)
{
    // A job its cache serves renders nothing this frame, yet keeping it holds the whole cache.
    return job.servedFromCache() ? job.node().cachedBytes() : job.outputByteSize();
}

void scheduleDag(EngineObjectBase& root, uint64_t update, const std::vector<EngineDagNodeContext*>& jobs,
    EngineScheduleBudget& budget)
{
    RankScratch scratch;

    std::vector<EngineDagNodeBase*> idle;
    const auto* rootCompositing = dynamic_cast<const EngineCompositingBase*>(&root);
    idle.reserve(root.cachedNodesBelow() + (rootCompositing ? rootCompositing->cachedNodeCount() : 0));
    collectIdleCachedNodes(root, idle);
    std::vector<Entry> others;
    others.reserve(idle.size() + jobs.size());
    for (EngineDagNodeBase* node : idle) {
        computeRank(*node, scratch);
        others.push_back({ node, nullptr });
    }

    std::vector<EngineDagNodeContext*> listA;
    std::vector<EngineDagNodeContext*> listB;
    listA.reserve(jobs.size());
    listB.reserve(jobs.size());
    // Downstream jobs first: the order that ties keep in the sorts below.
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
        EngineDagNodeContext* job = *it;
        EngineDagNodeBase& node = job->node();
        computeRank(node, scratch);
        if (job->isKept()) {
            continue;
        }
        const bool evaluatedNow = node.lastUpdate() == update;
        if ((job->flags & EngineDagNodeContext::KeepsOnAppend) != 0 && (job->flags & CacheInPlay) != 0
            && evaluatedNow) {
            listA.push_back(job);
        } else if (job->feedsChangedConsumer(update)) {
            if (EngineDagNodeContext* target = EngineDagNodeContext::resolveBypass(job)) {
                listB.push_back(target);
            }
        } else {
            others.push_back({ &node, job });
        }
    }

    if (spendInOrder(listA, budget.primary)) {
        spendInOrder(listB, budget.primary);
    }

    std::stable_sort(
        others.begin(), others.end(), [](const Entry& a, const Entry& b) { return rankLess(*a.node, *b.node); });
    for (const Entry& entry : others) {
        if (!entry.job) {
            EngineDagNodeBase& node = *entry.node;
            const uint64_t size = node.cachedBytes();
            if (budget.primary >= size) {
                budget.primary -= size;
            } else if (node.cache() && node.cache()->isOffGpu() && budget.secondary >= size) {
                budget.secondary -= size;
            } else {
                node.dropCache();
            }
            continue;
        }
        EngineDagNodeContext* target = EngineDagNodeContext::resolveBypass(entry.job);
        if (!target || target->isKept()) {
            continue;
        }
        const uint64_t size = jobBytes(*target);
        if (size <= budget.primary) {
            target->flags |= EngineDagNodeContext::Kept;
            budget.primary -= size;
        }
    }
}

} // namespace Qvx::PaintEngine
