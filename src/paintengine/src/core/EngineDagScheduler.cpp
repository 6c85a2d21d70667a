#include "paintengine/src/core/EngineDagScheduler.h"

#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineDagPostOrder.h"
#include "paintengine/src/core/EngineObjectBase.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace Qvx::PaintEngine {

namespace {

// Job bits that say the node's cache is in play this frame: the job is served from it, or the node's content
// was only appended to or changed in part (0x2000 with 0x4000 or with 0x8000).
constexpr uint32_t CacheInPlay
    = EngineDagNodeContext::Cached | EngineDagNodeContext::PartialChange | EngineDagNodeContext::AppendChange;

using Entry = EngineDagScheduleScratch::Entry;

// jobBytes, built into the scheduler's loops. A job its cache serves renders nothing this frame, yet keeping it
// holds the whole cache.
__attribute__((always_inline)) inline uint64_t bytesOf(const EngineDagNodeContext& job)
{
    return job.servedFromCache() ? job.node().cachedBytes() : job.outputByteSize();
}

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

void computeRank(EngineDagNodeBase& node, EngineDagScheduleScratch& s)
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

Entry entryOf(EngineDagNodeBase& node, EngineDagNodeContext* job, std::size_t index)
{
    return Entry { 0, uint64_t(uint32_t(index)), &node, job };
}

// Reads the rank keys of the entries, now that every node of the frame is ranked. When every group and weight
// is small (the usual case), the whole key packs into the first word, which the sort then compares in one step,
// and the second is 0: true then. Otherwise the first word holds the rank and the second the weight and the
// entry's place.
bool keyByRank(std::vector<Entry>& list)
{
    // Packed: the rank (1 bit, 15 of group) above the weight (16 bits) above the place (32 bits).
    for (std::size_t i = 0; i < list.size(); ++i) {
        Entry& entry = list[i];
        const auto [zero, group, weight] = rankKey(*entry.node);
        if (group >= 0x8000u || weight >= 0x10000u) {
            // One does not pack: every entry takes the two-word form, the ones already packed keeping their place.
            for (std::size_t j = 0; j < list.size(); ++j) {
                Entry& e = list[j];
                const uint64_t place = (j < i ? e.key : e.weightAndIndex) & 0xFFFFFFFFu;
                const auto [z, g, w] = rankKey(*e.node);
                e.key = uint64_t(z) << 32 | g;
                e.weightAndIndex = uint64_t(w) << 32 | place;
            }
            return false;
        }
        const uint64_t rank = uint64_t(zero) << 15 | group;
        entry.key = rank << 48 | uint64_t(weight) << 32 | (entry.weightAndIndex & 0xFFFFFFFFu);
        entry.weightAndIndex = 0;
    }
    return true;
}

bool sameEntries(const std::vector<Entry>& a, const std::vector<Entry>& b)
{
    // Entries are four plain words each, without padding: equal bytes are equal entries.
    static_assert(sizeof(Entry) == 4 * sizeof(uint64_t), "Entry has padding");
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Entry)) == 0);
}

// Rank order, ties in the order the entries came: the same order a stable sort by rank gives, from a sort that
// takes no buffer. Every key ends in the entry's place in the list, so no two are equal and the sorted list
// follows from the keyed entries alone: when they equal those of the memo's last sort, the memo's sorted list
// is the answer, and a frame like the last one sorts and copies nothing. The answer is the memo's list; `list`
// is left holding scratch.
const std::vector<Entry>& sortByRank(std::vector<Entry>& list, EngineDagScheduleScratch::SortMemo& memo)
{
    const bool packed = keyByRank(list);
    if (sameEntries(list, memo.in)) {
        return memo.out;
    }
    memo.in.assign(list.begin(), list.end());
    if (packed) {
        std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    } else {
        std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
            return a.key != b.key ? a.key < b.key : a.weightAndIndex < b.weightAndIndex;
        });
    }
    memo.out.swap(list);
    return memo.out;
}

void collectIdleCachedNodes(
    EngineObjectBase& root, std::vector<EngineObjectBase*>& stack, std::vector<EngineDagNodeBase*>& out)
{
    stack.clear();
    stack.push_back(&root);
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
bool spendInOrder(std::vector<Entry>& list, EngineDagScheduleScratch::SortMemo& memo, uint64_t& primary)
{
    for (const Entry& entry : sortByRank(list, memo)) {
        EngineDagNodeContext* job = entry.job;
        if (job->isKept()) {
            continue;
        }
        const uint64_t size = bytesOf(*job);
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
    EngineDagScheduleScratch scratch;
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
    return bytesOf(job);
}

void scheduleDag(EngineObjectBase& root, uint64_t update, const std::vector<EngineDagNodeContext*>& jobs,
    EngineScheduleBudget& budget)
{
    EngineDagScheduleScratch scratch;
    scheduleDag(root, update, jobs, budget, scratch);
}

void scheduleDag(EngineObjectBase& root, uint64_t update, const std::vector<EngineDagNodeContext*>& jobs,
    EngineScheduleBudget& budget, EngineDagScheduleScratch& scratch)
{
    std::vector<EngineDagNodeBase*>& idle = scratch.idle;
    std::vector<Entry>& others = scratch.others;
    std::vector<Entry>& listA = scratch.listA;
    std::vector<Entry>& listB = scratch.listB;
    idle.clear();
    others.clear();
    listA.clear();
    listB.clear();

    const auto* rootCompositing = dynamic_cast<const EngineCompositingBase*>(&root);
    idle.reserve(root.cachedNodesBelow() + (rootCompositing ? rootCompositing->cachedNodeCount() : 0));
    collectIdleCachedNodes(root, scratch.objects, idle);
    others.reserve(idle.size() + jobs.size());
    for (EngineDagNodeBase* node : idle) {
        computeRank(*node, scratch);
        others.push_back(entryOf(*node, nullptr, others.size()));
    }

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
            listA.push_back(entryOf(node, job, listA.size()));
        } else if (job->feedsChangedConsumer(update)) {
            if (EngineDagNodeContext* target = EngineDagNodeContext::resolveBypass(job)) {
                listB.push_back(entryOf(target->node(), target, listB.size()));
            }
        } else {
            others.push_back(entryOf(node, job, others.size()));
        }
    }

    if (spendInOrder(listA, scratch.sortedA, budget.primary)) {
        spendInOrder(listB, scratch.sortedB, budget.primary);
    }

    for (const Entry& entry : sortByRank(others, scratch.sortedOthers)) {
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
        const uint64_t size = bytesOf(*target);
        if (size <= budget.primary) {
            target->flags |= EngineDagNodeContext::Kept;
            budget.primary -= size;
        }
    }
}

} // namespace Qvx::PaintEngine
